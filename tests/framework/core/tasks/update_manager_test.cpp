// The update dispatcher's walks, driven by the real frame loop: entries added or removed by a call during
// the walk, duplicates, failures, and targets that die without unregistering.
#include "framework/core/update_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/framework/core/tasks/engine_fixture.h"

namespace tasks_test {
namespace {

using CorvaneFramework::IManagedUpdate;
using CorvaneFramework::UpdateManager;

struct Probe : IManagedUpdate {
  Probe(std::string name, std::vector<std::string>& calls) : name(std::move(name)), calls(calls) {}
  void ManagerUpdate() override { Called("update"); }
  void ManagerFixedUpdate() override { Called("fixed"); }
  void ManagerLateUpdate() override { Called("late"); }
  void Called(const std::string& hook) {
    calls.push_back(hook == "update" ? name : name + ":" + hook);
    if (once) std::exchange(once, nullptr)();
  }
  std::string name;
  std::vector<std::string>& calls;
  std::function<void()> once;  // run at this probe's first call, then dropped
};

class UpdateDispatch : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    Engine().GetLoop().SetFixedDelta(0.25f);  // one fixed step per 0.25 s frame
    manager = engine::SceneObject::Create("UpdateHost")->AddComponent<UpdateManager>();
    for (const char* name : {"A", "B", "C", "D"}) probes.emplace(name, std::make_unique<Probe>(name, calls));
    Step();  // the manager has started: every hook of the next frame reaches it
  }
  Probe& P(const std::string& name) { return *probes.at(name); }
  std::vector<std::string> Frame() {
    calls.clear();
    Step();
    return calls;
  }

  UpdateManager* manager = nullptr;
  std::vector<std::string> calls;
  std::map<std::string, std::unique_ptr<Probe>> probes;
};

struct WalkCase {
  const char* what;
  const char* actor;  // the probe whose first call does it
  std::function<void(UpdateManager&, std::map<std::string, std::unique_ptr<Probe>>&)> action;
  std::vector<std::string> firstFrame;
  std::vector<std::string> secondFrame;
};

TEST_F(UpdateDispatch, EntriesChangedDuringTheWalkFollowTheIndex) {
  using Probes = std::map<std::string, std::unique_ptr<Probe>>;
  const WalkCase cases[] = {
      {"an entry added during the walk is called in the same walk",
       "A",
       [](UpdateManager& m, Probes& p) { m.AddUpdateTask(*p.at("D")); },
       {"A", "B", "C", "D"},
       {"A", "B", "C", "D"}},
      {"removing itself skips the entry after it",
       "B",
       [](UpdateManager& m, Probes& p) { m.RemoveUpdateTask(*p.at("B")); },
       {"A", "B"},
       {"A", "C"}},
      {"removing a later entry drops it from this walk",
       "A",
       [](UpdateManager& m, Probes& p) { m.RemoveUpdateTask(*p.at("C")); },
       {"A", "B"},
       {"A", "B"}},
      {"removing an earlier entry skips the entry after the current one",
       "B",
       [](UpdateManager& m, Probes& p) { m.RemoveUpdateTask(*p.at("A")); },
       {"A", "B"},
       {"B", "C"}},
      {"adding an entry already present changes nothing",
       "A",
       [](UpdateManager& m, Probes& p) { m.AddUpdateTask(*p.at("C")); },
       {"A", "B", "C"},
       {"A", "B", "C"}},
      {"a failure ends the walk for this frame only",
       "B",
       [](UpdateManager&, Probes&) { throw std::runtime_error("update failed in B"); },
       {"A", "B"},
       {"A", "B", "C"}},
  };
  for (const WalkCase& c : cases) {
    SCOPED_TRACE(c.what);
    for (auto& [name, probe] : probes) {
      manager->RemoveUpdateTask(*probe);
      probe->once = nullptr;
    }
    for (const char* name : {"A", "B", "C"}) manager->AddUpdateTask(P(name));
    P(c.actor).once = [&] { c.action(*manager, probes); };
    EXPECT_EQ(Frame(), c.firstFrame);
    EXPECT_EQ(Frame(), c.secondFrame);
  }
  // Only the failing case reached the engine's exception report, once.
  ASSERT_EQ(Exceptions().size(), 1u);
  EXPECT_NE(Exceptions()[0].find("update failed in B"), std::string::npos);
}

TEST_F(UpdateDispatch, EachListCallsItsOwnHookAndHoldsAnEntryOnce) {
  manager->AddUpdateTask(P("A"));
  manager->AddUpdateTask(P("A"));
  manager->AddFixedUpdateTask(P("B"));
  manager->AddLateUpdateTask(P("C"));
  manager->AddLateUpdateTask(P("C"));
  EXPECT_TRUE(manager->HasUpdateTask(P("A")));
  EXPECT_FALSE(manager->HasFixedUpdateTask(P("A")));
  EXPECT_FALSE(manager->HasLateUpdateTask(P("A")));
  EXPECT_EQ(manager->UpdateTaskCount(), 1u);
  EXPECT_EQ(manager->LateUpdateTaskCount(), 1u);

  // Fixed steps run before updates, late updates after them.
  EXPECT_EQ(Frame(), (std::vector<std::string>{"B:fixed", "A", "C:late"}));

  manager->RemoveFixedUpdateTask(P("B"));
  manager->RemoveLateUpdateTask(P("C"));
  manager->RemoveLateUpdateTask(P("C"));  // not present any more: nothing happens
  manager->RemoveUpdateTask(P("D"));
  EXPECT_EQ(Frame(), (std::vector<std::string>{"A"}));
}

TEST_F(UpdateDispatch, ATargetThatDiesWithoutUnregisteringIsDropped) {
  manager->AddUpdateTask(P("A"));
  manager->AddUpdateTask(P("B"));
  manager->AddLateUpdateTask(P("B"));
  probes.erase("B");
  EXPECT_EQ(Frame(), (std::vector<std::string>{"A"}));
  EXPECT_EQ(manager->UpdateTaskCount(), 1u);
  EXPECT_EQ(manager->LateUpdateTaskCount(), 0u);

  // A new target (possibly at the dead one's address) is a registration of its own.
  probes.emplace("E", std::make_unique<Probe>("E", calls));
  manager->AddUpdateTask(P("E"));
  EXPECT_EQ(Frame(), (std::vector<std::string>{"A", "E"}));
}

}  // namespace
}  // namespace tasks_test
