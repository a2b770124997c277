/*
 * Joins a Lua error's message and traceback into one exception text while keeping each part.
 */
#include "bridge/lua_error.h"

namespace bridge {

namespace {
std::string Join(const std::string& message, const std::string& traceback) {
  return traceback.empty() ? message : message + "\n" + traceback;
}
}  // namespace

// The base is built first, so Join reads both strings before they are moved.
LuaError::LuaError(std::string message, std::string traceback, std::shared_ptr<LuaReference> value)
    : std::runtime_error(Join(message, traceback)),
      message_(std::move(message)),
      traceback_(std::move(traceback)),
      value_(std::move(value)) {}

}  // namespace bridge
