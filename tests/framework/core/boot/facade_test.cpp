/*
 * Tests the facade that creates managers as components on a host object, keeps them by name and
 * passes messages on to the controller. Most tests make the host first, because adding a manager
 * by type needs it. They then compare two views of the same manager: the facade's entry, found by
 * name, and the component on the host, which can outlive its entry until the frame ends. Further
 * tests cover cached lookups, message delivery to views and lookups from a second thread.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "boot_fixture.h"
#include "framework/core/base.h"
#include "framework/core/corvane_manager.h"
#include "framework/core/manager_name.h"
#include "framework/core/sound_manager.h"

namespace CorvaneFramework::testing {
namespace {

// What each probe found in the facade at its creation, in creation order.
std::vector<std::string> g_seen;

// The number makes each probe a type of its own with its own name, so three can be added in a
// known order.
template <int N>
struct Probe : CorvaneManager {
  static std::string Name() { return "Probe" + std::to_string(N); }
  // Looks up all three probe names, its own included, and records those already stored. The lookup
  // uses the common base type, since asking for the wrong probe type would throw.
  void OnCreate() override {
    std::string seen = Name() + ":";
    for (int i = 0; i < 3; ++i) {
      const std::string other = "Probe" + std::to_string(i);
      if (CorvaneAppFacade::Instance().GetManager<CorvaneManager>(other) != nullptr) seen += other + " ";
    }
    g_seen.push_back(seen);
  }
};

// A component that is not a manager but keeps the same cache.
struct SoundUser : Base {
  // The type is qualified because inside the class the plain name means the accessor inherited
  // from Base.
  CorvaneFramework::SoundManager* Sound() { return SoundManager(); }
};

struct Other : CorvaneManager {};

using FacadeTest = BootTest;

TEST_F(FacadeTest, ManagersSeeAtCreationOnlyThoseAddedBeforeThem) {
  MakeHost();
  // The list is global and would keep entries if the test ran twice in one process.
  g_seen.clear();
  Facade& facade = CorvaneAppFacade::Instance();
  facade.AddManager<Probe<0>>(Probe<0>::Name());
  facade.AddManager<Probe<1>>(Probe<1>::Name());
  facade.AddManager<Probe<2>>(Probe<2>::Name());
  // No probe lists itself, so a manager is stored only after its OnCreate has run. Probe2, for
  // example, finds Probe0 and Probe1 but not Probe2.
  EXPECT_EQ(g_seen, (std::vector<std::string>{"Probe0:", "Probe1:Probe0 ", "Probe2:Probe0 Probe1 "}));
}

TEST_F(FacadeTest, AddManagerMakesOneManagerPerName) {
  engine::SceneObject* host = MakeHost();
  Facade& facade = CorvaneAppFacade::Instance();
  Other* first = facade.AddManager<Other>("Other");
  // The second call returns the stored manager, and the component count below confirms that
  // nothing extra was put on the host.
  EXPECT_EQ(facade.AddManager<Other>("Other"), first);
  EXPECT_EQ(host->GetComponents<Other>().size(), 1u);
  EXPECT_EQ(facade.GetManager<Other>("Other"), first);
  // Stored under another type: a cast error, not a second manager.
  EXPECT_THROW(facade.AddManager<Probe<0>>("Other"), InvalidCastException);
  EXPECT_THROW(facade.GetManager<Probe<0>>("Other"), InvalidCastException);
  EXPECT_EQ(host->GetComponents<Other>().size(), 1u);
}

TEST_F(FacadeTest, StoringAnObjectNeverReplacesALiveEntry) {
  engine::SceneObject* host = MakeHost();
  Facade& facade = CorvaneAppFacade::Instance();
  auto* first = host->AddComponent<Other>();
  auto* second = host->AddComponent<Other>();
  facade.AddManager("Other", first);
  // Both components are alive, so the second store is ignored and the name still leads to the
  // first.
  facade.AddManager("Other", second);
  EXPECT_EQ(facade.GetManager<Other>("Other"), first);
}

TEST_F(FacadeTest, UnknownNamesYieldNull) {
  MakeHost();
  for (const char* name : {"Nothing", ManagerName::Panel, ManagerName::Thread, "TimerManager"}) {
    EXPECT_EQ(CorvaneAppFacade::Instance().GetManager<engine::Component>(name), nullptr) << name;
  }
}

TEST_F(FacadeTest, RemoveManagerDestroysAtTheEndOfTheFrame) {
  engine::SceneObject* host = MakeHost();
  Facade& facade = CorvaneAppFacade::Instance();
  facade.AddManager<Other>("Other");
  facade.RemoveManager("Other");
  EXPECT_EQ(facade.GetManager<Other>("Other"), nullptr);
  // The entry is gone at once but the component stays until Step ends the frame, so code holding a
  // pointer can still finish with it in this frame.
  EXPECT_EQ(host->GetComponents<Other>().size(), 1u);
  Step();
  EXPECT_TRUE(host->GetComponents<Other>().empty());
  // Removing a name that is no longer stored does nothing.
  EXPECT_NO_THROW(facade.RemoveManager("Other"));
}

// MakeHost is left out on purpose. The failed call must not leave an entry under the name either.
TEST_F(FacadeTest, WithoutAManagerHostNothingIsCreated) {
  EXPECT_THROW(CorvaneAppFacade::Instance().AddManager<Other>("Other"), std::runtime_error);
  EXPECT_EQ(CorvaneAppFacade::Instance().GetManager<Other>("Other"), nullptr);
}

TEST_F(FacadeTest, CachedAccessorsFollowTheManagerThatIsAliveNow) {
  engine::SceneObject* host = MakeHost();
  Facade& facade = CorvaneAppFacade::Instance();
  auto* user = host->AddComponent<SoundUser>();
  // Nothing is stored yet. The null found here must not be cached, or the manager added next would
  // never be seen.
  EXPECT_EQ(user->Sound(), nullptr);

  auto* first = facade.AddManager<SoundManager>(ManagerName::Sound);
  EXPECT_EQ(user->Sound(), first);
  engine::Object::Destroy(first);
  Step();
  EXPECT_EQ(facade.GetManager<SoundManager>(ManagerName::Sound), nullptr);
  // The cache held the first manager, so it has to notice the destruction and not hand out the old
  // pointer.
  EXPECT_EQ(user->Sound(), nullptr);

  // A manager made again under the same name is what the cache finds next.
  auto* second = facade.AddManager<SoundManager>(ManagerName::Sound);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(user->Sound(), second);
}

TEST_F(FacadeTest, MessagesReachListeningViewsThroughTheFacade) {
  struct Listener : View {
    std::vector<std::string> heard;
    void OnMessage(IMessage& message) override {
      heard.push_back(message.Name() + "=" + ObjectToString(message.Body()));
    }
  };
  // Gives the test public access to the registration helpers that managers inherit.
  struct Registrar : CorvaneManager {
    void Listen(IView* view, const std::vector<std::string>& names) { RegisterMessage(view, names); }
    void Ignore(IView* view, const std::vector<std::string>& names) { RemoveMessage(view, names); }
  };
  engine::SceneObject* host = MakeHost();
  auto* listener = host->AddComponent<Listener>();
  auto* registrar = host->AddComponent<Registrar>();
  registrar->Listen(listener, {NotiConst::UPDATE_MESSAGE});
  // An empty list adds nothing and leaves the earlier name in place, as the delivery of "hello"
  // shows.
  registrar->Listen(listener, {});
  CorvaneAppFacade::Instance().SendMessageCommand(NotiConst::UPDATE_MESSAGE, std::string("hello"));
  registrar->Ignore(listener, {NotiConst::UPDATE_MESSAGE});
  CorvaneAppFacade::Instance().SendMessageCommand(NotiConst::UPDATE_MESSAGE, std::string("again"));
  // Only "hello" arrives, since "again" was sent after the name was removed. This must be read
  // before the listener is destroyed below.
  EXPECT_EQ(listener->heard, (std::vector<std::string>{"UpdateMessage=hello"}));

  // A destroyed view is forgotten, so a later message cannot reach it.
  registrar->Listen(listener, {NotiConst::DISPATCH_MESSAGE});
  engine::Object::Destroy(listener);
  Step();
  EXPECT_FALSE(Controller::Instance()->HasView(listener));
  EXPECT_NO_THROW(CorvaneAppFacade::Instance().SendMessageCommand(NotiConst::DISPATCH_MESSAGE));
}

// Background tasks look managers up from their own threads while the main thread may be destroying one.
TEST_F(FacadeTest, OtherThreadsLookUpManagersWhileOneDies) {
  MakeHost();
  Facade& facade = CorvaneAppFacade::Instance();
  facade.AddManager<Other>("Other");
  std::atomic<bool> stop{false};
  std::atomic<int> seen{0}, missing{0};
  // The reader counts successful lookups until the first null, then leaves its loop, which is why
  // missing ends at exactly 1. Main waits for at least one success before destroying the manager,
  // so the lookups are known to have begun while it was alive.
  std::thread reader([&] {
    while (!stop.load()) {
      if (facade.GetManager<Other>("Other") != nullptr) {
        seen.fetch_add(1);
      } else {
        missing.fetch_add(1);
        break;
      }
    }
  });
  while (seen.load() == 0) std::this_thread::yield();
  engine::Object::Destroy(facade.GetManager<Other>("Other"));
  Step();
  reader.join();
  stop.store(true);
  EXPECT_EQ(missing.load(), 1);
  EXPECT_EQ(facade.GetManager<Other>("Other"), nullptr);
}

// The commands are never run, so the plain base type is enough, and no host is needed because
// commands are not components.
TEST_F(FacadeTest, MultiCommandsRegisterAndRemoveEveryName) {
  Facade& facade = CorvaneAppFacade::Instance();
  facade.RegisterMultiCommand(CommandType::Of<ControllerCommand>(), {"One", "Two"});
  EXPECT_TRUE(facade.HasCommand("One"));
  EXPECT_TRUE(facade.HasCommand("Two"));
  facade.RemoveMultiCommand({"One", "Two"});
  EXPECT_FALSE(facade.HasCommand("One"));
  EXPECT_FALSE(facade.HasCommand("Two"));
}

}  // namespace
}  // namespace CorvaneFramework::testing
