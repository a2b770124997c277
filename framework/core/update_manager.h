#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "bridge/lua_function.h"
#include "bridge/lua_table.h"
#include "framework/core/corvane_manager.h"

namespace CorvaneFramework {

enum class UpdateHook { Update, FixedUpdate, LateUpdate };

// What the update dispatcher calls: the per-frame, fixed-step and late hooks of a script-driven component
// (LuaBehaviour). The dispatcher holds only a weak token of each target, so a target that dies without
// unregistering is dropped instead of being called.
class IManagedUpdate {
 public:
  virtual ~IManagedUpdate() = default;
  virtual void ManagerUpdate() = 0;
  virtual void ManagerFixedUpdate() = 0;
  virtual void ManagerLateUpdate() = 0;
  // The Lua function a hook amounts to (the hook is exactly one call of it without arguments), or null
  // when the hook does anything else. The dispatcher then calls runs of such targets from a single entry
  // into Lua. A target that changes the function while registered tells the dispatcher (RefreshTask).
  virtual const bridge::LuaFunction* LuaHook(UpdateHook) const { return nullptr; }

 protected:
  IManagedUpdate() : alive_(std::make_shared<char>()) {}
  // A copied target is a new target: it is not registered anywhere yet.
  IManagedUpdate(const IManagedUpdate&) : alive_(std::make_shared<char>()) {}
  IManagedUpdate& operator=(const IManagedUpdate&) { return *this; }

 private:
  friend class UpdateManager;
  std::shared_ptr<char> alive_;
};

// Calls registered script components once per frame, once per fixed step and once per late update, so that
// components needing a per-frame script call do not each get an engine callback of their own.
//
// Each list is walked by index from 0, reading its length again at every step: an entry added during the
// walk is called in the same walk; an entry removed during the walk shifts the later ones down, so the entry
// right after a removed one waits for the next walk. A failure thrown by a call is not caught here: it ends
// the walk for this frame and the engine reports it.
//
// Targets whose hook is a Lua function are called from a Lua-side array kept in step with the list (same
// positions, `false` for the other targets), by one Lua loop that follows the same index rules; the walk
// enters Lua once per run of such targets instead of once per target.
class UpdateManager : public CorvaneManager {
 public:
  // Appends to the matching list unless already there.
  void AddUpdateTask(IManagedUpdate& scriptObj);
  void AddFixedUpdateTask(IManagedUpdate& scriptObj);
  void AddLateUpdateTask(IManagedUpdate& scriptObj);
  // Removes from the matching list when present.
  void RemoveUpdateTask(IManagedUpdate& scriptObj);
  void RemoveFixedUpdateTask(IManagedUpdate& scriptObj);
  void RemoveLateUpdateTask(IManagedUpdate& scriptObj);
  // Takes the target's Lua hooks again, in every list that holds it.
  void RefreshTask(IManagedUpdate& scriptObj);

  bool HasUpdateTask(const IManagedUpdate& scriptObj) const { return Contains(updateScriptList, scriptObj); }
  bool HasFixedUpdateTask(const IManagedUpdate& scriptObj) const {
    return Contains(fixedUpdateScriptList, scriptObj);
  }
  bool HasLateUpdateTask(const IManagedUpdate& scriptObj) const {
    return Contains(lateUpdateScriptList, scriptObj);
  }
  std::size_t UpdateTaskCount() const { return updateScriptList.entries.size(); }
  std::size_t FixedUpdateTaskCount() const { return fixedUpdateScriptList.entries.size(); }
  std::size_t LateUpdateTaskCount() const { return lateUpdateScriptList.entries.size(); }

 protected:
  void OnUpdate() override;
  void OnFixedUpdate() override;
  void OnLateUpdate() override;

 private:
  struct Entry {
    IManagedUpdate* target;
    std::weak_ptr<char> alive;
  };
  struct List {
    explicit List(UpdateHook h) : hook(h) {}
    UpdateHook hook;
    std::vector<Entry> entries;
    // entries[i]'s Lua function (or false) at [i + 1], and the state's walk and remove helpers; unset
    // while no target has handed over a function of a live state.
    bridge::LuaTable array;
    bridge::LuaFunction walk;
    bridge::LuaFunction remove;
  };

  static bool Is(const Entry& entry, const IManagedUpdate& target);
  static bool Contains(const List& list, const IManagedUpdate& target);
  static void Add(List& list, IManagedUpdate& target);
  static void Remove(List& list, const IManagedUpdate& target);
  static void Walk(List& list, void (IManagedUpdate::*call)());
  // The Lua array side.
  static void Erase(List& list, std::size_t index);
  static void SetSlot(List& list, std::size_t index);
  static bool EnsureArray(List& list, const bridge::LuaFunction* fn);
  static const bridge::LuaFunction* HookOf(const List& list, std::size_t index);
  static bool Batchable(const List& list, std::size_t index);
  // Whether `hook` can stand in the list's array: a live function of the array's own state.
  static bool InArray(const List& list, const bridge::LuaFunction* hook);
  // Entry `index`'s slot: its hook when that can stand in the array, else false (the C++ side calls it).
  static void WriteSlot(List& list, std::size_t index, const bridge::LuaFunction* hook);

  List updateScriptList{UpdateHook::Update};
  List fixedUpdateScriptList{UpdateHook::FixedUpdate};
  List lateUpdateScriptList{UpdateHook::LateUpdate};
};

}  // namespace CorvaneFramework
