// Particles, animation, skeleton graphic, trails, media events, shader warm-up, constraints and physics
// picking as scripts call them through LuaHelper on the real boot.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/console.h"
#include "tests/framework/lua/components/components_fixture.h"

namespace CorvaneFramework::testing {
namespace {

using HelperEffectsTest = ComponentsTest;

TEST_F(HelperEffectsTest, ParticleSystemLengthFollowsEmissionLoopAndBursts) {
  // Builds one system from a table of overrides. Zero is true in Lua, so 'rate = 0' and 'delay =
  // 0' survive the 'or' defaults. Emission is compared with false so that leaving it out means
  // enabled. The range is applied before the mode, so an explicit mode has the last word.
  Eval(R"(
    function System(s)
      local ps = Engine.SceneObject('Fx'):AddComponent(Engine.FX.ParticleSystem)
      ps.loop = s.loop or false
      ps.duration = s.duration or 2
      ps.startDelay = s.delay or 0.5
      ps.startLifetime = s.life or 1
      if s.range then ps:SetStartLifetimeRange(s.range[1], s.range[2]) end
      if s.mode then ps.startLifetimeMode = s.mode end
      ps.rateOverTime = s.rate or 10
      ps.emissionEnabled = s.emission ~= false
      for _, t in ipairs(s.bursts or {}) do ps:AddBurst(t) end
      return ps
    end
  )");
  // Without bursts the length is delay plus the longer of duration and lifetime: 0.5 + max(2, 1) =
  // 2.5, or 3.5 with a lifetime of 3. At rate 0 the duration drops out: 0.5 + 1 = 1.5. With bursts
  // it is delay + last burst time + lifetime, so {1, 0.2} gives 0.5 + 0.2 + 1 = 1.7, and a
  // lifetime range counts with its upper end: 0.5 + 1 + 3 = 4.5. Several systems yield the largest
  // length, and -1 stands for endless.
  struct Case {
    const char* systems;
    const char* expected;
  } cases[] = {
      {"{System{}}", "2.5"},
      {"{System{rate = 0}}", "1.5"},
      {"{System{life = 3}}", "3.5"},
      {"{System{loop = true}}", "-1"},
      // A looping system decides, whatever comes before it; one without emission is not counted.
      {"{System{life = 9}, System{loop = true}}", "-1"},
      {"{System{loop = true, emission = false}, System{}}", "2.5"},
      {"{System{emission = false}}", "0"},
      // Bursts: the last burst counted gives the length, not the longest.
      {"{System{bursts = {1, 0.2}}}", "1.7"},
      {"{System{bursts = {0.2, 1}}}", "2.5"},
      {"{System{bursts = {1}, range = {0.5, 3}}}", "4.5"},
      {"{System{bursts = {1}, mode = 'Curve'}}", "0"},
      {"{System{}, System{delay = 0, life = 4}}", "4"},
      {"{}", "0"},
      {"nil", "0"},
  };
  for (const Case& c : cases) {
    // Rounds to three decimals so that floating-point residue does not spoil the string
    // comparison; -1 comes through unchanged, as floor(-999.5) / 1000.
    EXPECT_EQ(Get(std::string("return math.floor(H.ParticleSystemLength(") + c.systems + ") * 1000 + 0.5) / 1000"),
              c.expected) << c.systems;
  }
}

// Simulate takes a time measured from the system's start, not a step added to the previous call.
// The counts depend on this: at 2.5 the particles born between 1.5 and 2 are still alive, which is
// 5, and going back from 3.5 to 1 works.
TEST_F(HelperEffectsTest, ParticleModulesSimulateAndCount) {
  Eval(R"(
    ps = Engine.SceneObject('Sim'):AddComponent(Engine.FX.ParticleSystem)
    ps.loop = false; ps.duration = 2; ps.startDelay = 0; ps.startLifetime = 1; ps.rateOverTime = 10
    ps.maxParticles = 1000
  )");
  EXPECT_EQ(Get("ps:Simulate(0.5); return ps.particleCount"), "5");
  EXPECT_EQ(Get("ps:Simulate(1.5); return ps.particleCount"), "10");
  EXPECT_EQ(Get("ps:Simulate(2.5); return ps.particleCount"), "5");
  EXPECT_EQ(Get("ps:Simulate(3.5); return ps.particleCount"), "0");
  // Ten particles would be alive at time 1; the cap holds the count at 3.
  EXPECT_EQ(Get("ps.maxParticles = 3; ps:Simulate(1); return ps.particleCount"), "3");
  // The cap is raised again so that it does not hide the burst: 0.5 s at rate 10 gives 5, plus 20
  // from the burst at 0.25, makes 25.
  EXPECT_EQ(Get("ps.maxParticles = 100; ps:AddBurst(0.25, 20); ps:Simulate(0.5); return ps.particleCount"), "25");
  // Simulating moves the state without leaving the system playing.
  EXPECT_EQ(Get("return ps.isPlaying"), "false");
  EXPECT_EQ(Get("H.SetParticleColor(ps, Engine.Color(1, 0, 0, 1)); local c = ps.startColor; "
                "return c.r .. ',' .. c.g"),
            "1,0");
}

// The object's own system opens the list and closes it again, with the children's in between. Code
// that counts entries or acts on each one must expect that repeat.
TEST_F(HelperEffectsTest, AllParticleSystemsListTheObjectsOwnTwice) {
  Eval(R"(
    root = Engine.SceneObject('FxRoot')
    own = root:AddComponent(Engine.FX.ParticleSystem)
    local child = Engine.SceneObject('FxChild'); child.transform:SetParent(root.transform, false)
    kid = child:AddComponent(Engine.FX.ParticleSystem)
    local off = Engine.SceneObject('FxOff'); off.transform:SetParent(root.transform, false)
    hidden = off:AddComponent(Engine.FX.ParticleSystem)
    off:SetActive(false)
  )");
  // Names each returned system by identity, so the expected strings show order and duplicates at
  // once; '?' would mark a system the test did not create. The argument is pasted into the chunk
  // as Lua source, hence a string and not a bool.
  auto order = [&](const std::string& include) {
    return Get("local out = {}; for _, p in ipairs(H.GetAllParticleSystem(root, " + include +
               ")) do out[#out + 1] = rawequal(p, own) and 'own' or rawequal(p, kid) and 'kid' or "
               "rawequal(p, hidden) and 'hidden' or '?' end; return table.concat(out, ',')");
  };
  // False leaves out the system on the inactive child; true, below, puts it after the active one.
  EXPECT_EQ(order("false"), "own,kid,own");
  EXPECT_EQ(order("true"), "own,kid,hidden,own");
  // A nil object yields an empty table, so scripts may take its length or iterate without a check.
  EXPECT_EQ(Get("return #H.GetAllParticleSystem(nil, true)"), "0");
}

TEST_F(HelperEffectsTest, ShaderWarmUpLogsItsStepsInOrder) {
  Eval("svc = Engine.Assets.ShaderVariantCollection('UIShaders', {'UI/Default', 'UI/Gray'}, 7)");
  // The three calls account for four lines: the first logs a start and a success, the second that
  // the collection is already warm, and the nil one a failure instead of a script error.
  Eval("H.Warmup(svc); H.Warmup(svc); H.Warmup(nil)");
  EXPECT_EQ(Get("return svc.isWarmedUp"), "true");
  std::vector<std::string> svcLines;
  // The log also holds lines from the rest of the boot, so only the tagged ones are kept, in the
  // order they were written.
  for (const std::string& line : host_.Log().Lines("INFO")) {
    if (line.find("[svc]") != std::string::npos) svcLines.push_back(line);
  }
  // Stops the test on a wrong count, because the checks below index all four entries.
  ASSERT_EQ(svcLines.size(), 4u);
  EXPECT_NE(svcLines[0].find("[svc]UIShaders准备预热,shader数量:2,变体数量:7"), std::string::npos) << svcLines[0];
  EXPECT_NE(svcLines[1].find("[svc]UIShaders预热成功"), std::string::npos) << svcLines[1];
  EXPECT_NE(svcLines[2].find("[svc]UIShaders已经预热过了"), std::string::npos) << svcLines[2];
  EXPECT_NE(svcLines[3].find("[svc]预热失败 svc是null"), std::string::npos) << svcLines[3];
}

TEST_F(HelperEffectsTest, MediaAndSkeletonEventsKeepEveryListener) {
  // Two listeners on one source show that bindings accumulate. The nil player and the nil function
  // must both be ignored, so 'never' may not appear. The animation (0.03) is shorter than the two
  // media (0.05), which puts its completions first in the record.
  Eval(R"(
    local o = Engine.SceneObject('Media')
    video = o:AddComponent(Engine.FX.VideoPlayer)
    video.length = 0.05
    media = o:AddComponent(Engine.FX.MediaPlayer)
    media.length = 0.05
    graphic = o:AddComponent(Engine.FX.SkeletonGraphic)
    H.AddVideoLoopPointReached(video, rec('video1'))
    H.AddVideoLoopPointReached(video, rec('video2'))
    H.AddVideoLoopPointReached(nil, rec('never'))
    H.AddVideoLoopPointReached(video, nil)
    H.AddMediaPlayerEndEvent(media, rec('media'))
    H.RigelCompleteAddEvent(graphic.state, rec('spine1'))
    H.RigelCompleteAddEvent(graphic.state, rec('spine2'))
    video:Play(); media:Play()
    graphic.state:SetAnimation(0, 'attack', 0.03, false)
  )");
  // The media player's start events do not reach Lua: only its end does.
  EXPECT_EQ(Get("return joined()"), "");
  Step(6);
  EXPECT_EQ(Get("local s = joined(); return s"), "spine1,spine2,video1,video2,media");
  // Raised by hand to separate the event kinds: Error is filtered out and FinishedPlaying passes,
  // so one entry is expected, not two.
  Eval("media:Raise(Engine.FX.MediaPlayerEvent.Error); media:Raise(Engine.FX.MediaPlayerEvent.FinishedPlaying)");
  EXPECT_EQ(Get("return joined()"), "media");
}

TEST_F(HelperEffectsTest, SkeletonColourIsSetOrTweenedAndMissingGraphicsAreReported) {
  Eval(R"(
    spine = Engine.SceneObject('Spine')
    g = spine:AddComponent(Engine.FX.SkeletonGraphic)
    bare = Engine.SceneObject('Bare')
    H.SetRigelColor(spine, Engine.Color(0, 1, 0, 1))
  )");
  EXPECT_EQ(Get("return g.color.r .. ',' .. g.color.g"), "0,1");
  // The tween takes the target colour, its duration, an ease name and a completion function.
  // Twelve frames must outlast the 0.1 s, after which the colour has to equal the target exactly
  // and the callback must have run once.
  Eval("H.DORigelColor(spine, Engine.Color(1, 0, 0, 0.5), 0.1, 'Linear', rec('done'))");
  Step(12);
  EXPECT_EQ(Get("return g.color.r .. ',' .. g.color.g .. ',' .. g.color.a"), "1,0,0.5");
  EXPECT_EQ(Get("return joined()"), "done");
  // Unlike the control bindings, which raise a script error when the component is missing, these
  // calls log a warning and return. Otherwise the second call on this line would not be reached.
  Eval("H.SetRigelColor(bare, Engine.Color(1, 1, 1, 1)); H.DORigelColor(bare, Engine.Color(1, 1, 1, 1), 1, nil, nil)");
  int missing = 0;
  for (const std::string& line : host_.Console(engine::MessageType::kWarning)) {
    // The comparison adds 0 or 1 per warning line, giving one for each of the two calls.
    missing += line.find("failed for 'Bare': no SkeletonGraphic") != std::string::npos;
  }
  EXPECT_EQ(missing, 2);
}

TEST_F(HelperEffectsTest, TrailsAnimationSpeedsConstraintsAndTimelineOutputs) {
  Eval(R"(
    mover = Engine.SceneObject('Mover')
    trail = mover:AddComponent(Engine.FX.TrailRenderer)
  )");
  // Each move gets a frame of its own, because the trail picks up its points as frames run; three
  // moves leave three points.
  for (int i = 0; i < 3; ++i) {
    Eval("mover.transform.position = mover.transform.position + Engine.Vector3(1, 0, 0)");
    Step();
  }
  EXPECT_EQ(Get("return trail.positionCount"), "3");
  EXPECT_EQ(Get("H.ClearrailRender(mover, false); return trail.positionCount"), "0");

  EXPECT_EQ(Get("local a = mover:AddComponent(Engine.FX.Animation); H.SpeedAnimation(a, 2.5); return a.speed"), "2.5");

  Eval("body = mover:AddComponent(Engine.Physics.Rigidbody); C = Engine.Physics.Constraints");
  // The flags in the list are merged into one mask. These two share no bits, so their sum equals
  // the merged value.
  EXPECT_EQ(Get("H.SetRigidBodyConstraints({C.FreezePositionX, C.FreezeRotationY}, body); "
                "return body.constraints == C.FreezePositionX + C.FreezeRotationY"),
            "true");
  // FreezePosition already contains FreezePositionX. Merging must therefore be a bitwise or;
  // adding the values would count the X bit twice and give a different mask.
  EXPECT_EQ(Get("H.SetRigidBodyConstraints({C.FreezePosition, C.FreezePositionX}, body); "
                "return body.constraints == C.FreezePosition"),
            "true");
  // The list replaces the previous constraints, so an empty one clears them all.
  EXPECT_EQ(Get("H.SetRigidBodyConstraints({}, body); return body.constraints"), "0");

  // A director without a timeline gives an empty table, not nil. Once a timeline is set, its
  // tracks come back in the order they were added.
  EXPECT_EQ(Get(R"(
    local d = mover:AddComponent(Engine.Timeline.Director)
    if #H.GetGenericBindings(d) ~= 0 then return 'not empty' end
    local t = Engine.Timeline.TimelineAsset()
    local a, b = t:AddTrack('first'), t:AddTrack('second')
    d.timeline = t
    local out = H.GetGenericBindings(d)
    return #out == 2 and out[1] == a and out[2] == b
  )"),
            "true");
}

TEST_F(HelperEffectsTest, RaysPickTheNearestColliderAndAllHitsSortByDistance) {
  // 'Far' is created before 'Near', so a result in creation order would fail the nearest and
  // sorting checks. 'Aside' has the same depth as 'Near' but sits 50 units to the side, away from
  // the ray through the screen's centre.
  Eval(R"(
    local camObj = Engine.SceneObject('RayCamera')
    cam = camObj:AddComponent(Engine.Render.Camera)
    function Box(name, z)
      local o = Engine.SceneObject(name)
      o.transform.position = Engine.Vector3(0, 0, z)
      o:AddComponent(Engine.Physics.BoxCollider)
      return o
    end
    far = Box('Far', 20); near = Box('Near', 10)
    local side = Box('Aside', 10); side.transform.position = Engine.Vector3(50, 0, 10)
    centre = Engine.Vector3(cam.pixelWidth / 2, cam.pixelHeight / 2, 0)
  )");
  EXPECT_EQ(Get("local h = H.Raycast(centre, cam); return h.collider.sceneObject.name"), "Near");
  // The box's near face, 0.5 in front of its centre; the ray starts at the camera's near plane.
  EXPECT_EQ(Get("local h = H.Raycast(centre, cam); return math.abs(h.point.z - 9.5) < 1e-3, "
                "math.abs(h.distance - (9.5 - cam.nearClipPlane)) < 1e-3, h.normal.z"),
            "true");
  // Eval returns all results, so the normal is compared as well: -1 on z means that the face hit
  // looks back towards the camera. The distance counts from the near plane, so a near plane at 0.3
  // would make it 9.2 for the face at 9.5.
  EXPECT_EQ(Eval("local h = H.Raycast(centre, cam); return math.abs(h.distance - (9.5 - cam.nearClipPlane)) < 1e-3, "
                 "h.normal.z"),
            (std::vector<std::string>{"true", "-1"}));
  EXPECT_EQ(Get("local out = {}; for _, h in ipairs(H.RaycastAll(centre, cam)) do "
                "out[#out + 1] = h.collider.sceneObject.name end; return table.concat(out, ',')"),
            "Near,Far");
  // A miss still returns a hit value; its collider is what is nil, so scripts test that field. The
  // screen corner sends the ray past all three boxes.
  EXPECT_EQ(Get("return tostring(H.Raycast(Engine.Vector3(0, 0, 0), cam).collider)"), "nil");
  EXPECT_EQ(Get("return #H.RaycastAll(Engine.Vector3(0, 0, 0), cam)"), "0");
}

TEST_F(HelperEffectsTest, TwoDimensionalPickingFindsTheColliderUnderThePointer) {
  // Raycast2D is given the camera alone and takes the position from the pointer. The card's world
  // position is therefore converted to screen coordinates and fed in as a pointer move, with a
  // frame run before the query.
  Eval(R"(
    local camObj = Engine.SceneObject('GuiCamera')
    gui = camObj:AddComponent(Engine.Render.Camera)
    gui.orthographic = true
    camObj.transform.position = Engine.Vector3(0, 0, -10)
    local o = Engine.SceneObject('Card')
    o.transform.position = Engine.Vector3(1, 1, 0)
    o:AddComponent(Engine.Physics.BoxCollider2D)
    local at = gui:WorldToScreenPoint(Engine.Vector3(1, 1, 0))
    Engine.Input.PointerMove(at.x, at.y)
  )");
  Step();
  EXPECT_EQ(Get("return H.Raycast2D(gui).collider.sceneObject.name"), "Card");
  // The earlier 'at' was local to its chunk, so the point is computed anew from the global camera.
  // It lies four units from the card's centre on both axes, clear of the collider.
  Eval("local at = gui:WorldToScreenPoint(Engine.Vector3(-3, -3, 0)); Engine.Input.PointerMove(at.x, at.y)");
  Step();
  EXPECT_EQ(Get("return tostring(H.Raycast2D(gui).collider)"), "nil");
}

}  // namespace
}  // namespace CorvaneFramework::testing
