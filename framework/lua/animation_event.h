#pragma once

#include <string>
#include <vector>

#include "bridge/lua_function.h"
#include "engine/core/component.h"
#include "engine/fx/animation_event_handler.h"
#include "framework/lua/lua_function_map.h"

namespace CorvaneFramework {

// Receives the named events of the animation clips playing on its object and calls the Lua function
// listening under that name, with the name as its one argument.
class AnimationEvent : public engine::Component, public engine::AnimationEventHandler {
 public:
  AnimationEvent() = default;
  ~AnimationEvent() override;

  // Stores `action` under `eventName`, replacing an existing entry.
  void AddEventListener(const std::string& eventName, const bridge::LuaFunction& action);
  // The same for each name; throws std::invalid_argument (before changing anything) when there are fewer
  // functions than names.
  void AddEventListeners(const std::vector<std::string>& eventNameArr,
                         const std::vector<bridge::LuaFunction>& actionArr);
  // A null or empty name is ignored; an unknown one calls nothing.
  void OnEvent(const std::string& eventName) override;

  bool HasListener(const std::string& eventName) const {
    return FindLuaFunction(eventActionMap, eventName) != nullptr;
  }

 private:
  LuaFunctionMap eventActionMap;
};

}  // namespace CorvaneFramework
