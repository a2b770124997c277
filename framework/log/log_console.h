#pragma once

#include <string>

#include "engine/core/console.h"

namespace CorvaneFramework {

// Writes the logger's echo to the current engine's console (stderr when there is no engine), making sure
// first that the logger follows that engine's log stream.
void LogConsoleEcho(engine::MessageType type, const std::string& text);

}  // namespace CorvaneFramework
