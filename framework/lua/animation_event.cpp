/*
 * Keeps one Lua function per animation event name and calls it when that event arrives; a name
 * without a live function is passed over. Both ways of adding listeners write to the same map, so
 * the last function stored for a name wins.
 */
#include "framework/lua/animation_event.h"

#include <stdexcept>

namespace CorvaneFramework {

AnimationEvent::~AnimationEvent() = default;

void AnimationEvent::AddEventListener(const std::string& eventName, const bridge::LuaFunction& action) {
  eventActionMap[eventName] = action;
}

void AnimationEvent::AddEventListeners(const std::vector<std::string>& eventNameArr,
                                       const std::vector<bridge::LuaFunction>& actionArr) {
  // Surplus functions are allowed and ignored: 2 names with 3 functions store the first 2.
  if (actionArr.size() < eventNameArr.size()) {
    throw std::invalid_argument("AddEventListeners failed for '" + Owner().Name() +
                                "': " + std::to_string(eventNameArr.size()) + " names but " +
                                std::to_string(actionArr.size()) + " functions");
  }
  for (std::size_t i = 0; i < eventNameArr.size(); ++i) eventActionMap[eventNameArr[i]] = actionArr[i];
}

void AnimationEvent::OnEvent(const std::string& eventName) {
  if (eventName.empty()) return;
  const bridge::LuaFunction* action = FindLuaFunction(eventActionMap, eventName);
  // A stored function may no longer be alive, so finding the entry is not enough.
  if (!action || !action->IsAlive()) return;
  // A copy: a listener that replaces itself during its own call must not lose the running function.
  const bridge::LuaFunction keep = *action;
  keep.Call(eventName);
}

}  // namespace CorvaneFramework
