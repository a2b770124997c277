/*
 * Lets a table of named Lua functions act as a component: engine callbacks are forwarded to the
 * function stored under the matching name, and the per-frame ones run through the update manager.
 * SetLuaBehaviourFunc fills the table and caches the three per-frame functions; OnAwake and
 * OnEnable register the object for those it has, OnDisable and OnDestroy take it out again. The
 * cached pointers lead into the table, so they must be refreshed when it changes and cleared
 * before it is released. After OnDestroy, new functions and registrations are refused.
 */
#include "framework/lua/lua_behaviour.h"

#include <exception>
#include <stdexcept>

#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "framework/core/corvane_app_facade.h"
#include "framework/core/manager_name.h"

namespace CorvaneFramework {

namespace {
constexpr std::string_view kUpdate = "Update";
constexpr std::string_view kFixedUpdate = "FixedUpdate";
constexpr std::string_view kLateUpdate = "LateUpdate";
}  // namespace

LuaBehaviour::LuaBehaviour()
    : updateMgr(CorvaneAppFacade::Instance().GetManager<UpdateManager>(ManagerName::Update)) {}

LuaBehaviour::~LuaBehaviour() = default;

void LuaBehaviour::SetLuaBehaviourFunc(const std::vector<std::string>& funcNameArr,
                                       const std::vector<bridge::LuaFunction>& funcArr,
                                       const std::string& name) {
  if (released_) return;
  // Surplus names are ignored: 3 names with 2 functions store the first 2. The check comes before
  // the loop, so a throw leaves the table unchanged.
  if (funcNameArr.size() < funcArr.size()) {
    throw std::invalid_argument("SetLuaBehaviourFunc failed for '" + name +
                                "': " + std::to_string(funcArr.size()) + " functions but " +
                                std::to_string(funcNameArr.size()) + " names");
  }
  for (std::size_t i = 0; i < funcArr.size(); ++i) {
    // Assigning releases the function stored before under the same key.
    luaBehaviourFuncDic[funcNameArr[i]] = funcArr[i];
  }
  // Must come before RefreshTask, so that LuaHook already answers with the new functions. Entries
  // not named in this call stay in the table.
  CacheFrameFuncs();
  displayName = name;
  // Where it is registered, the dispatcher keeps its own copy of the per-frame functions.
  if (UpdateManager* mgr = updateMgr.Get()) mgr->RefreshTask(*this);
}

void LuaBehaviour::OnAwake() {
  if (released_) return;
  // Runs before Register, so per-frame functions that the Lua hook itself installs are registered
  // too.
  CallFunc("OnAwake");
  Register();
}

void LuaBehaviour::ManagerUpdate() {
  if (update_) update_->Call();
}

void LuaBehaviour::ManagerFixedUpdate() {
  if (fixedUpdate_) fixedUpdate_->Call();
}

void LuaBehaviour::ManagerLateUpdate() {
  if (lateUpdate_) lateUpdate_->Call();
}

// Gives the cached function for one per-frame hook, or null when none is stored; the pointer is
// borrowed from this object and ends with OnDestroy.
const bridge::LuaFunction* LuaBehaviour::LuaHook(UpdateHook hook) const {
  switch (hook) {
    case UpdateHook::Update:
      return update_;
    case UpdateHook::FixedUpdate:
      return fixedUpdate_;
    case UpdateHook::LateUpdate:
      return lateUpdate_;
  }
  return nullptr;
}

bool LuaBehaviour::HasFunc(std::string_view key) const {
  return luaBehaviourFuncDic.find(key) != luaBehaviourFuncDic.end();
}

const bridge::LuaFunction* LuaBehaviour::GetFunc(std::string_view key) const {
  return FindLuaFunction(luaBehaviourFuncDic, key);
}

void LuaBehaviour::OnCollisionEnter(const engine::Collision& collision) {
  CallFunc("OnCollisionEnter", bridge::LuaArg::Value(collision));
}

void LuaBehaviour::OnTriggerEnter(engine::Collider& other) {
  CallFunc("OnTriggerEnter", engine::Handle<engine::Component>(&other));
}

void LuaBehaviour::OnTriggerExit(engine::Collider& other) {
  CallFunc("OnTriggerExit", engine::Handle<engine::Component>(&other));
}

void LuaBehaviour::OnBecameVisible() {
  CallFunc("OnBecameVisible");
}

void LuaBehaviour::OnBecameInvisible() {
  CallFunc("OnBecameInvisible");
}

void LuaBehaviour::OnEnable() {
  CallFunc("OnEnable");
  Register();
}

void LuaBehaviour::OnDisable() {
  CallFunc("OnDisable");
  Unregister();
}

void LuaBehaviour::OnStart() {
  CallFunc("Start");
}

void LuaBehaviour::OnDestroy() {
  if (released_) return;
  // A failing "OnDestroy" still leaves the dispatcher and the registry clean; the error then goes on to
  // the engine like any other.
  std::exception_ptr failure;
  try {
    CallFunc("OnDestroy");
  } catch (...) {
    failure = std::current_exception();
  }
  // Has to precede the release below: Unregister looks in the table to learn which tasks to
  // remove.
  Unregister();
  // Cleared before the functions go, so a late ManagerUpdate finds null and does nothing.
  update_ = fixedUpdate_ = lateUpdate_ = nullptr;
  ReleaseLuaFunctions(luaBehaviourFuncDic);
  released_ = true;
  if (failure) std::rethrow_exception(failure);
}

// The copy takes the display name but no Lua functions; it needs its own SetLuaBehaviourFunc call
// before it has anything to run.
std::unique_ptr<engine::Component> LuaBehaviour::Clone() const {
  auto copy = std::make_unique<LuaBehaviour>();
  copy->displayName = displayName;
  return copy;
}

UpdateManager* LuaBehaviour::Dispatcher() {
  // Looked up at construction; asked again only when that one was missing or has gone.
  if (UpdateManager* mgr = updateMgr.Get()) return mgr;
  updateMgr = CorvaneAppFacade::Instance().GetManager<UpdateManager>(ManagerName::Update);
  return updateMgr.Get();
}

void LuaBehaviour::Register() {
  if (released_) return;
  const bool update = HasFunc(kUpdate), fixed = HasFunc(kFixedUpdate), late = HasFunc(kLateUpdate);
  // Without a per-frame function there is nothing to dispatch, so the manager is not even looked
  // up.
  if (!update && !fixed && !late) return;
  UpdateManager* mgr = Dispatcher();
  // With no update manager the object stays unregistered; the next OnEnable tries again.
  if (!mgr) return;
  if (update) mgr->AddUpdateTask(*this);
  if (fixed) mgr->AddFixedUpdateTask(*this);
  if (late) mgr->AddLateUpdateTask(*this);
}

void LuaBehaviour::Unregister() {
  // Goes by what the table holds now: with just "Update" stored, only the update task is removed.
  const bool update = HasFunc(kUpdate), fixed = HasFunc(kFixedUpdate), late = HasFunc(kLateUpdate);
  if (!update && !fixed && !late) return;
  UpdateManager* mgr = Dispatcher();
  if (!mgr) return;
  if (update) mgr->RemoveUpdateTask(*this);
  if (fixed) mgr->RemoveFixedUpdateTask(*this);
  if (late) mgr->RemoveLateUpdateTask(*this);
}

// A name missing from the table leaves its pointer null, which the Manager methods take as nothing
// to call.
void LuaBehaviour::CacheFrameFuncs() {
  update_ = GetFunc(kUpdate);
  fixedUpdate_ = GetFunc(kFixedUpdate);
  lateUpdate_ = GetFunc(kLateUpdate);
}

}  // namespace CorvaneFramework
