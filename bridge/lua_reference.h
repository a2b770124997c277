#pragma once

#include <memory>

// The Lua state type stays opaque: code outside the bridge never includes Lua headers.
struct lua_State;

namespace bridge {

namespace detail {
struct StateCore;
}

// A registry reference to a Lua value. Owned by whoever stores it: copies hold their own registry slot,
// destruction or Dispose() releases it. Every reference shares the state's "alive" token, so a reference
// that outlives its state is harmless: it reads as not alive and does nothing.
class LuaReference {
 public:
  LuaReference() = default;
  LuaReference(const LuaReference& other);
  LuaReference(LuaReference&& other) noexcept;
  LuaReference& operator=(const LuaReference& other);
  LuaReference& operator=(LuaReference&& other) noexcept;
  ~LuaReference();

  // Set, and its state still open.
  bool IsAlive() const;
  explicit operator bool() const { return IsAlive(); }
  // Releases the registry slot now; the reference reads as not set afterwards.
  void Dispose();
  // Same Lua value (raw equality); two unset references are equal.
  bool operator==(const LuaReference& other) const;

  // Bridge internals: pushes the value (nil when not alive) and builds a reference from a stack slot.
  void Push(lua_State* L) const;
  static LuaReference FromStack(lua_State* L, int index);
  lua_State* State() const;

 protected:
  // The core when the reference is alive, else null: the call path's one check. Defined inline in
  // bridge/state_core.h, which every user includes.
  inline detail::StateCore* LiveCore() const;
  int Ref() const { return ref_; }

 private:
  std::shared_ptr<detail::StateCore> core_;
  int ref_ = -2;  // no reference
};

}  // namespace bridge
