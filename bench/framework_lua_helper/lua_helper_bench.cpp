// Two costs scripts meet every frame:
//
// 1. Reading a position. LuaHelper.GetPositionX/Y/Z and the three-value GetPosition against reading
//    obj.transform.position (a vector object) and its fields, each in a Lua loop of --calls calls in the
//    same state, timed alternately round after round (medians). The Lua heap growth of each loop is read
//    with the collector stopped, so what a call allocates shows as KB per 100k calls.
// 2. Finding a child by name. LuaHelper.GetChildByName on a tree of --objects objects (the name is on the
//    last object of the walk) from Lua, against a C++ pre-order walk of the same tree.
//
//   bench_framework_lua_helper [--calls N] [--objects N] [--rounds R]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/support/quiet_log.h"
#include "bench/support/round_timing.h"
#include "bridge/binder.h"
#include "bridge/engine_bindings.h"
#include "bridge/lua_function.h"
#include "bridge/lua_state.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "framework/lua/lua_helper.h"
#include "framework/lua/lua_helper_bindings.h"

namespace {
namespace fs = std::filesystem;
using namespace CorvaneFramework;
using corvane_bench::Median;
using corvane_bench::Seconds;

const engine::SceneObject* Walk(const engine::SceneObject& go, const std::string& name) {
  if (go.Name() == name) return &go;
  const engine::Transform& t = go.GetTransform();
  for (int i = 0; i < t.ChildCount(); ++i) {
    const engine::SceneObject& child = t.GetChild(i)->Owner();
    if (!child.IsActiveInHierarchy()) continue;
    if (const engine::SceneObject* found = Walk(child, name)) return found;
  }
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  int calls = 100000;
  int objects = 10000;
  int rounds = 30;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--calls")) calls = std::max(1, std::atoi(argv[i + 1]));
    if (!std::strcmp(argv[i], "--objects")) objects = std::max(2, std::atoi(argv[i + 1]));
    if (!std::strcmp(argv[i], "--rounds")) rounds = std::max(3, std::atoi(argv[i + 1]));
  }
  const fs::path dir = fs::temp_directory_path() / "corvane-bench-lua-helper";
  fs::create_directories(dir);
  corvane_bench::DropLogRecords();
  engine::EngineConfig config;
  config.paths.dataPath = config.paths.packagedPath = config.paths.persistentPath = dir;
  config.persistentSettings = false;
  engine::Engine eng(config);

  bridge::LuaState state;
  {
    bridge::Binder binder(state);
    bridge::RegisterEngineBindings(binder);
    RegisterLuaHelperBindings(binder);
  }

  // A moved child under a moved parent, so the world position is a real composition.
  auto* parent = engine::SceneObject::Create("Parent");
  parent->GetTransform().SetPosition({10, 0, 0});
  auto* child = engine::SceneObject::Create("Child", &parent->GetTransform());
  child->GetTransform().SetLocalPosition({1, 2, 3});

  // A wide and deep tree: chains of 10 under each of objects/10 branches; the wanted name is last.
  auto* root = engine::SceneObject::Create("Root");
  int made = 1;
  while (made < objects) {
    engine::Transform* at = &root->GetTransform();
    for (int d = 0; d < 10 && made < objects; ++d, ++made) {
      at = &engine::SceneObject::Create("Node" + std::to_string(made), at)->GetTransform();
    }
  }
  engine::SceneObject* last = root;
  while (last->GetTransform().ChildCount() > 0) {
    const engine::Transform& t = last->GetTransform();
    last = &t.GetChild(t.ChildCount() - 1)->Owner();
  }
  last->SetName("Wanted");

  const std::string n = std::to_string(calls);
  state.DoString(
      "H = CorvaneFramework.LuaHelper\n"
      "obj = Engine.SceneObject.Find('Child')\n"
      "tree = Engine.SceneObject.Find('Root')\n"
      "function viaX() local o, g = obj, H.GetPositionX for i = 1, " + n + " do local x = g(o) end end\n"
      "function viaXYZ() local o, H = obj, H for i = 1, " + n +
      " do local x, y, z = H.GetPositionX(o), H.GetPositionY(o), H.GetPositionZ(o) end end\n"
      "function viaThree() local o, g = obj, H.GetPosition for i = 1, " + n +
      " do local x, y, z = g(o) end end\n"
      "function viaVector() local o = obj for i = 1, " + n +
      " do local p = o.transform.position local x, y, z = p.x, p.y, p.z end end\n"
      "function heap(f) collectgarbage('collect') collectgarbage('stop') local before = collectgarbage('count') "
      "f() local after = collectgarbage('count') collectgarbage('restart') return after - before end\n"
      "function find() return H.GetChildByName(tree, 'Wanted', false) end\n");

  struct Reader {
    const char* label;
    bridge::LuaFunction fn;
    std::vector<double> times;
    double kb = 0;
  };
  std::vector<Reader> readers;
  for (const char* name : {"viaX", "viaXYZ", "viaThree", "viaVector"}) {
    readers.push_back({name, state.GetFunction(name), {}, 0});
  }
  const bridge::LuaFunction heap = state.GetFunction("heap");
  const bridge::LuaFunction find = state.GetFunction("find");
  for (Reader& r : readers) {
    r.fn.Call();
    r.kb = heap.Invoke<double>(r.fn);
  }
  std::vector<double> luaFind, cppFind, helperFind;
  for (int round = 0; round < rounds; ++round) {
    for (Reader& r : readers) r.times.push_back(Seconds([&] { r.fn.Call(); }));
  }
  // The searches are timed apart from the readers, whose garbage would leave them a cold cache.
  for (int round = 0; round < rounds; ++round) {
    luaFind.push_back(Seconds([&] { find.Call(); }));
    cppFind.push_back(Seconds([&] {
      if (Walk(*root, "Wanted") != last) std::abort();
    }));
    helperFind.push_back(Seconds([&] {
      if (LuaHelper::GetChildByName(root, "Wanted", false) != last) std::abort();
    }));
  }

  std::printf("position readers: %d calls per loop, %d rounds (medians)\n", calls, rounds);
  const char* labels[] = {"GetPositionX", "GetPositionX/Y/Z (3 calls)", "GetPosition (3 results)",
                          "obj.transform.position + fields"};
  const double scale = 100000.0 / calls;
  for (std::size_t i = 0; i < readers.size(); ++i) {
    std::printf("  %-32s %8.1f ns per read, %9.1f KB Lua heap per 100k\n", labels[i],
                Median(readers[i].times) * 1e9 / calls, readers[i].kb * scale);
  }
  const double vector = Median(readers[3].times);
  std::printf("  ratio vector/GetPosition: %.2f, vector/GetPositionX/Y/Z: %.2f (target: above 1, helper faster)\n",
              vector / Median(readers[2].times), vector / Median(readers[1].times));
  std::printf("GetChildByName over %d objects: from Lua %.1f us, from C++ %.1f us; plain C++ walk %.1f us; "
              "ratio Lua/walk %.2f\n",
              objects, Median(luaFind) * 1e6, Median(helperFind) * 1e6, Median(cppFind) * 1e6,
              Median(luaFind) / Median(cppFind));
  fs::remove_all(dir);
  return 0;
}
