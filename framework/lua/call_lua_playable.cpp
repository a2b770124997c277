/*
 * Turns a timeline clip's play and pause callbacks into calls of one Lua function, with m_playing
 * letting changes of state through but not repeats. The asset copies its settings into the
 * behaviour it creates, so later edits to the asset do not reach a behaviour already made.
 */
#include "framework/lua/call_lua_playable.h"

#include "bridge/lua_state.h"
#include "framework/core/corvane_app_facade.h"
#include "framework/core/manager_name.h"
#include "framework/log/log.h"
#include "framework/lua/lua_manager.h"

namespace CorvaneFramework {

void CallLuaPlayable::OnBehaviourPlay(const engine::FrameInfo&) {
  if (m_playing) return;
  m_playing = true;
  CallLua(true);
}

void CallLuaPlayable::OnBehaviourPause(const engine::FrameInfo&) {
  // A pause with no play before it is dropped, so Lua is not told of a stop without a start.
  if (!m_playing) return;
  m_playing = false;
  CallLua(false);
}

void CallLuaPlayable::CallLua(bool starting) const {
  auto* lua = CorvaneAppFacade::Instance().GetManager<LuaManager>(ManagerName::Lua);
  bridge::LuaState* state = lua ? lua->GetLuaState() : nullptr;
  if (!state) {
    Log::warnFormat("CallLuaPlayable failed for '{0}': no Lua state", method);
    return;
  }
  const bridge::LuaFunction func = state->GetFunction(method);
  if (!func.IsAlive()) {
    Log::errorFormat("CallLuaPlayable failed for '{0}': no such Lua function", method);
    return;
  }
  // With args "a" and "b" and startFrameCall false, a start passes true, false, "a", "b": 2 + 2
  // entries.
  std::vector<bridge::LuaArg> list;
  list.reserve(2 + args.size());
  list.emplace_back(starting);
  list.emplace_back(startFrameCall);
  for (const std::string& arg : args) list.emplace_back(arg);
  func.CallWith(list, 0, nullptr);
}

std::unique_ptr<engine::PlayableBehaviour> CallLuaPlayableAsset::CreateBehaviour(engine::SceneObject&) {
  auto behaviour = std::make_unique<CallLuaPlayable>();
  behaviour->method = method;
  behaviour->startFrameCall = startFrameCall;
  behaviour->args = args;
  return behaviour;
}

}  // namespace CorvaneFramework
