// Delay holds back the particle systems and animators of its object and descendants each time it is shown.
#include "framework/core/delay.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/scene_object.h"
#include "engine/fx/animator.h"
#include "engine/fx/particle_system.h"
#include "tests/framework/core/tasks/engine_fixture.h"

namespace tasks_test {
namespace {

using CorvaneFramework::Delay;
using engine::Animator;
using engine::ParticleSystem;
using engine::SceneObject;

class DelayEffects : public EngineFixture {
 protected:
  // effect (ps, animator) -> child (ps, animator) -> grandchild (ps), plus an unrelated sibling root.
  void SetUp() override {
    EngineFixture::SetUp();
    effect = SceneObject::Create("Effect");
    child = SceneObject::Create("Child", &effect->GetTransform());
    grandchild = SceneObject::Create("Grandchild", &child->GetTransform());
    systems = {effect->AddComponent<ParticleSystem>(), child->AddComponent<ParticleSystem>(),
               grandchild->AddComponent<ParticleSystem>()};
    animators = {effect->AddComponent<Animator>(), child->AddComponent<Animator>()};
    outside = SceneObject::Create("Outside")->AddComponent<ParticleSystem>();
  }

  bool HeldBack() const {
    for (auto* ps : systems) {
      if (ps->IsPlaying()) return false;
    }
    for (auto* a : animators) {
      if (a->Speed() != 0) return false;
    }
    return true;
  }
  bool Running() const {
    for (auto* ps : systems) {
      if (!ps->IsPlaying()) return false;
    }
    for (auto* a : animators) {
      if (a->Speed() != 1) return false;
    }
    return true;
  }

  SceneObject* effect = nullptr;
  SceneObject* child = nullptr;
  SceneObject* grandchild = nullptr;
  std::vector<ParticleSystem*> systems;
  std::vector<Animator*> animators;
  ParticleSystem* outside = nullptr;
};

TEST_F(DelayEffects, CreationHoldsEverythingBackForTheDelay) {
  Step(1);  // the systems start playing at their first frame
  ASSERT_TRUE(Running());
  auto* delay = effect->AddComponent<Delay>();
  EXPECT_FLOAT_EQ(delay->delayTime, 1);
  EXPECT_TRUE(HeldBack());
  EXPECT_TRUE(outside->IsPlaying());
  Step(3);  // 0.75 s after the delay began
  EXPECT_TRUE(HeldBack());
  Step(2);  // 1.25 s
  EXPECT_TRUE(Running());
}

TEST_F(DelayEffects, EveryActivationHoldsBackAgainAndSchedulesItsOwnResume) {
  effect->SetActive(false);
  auto* delay = effect->AddComponent<Delay>();  // created at the first activation
  delay->delayTime = 0.5f;
  effect->SetActive(true);
  EXPECT_TRUE(HeldBack());
  Step(1);  // 0.25 s: shown again before the first resume is due
  effect->SetActive(false);
  effect->SetActive(true);
  EXPECT_TRUE(HeldBack());
  Step(1);  // 0.5 s: the first resume ran
  EXPECT_TRUE(Running());
  // Freeze things by hand: the second resume, due 0.5 s after the second activation, restarts them.
  for (auto* ps : systems) ps->Stop();
  for (auto* a : animators) a->SetSpeed(0.3f);
  Step(1);
  EXPECT_TRUE(Running());
  // No third resume.
  for (auto* a : animators) a->SetSpeed(0.3f);
  Step(8);
  EXPECT_FLOAT_EQ(animators[0]->Speed(), 0.3f);
}

TEST_F(DelayEffects, EffectsDestroyedBeforeTheResumeAreSkipped) {
  effect->AddComponent<Delay>()->delayTime = 0.5f;
  engine::Object::Destroy(grandchild);
  engine::Object::Destroy(animators[1]);
  Step(4);
  EXPECT_TRUE(systems[0]->IsPlaying());
  EXPECT_TRUE(systems[1]->IsPlaying());
  EXPECT_FLOAT_EQ(animators[0]->Speed(), 1);
}

TEST_F(DelayEffects, ACloneCarriesTheDelayAndHoldsBackItsOwnEffects) {
  effect->SetActive(false);
  effect->AddComponent<Delay>()->delayTime = 0.5f;
  SceneObject* copy = SceneObject::Clone(*effect);
  copy->SetActive(true);
  auto* copied = copy->GetComponent<Delay>();
  ASSERT_NE(copied, nullptr);
  EXPECT_FLOAT_EQ(copied->delayTime, 0.5f);
  auto* copiedChildSystem = copy->GetTransform().GetChild(0)->Owner().GetComponent<ParticleSystem>();
  ASSERT_NE(copiedChildSystem, nullptr);
  EXPECT_FALSE(copiedChildSystem->IsPlaying());
  Step(3);
  EXPECT_TRUE(copiedChildSystem->IsPlaying());
}

TEST_F(DelayEffects, AnObjectWithoutEffectsIsLeftAlone) {
  auto* bare = SceneObject::Create("Bare");
  bare->AddComponent<Delay>()->delayTime = 0.25f;
  Step(3);
  EXPECT_TRUE(Exceptions().empty());
}

}  // namespace
}  // namespace tasks_test
