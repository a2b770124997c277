#pragma once

#include <string>
#include <vector>

#include "framework/core/object_text.h"

namespace CorvaneFramework {

// A notification payload: a name and one object.
class NotiData {
 public:
  NotiData(std::string name, Object param) : evName(std::move(name)), evParam(std::move(param)) {}

  std::string evName;
  Object evParam;
};

// A keyed record with a list of objects, empty until filled.
class ThreadEvent {
 public:
  ThreadEvent() = default;

  std::string Key;
  std::vector<Object> evParams;
};

}  // namespace CorvaneFramework
