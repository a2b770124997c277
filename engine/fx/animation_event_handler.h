// Interface of the components that take the named events of animation clips. When a clip's playback
// crosses an event whose function is "OnEvent" (the default), OnEvent(parameter) is called on every
// active-and-enabled receiver of the playing object, in component order; an empty parameter is handed on
// as it is (deciding what an empty name means is the receiver's business). Events naming another
// function go out as messages by name with the parameter as their argument.
#pragma once

#include <string>

namespace engine {

class AnimationEventHandler {
 public:
  virtual ~AnimationEventHandler() = default;
  virtual void OnEvent(const std::string& eventName) = 0;
};

}  // namespace engine
