// Live particles: bursts at their times, lifetimes ending them, looping emission, and a run that comes
// out the same whether it is stepped frame by frame or simulated at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/fx/particle_system.h"
#include "tests/engine/fx/fx_fixture.h"

namespace {

using engine::MinMaxCurve;
using engine::Particle;
using engine::ParticleSystem;
using engine::SceneObject;

// Systems made here start stopped, so each test decides how its system's clock advances: by
// playing and stepping engine frames, or by calling Simulate.
class ParticleEmission : public engine_fx_test::FxEngineTest {
 protected:
  static ParticleSystem* Make(const char* name) {
    auto* ps = SceneObject::Create(name)->AddComponent<ParticleSystem>();
    // Without this, an engine step could start the system by itself, and its clock would no longer
    // be under the test's control.
    ps->SetPlayOnStart(false);
    return ps;
  }
  // Works on a copy, so two systems can be compared index by index whatever order each one stores
  // its live particles in.
  static std::vector<Particle> Sorted(const ParticleSystem& ps) {
    std::vector<Particle> v(ps.Particles().begin(), ps.Particles().end());
    // Particles of one burst share a birth time, so that key alone would leave their order open.
    // The position breaks the tie, since they move off in different directions.
    std::sort(v.begin(), v.end(), [](const Particle& a, const Particle& b) {
      return std::tie(a.birthTime, a.position.x, a.position.y) < std::tie(b.birthTime, b.position.x, b.position.y);
    });
    return v;
  }
};

TEST_F(ParticleEmission, ABurstGivesItsCountAtItsTimeAndTheLifetimeEndsThem) {
  ParticleSystem* ps = Make("Burst");
  ps->Main().loop = false;
  ps->Main().startLifetime = MinMaxCurve(2);
  ps->Main().startSpeed = MinMaxCurve(4);
  // Switches off steady emission so that the burst accounts for every particle counted.
  ps->Emission().rateOverTime = MinMaxCurve(0);
  ps->Emission().bursts = {{1, 12}};
  struct Case {
    float time;
    int live;
  } cases[] = {{0.9f, 0}, {1, 12}, {1.5f, 12}, {2.9f, 12}, {3.1f, 0}, {10, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    // Called with a time alone, Simulate starts again from zero, so each case is an absolute time
    // and not an addition to the one before. That is also why going back to 1.5 after the case at
    // 10 finds the burst alive again.
    ps->Simulate(c.time);
    ASSERT_EQ(ps->ParticleCount(), c.live);
    for (const Particle& p : ps->Particles()) {
      // The burst fires at 1, so at 2.9 a particle is 1.9 old, has 0.1 left and has travelled 4 *
      // 1.9 = 7.6 from the origin.
      const float age = c.time - 1;
      EXPECT_NEAR(p.remainingLifetime, 2 - age, 1e-5);
      EXPECT_FLOAT_EQ(p.startLifetime, 2);
      // Started at the origin, moving at the start speed for its age.
      const float speed = std::hypot(p.velocity.x, p.velocity.y);
      EXPECT_NEAR(speed, 4, 1e-4);
      EXPECT_NEAR(p.position.x, p.velocity.x * age, 1e-4);
      EXPECT_NEAR(p.position.y, p.velocity.y * age, 1e-4);
    }
  }
  // The particles of a burst head different ways.
  ps->Simulate(1.5f);
  EXPECT_NE(ps->Particles()[0].velocity, ps->Particles()[1].velocity);
  // A burst past the duration of a system that does not loop never fires.
  ps->Emission().bursts = {{6, 3}};
  // Relies on the default duration being shorter than 6, because this test never sets one. At 6.5
  // a burst fired at 6 would still be alive with its lifetime of 2.
  ps->Simulate(6.5f);
  EXPECT_EQ(ps->ParticleCount(), 0);
}

TEST_F(ParticleEmission, ALoopingSystemKeepsEmittingAtItsRateAndRepeatsItsBursts) {
  struct Case {
    bool loop;
    float delay;
    float time;
    int live;
  } cases[] = {
      // Rate 10 with a lifetime of 0.5: the last five steady particles, plus this cycle's burst of 5.
      {true, 0, 3.35f, 10},
      {true, 0, 30.35f, 10},
      // Between bursts only the steady particles.
      {true, 0, 3.05f, 5},
      // Emission ends with the duration when not looping.
      {false, 0, 3.35f, 0},
      {false, 0, 0.85f, 5},
      // The start delay holds everything back.
      {true, 1, 0.9f, 0},
      {true, 1, 1.25f, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.loop << " " << c.delay << " " << c.time);
    // Each case gets its own system, so no setting or particle of an earlier case carries over.
    ParticleSystem* ps = Make("Loop");
    ps->Main().loop = c.loop;
    ps->Main().duration = 1;
    ps->Main().startDelay = MinMaxCurve(c.delay);
    ps->Main().startLifetime = MinMaxCurve(0.5f);
    ps->Emission().rateOverTime = MinMaxCurve(10);
    ps->Emission().bursts = {{0.2f, 5}};
    ps->Simulate(c.time);
    EXPECT_EQ(ps->ParticleCount(), c.live);
  }
}

// Three systems with equal settings reach the same time by different routes and must hold the same
// particles. A fourth differs in its seed alone.
TEST_F(ParticleEmission, SimulatingAtOnceMatchesSteppingFramesAndTheSeedDecides) {
  const auto configure = [](ParticleSystem* ps) {
    ps->Main().duration = 1.5f;
    ps->Main().startLifetime = MinMaxCurve(0.4f, 1.3f);
    ps->Main().startSpeed = MinMaxCurve(1, 9);
    ps->Main().startSize = MinMaxCurve(2, 6);
    ps->Main().startRotation = MinMaxCurve(0, 360);
    ps->Emission().rateOverTime = MinMaxCurve(30);
    ps->Emission().bursts = {{0.5f, 7}, {1.25f, 4}};
  };
  ParticleSystem* stepped = Make("Stepped");
  configure(stepped);
  stepped->Play();
  Step(13);
  const double t = stepped->PlaybackTime();
  // Past 2, the run has crossed the end of the first cycle at 1.5 and gone beyond 0.5 into the
  // next one.
  ASSERT_GT(t, 2);
  ParticleSystem* once = Make("Once");
  configure(once);
  once->Simulate(static_cast<float>(t));
  ParticleSystem* chunks = Make("Chunks");
  configure(chunks);
  // The first call rewinds and the next two pass false to carry on, so the parts add up to 0.5 +
  // 1.25 + (t - 1.75) = t. The first boundary falls exactly on the burst at 0.5, which must fire
  // once and not twice, and the second part runs across the cycle end at 1.5.
  chunks->Simulate(0.5f);
  chunks->Simulate(1.25f, false);
  chunks->Simulate(static_cast<float>(t - 1.75), false);

  const std::vector<Particle> want = Sorted(*stepped);
  // Guards the comparison below against passing on an empty or nearly empty list.
  ASSERT_GT(want.size(), 20u);
  for (const ParticleSystem* other : {once, chunks}) {
    const std::vector<Particle> got = Sorted(*other);
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      // Birth times are held to a tighter bound than positions, as they must not depend on the
      // size of the steps taken.
      EXPECT_DOUBLE_EQ(got[i].birthTime, want[i].birthTime);
      EXPECT_NEAR(got[i].position.x, want[i].position.x, 1e-4);
      EXPECT_NEAR(got[i].position.y, want[i].position.y, 1e-4);
      EXPECT_FLOAT_EQ(got[i].size, want[i].size);
      EXPECT_FLOAT_EQ(got[i].rotation, want[i].rotation);
      EXPECT_NEAR(got[i].remainingLifetime, want[i].remainingLifetime, 1e-5);
    }
  }
  ParticleSystem* reseeded = Make("Reseeded");
  configure(reseeded);
  // Derived from the seed in use, so it is certain to differ from it whatever that seed is.
  reseeded->SetRandomSeed(stepped->RandomSeed() + 1);
  reseeded->Simulate(static_cast<float>(t));
  const std::vector<Particle> other = Sorted(*reseeded);
  ASSERT_FALSE(other.empty());
  EXPECT_NE(other.front().velocity, Sorted(*once).front().velocity);
  // Stopping rewinds: nothing is left alive.
  stepped->Stop();
  EXPECT_EQ(stepped->ParticleCount(), 0);
}

TEST_F(ParticleEmission, WorldSpaceParticlesStartWhereTheSystemWas) {
  ParticleSystem* ps = Make("World");
  ps->Owner().GetTransform().SetPosition({100, 50, 0});
  ps->Main().simulationSpace = engine::ParticleSpace::kWorld;
  // With no speed, a particle stays exactly where it was emitted, so its position tells where the
  // system stood at its birth.
  ps->Main().startSpeed = MinMaxCurve(0);
  ps->Emission().bursts = {{0, 2}};
  ps->Simulate(0.5f);
  ps->Owner().GetTransform().SetPosition({0, 0, 0});
  ps->Simulate(0.5f, false);
  // The 10 are the steady particles of the one second simulated in all, at the default rate. Those
  // born up to 0.5, and the burst at 0, belong to the first position, and the later ones to the
  // origin.
  ASSERT_EQ(ps->ParticleCount(), 2 + 10);
  for (const Particle& p : ps->Particles())
    EXPECT_EQ(p.position.x, p.birthTime <= 0.5 ? 100 : 0) << p.birthTime;
}

}  // namespace
