/*
 * Runs short Lua scripts against the framework's bindings and compares what they return with
 * expected text. The set-up boots the managers on a scene object and binds the engine types and
 * then the boot types to a fresh Lua state. Run turns a script's first result, or its error, into
 * a string, so each check is a plain comparison. Where a script's effect lies in C++ state, the
 * test also reads that state directly, which shows that Lua and C++ share the same objects.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <lua.hpp>
#include <memory>
#include <string>

#include "boot_fixture.h"
#include "bridge/binder.h"
#include "bridge/engine_bindings.h"
#include "bridge/lua_error.h"
#include "bridge/lua_state.h"
#include "engine/assets/builtin_resources.h"
#include "engine/audio/audio_source.h"
#include "framework/core/app_const.h"
#include "framework/core/boot/boot_bindings.h"

namespace CorvaneFramework::testing {
namespace {

// The managers as the start-up makes them, and a Lua state that sees them through the engine types.
class BootBindingsTest : public BootTest {
 protected:
  // The order matters: the base makes the engine, the host must exist before StartUp adds managers
  // to it, and the host's audio source is the one background music plays through.
  void SetUp() override {
    BootTest::SetUp();
    MakeHost()->AddComponent<engine::AudioSource>();
    CorvaneAppFacade::Instance().StartUp();
    state_ = std::make_unique<bridge::LuaState>();
    bridge::Binder binder(*state_);
    bridge::RegisterEngineBindings(binder);
    RegisterBootBindings(binder);
  }
  void TearDown() override {
    // The Lua state goes first, while the engine whose objects its scripts handled is still alive.
    state_.reset();
    // One test switches this static on from a script, and the base fixture does not reset it.
    AppConst::LogConsole = false;
    BootTest::TearDown();
  }

  // The first result as text; "error: <message>" for a Lua error.
  std::string Run(const std::string& code) {
    try {
      auto results = state_->DoString(code, "@case.lua");
      // A script that returns nothing and one that returns nil both read as "nil", so a test
      // cannot tell them apart.
      if (results.empty() || results.front().IsNil()) return "nil";
      const auto& v = results.front();
      if (v.GetKind() == bridge::LuaValue::Kind::Boolean) return v.Truthy() ? "true" : "false";
      if (v.GetKind() == bridge::LuaValue::Kind::Number) {
        char buffer[64];
        // %g drops trailing zeros, so 1560.0 reads "1560". It keeps six significant digits:
        // 1234567 would read "1.23457e+06", so expected numbers should stay short.
        std::snprintf(buffer, sizeof buffer, "%g", v.Number());
        return buffer;
      }
      return v.String();
    } catch (const bridge::LuaError& e) {
      return "error: " + e.Message();
    }
  }

  std::unique_ptr<bridge::LuaState> state_;
};

// Each script is its own chunk, so the local has to be declared again every time. The trailing
// space lets the test's code follow directly.
constexpr const char* kFind = "local host = Engine.SceneObject.Find('GameManager') ";

TEST_F(BootBindingsTest, ConstantsAndUtilities) {
  struct Case {
    const char* code;
    std::string expected;
  };
  const Case cases[] = {
      {"return CorvaneFramework.AppConst.AppPrefix", "ZOLK_"},
      {"return CorvaneFramework.AppConst.AssetDir", "StreamingAssets"},
      {"return CorvaneFramework.AppConst.ExtName == CorvaneFramework.AppConst.ABExtName", "true"},
      {"return CorvaneFramework.AppConst.LuaStaticDataPath", "Assets/Lua/Data/Excel/"},
      {"return CorvaneFramework.AppConst.DataPath", packaged_.string()},
      {"return CorvaneFramework.AppConst.SoundBankPath", "Assets/SoundBanks/"},
      {"CorvaneFramework.AppConst.LogConsole = true return CorvaneFramework.AppConst.LogConsole", "true"},
      {"return CorvaneFramework.AppConst() ~= nil", "true"},
      {"return CorvaneFramework.CorvaneUtil.GetPlatformFlag()", "Android"},
      {"return #CorvaneFramework.CorvaneUtil.GetDate('yyyyMMdd')", "8"},
  };
  for (const Case& c : cases) EXPECT_EQ(Run(c.code), c.expected) << c.code;
  // The script read its own write back; this shows that the write reached the C++ static.
  EXPECT_TRUE(AppConst::LogConsole);
  // Lua drops the @ from the chunk name "@case.lua" and adds the line, hence the "case.lua:1:" in
  // front of the message.
  EXPECT_EQ(Run("CorvaneFramework.AppConst.AppName = 'X'"),
            "error: case.lua:1: CorvaneFramework.AppConst.AppName is read-only");
}

TEST_F(BootBindingsTest, GameManagerFromScripts) {
  // The fixture's screen is 1080 x 2340, so a width of 720 gives a height of 720 * 2340 / 1080 =
  // 1560.
  EXPECT_EQ(Run(std::string(kFind) + "local game = host:GetComponent(CorvaneFramework.GameManager) "
                                     "game:SetResolution(720) return Engine.Screen.height"),
            "1560");
  // No frame has been stepped yet, so the rate is still the panel's starting value of 30. Without
  // a panel the expression would give "false".
  EXPECT_EQ(
      Run(std::string(kFind) + "local game = host:GetComponent(CorvaneFramework.GameManager) "
                               "game:ShowFPS(true) return game.statisticsPanel ~= nil and game:GetFPS()"),
      "30");
  auto* game = CorvaneAppFacade::Instance().GetManager<GameManager>(ManagerName::Game);
  EXPECT_TRUE(game->statisticsPanel()->IsFPSVisible());
  // The 0 only shows that the script ran to its end; the values it set are checked on the C++
  // object below.
  EXPECT_EQ(Run(std::string(kFind) + "local game = host:GetComponent(CorvaneFramework.GameManager) "
                                     "game:setDesignResolution(720, 1280, 1) return 0"),
            "0");
  EXPECT_EQ(game->designWidth, 720.0f);
  EXPECT_EQ(game->matchMode, 1);
}

TEST_F(BootBindingsTest, SoundManagerFromScripts) {
  auto clip = std::make_shared<engine::AudioClip>("bgm_main", 3.0f);
  engine::BuiltinResources::Shared().Register("Sound/bgm_main", clip);
  EXPECT_EQ(Run(std::string(kFind) + "local sound = host:GetComponent(CorvaneFramework.SoundManager) "
                                     "sound:PlayBacksound('Sound/bgm_main', sound:CanPlayBackSound()) "
                                     "return sound:LoadAudioClip('Sound/bgm_main').name"),
            "bgm_main");
  EXPECT_TRUE(engine::SceneObject::Find("GameManager")->GetComponent<engine::AudioSource>()->IsPlaying());
  // Playing at a position makes a separate scene object, so the script looks for that object and
  // not at the host's audio source.
  EXPECT_EQ(
      Run(std::string(kFind) + "local sound = host:GetComponent(CorvaneFramework.SoundManager) "
                               "sound:Play(sound:LoadAudioClip('Sound/bgm_main'), Engine.Vector3(1, 0, 0)) "
                               "return Engine.SceneObject.Find('One shot audio') ~= nil"),
      "true");
  // An unknown path comes back as nil and raises no Lua error.
  EXPECT_EQ(Run(std::string(kFind) +
                "return host:GetComponent(CorvaneFramework.SoundManager):LoadAudioClip('none')"),
            "nil");
  // The fixture leaves this shared registry alone, so the clip is taken out by hand.
  engine::BuiltinResources::Shared().Unregister("Sound/bgm_main");
}

TEST_F(BootBindingsTest, ManagerBasesAreTypes) {
  EXPECT_EQ(Run(std::string(kFind) + "return #host:GetComponents(Manager)"), "1");  // the sound manager
  // Finding the View through Base shows that the binding knows the inheritance. An error in
  // OnMessage would also fail the check, as Run would return its text.
  EXPECT_EQ(Run("local o = Engine.SceneObject('v') local v = o:AddComponent(View) v:OnMessage('Any') "
                "return o:GetComponent(Base) ~= nil"),
            "true");
}

}  // namespace
}  // namespace CorvaneFramework::testing
