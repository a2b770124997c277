// Call overhead of bound functions against hand-written lua_CFunctions doing the same work: a static
// function taking a component and returning a number, an instance method, and a property read.
// Each benchmark runs a Lua loop of kCalls calls; the "ns_per_call" counter is the figure to compare.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <lua.hpp>
#include <memory>

#include "bridge/binder.h"
#include "bridge/engine_bindings.h"
#include "bridge/lua_state.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"

namespace {

// Calls made inside Lua for one timed iteration. The single entry from C++ into the loop is spread
// over 10000 inner calls, and the same number divides the totals, so both uses must change
// together.
constexpr int kCalls = 10000;

// The component both bindings expose. Its 2.5 is exact in float and in Lua's double, so the
// equality asserts in the fixture's script compare exact values.
class Probe : public engine::Component {
 public:
  float speed = 2.5f;
  float Speed() const { return speed; }
};

// The hand-written baseline: a userdata holding the object id, checked against its metatable, resolved
// through the engine's handle table on every call, as a careful manual binding would.
constexpr const char* kHandMeta = "bench.Probe";

// Both failures leave through a Lua error: luaL_checkudata raises one for another type, luaL_error
// for an id that no longer resolves. Neither returns, so the cast sees a non-null object. The cast
// itself is unchecked and relies on the userdata holding a Probe's id, as the fixture stores it.
Probe* HandCheck(lua_State* L, int index) {
  auto* id = static_cast<engine::ObjectId*>(luaL_checkudata(L, index, kHandMeta));
  engine::Object* object = engine::detail::LookUp(*id);
  if (!object) luaL_error(L, "object was destroyed");
  return static_cast<Probe*>(object);
}

int HandGetPositionX(lua_State* L) {
  lua_pushnumber(L, HandCheck(L, 1)->GetTransform().LocalPosition().x);
  return 1;
}

int HandZero(lua_State* L) {
  lua_pushnumber(L, 0);
  return 1;
}

int HandSpeed(lua_State* L) {
  lua_pushnumber(L, HandCheck(L, 1)->Speed());
  return 1;
}

// Serves both `o.speed` and the lookup half of `o:Speed()`. A hand-written method call therefore
// runs HandCheck twice: once here to find the function, and once in HandSpeed when it is called.
int HandIndex(lua_State* L) {
  Probe* probe = HandCheck(L, 1);
  size_t length = 0;
  const char* key = lua_tolstring(L, 2, &length);
  // The length is compared first, so memcmp reads five bytes of a key that has exactly five. The
  // key pointer is null when the index is neither a string nor a number.
  if (key && length == 5 && std::memcmp(key, "speed", 5) == 0) {
    lua_pushnumber(L, probe->speed);
    return 1;
  }
  // Methods, as a class with properties needs a function __index for both.
  lua_getmetatable(L, 1);
  // The stack is now object, key, metatable, methods table.
  lua_getfield(L, -1, "methods");
  lua_pushvalue(L, 2);
  // Replaces the copied key on top with the method, or with nil for an unknown name. Returning 1
  // hands over just that top value, so the tables below need no pop.
  lua_rawget(L, -2);
  return 1;
}

// One engine, one probe and one Lua state, with the probe exposed twice: as `bound` through the
// binder and as `hand` through the manual metatable. Members are destroyed in reverse order, so
// the Lua state is closed while the engine still exists.
struct Fixture {
  Fixture() {
    engine::EngineConfig config;
    config.paths = {};
    config.persistentSettings = false;
    eng = std::make_unique<engine::Engine>(config);
    engine::SceneObject* obj = engine::SceneObject::Create("probe");
    obj->GetTransform().SetLocalPosition({3, 4, 5});
    probe = obj->AddComponent<Probe>();
    state = std::make_unique<bridge::LuaState>();
    lua_State* L = state->L();
    {
      bridge::Binder binder(*state);
      bridge::RegisterEngineBindings(binder);
      // The method and the property share one getter, so the two bound figures differ by how Lua
      // reaches it and not by the C++ work.
      binder.Class<Probe, engine::Component>("Bench.Probe")
          .Method("Speed", &Probe::Speed)
          .Property("speed", &Probe::Speed);
      binder.StaticClass("Bench.Helper")
          .Function("GetPositionX", [](engine::Component& c) { return c.GetTransform().LocalPosition().x; })
          .Function("Zero", []() { return 0.0; });
    }
    state->SetGlobal("bound", engine::Handle<Probe>(probe));

    // The hand-written class.
    luaL_newmetatable(L, kHandMeta);
    // Each lua_setfield pops the value it stores, which leaves the metatable on top again for the
    // next field.
    lua_pushcfunction(L, HandIndex);
    lua_setfield(L, -2, "__index");
    // The methods table is filled while it lies above the metatable; the second lua_setfield then
    // moves it into the metatable, where HandIndex looks for it.
    lua_newtable(L);
    lua_pushcfunction(L, HandSpeed);
    lua_setfield(L, -2, "Speed");
    lua_setfield(L, -2, "methods");
    lua_pop(L, 1);
    // The userdata holds the id by value and not a pointer, which is what makes HandCheck resolve
    // the object on every call.
    auto* id = static_cast<engine::ObjectId*>(lua_newuserdata(L, sizeof(engine::ObjectId)));
    *id = probe->Id();
    luaL_getmetatable(L, kHandMeta);
    lua_setmetatable(L, -2);
    lua_setglobal(L, "hand");
    lua_register(L, "HandGetPositionX", HandGetPositionX);
    lua_register(L, "HandZero", HandZero);

    // Each loop copies its function or object into locals first, so global and table lookups of
    // those stay outside the repeated part. The property loops assign to x because a bare field
    // read is not a statement in Lua.
    state->DoString(R"(
      loops = {}
      function loops.boundStatic(n) local f, o = Bench.Helper.GetPositionX, bound for i = 1, n do f(o) end end
      function loops.handStatic(n) local f, o = HandGetPositionX, hand for i = 1, n do f(o) end end
      function loops.boundZero(n) local f = Bench.Helper.Zero for i = 1, n do f() end end
      function loops.handZero(n) local f = HandZero for i = 1, n do f() end end
      function loops.boundMethod(n) local o = bound for i = 1, n do o:Speed() end end
      function loops.handMethod(n) local o = hand for i = 1, n do o:Speed() end end
      function loops.boundProperty(n) local o = bound local x for i = 1, n do x = o.speed end end
      function loops.handProperty(n) local o = hand local x for i = 1, n do x = o.speed end end
      -- Check both sides compute the same thing before timing them.
      assert(Bench.Helper.GetPositionX(bound) == HandGetPositionX(hand))
      assert(bound:Speed() == hand:Speed() and bound.speed == hand.speed)
    )");
  }
  std::unique_ptr<engine::Engine> eng;
  Probe* probe = nullptr;
  std::unique_ptr<bridge::LuaState> state;
};

// Built on first use and kept for all benchmarks. RunLoop and RunPair call it before their timed
// loops, so the setup is not measured.
Fixture& Shared() {
  static Fixture fixture;
  return fixture;
}

void RunLoop(benchmark::State& st, const char* name) {
  bridge::LuaFunction loop = Shared().state->GetFunction(std::string("loops.") + name);
  for (auto _ : st) loop.Call(kCalls);
  // kIsRate divides the calls by the elapsed seconds and kInvert turns that into seconds per call.
  // For example, 100 iterations make 1000000 calls; in 0.05 s that gives 5e-8, printed as 50n.
  st.counters["ns_per_call"] = benchmark::Counter(static_cast<double>(st.iterations()) * kCalls,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Both sides alternately inside one benchmark, so a busy machine slows them alike: the ratio counter is
// bound time over hand-written time.
void RunPair(benchmark::State& st, const char* bound, const char* hand) {
  bridge::LuaFunction boundLoop = Shared().state->GetFunction(std::string("loops.") + bound);
  bridge::LuaFunction handLoop = Shared().state->GetFunction(std::string("loops.") + hand);
  using Clock = std::chrono::steady_clock;
  Clock::duration boundTime{}, handTime{};
  for (auto _ : st) {
    auto t0 = Clock::now();
    boundLoop.Call(kCalls);
    auto t1 = Clock::now();
    handLoop.Call(kCalls);
    auto t2 = Clock::now();
    boundTime += t1 - t0;
    handTime += t2 - t1;
  }
  // Calls made by each side, not by both together. With 100 iterations and 0.06 s of boundTime,
  // bound_ns is 60.
  const double calls = static_cast<double>(st.iterations()) * kCalls;
  st.counters["bound_ns"] = std::chrono::duration<double, std::nano>(boundTime).count() / calls;
  st.counters["hand_ns"] = std::chrono::duration<double, std::nano>(handTime).count() / calls;
  // A quotient of the summed times, so long iterations weigh more than they would in a mean of
  // single ratios. 60 ns against 40 ns gives 1.5.
  st.counters["ratio"] =
      std::chrono::duration<double>(boundTime).count() / std::chrono::duration<double>(handTime).count();
}

void BM_Ratio_StaticComponentFunction(benchmark::State& st) {
  RunPair(st, "boundStatic", "handStatic");
}
void BM_Ratio_InstanceMethod(benchmark::State& st) {
  RunPair(st, "boundMethod", "handMethod");
}
void BM_Ratio_PropertyRead(benchmark::State& st) {
  RunPair(st, "boundProperty", "handProperty");
}

void BM_StaticComponentFunction_Bound(benchmark::State& st) {
  RunLoop(st, "boundStatic");
}
void BM_StaticComponentFunction_Hand(benchmark::State& st) {
  RunLoop(st, "handStatic");
}
// The floor: a call that reads nothing, to tell the binder's own cost from the object checks.
void BM_NoArguments_Bound(benchmark::State& st) {
  RunLoop(st, "boundZero");
}
void BM_NoArguments_Hand(benchmark::State& st) {
  RunLoop(st, "handZero");
}
void BM_InstanceMethod_Bound(benchmark::State& st) {
  RunLoop(st, "boundMethod");
}
void BM_InstanceMethod_Hand(benchmark::State& st) {
  RunLoop(st, "handMethod");
}
void BM_PropertyRead_Bound(benchmark::State& st) {
  RunLoop(st, "boundProperty");
}
void BM_PropertyRead_Hand(benchmark::State& st) {
  RunLoop(st, "handProperty");
}

}  // namespace

BENCHMARK(BM_Ratio_StaticComponentFunction);
BENCHMARK(BM_Ratio_InstanceMethod);
BENCHMARK(BM_Ratio_PropertyRead);
BENCHMARK(BM_StaticComponentFunction_Bound);
BENCHMARK(BM_StaticComponentFunction_Hand);
BENCHMARK(BM_NoArguments_Bound);
BENCHMARK(BM_NoArguments_Hand);
BENCHMARK(BM_InstanceMethod_Bound);
BENCHMARK(BM_InstanceMethod_Hand);
BENCHMARK(BM_PropertyRead_Bound);
BENCHMARK(BM_PropertyRead_Hand);

BENCHMARK_MAIN();
