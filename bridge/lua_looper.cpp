/*
 * Carries the engine's frame callbacks into Lua. Attach resolves each event's table and its Fire
 * function once, so no name is looked up per frame. Each callback then calls Fire with the table
 * as self and the time delta.
 */
#include "bridge/lua_looper.h"

#include "bridge/lua_state.h"
#include "engine/core/engine.h"
#include "engine/core/frame_time.h"

namespace bridge {

LuaLooper::Event LuaLooper::Find(LuaState& state, const char* name) {
  Event event;
  // A missing event gives an unset table, whose Fire is unset as well.
  event.table = state.GetTable(std::string("FrameEvents.") + name);
  event.fire = event.table.GetFunction("Fire");
  return event;
}

void LuaLooper::Attach(LuaState& state) {
  update_ = Find(state, "Update");
  lateUpdate_ = Find(state, "LateUpdate");
  fixedUpdate_ = Find(state, "FixedUpdate");
}

void LuaLooper::Detach() {
  update_ = {};
  lateUpdate_ = {};
  fixedUpdate_ = {};
}

void LuaLooper::Fire(const Event& event, float dt) {
  if (event.IsAlive()) event.fire.Call(event.table, dt);
}

void LuaLooper::OnUpdate() {
  // Frees slots queued by other threads before this frame's handlers run.
  if (lua_State* L = update_.fire.State()) {
    if (LuaState* state = LuaState::From(L)) state->ReleaseQueued();
  }
  Fire(update_, GetEngine().GetTime().Delta());
}

void LuaLooper::OnLateUpdate() {
  Fire(lateUpdate_, GetEngine().GetTime().Delta());
}

void LuaLooper::OnFixedUpdate() {
  Fire(fixedUpdate_, GetEngine().GetTime().Delta());
}

}  // namespace bridge
