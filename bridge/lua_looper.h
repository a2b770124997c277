#pragma once

#include "bridge/lua_function.h"
#include "bridge/lua_table.h"
#include "engine/core/component.h"

namespace bridge {

class LuaState;

// Raises the script-side frame events of the support script (FrameEvents.Update, .LateUpdate,
// .FixedUpdate) from the engine's update, late update and fixed update. Once detached, or once its state
// closed, it does nothing.
class LuaLooper : public engine::Component {
 public:
  // Looks the events up in `state`; missing events stay silent.
  void Attach(LuaState& state);
  void Detach();
  bool IsAttached() const { return update_.IsAlive() || lateUpdate_.IsAlive() || fixedUpdate_.IsAlive(); }

 protected:
  void OnUpdate() override;
  void OnLateUpdate() override;
  void OnFixedUpdate() override;
  void OnDestroy() override { Detach(); }

 private:
  struct Event {
    LuaTable table;
    LuaFunction fire;
    bool IsAlive() const { return fire.IsAlive(); }
  };
  static Event Find(LuaState& state, const char* name);
  static void Fire(const Event& event, float dt);

  Event update_;
  Event lateUpdate_;
  Event fixedUpdate_;
};

}  // namespace bridge
