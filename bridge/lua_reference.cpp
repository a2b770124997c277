/*
 * Keeps Lua values reachable from C++ through integer slots in the state's registry. Each
 * reference pairs a slot with a shared core and checks that core before touching Lua, since the
 * state may have closed meanwhile. Dispose frees the slot directly on the state's own thread; on
 * another thread it queues the number for ReleaseQueued to free later.
 */
#include "bridge/lua_reference.h"

#include "bridge/lua_state.h"
#include "bridge/state_core.h"

namespace bridge {

namespace {
bool Usable(const std::shared_ptr<detail::StateCore>& core) {
  return core && core->alive && core->L;
}
}  // namespace

LuaReference::LuaReference(const LuaReference& other) : core_(other.core_) {
  if (other.IsAlive()) {
    lua_rawgeti(core_->L, LUA_REGISTRYINDEX, other.ref_);
    ref_ = luaL_ref(core_->L, LUA_REGISTRYINDEX);
  } else {
    core_.reset();
  }
}

LuaReference::LuaReference(LuaReference&& other) noexcept : core_(std::move(other.core_)), ref_(other.ref_) {
  // The slot now has one owner, so the source's destructor will not free it.
  other.ref_ = LUA_NOREF;
}

LuaReference& LuaReference::operator=(const LuaReference& other) {
  if (this != &other) {
    // The copy takes its own slot before the move assignment gives up the old one.
    LuaReference copy(other);
    *this = std::move(copy);
  }
  return *this;
}

LuaReference& LuaReference::operator=(LuaReference&& other) noexcept {
  if (this != &other) {
    // Frees the slot held so far, which would otherwise leak when ref_ is overwritten.
    Dispose();
    core_ = std::move(other.core_);
    ref_ = other.ref_;
    other.ref_ = LUA_NOREF;
  }
  return *this;
}

LuaReference::~LuaReference() {
  Dispose();
}

bool LuaReference::IsAlive() const {
  return LiveCore() != nullptr;
}

void LuaReference::Dispose() {
  // Negative values such as LUA_NOREF own no slot.
  if (ref_ >= 0 && core_) {
    // A Lua state must not be used from two threads at once, so only its own thread calls
    // luaL_unref.
    if (std::this_thread::get_id() == core_->thread) {
      if (Usable(core_)) luaL_unref(core_->L, LUA_REGISTRYINDEX, ref_);
    } else {
      detail::QueueRelease(*core_, ref_);
    }
  }
  ref_ = LUA_NOREF;
  core_.reset();
}

bool LuaReference::operator==(const LuaReference& other) const {
  const bool alive = IsAlive();
  if (alive != other.IsAlive()) return false;
  if (!alive) return true;
  if (core_ != other.core_) return false;
  lua_State* L = core_->L;
  lua_rawgeti(L, LUA_REGISTRYINDEX, ref_);
  lua_rawgeti(L, LUA_REGISTRYINDEX, other.ref_);
  // Copies have different slots, so slots 5 and 9 can hold the same function; the values are
  // compared, not the numbers.
  const bool same = lua_rawequal(L, -1, -2) != 0;
  lua_pop(L, 2);
  return same;
}

void LuaReference::Push(lua_State* L) const {
  // A reference of another state cannot cross; it reads as nil there. The main thread of its own state
  // is told apart without the registry lookup a coroutine of that state needs.
  const detail::StateCore* core = LiveCore();
  if (core && L && (L == core->L || detail::CoreOf(L) == core)) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref_);
  } else {
    lua_pushnil(L);
  }
}

LuaReference LuaReference::FromStack(lua_State* L, int index) {
  LuaReference reference;
  detail::StateCore* core = detail::CoreOf(L);
  // Nil takes no slot and gives an unset reference.
  if (!core || !core->alive || lua_isnoneornil(L, index)) return reference;
  lua_pushvalue(L, index);
  reference.ref_ = luaL_ref(L, LUA_REGISTRYINDEX);
  reference.core_ = core->shared_from_this();
  return reference;
}

lua_State* LuaReference::State() const {
  return Usable(core_) ? core_->L : nullptr;
}

namespace detail {

void QueueRelease(StateCore& core, int ref) {
  std::lock_guard lock(core.queuedMutex);
  core.queuedReleases.push_back(ref);
  core.hasQueued.store(true, std::memory_order_release);
}

void ReleaseQueued(StateCore& core) {
  // Skips the lock when nothing is queued, which keeps the call cheap every frame.
  if (!core.hasQueued.load(std::memory_order_acquire)) return;
  std::vector<int> refs;
  {
    std::lock_guard lock(core.queuedMutex);
    refs.swap(core.queuedReleases);
    // Cleared under the lock, so a release queued after the swap sets the flag again.
    core.hasQueued.store(false, std::memory_order_relaxed);
  }
  // Slots of a closed state went with it.
  if (!core.alive || !core.L) return;
  for (int ref : refs) luaL_unref(core.L, LUA_REGISTRYINDEX, ref);
}

}  // namespace detail

}  // namespace bridge
