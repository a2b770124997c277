// The host activity: the platform side the application runs in, reached by named methods.
//
// On a device this is the Android activity; here it is HostStandIn, configured by tests or by the
// player's --host-config file. Arguments and results are strings, byte arrays, numbers or booleans; a
// method that returns nothing, or that the host does not know, yields null (std::monostate).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine::host {

using Bytes = std::vector<std::uint8_t>;
using HostValue = std::variant<std::monostate, bool, std::int64_t, double, std::string, Bytes>;

class HostActivity {
 public:
  virtual ~HostActivity() = default;

  virtual HostValue Call(std::string_view method, const std::vector<HostValue>& args) = 0;

  // Typed conveniences: the result converted when it has that type, else the fallback.
  std::string CallString(std::string_view method, const std::vector<HostValue>& args = {},
                         std::string fallback = {});
  // A text answer, or nullopt when the host answered null (or something that is not text).
  std::optional<std::string> CallText(std::string_view method, const std::vector<HostValue>& args = {});
  Bytes CallBytes(std::string_view method, const std::vector<HostValue>& args = {});
  bool CallBool(std::string_view method, const std::vector<HostValue>& args = {}, bool fallback = false);
  std::int64_t CallInt(std::string_view method, const std::vector<HostValue>& args = {},
                       std::int64_t fallback = 0);
};

}  // namespace engine::host
