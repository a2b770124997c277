#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "bridge/lua_reference.h"

namespace bridge {

// A Lua error that came back to C++ from a protected call. what() holds the Lua message followed by the
// traceback, so an exception that reaches the engine console still names the script and the line.
class LuaError : public std::runtime_error {
 public:
  LuaError(std::string message, std::string traceback, std::shared_ptr<LuaReference> value = nullptr);

  // The Lua message alone ("Main.lua:3: boom"), without the traceback.
  const std::string& Message() const { return message_; }
  // "stack traceback:\n\t..." or empty when none was taken.
  const std::string& Traceback() const { return traceback_; }
  // The error value itself when it was not text (error({code = 42})), else null. The bridge raises this
  // very value again when the error goes back into Lua through a bound call.
  const LuaReference* Value() const { return value_.get(); }

 private:
  std::string message_;
  std::string traceback_;
  std::shared_ptr<LuaReference> value_;
};

}  // namespace bridge
