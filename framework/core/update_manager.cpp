#include "framework/core/update_manager.h"

#include <algorithm>

namespace CorvaneFramework {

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
  return std::any_of(list.begin(), list.end(), [&](const Entry& e) { return Is(e, target); });
}

void UpdateManager::Add(List& list, IManagedUpdate& target) {
  if (!Contains(list, target)) list.push_back(Entry{&target, target.alive_});
}

void UpdateManager::Remove(List& list, const IManagedUpdate& target) {
  auto it = std::find_if(list.begin(), list.end(), [&](const Entry& e) { return Is(e, target); });
  if (it != list.end()) list.erase(it);
}

void UpdateManager::Walk(List& list, void (IManagedUpdate::*call)()) {
  for (std::size_t i = 0; i < list.size();) {
    if (list[i].alive.expired()) {
      // A target destroyed without unregistering: drop it and look at whatever moved into its place.
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    // The call may add to or remove from this very list, so nothing of it is kept across the call.
    IManagedUpdate* target = list[i].target;
    (target->*call)();
    ++i;
  }
}

}  // namespace CorvaneFramework
