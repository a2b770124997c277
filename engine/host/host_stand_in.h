// A host activity for desktop runs and tests.
//
// Built-in methods (from the file system):
//   "isFileExists"(path) -> bool       "getFileText"(path) -> string      "getFileContent"(path) -> bytes
// A relative path is read below the packaged directory; a missing file gives false / null.
// Every other method answers what was configured: a fixed value (SetAnswer) or a handler (SetHandler);
// unknown methods return null. Every call is recorded (Calls()), so tests can check what was asked.
//
// JSON configuration (--host-config FILE):
//   { "answers": { "getDeviceId": "dev-1", "getNetworkName": "wifi", "getBatteryLevel": 80,
//                  "isDebug": false } }
// Strings, numbers and booleans become the answers of the named methods.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/host/host_activity.h"

namespace engine::host {

struct HostCall {
  std::string method;
  std::vector<HostValue> args;
};

class HostStandIn : public HostActivity {
 public:
  using Handler = std::function<HostValue(const std::vector<HostValue>&)>;

  explicit HostStandIn(std::filesystem::path packagedDir = {});

  HostValue Call(std::string_view method, const std::vector<HostValue>& args) override;

  void SetAnswer(std::string method, HostValue value);
  void SetHandler(std::string method, Handler handler);
  // Reads a configuration file as above; throws std::runtime_error with a one-line reason when the file
  // cannot be read or is not such an object.
  void LoadConfig(const std::filesystem::path& file);
  // The "answers" of a configuration already read (`file` names it in the reason).
  void LoadAnswers(const nlohmann::json& doc, const std::filesystem::path& file);
  void SetPackagedDir(std::filesystem::path dir) { packagedDir_ = std::move(dir); }

  std::vector<HostCall> Calls() const;
  void ClearCalls();

 private:
  std::filesystem::path Resolve(const std::string& path) const;

  mutable std::mutex mutex_;
  std::filesystem::path packagedDir_;
  std::map<std::string, HostValue, std::less<>> answers_;
  std::map<std::string, Handler, std::less<>> handlers_;
  std::vector<HostCall> calls_;
};

}  // namespace engine::host
