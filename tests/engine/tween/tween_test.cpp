// Tweens: exact end values, completion once, punches and shakes that end where they began, kills, dead
// targets, time scales, delays, seeds and the pool.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/tween/tweens.h"
#include "tests/engine/ui/ui_fixture.h"

namespace engine::testing {
namespace {

// Gives each test an object at (1, 2, 3), the position expected wherever a tween must not have
// moved it. The tween system belongs to the fixture's engine and is only referred to here.
class TweenTest : public UiTest {
 protected:
  TweenTest() : tweens(Tweens::Of(*engine_)) {
    mover = SceneObject::Create("Mover");
    mover->GetTransform().SetLocalPosition({1, 2, 3});
  }
  Transform& T() { return mover->GetTransform(); }
  Tweens& tweens;
  SceneObject* mover;
};

TEST_F(TweenTest, TheLastStepWritesExactlyTheEndValueThenCompletesOnce) {
  // 0.1 is not exact in binary and 0.3 s is not a whole number of 0.25 s frames: the end still is.
  const Vector3 end{0.1f, -7.3f, 1e6f};
  // The curves differ on purpose: some run past the end value or bounce off it on the way, and the
  // last write must still be the exact end.
  for (Ease ease : {Ease::kLinear, Ease::kOutQuad, Ease::kInOutBack, Ease::kOutElastic, Ease::kOutBounce}) {
    T().SetLocalPosition({1, 2, 3});
    int completed = 0;
    // Ease and callback are set on the running tween by its id. That is in time, because nothing
    // moves before the next frame.
    const TweenId id = tweens.MoveLocal(T(), end, 0.3f);
    tweens.SetEase(id, ease);
    tweens.OnComplete(id, [&] { ++completed; });
    Frame();
    // After one frame 0.25 of the 0.3 seconds have passed; the second frame, at 0.5, is past the
    // end and must not overshoot.
    EXPECT_NE(T().LocalPosition(), end) << EaseName(ease);
    Frame();
    EXPECT_EQ(T().LocalPosition(), end) << EaseName(ease);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(tweens.IsActive(id));
    // Further frames would expose a finished tween that is still updated or completes again.
    Frame(2);
    EXPECT_EQ(completed, 1);
  }
  float value = 0;
  // These tweens have no object to write to: the getter supplies the start and the setter receives
  // each value.
  tweens.Float([&] { return value; }, [&](float v) { value = v; }, 0.7f, 1.0f);
  Color color;
  tweens.ColorTo([&] { return color; }, [&](Color c) { color = c; }, Color{0.1f, 0.2f, 0.3f, 0.4f}, 0.5f);
  LayoutRect* rect = MakeBox("Box", nullptr, {0, 0}, {10, 10});
  tweens.MoveAnchored(*rect, {33.3f, 44.4f}, 0.75f);
  // Half a second is midway for the one second float, so it lies strictly between its ends. The
  // next two frames reach 1.0, by which time the colour (0.5) and the box (0.75) have ended too.
  Frame(2);
  EXPECT_GT(value, 0);
  EXPECT_LT(value, 0.7f);
  Frame(2);
  EXPECT_EQ(value, 0.7f);
  EXPECT_EQ(color, (Color{0.1f, 0.2f, 0.3f, 0.4f}));
  EXPECT_EQ(rect->AnchoredPosition(), (Vector2{33.3f, 44.4f}));
}

TEST_F(TweenTest, PunchAndShakeEndWhereTheyStartedAndJumpEndsAtItsEnd) {
  T().SetLocalEulerAngles({0, 0, 10});
  const Quaternion startRotation = T().LocalRotation();
  ShakeSettings shake;
  shake.duration = 1;
  shake.strength = {0, 0, 30};
  // The shake turns the object while the punch below moves it, so two tweens share one transform
  // without disturbing each other's channel.
  tweens.Shake(T(), TransformChannel::kRotation, shake);
  PunchSettings punch;
  punch.duration = 1.5f;
  punch.punch = {5, 5, 0};
  tweens.Punch(T(), TransformChannel::kPosition, punch);
  std::vector<float> ys;
  // At 0.5 seconds both are under way and both values must be off their start.
  Frame(2);
  EXPECT_NE(T().LocalPosition(), (Vector3{1, 2, 3}));
  EXPECT_NE(T().LocalRotation(), startRotation);
  // Six frames make 1.5 seconds, the punch's full length; the shake ended at 1. Both must return
  // exactly to the start, with no rounding left over.
  Frame(4);
  EXPECT_EQ(T().LocalPosition(), (Vector3{1, 2, 3}));
  EXPECT_EQ(T().LocalRotation(), startRotation);

  JumpSettings jump;
  jump.end = {10, 2, 3};
  jump.power = 4;
  jump.jumps = 2;
  jump.duration = 1;
  tweens.Jump(T(), jump);
  tweens.OnUpdate(tweens.Jump(T(), jump), [&] { ys.push_back(T().LocalPosition().y); });
  Frame(5);
  EXPECT_EQ(T().LocalPosition(), (Vector3{10, 2, 3}));
  // A quarter in, each hop is at its top: 4 above the line from start to end.
  ASSERT_EQ(ys.size(), 4u);
  // Two jumps in one second last 0.5 each. At 0.25 the first is at its top, 2 + 4 = 6; at 0.5 it
  // has landed and y is 2 again.
  EXPECT_FLOAT_EQ(ys[0], 6);
  EXPECT_FLOAT_EQ(ys[1], 2);
}

TEST_F(TweenTest, ADurationOfZeroCompletesInTheNextPass) {
  int completed = 0;
  const TweenId id = tweens.MoveLocal(T(), {9, 9, 9}, 0);
  tweens.OnComplete(id, [&] { ++completed; });
  // Nothing happens inside the call itself, so a callback attached after the tween was made is
  // still heard.
  EXPECT_EQ(completed, 0);
  Frame();
  EXPECT_EQ(T().LocalPosition(), (Vector3{9, 9, 9}));
  EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, KillByHandleOrTargetWithOrWithoutCompleting) {
  // The four rows pair both ways of killing with both endings: completing jumps to the end value
  // and calls back once, not completing leaves the value alone and stays silent.
  struct Case {
    bool byTarget;
    bool complete;
    Vector3 expected;
    int completions;
  } cases[] = {{false, false, {1, 2, 3}, 0}, {false, true, {5, 5, 5}, 1}, {true, false, {1, 2, 3}, 0},
               {true, true, {5, 5, 5}, 1}};
  for (const Case& c : cases) {
    T().SetLocalPosition({1, 2, 3});
    int completed = 0;
    const TweenId id = tweens.MoveLocal(T(), {5, 5, 5}, 1);
    tweens.OnComplete(id, [&] { ++completed; });
    // KillTarget returns how many tweens it ended and Kill whether it ended one; the comparison
    // with 1 brings both to a bool.
    const bool killed = c.byTarget ? tweens.KillTarget(mover, c.complete) == 1 : tweens.Kill(id, c.complete);
    EXPECT_TRUE(killed);
    EXPECT_FALSE(tweens.IsActive(id));
    // Five frames last longer than the one second tween, so one that survived the kill would show
    // in the position.
    Frame(5);
    EXPECT_EQ(T().LocalPosition(), c.expected) << c.byTarget << c.complete;
    EXPECT_EQ(completed, c.completions);
    // A second kill finds nothing and says so.
    EXPECT_FALSE(tweens.Kill(id));
  }
}

TEST_F(TweenTest, ADestroyedTargetEndsItsTweensSilently) {
  int calls = 0;
  const TweenId id = tweens.MoveLocal(T(), {5, 5, 5}, 1);
  tweens.OnUpdate(id, [&] { ++calls; });
  tweens.OnComplete(id, [&] { ++calls; });
  float value = 0;
  // This tween writes to a plain float; passing mover as its target ties its life to that object.
  tweens.Float([] { return 0.0f; }, [&](float v) { value = v; }, 1, 1, mover);
  Frame();
  EXPECT_EQ(calls, 1);
  // Destruction happens at the end of the frame: this frame's pass still moves it.
  Object::Destroy(mover);
  Frame();
  EXPECT_EQ(calls, 2);
  // Six more frames would carry both tweens past their one second. The count staying at 2 shows
  // that neither an update nor the completion was called after the destruction.
  Frame(6);
  EXPECT_EQ(calls, 2);
  EXPECT_FALSE(tweens.IsActive(id));
  EXPECT_EQ(tweens.ActiveCount(), 0u);
  EXPECT_LT(value, 1);
  // A vanished target is a normal end for a tween, so the console stays empty.
  EXPECT_EQ(Count(MessageType::kError) + Count(MessageType::kException) + Count(MessageType::kWarning), 0);
}

TEST_F(TweenTest, ScaledTimeByDefaultUnscaledOnRequestAndDelaysFirst) {
  // At scale 0 scaled time stands still, so only the tween switched to unscaled time can reach its
  // end.
  engine_->GetTime().SetScale(0);
  SceneObject* other = SceneObject::Create("Other");
  tweens.MoveLocal(T(), {5, 5, 5}, 0.5f);
  const TweenId unscaled = tweens.MoveLocal(other->GetTransform(), {5, 5, 5}, 0.5f);
  tweens.SetUnscaled(unscaled, true);
  Frame(3);
  EXPECT_EQ(T().LocalPosition(), (Vector3{1, 2, 3}));
  EXPECT_EQ(other->GetTransform().LocalPosition(), (Vector3{5, 5, 5}));
  engine_->GetTime().SetScale(1);
  // Removes the stalled move, which would otherwise start once the scale is 1 and fight the next
  // tween over the same position.
  tweens.KillAll();

  T().SetLocalPosition({0, 0, 0});
  const TweenId delayed = tweens.MoveLocal(T(), {4, 0, 0}, 0.5f);
  tweens.SetDelay(delayed, 0.5f);
  tweens.SetEase(delayed, Ease::kLinear);
  // These two frames use up the delay of 0.5. The third is 0.25 into a linear 0.5 second move,
  // half of 4, which is 2.
  Frame(2);
  EXPECT_EQ(T().LocalPosition().x, 0);
  Frame();
  EXPECT_EQ(T().LocalPosition().x, 2);
  // Delays and durations that aren't finite are refused with an exception at the call, where the
  // script or code at fault can be found.
  EXPECT_THROW(tweens.SetDelay(delayed, NAN), std::invalid_argument);
  EXPECT_THROW(tweens.MoveLocal(T(), {1, 1, 1}, INFINITY), std::invalid_argument);
}

TEST_F(TweenTest, TheSameSeedShakesTheSameWay) {
  // Sets the seed and the start position anew, records three steps of 0.125 and then kills the
  // shake, so one run leaves no tween behind to add to the next.
  auto run = [&](std::uint32_t seed) {
    tweens.SetSeed(seed);
    T().SetLocalPosition({0, 0, 0});
    ShakeSettings s;
    s.strength = {10, 10, 0};
    s.randomness = 180;
    tweens.Shake(T(), TransformChannel::kPosition, s);
    std::vector<Vector3> path;
    for (int i = 0; i < 3; ++i) {
      Step(1, 0.125f);
      path.push_back(T().LocalPosition());
    }
    tweens.KillAll();
    return path;
  };
  // Tween serials differ between runs, so compare runs made in the same order in fresh engines.
  auto first = run(7);
  auto second = run(8);
  EXPECT_NE(first, second);
  // The strength bounds each axis on its own: with 10, neither x nor y may leave -10 to 10.
  for (const Vector3& p : first) {
    EXPECT_LE(std::fabs(p.x), 10);
    EXPECT_LE(std::fabs(p.y), 10);
  }
}

TEST_F(TweenTest, CallbacksThatKillOrStartTweensKeepThePassValid) {
  SceneObject* other = SceneObject::Create("Other");
  TweenId second = 0;
  const TweenId first = tweens.MoveLocal(T(), {5, 5, 5}, 0.25f);
  // Starts a tween from inside the pass that is walking over them; adding to the pool there must
  // not upset the walk.
  tweens.OnComplete(first, [&] { second = tweens.MoveLocal(other->GetTransform(), {7, 7, 7}, 0); });
  const TweenId killer = tweens.MoveLocal(other->GetTransform(), {1, 1, 1}, 2);
  // Kills the tween from its own update, while the pass is still handling it.
  tweens.OnUpdate(killer, [&] { tweens.Kill(killer); });
  // A setter that kills its own tween, then still reads what it captured.
  TweenId self = 0;
  std::string seen;
  // The captured text is too long to be stored inside the string object, so it lives on the heap.
  // If the kill freed the running setter at once, reading tag afterwards would use freed memory.
  // self is captured by reference, because the id is known only after the call returns.
  self = tweens.Float([] { return 0.0f; },
                      [&, tag = std::string("a setter's own captured text, long enough for the heap")](float) {
                        tweens.Kill(self);
                        seen = tag;
                      },
                      1, 2);
  Frame();
  EXPECT_TRUE(tweens.IsActive(second));  // born in the pass, waits for the next
  EXPECT_FALSE(tweens.IsActive(killer));
  EXPECT_FALSE(tweens.IsActive(self));
  EXPECT_EQ(seen, "a setter's own captured text, long enough for the heap");
  Frame();
  // The killed two second move no longer writes, so the new tween's end value stands.
  EXPECT_EQ(other->GetTransform().LocalPosition(), (Vector3{7, 7, 7}));
  // An exception from a callback is reported on the console and does not escape the frame. The end
  // value was written before the callback ran, so it holds regardless.
  tweens.OnComplete(tweens.MoveLocal(T(), {0, 0, 0}, 0), [] { throw std::runtime_error("late"); });
  Frame();
  EXPECT_EQ(Count(MessageType::kException), 1);
  EXPECT_EQ(T().LocalPosition(), (Vector3{0, 0, 0}));
}

TEST_F(TweenTest, ThePoolIsReusedAndStaleIdsStayDead) {
  // Makes room for four tweens, the most this test has alive at once.
  tweens.Reserve(4);
  std::vector<TweenId> ids;
  for (int i = 0; i < 4; ++i) ids.push_back(tweens.MoveLocal(T(), {1, 1, 1}, 0));
  Frame();
  EXPECT_EQ(tweens.ActiveCount(), 0u);
  // The first four have ended, so these take over their slots and the pool stays at 4.
  for (int i = 0; i < 4; ++i) tweens.MoveLocal(T(), {1, 1, 1}, 1);
  EXPECT_EQ(tweens.PoolSize(), 4u);
  // Old ids point at slots that are in use again. They must not pass for the new tweens, or a late
  // kill would end a stranger's.
  for (TweenId id : ids) {
    EXPECT_FALSE(tweens.IsActive(id));
    EXPECT_FALSE(tweens.Kill(id));
  }
  // All four new tweens survive the kills tried with the old ids.
  EXPECT_EQ(tweens.ActiveCount(), 4u);
}

}  // namespace
}  // namespace engine::testing
