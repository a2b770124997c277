#pragma once

#include <stdexcept>
#include <string>

namespace bridge {

// A Lua error that came back to C++ from a protected call. what() holds the Lua message followed by the
// traceback, so an exception that reaches the engine console still names the script and the line.
class LuaError : public std::runtime_error {
 public:
  LuaError(std::string message, std::string traceback);

  // The Lua message alone ("Main.lua:3: boom"), without the traceback.
  const std::string& Message() const { return message_; }
  // "stack traceback:\n\t..." or empty when none was taken.
  const std::string& Traceback() const { return traceback_; }

 private:
  std::string message_;
  std::string traceback_;
};

}  // namespace bridge
