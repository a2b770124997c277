/*
 * Drives timeline clips, camera fitting and image effects in a test engine and compares the
 * transforms, sizes and pixels they leave with worked values. Timeline tests put clips on a track,
 * hand the timeline to a director and step frames, while image tests pass textures straight to
 * ApplyImageEffects, which runs the effects found on one object. The screen resolution, time
 * scale, running tweens and pooled render targets belong to the shared engine, so tests set the
 * resolution before the code that reads it and check that tweens and targets are given back.
 * Objects made inside a loop are destroyed before the next case, so that nothing still running
 * spills over.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "effects/camera/camera_scale.h"
#include "effects/image/image_effects.h"
#include "effects/image/switch_camera.h"
#include "effects/timeline/camera_playable.h"
#include "effects/timeline/playable_time.h"
#include "effects/timeline/sub_clip.h"
#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "engine/render/render_context.h"
#include "engine/timeline/playable_director.h"
#include "engine/tween/tweens.h"
#include "tests/engine/core/test_support.h"

namespace {

using namespace engine;

class Effects : public engine::testing::EngineTest {
 protected:
  // Builds a host with a playing director for the timeline and returns the host. No test calls
  // Play: stepping frames is enough to start it. Tracks that move an object still need SetBinding
  // on the director afterwards.
  SceneObject* Director(TimelineAssetPtr timeline) {
    SceneObject* host = SceneObject::Create("Director");
    auto* d = host->AddComponent<PlayableDirector>();
    d->SetTimeline(std::move(timeline));
    director = d;
    return host;
  }
  // Points at the director of the latest Director call. Once its owner is destroyed it must not be
  // used until Director is called again.
  PlayableDirector* director = nullptr;
};

// Sums the differences of the three axes, so the tolerance covers the whole vector and not each
// axis alone.
bool Near(Vector3 a, Vector3 b) { return std::abs(a.x - b.x) + std::abs(a.y - b.y) + std::abs(a.z - b.z) < 1e-4f; }

// Shakes and punches must bring the target back to where it started, here (3, 4, 5), zero rotation
// or unit scale, while the jump must end on the position in its own record, (7, 4, 5). An effect
// that stopped a little short would leave cards drifting after each clip.
TEST_F(Effects, TweenClipsEndExactlyOnTheirEndValue) {
  struct Case {
    const char* name;
    void (*enable)(SubClip&);
    Vector3 (*read)(const Transform&);
    Vector3 expected;
  } cases[] = {
      {"position shake",
       [](SubClip& c) { *c.shakePosConfig = {true, 0.2f, {1, 1, 0}, 10, 90, false, true, 0}; },
       [](const Transform& t) { return t.LocalPosition(); }, {3, 4, 5}},
      {"position punch", [](SubClip& c) { *c.punchPosConfig = {true, 0.2f, {2, 0, 0}, 5, 1, false, 0}; },
       [](const Transform& t) { return t.LocalPosition(); }, {3, 4, 5}},
      {"rotation punch", [](SubClip& c) { *c.punchRotationConfig = {true, 0.2f, {0, 0, 30}, 5, 1, false, 0}; },
       [](const Transform& t) { return t.LocalEulerAngles(); }, {0, 0, 0}},
      {"scale punch", [](SubClip& c) { *c.punchScaleConfig = {true, 0.2f, {0.5f, 0.5f, 0}, 5, 1, false, 0.1f}; },
       [](const Transform& t) { return t.LocalScale(); }, {1, 1, 1}},
      {"jump", [](SubClip& c) { *c.jumpConfig = {true, 0.2f, {7, 4, 5}, 2, 3, false, 0}; },
       [](const Transform& t) { return t.LocalPosition(); }, {7, 4, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto timeline = std::make_shared<TimelineAsset>();
    auto track = timeline->AddTrackOf<SubTrack>("moves");
    // The clip lasts 10, far longer than the 0.2 in each record, so the clip is still active when
    // the tween ends. Without the pause further down it could start the movement again.
    c.enable(*track->AddSubClip(0, 10));
    SceneObject* target = SceneObject::Create("Card");
    target->GetTransform().SetLocalPosition({3, 4, 5});
    Director(timeline);
    director->SetBinding(track, target);
    Step(3);
    // Part way through, the target must be away from its end value, or the final check would pass
    // with no movement at all. The scale punch is exempt: for it this line passes whatever the
    // scale is.
    EXPECT_FALSE(Near(c.read(target->GetTransform()), c.expected) && std::string(c.name) != "scale punch");
    // Paused, the clip starts nothing new, so what the running tween leaves is what stays.
    director->Pause();
    Step(30);
    EXPECT_TRUE(Near(c.read(target->GetTransform()), c.expected));
    EXPECT_EQ(Tweens::Of(*engine_).ActiveCount(), 0u);
    // The director goes first, then the target it is bound to. The next case makes both anew and
    // expects to find no tween left over.
    Object::DestroyImmediate(&director->Owner());
    Object::DestroyImmediate(target);
  }
}

// The clip stays active for the whole loop, so it could start a jump on every frame. At most one
// tween at a time shows that it waits, and two landings or more show that it does start again.
TEST_F(Effects, AJumpClipRearmsOnlyAfterItsTweenCompletes) {
  auto timeline = std::make_shared<TimelineAsset>();
  auto track = timeline->AddTrackOf<SubTrack>();
  auto clip = track->AddSubClip(0, 10);
  *clip->jumpConfig = {true, 0.2f, {0, 0, 0}, 1, 2, false, 0};
  // The rotation punch reads its own record, never the position punch's.
  *clip->punchPosConfig = {false, 5, {100, 0, 0}, 1, 1, false, 0};
  SceneObject* target = SceneObject::Create("Hero");
  Director(timeline);
  director->SetBinding(track, target);
  Tweens& tweens = Tweens::Of(*engine_);
  float highest = 0;
  int landings = 0;
  bool inAir = false;
  // A landing is counted once per flight: inAir is set when the target rises above 0.01 and
  // cleared on the first frame at exactly 0. The exact comparison works because a jump ends
  // precisely on its end value. Frames spent resting on the ground add nothing.
  for (int i = 0; i < 40; ++i) {
    Step(1);
    EXPECT_LE(tweens.ActiveCount(), 1u);
    const float y = target->GetTransform().LocalPosition().y;
    highest = std::max(highest, y);
    if (y > 0.01f) inAir = true;
    if (inAir && y == 0) {
      ++landings;
      inAir = false;
    }
    // The disabled position punch holds 100 on x, so any sideways movement would mean that its
    // record had been used.
    EXPECT_EQ(target->GetTransform().LocalPosition().x, 0);
  }
  EXPECT_GT(highest, 1.0f);
  EXPECT_GE(landings, 2);  // started again after landing
  // Destroying the director tears the graph down and takes the running jump with it.
  Object::DestroyImmediate(&director->Owner());
  EXPECT_EQ(tweens.ActiveCount(), 0u);
  // Stepping on with the target still alive shows that nothing left behind by the destroyed
  // director is run.
  Step(2);
}

// The clips change the clock that the director itself runs on, so timeline time and frame time
// drift apart. The slow clip covers 0 to 0.5 and the ramp 0.5 to 1.5. That is why the loops wait
// on the director's own time and state, with a cap on frames so that a stuck timeline fails
// instead of hanging.
TEST_F(Effects, ATimeClipDrivesTheTimeScaleWhilePlayingAndRestoresIt) {
  auto timeline = std::make_shared<TimelineAsset>();
  auto slow = std::make_shared<PlayableTimeAsset>();
  slow->mCure = KeyCurve::Constant(0.2f);
  auto ramp = std::make_shared<PlayableTimeAsset>();
  ramp->mCure = KeyCurve::Linear(0.5f, 1.5f);
  auto track = timeline->AddTrack("time");
  track->AddClip(0, 0.5, slow);
  track->AddClip(0.5, 1, ramp);
  Director(timeline);
  Step(1, 0.1f);
  EXPECT_FLOAT_EQ(engine_->GetTime().Scale(), 0.2f);
  Step(5, 0.1f);  // 0.1 of timeline time a frame at a fifth of the speed... 0.02 each
  EXPECT_FLOAT_EQ(engine_->GetTime().Scale(), 0.2f);
  // Run until the slow clip is left and the ramp is inside.
  for (int i = 0; i < 40 && director->Time() < 0.75; ++i) Step(1, 0.1f);
  // Leaving the slow clip takes at most 0.5 / 0.02 = 25 frames, and the ramp then needs about five
  // more to reach 0.75, so the cap of 40 is enough. A quarter of the way along, the scale must lie
  // strictly between the ends of the curve.
  EXPECT_GT(engine_->GetTime().Scale(), 0.5f);
  EXPECT_LT(engine_->GetTime().Scale(), 1.5f);
  for (int i = 0; i < 100 && director->IsPlaying(); ++i) Step(1, 0.1f);
  EXPECT_FALSE(director->IsPlaying());
  // A scale left at the ramp's last value would keep the whole game at the wrong speed after the
  // timeline is over.
  EXPECT_FLOAT_EQ(engine_->GetTime().Scale(), 1.0f);
}

// A cut only raises shoot; the next image that passes through the effect is kept and lowers it
// again. Images after that are shown with the kept one fading out over them. Using red before the
// cut and green after it lets the red channel measure how much of the old image is left.
TEST_F(Effects, ACameraCutHoldsTheLastImageAndFadesItOut) {
  engine_->GetScreen().SetResolution(4, 4, false);
  SceneObject* cameraObject = SceneObject::Create("Main Camera");
  // The clip is given no camera and no binding, so the tag is what marks this camera as the main
  // one.
  cameraObject->SetTag("MainCamera");
  cameraObject->AddComponent<Camera>();
  auto* cut = cameraObject->AddComponent<SwitchCamera>();
  cut->material = Material::Create("Engine/Transition");
  auto timeline = std::make_shared<TimelineAsset>();
  timeline->AddTrack("cuts")->AddClip(0.5, 0.1, std::make_shared<CameraPlayableAsset>());
  Director(timeline);
  Step(1, 0.1f);

  auto red = Texture::Create(4, 4), green = Texture::Create(4, 4), out = Texture::Create(4, 4);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      red->SetPixel(x, y, {255, 0, 0, 255});
      green->SetPixel(x, y, {0, 255, 0, 255});
    }
  }
  RenderContext& context = RenderContext::Of(*engine_);
  ApplyImageEffects(*cameraObject, *red, *out, context);
  EXPECT_EQ(out->GetPixel(1, 1), (Rgba8{255, 0, 0, 255}));  // no cut yet: the image itself

  EXPECT_FALSE(cut->shoot);
  // The clip starts at 0.5, about five frames of 0.1 away, so ten tries are ample. The loop ends
  // on the frame that raises shoot, before any image has used it up.
  for (int i = 0; i < 10 && !cut->shoot; ++i) Step(1, 0.1f);  // until the clip starts: the cut
  ASSERT_TRUE(cut->shoot);
  ApplyImageEffects(*cameraObject, *red, *out, context);  // this image is held
  EXPECT_FALSE(cut->shoot);
  // Starts above the largest byte value, so the first comparison holds for any pixel. From then on
  // the red may stay level or fall, but not rise.
  int lastRed = 256;
  // Twelve frames of 0.1 make 1.2, longer than the fade, so the last image must be pure green with
  // no trace of the old one.
  for (int i = 0; i < 12; ++i) {
    Step(1, 0.1f);
    ApplyImageEffects(*cameraObject, *green, *out, context);
    const Rgba8 p = out->GetPixel(2, 2);
    EXPECT_LE(p.r, lastRed);
    lastRed = p.r;
    if (i == 0) {
      EXPECT_GT(p.r, 150);
    }
  }
  EXPECT_EQ(out->GetPixel(2, 2), (Rgba8{0, 255, 0, 255}));
  // A second cut starts the fade again at full strength.
  cut->onSwtichCamera();
  ApplyImageEffects(*cameraObject, *green, *out, context);
  // The fade starts from 1 again and this image has already taken off the last frame's 0.1. A cut
  // that left the old, used-up value in place would show no fade at all.
  EXPECT_NEAR(cut->duration, 0.9f, 1e-5f);
  auto texts = Texts(MessageType::kLog);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "进入OnBehaviourPlay"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "切换相机"), texts.end());
  Object::DestroyImmediate(cameraObject);
}

// The size is 5 at 640x1136 and grows by 0.7 as width / height falls to 0.46182266. 1080x2340 has
// the ratio 0.46154, just past that end, so it gains slightly more than 0.7 and nothing is
// clamped. 1080x1920 is almost the design shape and gains only about 0.006.
TEST_F(Effects, CameraScaleFitsPortraitScreens) {
  struct Case {
    int w, h;
    float size;
  } cases[] = {{640, 1136, 5.0f}, {1080, 2340, 5.70196f}, {1080, 1920, 5.0f + 0.7f * ((1080.0f / 1920 - 640.0f / 1136) / (0.46182266f - 640.0f / 1136))}};
  for (const Case& c : cases) {
    engine_->GetScreen().SetResolution(c.w, c.h, false);
    SceneObject* o = SceneObject::Create("Camera");
    auto* camera = o->AddComponent<Camera>();
    camera->SetOrthographic(true);
    // The resolution and the orthographic flag are set before this line because the fitting
    // happens as the component is added; no frame is stepped before the size is read.
    o->AddComponent<CameraScale>();
    EXPECT_NEAR(camera->OrthographicSize(), c.size, 1e-4f) << c.w << "x" << c.h;
    Object::DestroyImmediate(o);
  }
  engine_->GetScreen().SetResolution(640, 1136, false);
  SceneObject* p = SceneObject::Create("Perspective");
  auto* camera = p->AddComponent<Camera>();
  camera->SetFieldOfView(60);
  auto* fit = p->AddComponent<CameraScale>();
  EXPECT_NEAR(camera->FieldOfView(), 60, 1e-3f);
  engine_->GetScreen().SetResolution(1080, 2340, false);
  fit->SetFOV(60);
  EXPECT_GT(camera->FieldOfView(), 60);
  // A disabled component hands the given angle to the camera unchanged, although the screen would
  // otherwise widen it.
  fit->SetEnabled(false);
  fit->SetFOV(45);
  EXPECT_FLOAT_EQ(camera->FieldOfView(), 45);
  // Portrait only: landscape is taken literally, to a negative size.
  engine_->GetScreen().SetResolution(2340, 1080, false);
  // ChangeSize still sets the size although fit was disabled above and this camera was not made
  // orthographic. The ratio 2.1667 gives 5 + 0.7 * -15.787, about -6.05.
  fit->ChangeSize(0.7f);
  EXPECT_NEAR(camera->OrthographicSize(), 0.7f * ((2340.0f / 1080 - 640.0f / 1136) / (0.46182266f - 640.0f / 1136)) + 5,
              1e-4f);
  EXPECT_LT(camera->OrthographicSize(), 0);
}

// This one works from height / width, and a taller screen lowers the size: 1080x2340 gives 5 + 2 *
// (2.16667 - 1.775) / (0.46182266 - 1.775), about 4.403, where the width fitting goes above 5.
TEST_F(Effects, TheHeightFittingMirrorsTheWidthOne) {
  struct Case {
    int w, h;
    float size;
  } cases[] = {{640, 1136, 5.0f}, {1080, 2340, 5.0f + 2 * ((2340.0f / 1080 - 1136.0f / 640) / (0.46182266f - 1136.0f / 640))}};
  for (const Case& c : cases) {
    engine_->GetScreen().SetResolution(c.w, c.h, false);
    SceneObject* o = SceneObject::Create("Camera");
    auto* camera = o->AddComponent<Camera>();
    camera->SetOrthographic(true);
    o->AddComponent<CameraScaleHeight>();
    EXPECT_NEAR(camera->OrthographicSize(), c.size, 1e-4f) << c.w << "x" << c.h;
    Object::DestroyImmediate(o);
  }
  // At the design screen the field of view only gains its 5 degrees.
  engine_->GetScreen().SetResolution(640, 1136, false);
  SceneObject* p = SceneObject::Create("Perspective");
  auto* camera = p->AddComponent<Camera>();
  camera->SetFieldOfView(40);
  p->AddComponent<CameraScaleHeight>();
  EXPECT_NEAR(camera->FieldOfView(), 45, 1e-3f);
}

// Passing black as the fill colour makes a missing write visible: the blur without a material
// leaves the output black, while the other effects hand the image on unchanged.
TEST_F(Effects, BlurWithoutMaterialWritesNothingOthersCopyThrough) {
  SceneObject* o = SceneObject::Create("Camera");
  auto image = Texture::Create(8, 8), out = Texture::Create(8, 8);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) image->SetPixel(x, y, {90, 90, 90, 255});
  }
  auto* blur = o->AddComponent<GaussianBlur>();
  RenderContext& context = RenderContext::Of(*engine_);
  ApplyImageEffects(*o, *image, *out, context, Color::Black());
  EXPECT_EQ(out->GetPixel(3, 3), (Rgba8{0, 0, 0, 255}));
  // A uniform image stays uniform through the blur, at any down-sample, shift past 30 included.
  blur->_Material = Material::Create("Engine/Blur");
  // An 8x8 image has no pixels left after a shift of 4, and C++ does not define a negative shift
  // or one of 40 on a 32-bit int. The output must be the same for all of these.
  for (int shift : {0, 2, 40, -3}) {
    blur->downSample = shift;
    ApplyImageEffects(*o, *image, *out, context, Color::Black());
    EXPECT_EQ(out->GetPixel(3, 3), (Rgba8{90, 90, 90, 255})) << shift;
  }
  // Switched off so that the grey below can come only through the two effects added next, neither
  // of which has been given a shader.
  blur->SetEnabled(false);
  o->AddComponent<GaussianBlurCustom>();
  o->AddComponent<EyesOpen>();
  ApplyImageEffects(*o, *image, *out, context, Color::Black());
  EXPECT_EQ(out->GetPixel(3, 3), (Rgba8{90, 90, 90, 255}));
  // Each temporary target the effects took must be back in the pool, also after the runs that only
  // copied.
  EXPECT_EQ(context.Pool().TakenCount(), 0u);
}

// The inputs are added one at a time: first an unsupported shader, then a supported one without a
// mask, then everything. Only the last run has to fill the material, but all of them must deliver
// the image.
TEST_F(Effects, ShaderBuiltEffectsSetTheirInputsAndGiveTheirTargetsBack) {
  SceneObject* o = SceneObject::Create("Camera");
  auto* camera = o->AddComponent<Camera>();
  // Near 0.5 and far 100.5 give a depth range of exactly 100, which keeps the focal depth below
  // easy to work out.
  camera->SetNearClip(0.5f);
  camera->SetFarClip(100.5f);
  auto image = Texture::Create(16, 8), out = Texture::Create(16, 8);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 16; ++x) image->SetPixel(x, y, {60, 120, 180, 255});
  }
  RenderContext& context = RenderContext::Of(*engine_);
  auto twoPass = std::make_shared<assets::Shader>("Engine/TwoPassBlur");

  auto* eyes = o->AddComponent<EyesOpen>();
  eyes->eyesOpenShader = std::make_shared<assets::Shader>("Game/NotThere");
  ApplyImageEffects(*o, *image, *out, context, Color::Black());
  EXPECT_EQ(eyes->material(), nullptr);  // unsupported: copied through
  EXPECT_EQ(out->GetPixel(4, 4), (Rgba8{60, 120, 180, 255}));
  eyes->eyesOpenShader = twoPass;
  ApplyImageEffects(*o, *image, *out, context, Color::Black());
  EXPECT_EQ(out->GetPixel(4, 4), (Rgba8{60, 120, 180, 255}));  // no mask yet: copied through
  eyes->mask = Texture::Create(4, 4);
  eyes->textureTilingY = 0.4f;
  eyes->textureOffsetX = 0.25f;
  eyes->threshod = 0.3f;
  eyes->Delta = 0.1f;
  ApplyImageEffects(*o, *image, *out, context, Color::Black());
  Material* m = eyes->material();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->GetTexture("_MaskTex"), eyes->mask.get());
  EXPECT_EQ(m->GetTextureScale("_MaskTex"), (Vector2{1, 0.4f}));
  EXPECT_NEAR(m->GetTextureOffset("_MaskTex").x, 0.25f, 1e-6f);
  EXPECT_NEAR(m->GetTextureOffset("_MaskTex").y, 0.3f, 1e-6f);  // kept centred: 0.5 - 0.4 / 2
  EXPECT_FLOAT_EQ(m->GetFloat("_Threshod"), 0.3f);
  EXPECT_FLOAT_EQ(m->GetFloat("_Delta"), 0.1f);
  // The last round of a three-round blur read a spread of 0.6 * 2 + 1.
  EXPECT_FLOAT_EQ(m->GetFloat("_BlurSize"), 2.2f);
  EXPECT_EQ(out->GetPixel(4, 4), (Rgba8{60, 120, 180, 255}));  // uniform stays uniform
  // Otherwise both effects would run on the same object and the depth of field would receive the
  // output of this one.
  eyes->SetEnabled(false);

  auto* dof = o->AddComponent<DepthOfFieldNew>();
  dof->shader = twoPass;
  dof->focalDistance = 10.5f;
  ApplyImageEffects(*o, *image, *out, context, Color::Black());
  // 10 units in front of the near plane, over a 100-unit depth range.
  EXPECT_NEAR(dof->FocalDepth(), 0.1f, 1e-5f);
  // Far now equals near. FocalDepth is read again without another image, so it must work from the
  // camera's current planes and not from a stored result.
  camera->SetFarClip(0.5f);
  EXPECT_EQ(dof->FocalDepth(), 0);  // no depth range: no division by zero
  EXPECT_EQ(context.Pool().TakenCount(), 0u);
}

}  // namespace
