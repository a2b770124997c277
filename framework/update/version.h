#pragma once

#include <optional>
#include <string>

namespace CorvaneFramework {

// The client version: a "client_version" file on the resource search path (the first directory that has
// it wins), else the engine's built-in text "client_version". Returned as stored, without trimming.
class Version {
 public:
  // Null when neither exists; a null result is not kept, so the next call looks again.
  static std::optional<std::string> GetVersion();

  // The cached version (empty until a lookup found one).
  static inline std::optional<std::string> CLIENT_VERSION;
};

}  // namespace CorvaneFramework
