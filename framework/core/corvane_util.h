#pragma once

#include <string>

namespace CorvaneFramework {

class CorvaneUtil {
 public:
  // The current local time in the given date pattern, with the invariant culture's names.
  static std::string GetDate(const std::string& format);
  // The game is built for Android, so the flag scripts branch on is fixed.
  static std::string GetPlatformFlag() { return "Android"; }
};

}  // namespace CorvaneFramework
