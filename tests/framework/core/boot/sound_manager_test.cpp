/*
 * Tests background music, one-shot effects and the stored sound switches against a real audio
 * source. The fixture registers two clips as built-in resources and puts the source on the manager
 * host; the manager loads clips by path and drives that source for music, while effects get a
 * scene object of their own. Time moves just when a test calls Step, so playback positions and
 * clip endings are exact.
 */
#include "framework/core/sound_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "boot_fixture.h"
#include "engine/assets/builtin_resources.h"
#include "engine/audio/audio_source.h"
#include "framework/core/manager_name.h"
#include "framework/core/memory_release.h"

namespace CorvaneFramework::testing {
namespace {

class SoundManagerTest : public BootTest {
 protected:
  // The source is added to the host before the manager, so it is there whenever the manager looks
  // for it.
  void SetUp() override {
    BootTest::SetUp();
    engine::BuiltinResources::Shared().Register("Sound/bgm_lobby", bgm_);
    engine::BuiltinResources::Shared().Register("Sound/bgm_battle", battle_);
    engine::SceneObject* host = MakeHost();
    source_ = host->AddComponent<engine::AudioSource>();
    sound_ = CorvaneAppFacade::Instance().AddManager<SoundManager>(ManagerName::Sound);
  }
  // The built-in registry is shared beyond this fixture, so the clips are taken out again before
  // the base class cleans up.
  void TearDown() override {
    engine::BuiltinResources::Shared().Unregister("Sound/bgm_lobby");
    engine::BuiltinResources::Shared().Unregister("Sound/bgm_battle");
    BootTest::TearDown();
  }

  // The length of 2 seconds matters: the tests step less than that to stay inside the clip and
  // more to get past its end.
  std::shared_ptr<engine::AudioClip> bgm_ = std::make_shared<engine::AudioClip>("bgm_lobby", 2.0f);
  std::shared_ptr<engine::AudioClip> battle_ = std::make_shared<engine::AudioClip>("bgm_battle", 2.0f);
  engine::AudioSource* source_ = nullptr;
  SoundManager* sound_ = nullptr;
};

// With nothing stored both switches are on. A stored 1 means on, while 0 and also 2 mean off, so
// the test is for 1 and not for nonzero. Each key affects its own switch alone.
TEST_F(SoundManagerTest, StoredSwitchesDefaultToOn) {
  struct Case {
    const char* key;
    int value;
    bool back, effect;
  };
  for (const Case& c : {Case{nullptr, 0, true, true}, Case{"ZOLK_BackSound", 0, false, true},
                        Case{"ZOLK_BackSound", 1, true, true}, Case{"ZOLK_SoundEffect", 2, true, false}}) {
    // Clears the previous row's key; otherwise a switch turned off earlier would carry into the
    // next case.
    engine_->GetSettings().DeleteAll();
    if (c.key) engine_->GetSettings().SetInt(c.key, c.value);
    EXPECT_EQ(sound_->CanPlayBackSound(), c.back) << (c.key ? c.key : "none");
    EXPECT_EQ(sound_->CanPlaySoundEffect(), c.effect) << (c.key ? c.key : "none");
  }
}

TEST_F(SoundManagerTest, ClipsAreLoadedOnceAndMissingOnesAreNull) {
  EXPECT_EQ(sound_->LoadAudioClip("Sound/bgm_lobby"), bgm_);
  // With the resource gone, the second load can succeed just from the manager's own cache.
  engine::BuiltinResources::Shared().Unregister("Sound/bgm_lobby");
  EXPECT_EQ(sound_->LoadAudioClip("Sound/bgm_lobby"), bgm_);
  EXPECT_EQ(sound_->LoadAudioClip("Sound/none"), nullptr);
}

TEST_F(SoundManagerTest, BackgroundMusicStartsLoopsKeepsPlayingAndStops) {
  sound_->PlayBacksound("Sound/bgm_lobby", true);
  EXPECT_TRUE(source_->IsPlaying());
  EXPECT_TRUE(source_->Loop());
  EXPECT_EQ(source_->Clip(), bgm_);
  // Ten steps of 0.1 s make one second, half of the clip, so the position saved below is neither
  // the start nor the end.
  Step(10, 0.1f);
  EXPECT_TRUE(source_->IsPlaying());

  // The same music asked for again keeps playing where it is.
  const float position = source_->Time();
  sound_->PlayBacksound("Sound/bgm_lobby", true);
  // A restart would raise the count to 2 and set the position back, so the two checks together
  // rule it out.
  EXPECT_EQ(source_->PlayCount(), 1);
  EXPECT_EQ(source_->Time(), position);

  // Other music replaces it.
  sound_->PlayBacksound("Sound/bgm_battle", true);
  EXPECT_EQ(source_->Clip(), battle_);
  EXPECT_EQ(source_->PlayCount(), 2);

  // The counter is static and may already be above zero, so the checks compare against this
  // starting value.
  const auto clears = MemoryRelease::ClearCount();
  // False stops the music even for the clip that is playing: the clip is dropped from the source
  // as well, and memory is cleared once.
  sound_->PlayBacksound("Sound/bgm_battle", false);
  EXPECT_FALSE(source_->IsPlaying());
  EXPECT_EQ(source_->Clip(), nullptr);
  EXPECT_EQ(MemoryRelease::ClearCount(), clears + 1);

  // Nothing loaded and not allowed: still stopped, memory cleared again.
  sound_->PlayBacksound("Sound/bgm_lobby", false);
  EXPECT_EQ(source_->Clip(), nullptr);
  EXPECT_EQ(MemoryRelease::ClearCount(), clears + 2);
}

TEST_F(SoundManagerTest, MissingMusicLeavesTheSourceSilent) {
  sound_->PlayBacksound("Sound/none", true);
  EXPECT_FALSE(source_->IsPlaying());
  EXPECT_EQ(source_->Clip(), nullptr);
}

TEST_F(SoundManagerTest, EffectsPlayOnceAtTheirPositionWhenAllowed) {
  sound_->Play(bgm_, engine::Vector3{1, 2, 3});
  engine::SceneObject* shot = engine::SceneObject::Find("One shot audio");
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(shot->GetTransform().Position().y, 2.0f);
  auto* source = shot->GetComponent<engine::AudioSource>();
  ASSERT_NE(source, nullptr);
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_FALSE(source->Loop());
  // Gone once the two-second clip has played.
  Step(25, 0.1f);
  EXPECT_EQ(engine::SceneObject::Find("One shot audio"), nullptr);

  engine_->GetSettings().SetInt("ZOLK_SoundEffect", 0);
  sound_->Play(bgm_, engine::Vector3{});
  // With the switch off no object is created at all, rather than a silent one.
  EXPECT_EQ(engine::SceneObject::Find("One shot audio"), nullptr);
}

TEST_F(SoundManagerTest, MusicAskedForBeforeTheFirstFrameStillFindsTheSource) {
  // The source is fetched on demand as well as at the manager's first frame.
  EXPECT_EQ(sound_->audio(), source_);
}

}  // namespace
}  // namespace CorvaneFramework::testing
