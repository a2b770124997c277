// Per-frame cost of N LuaBehaviours registered for "Update" with an empty Lua function, called through the
// update dispatcher's walk, against one Lua function that calls the same N empty functions in a plain
// loop. Everything runs in the same Lua state and is timed alternately, round after round; the figures are
// the medians.
//
// The loop is timed twice: as it stands, and with the JIT turned off for that one function
// (jit.off(fn)). Compiled, the loop inlines the empty functions and calls nothing at all, which no
// dispatch that enters Lua once per object from C++ can match; interpreted, it makes the N calls it
// names. The walk's ratio is printed against both. For context it also prints the same N calls made one
// by one straight through the Lua C API, bare and with the traceback handler every framework call runs
// under (the floor of any path that enters Lua once per behaviour), and a whole engine frame with the
// behaviours.
//
//   bench_framework_lua_components [--behaviours N] [--rounds R] [--jit on|off]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <lua.hpp>
#include <string>
#include <vector>

#include "bench/support/quiet_log.h"
#include "bench/support/round_timing.h"
#include "bridge/lua_function.h"
#include "bridge/lua_state.h"
#include "bridge/lua_table.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "framework/core/corvane_app_facade.h"
#include "framework/core/manager_name.h"
#include "framework/core/update_manager.h"
#include "framework/lua/lua_behaviour.h"
#include "framework/lua/lua_helper.h"

namespace {
namespace fs = std::filesystem;
using namespace CorvaneFramework;
using corvane_bench::Median;
using corvane_bench::Seconds;

// The dispatcher with its per-frame walk reachable, so the walk is timed without the rest of the frame.
class TimedUpdates : public UpdateManager {
 public:
  void Walk() { OnUpdate(); }
};

}  // namespace

int main(int argc, char** argv) {
  int behaviours = 10000;
  int rounds = 200;
  bool jitOff = false;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--behaviours")) behaviours = std::max(1, std::atoi(argv[i + 1]));
    if (!std::strcmp(argv[i], "--rounds")) rounds = std::max(3, std::atoi(argv[i + 1]));
    if (!std::strcmp(argv[i], "--jit")) jitOff = !std::strcmp(argv[i + 1], "off");
  }

  const fs::path dir = fs::temp_directory_path() / "corvane-bench-lua-components";
  fs::create_directories(dir);
  corvane_bench::DropLogRecords();
  engine::EngineConfig config;
  config.paths.dataPath = config.paths.packagedPath = config.paths.persistentPath = dir;
  config.persistentSettings = false;
  engine::Engine eng(config);
  engine::SceneObject::Create(ManagerName::Game);
  auto* updates = CorvaneAppFacade::Instance().AddManager<TimedUpdates>(ManagerName::Update);

  bridge::LuaState state;
  const std::string loop = "local f = fns for i = 1, #f do f[i]() end";
  state.DoString("fns = {} for i = 1, " + std::to_string(behaviours) +
                 " do fns[i] = function() end end\n"
                 "function callAll() " +
                 loop +
                 " end\n"
                 "function callAllInterpreted() " +
                 loop +
                 " end\n"
                 "jit.off(callAllInterpreted)\n"
                 "traceback = debug.traceback");
  // The walk's own Lua loop is compiled like any other loop; with "--jit off" nothing is, so the walk
  // and the loops are compared interpreted throughout.
  if (jitOff) state.DoString("jit.off() jit.flush()");
  const bridge::LuaTable fns = state.GetTable("fns");
  const bridge::LuaFunction callAll = state.GetFunction("callAll");
  const bridge::LuaFunction callAllInterpreted = state.GetFunction("callAllInterpreted");
  for (int i = 1; i <= behaviours; ++i) {
    auto* go = engine::SceneObject::Create("Behaviour" + std::to_string(i));
    LuaHelper::AddLuaBehaviour(go, "b", {"Update"}, {fns.Get(i).Function()});
  }
  if (updates->UpdateTaskCount() != static_cast<std::size_t>(behaviours)) {
    std::fprintf(stderr, "expected %d registered behaviours, got %zu\n", behaviours,
                 updates->UpdateTaskCount());
    return 1;
  }
  // Start every component and warm every path (the compiled loop gets compiled here).
  for (int i = 0; i < 5; ++i) {
    eng.GetLoop().Step(0.016f);
    updates->Walk();
    callAll.Call();
    callAllInterpreted.Call();
  }

  lua_State* L = state.L();
  auto rawCalls = [&] {
    lua_getglobal(L, "fns");
    for (int i = 1; i <= behaviours; ++i) {
      lua_rawgeti(L, -1, i);
      if (lua_pcall(L, 0, 0, 0) != 0) lua_pop(L, 1);
    }
    lua_pop(L, 1);
  };
  // A message handler taken once, as the bridge keeps one per state.
  auto rawTracebackCalls = [&] {
    lua_getglobal(L, "traceback");
    lua_getglobal(L, "fns");
    for (int i = 1; i <= behaviours; ++i) {
      lua_rawgeti(L, -1, i);
      if (lua_pcall(L, 0, 0, -3) != 0) lua_pop(L, 1);
    }
    lua_pop(L, 2);
  };

  std::vector<double> walk, compiled, interpreted, raw, rawTraceback, frame;
  for (int r = 0; r < rounds; ++r) {
    compiled.push_back(Seconds([&] { callAll.Call(); }));
    interpreted.push_back(Seconds([&] { callAllInterpreted.Call(); }));
    walk.push_back(Seconds([&] { updates->Walk(); }));
    raw.push_back(Seconds(rawCalls));
    rawTraceback.push_back(Seconds(rawTracebackCalls));
    if (r % 10 == 0) frame.push_back(Seconds([&] { eng.GetLoop().Step(0.016f); }));
  }

  const double n = behaviours;
  auto line = [&](const char* what, const std::vector<double>& times) {
    std::printf("%-34s %8.1f us per frame, %6.1f ns per call\n", what, Median(times) * 1e6,
                Median(times) * 1e9 / n);
  };
  const double walkTime = Median(walk);
  std::printf("behaviours: %d, rounds: %d (medians), JIT %s\n", behaviours, rounds, jitOff ? "off" : "on");
  line("dispatcher walk:", walk);
  line("plain Lua loop:", compiled);
  line("plain Lua loop, jit.off:", interpreted);
  std::printf("ratio walk/loop:                    %8.2f (target at most 2)\n", walkTime / Median(compiled));
  std::printf("ratio walk/loop, jit.off:           %8.2f (target at most 2)\n",
              walkTime / Median(interpreted));
  line("raw C API calls:", raw);
  line("raw C API calls with a traceback:", rawTraceback);
  std::printf("ratio walk/raw with a traceback:    %8.2f\n", walkTime / Median(rawTraceback));
  std::printf("whole engine frame: %7.1f us (walk plus every component's own frame hooks)\n",
              Median(frame) * 1e6);
  fs::remove_all(dir);
  return 0;
}
