#include "framework/core/update_manager.h"

#include <algorithm>

#include "bridge/lua_state.h"

namespace CorvaneFramework {

namespace {
// The Lua side of the walk. `walk(array, i)` calls array[i], array[i + 1], ... reading the array again at
// every step, exactly as the C++ walk reads its list, and returns the index where it stopped: at the end,
// or at a `false` (a target without a Lua hook, called by the C++ side). `remove` shifts like erase.
constexpr const char* kWalkChunk = R"lua(
local remove = table.remove
local function walk(array, i)
  local f = array[i]
  while f do
    f()
    i = i + 1
    f = array[i]
  end
  return i
end
return walk, function(array, i) remove(array, i) end, function() return {} end
)lua";
}  // namespace

void UpdateManager::AddUpdateTask(IManagedUpdate& scriptObj) {
  Add(updateScriptList, scriptObj);
}
void UpdateManager::AddFixedUpdateTask(IManagedUpdate& scriptObj) {
  Add(fixedUpdateScriptList, scriptObj);
}
void UpdateManager::AddLateUpdateTask(IManagedUpdate& scriptObj) {
  Add(lateUpdateScriptList, scriptObj);
}
void UpdateManager::RemoveUpdateTask(IManagedUpdate& scriptObj) {
  Remove(updateScriptList, scriptObj);
}
void UpdateManager::RemoveFixedUpdateTask(IManagedUpdate& scriptObj) {
  Remove(fixedUpdateScriptList, scriptObj);
}
void UpdateManager::RemoveLateUpdateTask(IManagedUpdate& scriptObj) {
  Remove(lateUpdateScriptList, scriptObj);
}

void UpdateManager::RefreshTask(IManagedUpdate& scriptObj) {
  for (List* list : {&updateScriptList, &fixedUpdateScriptList, &lateUpdateScriptList}) {
    for (std::size_t i = 0; i < list->entries.size(); ++i) {
      if (Is(list->entries[i], scriptObj)) SetSlot(*list, i);
    }
  }
}

void UpdateManager::OnUpdate() {
  Walk(updateScriptList, &IManagedUpdate::ManagerUpdate);
}
void UpdateManager::OnFixedUpdate() {
  Walk(fixedUpdateScriptList, &IManagedUpdate::ManagerFixedUpdate);
}
void UpdateManager::OnLateUpdate() {
  Walk(lateUpdateScriptList, &IManagedUpdate::ManagerLateUpdate);
}

bool UpdateManager::Is(const Entry& entry, const IManagedUpdate& target) {
  // The address alone is not enough: a new target may live where a dead, never-unregistered one did.
  return entry.target == &target && !entry.alive.owner_before(target.alive_) &&
         !target.alive_.owner_before(entry.alive);
}

bool UpdateManager::Contains(const List& list, const IManagedUpdate& target) {
  return std::any_of(list.entries.begin(), list.entries.end(), [&](const Entry& e) { return Is(e, target); });
}

void UpdateManager::Add(List& list, IManagedUpdate& target) {
  if (Contains(list, target)) return;
  list.entries.push_back(Entry{&target, target.alive_});
  SetSlot(list, list.entries.size() - 1);
}

void UpdateManager::Remove(List& list, const IManagedUpdate& target) {
  auto it = std::find_if(list.entries.begin(), list.entries.end(), [&](const Entry& e) { return Is(e, target); });
  if (it != list.entries.end()) Erase(list, static_cast<std::size_t>(it - list.entries.begin()));
}

void UpdateManager::Erase(List& list, std::size_t index) {
  list.entries.erase(list.entries.begin() + static_cast<std::ptrdiff_t>(index));
  if (list.array.IsAlive()) list.remove.Call(list.array, index + 1);
}

bool UpdateManager::EnsureArray(List& list, const bridge::LuaFunction* fn) {
  if (list.array.IsAlive()) return true;
  lua_State* L = fn ? fn->State() : nullptr;
  bridge::LuaState* state = L ? bridge::LuaState::From(L) : nullptr;
  if (!state) return false;
  auto helpers = state->DoString(kWalkChunk, "=update walk");
  if (helpers.size() != 3) return false;
  list.walk = helpers[0].Function();
  list.remove = helpers[1].Function();
  list.array = helpers[2].Function().Invoke<bridge::LuaTable>();
  // A new array (the first Lua target, or the state of the old one has closed): every entry's slot.
  for (std::size_t i = 0; i < list.entries.size(); ++i) {
    WriteSlot(list, i, HookOf(list, i));
  }
  return list.array.IsAlive();
}

bool UpdateManager::InArray(const List& list, const bridge::LuaFunction* hook) {
  return hook && hook->IsAlive() && list.array.IsAlive() && hook->State() == list.array.State();
}

void UpdateManager::WriteSlot(List& list, std::size_t index, const bridge::LuaFunction* hook) {
  const auto slot = static_cast<std::int64_t>(index + 1);
  if (InArray(list, hook)) {
    list.array.Set(slot, *hook);
  } else {
    list.array.Set(slot, false);
  }
}

void UpdateManager::SetSlot(List& list, std::size_t index) {
  const bridge::LuaFunction* hook = HookOf(list, index);
  if (hook && !hook->IsAlive()) hook = nullptr;
  if (!list.array.IsAlive()) {
    // Made with the first function handed over; it then fills every slot itself.
    if (hook) EnsureArray(list, hook);
    return;
  }
  WriteSlot(list, index, hook);
}

const bridge::LuaFunction* UpdateManager::HookOf(const List& list, std::size_t index) {
  // A target that died without unregistering stays in the list until a walk reaches it, and must not be
  // asked anything before then.
  const Entry& entry = list.entries[index];
  return entry.alive.expired() ? nullptr : entry.target->LuaHook(list.hook);
}

bool UpdateManager::Batchable(const List& list, std::size_t index) {
  return InArray(list, HookOf(list, index));
}

void UpdateManager::Walk(List& list, void (IManagedUpdate::*call)()) {
  for (std::size_t i = 0; i < list.entries.size();) {
    if (list.entries[i].alive.expired()) {
      // A target destroyed without unregistering: drop it and look at whatever moved into its place.
      Erase(list, i);
      continue;
    }
    if (Batchable(list, i)) {
      // Targets dead without unregistering are dropped first, as the walk would when it reached them, so
      // the Lua loop meets only live ones.
      for (std::size_t k = list.entries.size(); k-- > i;) {
        if (list.entries[k].alive.expired()) Erase(list, k);
      }
      // The Lua loop runs from here until the end or a target it cannot call; adds and removes made by
      // the calls change the array and the list alike.
      const auto stopped = list.walk.Invoke<double>(list.array, i + 1);
      i = static_cast<std::size_t>(std::max(stopped - 1.0, static_cast<double>(i)));
      if (i >= list.entries.size()) break;
      if (Batchable(list, i)) {
        // Stopped on a Lua target after all (the array lost its state during the run): the C++ call.
        IManagedUpdate* target = list.entries[i].target;
        (target->*call)();
        ++i;
        continue;
      }
      if (list.entries[i].alive.expired()) continue;
    }
    // The call may add to or remove from this very list, so nothing of it is kept across the call.
    IManagedUpdate* target = list.entries[i].target;
    (target->*call)();
    ++i;
  }
}

}  // namespace CorvaneFramework
