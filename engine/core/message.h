// The argument of a message delivered by name ("HandleNativeMessage" with a JSON text, say).
#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace engine {

using MessageArg = std::variant<std::monostate, bool, std::int64_t, double, std::string>;

// What SendMessage does when no component takes the message.
enum class MessageMode { kRequireReceiver, kDontRequireReceiver };

}  // namespace engine
