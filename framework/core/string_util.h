#pragma once

#include <string>

namespace CorvaneFramework {

class StringUtil {
 public:
  // str without every leading and trailing occurrence of c.
  static std::string Trim(const std::string& str, char c);
  // text with its ASCII letters in lower case (schemes, hosts, header names, extensions); other bytes,
  // UTF-8 ones included, stay as they are.
  static std::string Lower(std::string text);
};

}  // namespace CorvaneFramework
