/*
 * Runs the whole boot sequence, from the facade's start-up to the real start scene, and checks
 * what exists at each stage. StartUp creates the managers as components of one host, GameManager
 * among the last; its creation initializes resources and screen settings at once, while Lua starts
 * at the end of the frame. Tests therefore check before and after a Step. The static
 * GameManager::initialize flag tells whether that first run has already happened.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "boot_fixture.h"
#include "engine/audio/audio_source.h"
#include "engine/tween/tweens.h"
#include "framework/core/app_const.h"
#include "framework/core/boot/main.h"
#include "framework/core/boot/start_scene.h"
#include "framework/core/manager_name.h"
#include "framework/core/multi_thread_manager.h"
#include "framework/core/sound_manager.h"
#include "framework/core/timer_manager.h"
#include "framework/core/update_manager.h"
#include "framework/log/log.h"
#include "framework/lua/lua_manager.h"
#include "framework/native/native_manager.h"
#include "framework/network/socket/network_manager.h"
#include "framework/resource/pool/manager/object_pool_manager.h"
#include "framework/resource/resource_manager.h"
#include "framework/resource/scene_manager.h"

namespace CorvaneFramework::testing {
namespace {

using StartUpTest = BootTest;

// The managers in the order the start-up makes them, with the names they are found under.
template <class T>
bool IsManager(const std::string& name) {
  // The lookup needs both the right name and a fitting type.
  return CorvaneAppFacade::Instance().GetManager<T>(name) != nullptr;
}

TEST_F(StartUpTest, StartUpMakesEveryManagerOnceInItsOrder) {
  engine::SceneObject* host = MakeHost();
  host->AddComponent<engine::AudioSource>();
  CorvaneAppFacade::Instance().StartUp();
  // The second call must change nothing; a repeated manager would show up as an extra component in
  // the list below.
  CorvaneAppFacade::Instance().StartUp();
  EXPECT_FALSE(CorvaneAppFacade::Instance().HasCommand(NotiConst::START_UP));

  std::vector<std::string> order;
  for (std::size_t i = 0; i < host->ComponentCount(); ++i) {
    // Dereferencing gives the type of the actual component, not of its base class. The names are
    // compared just with others from typeid, so their format does not matter.
    const std::string name = typeid(*host->ComponentAt(i)).name();
    order.push_back(name);
  }
  // The audio source leads because the test added it before the start-up.
  std::vector<std::string> expected = {typeid(engine::AudioSource).name()};
  for (const std::type_info* type :
       {&typeid(ObjectPoolManager), &typeid(MultiThreadManager), &typeid(UpdateManager), &typeid(LuaManager),
        &typeid(SoundManager), &typeid(TimerManager), &typeid(NetworkManager), &typeid(ResourceManager),
        &typeid(SceneManager), &typeid(NativeManager), &typeid(GameManager), &typeid(StatisticsPanel)}) {
    // Gives 13 entries with the audio source. StatisticsPanel comes last because GameManager adds
    // it, and it has no manager name of its own in the checks below.
    expected.push_back(type->name());
  }
  EXPECT_EQ(order, expected);

  EXPECT_TRUE(IsManager<ObjectPoolManager>(ManagerName::ObjectPool));
  EXPECT_TRUE(IsManager<MultiThreadManager>(ManagerName::MultiThread));
  EXPECT_TRUE(IsManager<UpdateManager>(ManagerName::Update));
  EXPECT_TRUE(IsManager<LuaManager>(ManagerName::Lua));
  EXPECT_TRUE(IsManager<SoundManager>(ManagerName::Sound));
  EXPECT_TRUE(IsManager<TimerManager>(ManagerName::Timer));
  EXPECT_TRUE(IsManager<NetworkManager>(ManagerName::Network));
  EXPECT_TRUE(IsManager<ResourceManager>(ManagerName::Resource));
  EXPECT_TRUE(IsManager<SceneManager>(ManagerName::Scene));
  EXPECT_TRUE(IsManager<NativeManager>(ManagerName::Native));
  EXPECT_TRUE(IsManager<GameManager>(ManagerName::Game));
  // The class name is not the name the manager is registered under, so callers have to use the
  // ManagerName constants.
  EXPECT_FALSE(IsManager<TimerManager>("TimerManager"));
  // Nothing is registered under Panel or Thread, even when asked for by the general component
  // type.
  EXPECT_FALSE(IsManager<engine::Component>(ManagerName::Panel));
  EXPECT_FALSE(IsManager<engine::Component>(ManagerName::Thread));

  // Then the tweens: no recycling, safe mode, errors only.
  engine::Tweens& tweens = engine::Tweens::Of(*engine_);
  EXPECT_FALSE(tweens.Recycling());
  EXPECT_TRUE(tweens.SafeMode());
  EXPECT_EQ(tweens.LogLevel(), engine::TweenLogLevel::kErrors);
}

TEST_F(StartUpTest, GameManagerInitialisesResourcesThenStartsLuaAtTheEndOfTheFrame) {
  MakeHost();
  CorvaneAppFacade::Instance().StartUp();
  auto* resources = CorvaneAppFacade::Instance().GetManager<ResourceManager>(ManagerName::Resource);
  auto* lua = CorvaneAppFacade::Instance().GetManager<LuaManager>(ManagerName::Lua);
  auto* game = CorvaneAppFacade::Instance().GetManager<GameManager>(ManagerName::Game);
  ASSERT_NE(resources, nullptr);
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(resources->MaxAsyncLoadNum(), 4);
  EXPECT_EQ(resources->MaxAsyncUnloadNum(), 4);
  // Up to here no frame has run: resources, screen and sizes are ready, but Lua is still waiting
  // for the end of the frame.
  EXPECT_FALSE(lua->IsStarted());
  EXPECT_FALSE(GameManager::initialize);
  EXPECT_EQ(engine_->GetScreen().SleepTimeout(), engine::Screen::kNeverSleep);
  EXPECT_EQ(game->standardWidth, 1080.0f);
  EXPECT_EQ(game->standardHeight, 2340.0f);
  EXPECT_EQ(game->GetFPS(), 30);
  ASSERT_NE(game->statisticsPanel(), nullptr);
  EXPECT_FALSE(game->statisticsPanel()->IsFPSVisible());

  Step();
  EXPECT_TRUE(lua->IsStarted());
  EXPECT_TRUE(ConsoleHas("Main.lua ran"));
  EXPECT_TRUE(GameManager::initialize);
  EXPECT_EQ(FileUtils::GetLuaSearchPaths().size(), 1u);
  // The manager host outlives scene changes.
  EXPECT_EQ(game->Owner().GetScene(), &engine_->GetScenes().Survivors());
}

TEST_F(StartUpTest, TheEntryScriptSeesTheBootClasses) {
  // Written before the start-up and closed at the end of the statement, because the script is read
  // when Lua starts during the Step below. It finds the host by its object name, so renaming that
  // object would break scripts that do the same.
  std::ofstream(packaged_ / FileUtils::Md5Path("Main.lua", ".ast"))
      << "local game = Engine.SceneObject.Find('GameManager'):GetComponent(CorvaneFramework.GameManager)\n"
         "Engine.Console.Log('entry ' .. CorvaneFramework.AppConst.AppName .. ' ' .. game:GetFPS())";
  MakeHost();
  CorvaneAppFacade::Instance().StartUp();
  Step();
  EXPECT_TRUE(ConsoleHas("entry ZOLK 30"));
}

TEST_F(StartUpTest, AGameManagerMadeAgainAfterLuaStartedDoesNotInitialiseAgain) {
  // Stands in for an earlier run: the flag is static and so outlasts any one GameManager.
  GameManager::initialize = true;
  MakeHost();
  auto* game = CorvaneAppFacade::Instance().AddManager<GameManager>(ManagerName::Game);
  // The width stays zero and the sleep setting stays with the system, so initialization was
  // skipped; the panel is created regardless.
  EXPECT_EQ(game->standardWidth, 0.0f);
  EXPECT_EQ(engine_->GetScreen().SleepTimeout(), engine::Screen::kSystemSetting);
  EXPECT_NE(game->statisticsPanel(), nullptr);
}

TEST_F(StartUpTest, TheWidestSupportedResolutionIsTheNativeSize) {
  // Has to be set before GameManager is added, since the size is read during its creation. 1440 is
  // wider than 720, so 1440 x 3120 is taken whole, height included.
  engine_->GetScreen().SetSupportedResolutions({{720, 1280, 60}, {1440, 3120, 60}});
  MakeHost();
  // StartUp is not used here, so the managers that GameManager works with while initializing are
  // added by hand first.
  CorvaneAppFacade::Instance().AddManager<LuaManager>(ManagerName::Lua);
  CorvaneAppFacade::Instance().AddManager<ResourceManager>(ManagerName::Resource);
  auto* game = CorvaneAppFacade::Instance().AddManager<GameManager>(ManagerName::Game);
  EXPECT_EQ(game->standardWidth, 1440.0f);
  EXPECT_EQ(game->standardHeight, 3120.0f);
}

TEST_F(StartUpTest, DestroyingTheGameManagerClosesLua) {
  MakeHost();
  CorvaneAppFacade::Instance().StartUp();
  auto* lua = CorvaneAppFacade::Instance().GetManager<LuaManager>(ManagerName::Lua);
  // Destroys the component and not its host, so the Lua manager on the same host lives on and its
  // pointer can still be read after the Step. The facade must then stop returning the destroyed
  // manager.
  engine::Object::Destroy(CorvaneAppFacade::Instance().GetManager<GameManager>(ManagerName::Game));
  Step();
  EXPECT_TRUE(lua->IsClosed());
  EXPECT_TRUE(ConsoleHas("~GameManager was destroyed"));
  EXPECT_EQ(CorvaneAppFacade::Instance().GetManager<GameManager>(ManagerName::Game), nullptr);
}

// The real start scene on the real frame loop: the splash at 0.05 s, the start at 0.3 s.
TEST_F(StartUpTest, BootComponentShowsTheSplashThenStartsTheGame) {
  // The scene has to be registered before it can be loaded by name.
  StartScene::Register(*engine_);
  ASSERT_TRUE(engine_->GetScenes().Load(StartScene::Name));
  engine::SceneObject* canvas = engine::SceneObject::FindWithTag("UICanvas");
  ASSERT_NE(canvas, nullptr);
  engine::Transform* image = canvas->GetTransform().Find("Image");
  ASSERT_NE(image, nullptr);
  engine::SceneObject* splash = &image->Owner();

  const float dt = 0.01f;
  double elapsed = 0;
  // Steps until the elapsed time is within half a step of the target, so rounding in the sum
  // cannot add or lose a frame. For 0.04 it takes four steps: at 0.03, 0.035 is still below the
  // target, and at 0.04, 0.045 is not. The elapsed time carries over, so going on to 0.06 takes
  // two more.
  auto stepTo = [&](double until) {
    while (elapsed + dt / 2 < until) {
      engine_->GetLoop().Step(dt);
      elapsed += dt;
    }
  };
  // The checks at 0.04 and 0.06 close in on the splash time from both sides, as 0.29 and 0.31 do
  // for the start.
  stepTo(0.04);
  EXPECT_FALSE(splash->IsActiveSelf());
  stepTo(0.06);
  EXPECT_TRUE(splash->IsActiveSelf());
  stepTo(0.29);
  EXPECT_FALSE(ConsoleHas("Game Started"));
  EXPECT_EQ(CorvaneAppFacade::Instance().GetManager<GameManager>(ManagerName::Game), nullptr);
  stepTo(0.31);
  EXPECT_TRUE(ConsoleHas("curr resolution 1080 x 2340  1080 x 2340"));
  EXPECT_TRUE(ConsoleHas("Game Started"));
  EXPECT_NE(CorvaneAppFacade::Instance().GetManager<GameManager>(ManagerName::Game), nullptr);
  // Lua has started by now too, since the frame in which the game started has ended.
  EXPECT_TRUE(GameManager::initialize);

  // The resolution line comes before the start-up, which comes before "Game Started".
  const auto lines = Console();
  // The size serves as "not found". A missing resolution or version line then fails its comparison
  // below, and the start line was already checked above. If a line occurs more than once, the last
  // one counts.
  std::size_t resolution = lines.size(), version = lines.size(), started = lines.size();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].starts_with("curr resolution")) resolution = i;
    // The resource manager logs this line while initializing, so it marks the start-up within the
    // console output.
    if (lines[i].starts_with("client_version:")) version = i;
    if (lines[i] == "Game Started") started = i;
  }
  EXPECT_LT(resolution, version);
  EXPECT_LT(version, started);
}

TEST_F(StartUpTest, SplashStepIsSilentWithoutItsObjects) {
  auto* boot = engine::SceneObject::Create("Main")->AddComponent<Main>();
  // No canvas exists yet, so the lookup by tag finds nothing.
  EXPECT_NO_THROW(boot->DisplaySplash());
  engine::SceneObject::Create("Canvas")->SetTag("UICanvas");
  // Now the canvas is found but has no "Image" child, the second place where the step has to give
  // up quietly.
  EXPECT_NO_THROW(boot->DisplaySplash());
}

}  // namespace
}  // namespace CorvaneFramework::testing
