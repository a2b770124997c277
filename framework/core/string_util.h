#pragma once

#include <string>

namespace CorvaneFramework {

class StringUtil {
 public:
  // str without every leading and trailing occurrence of c.
  static std::string Trim(const std::string& str, char c);
};

}  // namespace CorvaneFramework
