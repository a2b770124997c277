// Particle systems and animation players: playing, stopping, speeds, and what clones carry.
#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/fx/animator.h"
#include "engine/fx/particle_system.h"
#include "tests/engine/fx/fx_fixture.h"

namespace {

using engine::Animator;
using engine::LegacyAnimation;
using engine::ParticleSystem;
using engine::SceneObject;

class Fx : public engine_fx_test::FxEngineTest {};

TEST_F(Fx, AParticleSystemPlaysFromItsFirstFrameUnlessToldOtherwise) {
  auto* obj = SceneObject::Create("Sparks");
  auto* playing = obj->AddComponent<ParticleSystem>();
  auto* quiet = obj->AddComponent<ParticleSystem>();
  quiet->SetPlayOnStart(false);
  auto* stopped = obj->AddComponent<ParticleSystem>();
  stopped->Stop();  // stopped before its first frame: stays stopped
  // Adding the component does not start it; playing on start happens in its first frame.
  EXPECT_FALSE(playing->IsPlaying());
  Step(1);
  EXPECT_TRUE(playing->IsPlaying());
  EXPECT_FALSE(quiet->IsPlaying());
  EXPECT_FALSE(stopped->IsPlaying());
  Step(2);
  // A system that never played has no elapsed time, however many frames have passed.
  EXPECT_DOUBLE_EQ(quiet->PlaybackTime(), 0);
}

TEST_F(Fx, PlaybackTimeFollowsScaledTimeAndSimulationSpeed) {
  auto* ps = SceneObject::Create("Sparks")->AddComponent<ParticleSystem>();
  Step(1);  // the first frame starts it
  // Measured from here, so the result does not depend on how much time the starting frame itself
  // counts.
  double before = ps->PlaybackTime();
  ps->SetSimulationSpeed(2);
  Step(2);
  // Two frames of 0.25 s at speed 2 make 1.0 s.
  EXPECT_DOUBLE_EQ(ps->PlaybackTime() - before, 1.0);
  Engine().GetTime().SetScale(0.5f);
  before = ps->PlaybackTime();
  Step(2);
  // Time scale and simulation speed multiply: 0.5 s of frames, times 0.5, times 2, is 0.5 s.
  EXPECT_DOUBLE_EQ(ps->PlaybackTime() - before, 0.5);
  // A negative speed is stored as 0, so playback can't run backwards.
  ps->SetSimulationSpeed(-1);
  EXPECT_EQ(ps->SimulationSpeed(), 0);
}

TEST_F(Fx, StopRewindsAndPlayWhilePlayingGoesOn) {
  auto* ps = SceneObject::Create("Sparks")->AddComponent<ParticleSystem>();
  Step(3);
  double t = ps->PlaybackTime();
  ASSERT_GT(t, 0);
  // Play on a running system does not restart it, so the time stays where it was.
  ps->Play();
  EXPECT_DOUBLE_EQ(ps->PlaybackTime(), t);
  ps->Stop();
  EXPECT_FALSE(ps->IsPlaying());
  EXPECT_DOUBLE_EQ(ps->PlaybackTime(), 0);
  // A stopped system does not advance, so it still stands at zero when Play is called again.
  Step(2);
  EXPECT_DOUBLE_EQ(ps->PlaybackTime(), 0);
  ps->Play();
  EXPECT_TRUE(ps->IsPlaying());
}

TEST_F(Fx, AnimationPlayersRunAtTheirSpeed) {
  auto* obj = SceneObject::Create("Dancer");
  auto* animator = obj->AddComponent<Animator>();
  auto* legacy = obj->AddComponent<LegacyAnimation>();
  Step(1);
  double a0 = animator->PlaybackTime();
  double l0 = legacy->PlaybackTime();
  // Speed 0 freezes the animator without stopping it: once the speed is 1 again, two frames add
  // 0.5 s to the same time.
  animator->SetSpeed(0);
  legacy->SetSpeed(3);
  Step(2);
  EXPECT_DOUBLE_EQ(animator->PlaybackTime(), a0);
  // Two frames of 0.25 s at speed 3 make 1.5 s.
  EXPECT_DOUBLE_EQ(legacy->PlaybackTime() - l0, 1.5);
  animator->SetSpeed(1);
  Step(2);
  EXPECT_DOUBLE_EQ(animator->PlaybackTime() - a0, 0.5);
}

TEST_F(Fx, ClonesCarrySettingsButStartFresh) {
  auto* obj = SceneObject::Create("Template");
  auto* ps = obj->AddComponent<ParticleSystem>();
  ps->SetSimulationSpeed(0.5f);
  ps->SetPlayOnStart(false);
  auto* animator = obj->AddComponent<Animator>();
  animator->SetSpeed(2);
  auto* legacy = obj->AddComponent<LegacyAnimation>();
  legacy->SetSpeed(0.25f);
  // The source is made to play and gather time, so that a clone at rest at zero shows that running
  // state is not copied.
  ps->Play();
  Step(2);

  SceneObject* copy = SceneObject::Clone(*obj);
  auto* cps = copy->GetComponent<ParticleSystem>();
  auto* canimator = copy->GetComponent<Animator>();
  auto* clegacy = copy->GetComponent<LegacyAnimation>();
  // These stop the test before the copies are used, because a failed lookup gives null.
  ASSERT_NE(cps, nullptr);
  ASSERT_NE(canimator, nullptr);
  ASSERT_NE(clegacy, nullptr);
  EXPECT_FLOAT_EQ(cps->SimulationSpeed(), 0.5f);
  // With this setting carried over, the copy would also not start by itself in its first frame.
  EXPECT_FALSE(cps->PlayOnStart());
  EXPECT_FALSE(cps->IsPlaying());
  EXPECT_DOUBLE_EQ(cps->PlaybackTime(), 0);
  EXPECT_FLOAT_EQ(canimator->Speed(), 2);
  EXPECT_DOUBLE_EQ(canimator->PlaybackTime(), 0);
  EXPECT_FLOAT_EQ(clegacy->Speed(), 0.25f);
}

}  // namespace
