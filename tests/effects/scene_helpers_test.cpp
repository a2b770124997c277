/*
 * Checks small scene components by building a few objects, stepping frames where the component
 * works per frame, and reading back transforms, active flags, materials and log messages.
 * Components find what they need by themselves, from child objects, the main camera or the
 * screen's resolutions, so each test arranges that surrounding first. Fields are set between
 * AddComponent and the first Step, which is when most of these components use them; the guide mask
 * instead acts at once when ShowMask is called. Several tests change a result by hand and run the
 * component again, to show that it acts on a change and not on every call.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "effects/camera/screen_fit.h"
#include "effects/objects/mask_game_object.h"
#include "effects/objects/scene_helpers.h"
#include "effects/timeline/check_time_line.h"
#include "engine/core/scene_object.h"
#include "engine/fx/animator.h"
#include "engine/render/camera.h"
#include "engine/render/sprite.h"
#include "engine/ui/graphics/image.h"
#include "tests/engine/core/test_support.h"

namespace {

using namespace engine;

class SceneHelpers : public engine::testing::EngineTest {};

// The face shows up to 90 degrees either way. 80 is inside and 100 outside; 270 still counts as
// facing, while -95 is the same as 265 and falls just short. CardCtrl is not told which object is
// the face and finds it among the card's children.
TEST_F(SceneHelpers, ACardShowsItsFaceOnlyWhileTurnedToTheViewer) {
  SceneObject* card = SceneObject::Create("Card");
  SceneObject::Create("Back", &card->GetTransform());
  SceneObject* face = SceneObject::Create("Face", &card->GetTransform());
  auto* ctrl = card->AddComponent<CardCtrl>();
  struct Case {
    float z;
    bool faceShown;
  } turns[] = {{0, true}, {80, true}, {100, false}, {180, false}, {270, true}, {-95, false}};
  // The turns share one card, so each starts from the side the last one left: 0 to 80 and 100 to
  // 180 keep the side, the other steps flip it.
  for (const Case& c : turns) {
    card->GetTransform().SetLocalEulerAngles({0, 0, c.z});
    Step();
    EXPECT_EQ(face->IsActiveSelf(), c.faceShown) << c.z;
  }
  // The face is switched on change only: a script may hide it while the side stays the same.
  card->GetTransform().SetLocalEulerAngles({0, 0, 0});
  Step();
  face->SetActive(false);
  Step();
  EXPECT_FALSE(face->IsActiveSelf());
  // Showing reports the side the card is turned to, not whether the face object is active, so it
  // stays forward while the face is hidden.
  EXPECT_EQ(ctrl->Showing(), CardCtrl::Side::kForward);
}

TEST_F(SceneHelpers, BillboardAndMotionFollowTheFrame) {
  SceneObject* camera = SceneObject::Create("Main Camera");
  camera->SetTag("MainCamera");
  camera->AddComponent<Camera>();
  camera->GetTransform().SetLocalEulerAngles({30, 45, 0});
  SceneObject* sign = SceneObject::Create("Sign");
  sign->AddComponent<LookAtCamera>();
  auto* move = sign->AddComponent<Movement>();
  move->movementVector = {1, -2, 0.5f};
  // Ten frames of 0.05 make half a second, so (1, -2, 0.5) per second moves the sign to (0.5, -1,
  // 0.25). The sign is turned by 30 and 45 degrees at the same time, so the movement must follow
  // the world's axes and not the sign's own.
  Step(10, 0.05f);
  const Vector3 e = sign->GetTransform().LocalEulerAngles(), want = camera->GetTransform().LocalEulerAngles();
  EXPECT_NEAR(e.x, want.x, 1e-3f);
  EXPECT_NEAR(e.y, want.y, 1e-3f);
  const Vector3 p = sign->GetTransform().Position();
  EXPECT_NEAR(p.x, 0.5f, 1e-4f);
  EXPECT_NEAR(p.y, -1.0f, 1e-4f);
  EXPECT_NEAR(p.z, 0.25f, 1e-4f);
}

// Without the parent flag the children are scaled, and with it the object itself. The normal
// factor is 0.5633803 / 0.461538 = 1.2206573 on y only; the reversed one is its inverse,
// 0.8192308, on all three axes. At 640x1136 the ratio is the reference itself and nothing changes.
TEST_F(SceneHelpers, ParticleScalingFollowsTheDevicesLargestResolution) {
  struct Case {
    bool reversal, parent;
    Resolution device;
    Vector3 child, own;
  } cases[] = {
      // 1080 x 2340: r = 0.461538; y of each child x 0.5633803 / r.
      {false, false, {1080, 2340}, {1, 1.2206573f, 1}, {1, 1, 1}},
      {true, false, {1080, 2340}, {0.8192308f, 0.8192308f, 0.8192308f}, {1, 1, 1}},
      {false, true, {1080, 2340}, {1, 1, 1}, {1, 1.2206573f, 1}},
      {false, false, {640, 1136}, {1, 1, 1}, {1, 1, 1}},
  };
  for (const Case& c : cases) {
    // The small resolution comes first, so code that simply took the first entry would fail here.
    // The screenW check below confirms that the device's own width was picked.
    engine_->GetScreen().SetSupportedResolutions({{320, 480}, c.device});
    SceneObject* fx = SceneObject::Create("Fx");
    SceneObject* child = SceneObject::Create("Sparks", &fx->GetTransform());
    auto* scale = fx->AddComponent<ScaleParticles>();
    scale->calcFactorReversal = c.reversal;
    scale->isSupportParentScale = c.parent;
    Step();
    const Vector3 cs = child->GetTransform().LocalScale(), os = fx->GetTransform().LocalScale();
    EXPECT_NEAR(cs.x, c.child.x, 1e-4f);
    EXPECT_NEAR(cs.y, c.child.y, 1e-4f);
    EXPECT_NEAR(os.y, c.own.y, 1e-4f);
    EXPECT_EQ(scale->screenW, static_cast<float>(c.device.width));
    Object::DestroyImmediate(fx);
  }
}

// Hero has an avatar and keeps the default culling mode, which is what gets reported. Prop sits
// below Hero, so the check has to walk the whole tree, and it passes because its mode keeps
// transforms updating.
TEST_F(SceneHelpers, TheTimelineCheckNamesAnimatorsThatFreezeOffScreen) {
  SceneObject* root = SceneObject::Create("Show");
  SceneObject* hero = SceneObject::Create("Hero", &root->GetTransform());
  SceneObject* prop = SceneObject::Create("Prop", &hero->GetTransform());
  SceneObject* plain = SceneObject::Create("Plain", &root->GetTransform());
  hero->AddComponent<Animator>()->SetAvatar("HeroRig");
  auto* good = prop->AddComponent<Animator>();
  good->SetAvatar("PropRig");
  good->SetCullingMode(AnimatorCulling::kCullUpdateTransforms);
  plain->AddComponent<Animator>();  // no avatar: nothing to check
  root->AddComponent<CheckTimeLine>();
  Step();
  const auto texts = Texts(MessageType::kLog);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "TimelineWarning:Animator设置出错:\nHero"), 1);
  EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                          [](const std::string& t) { return t.rfind("TimelineWarning", 0) == 0; }),
            1);
  // Calling back() on an empty vector is undefined, so the test stops here if nothing was logged.
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.back(), "Timeline检查完毕。");
}

TEST_F(SceneHelpers, TheGuideMaskCentresOnItsTargetAndTakesNoHits) {
  SceneObject* canvas = SceneObject::Create("Canvas");
  canvas->AddComponent<LayoutRect>()->SetSize({720, 1280});
  SceneObject* button = SceneObject::Create("Button", &canvas->GetTransform());
  auto* target = button->AddComponent<LayoutRect>();
  target->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  target->SetPivot({0, 1});
  target->SetSize({200, 100});
  button->GetTransform().SetLocalPosition({50, -30, 0});
  button->GetTransform().SetLocalScale({2, 2, 1});
  SceneObject* guide = SceneObject::Create("Guide", &canvas->GetTransform());
  auto* mask = guide->AddComponent<MaskGameObject>();
  EXPECT_EQ(mask->material->ShaderName(), "Custom/MaskGuide");

  // ShowMask has one form for a rectangle and one for an image, so a bare nullptr would be
  // ambiguous and the cast picks the form. A null target must not create the mask child.
  mask->ShowMask(static_cast<LayoutRect*>(nullptr));
  EXPECT_EQ(mask->maskChild.Get(), nullptr);
  mask->ShowMask(target);
  SceneObject* child = mask->maskChild.Get();
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->Name(), "[Mask]");
  auto* rect = child->GetComponent<LayoutRect>();
  ASSERT_NE(rect, nullptr);
  EXPECT_FALSE(rect->PickableSelf());
  EXPECT_EQ(rect->Size(), (Vector2{200, 100}));
  EXPECT_EQ(rect->Pivot(), (Vector2{0.5f, 0.5f}));
  // The child has its pivot in the middle, so it is shifted from the target's corner pivot by half
  // the unscaled size: 50 + 0.5 * 200 = 150 and -30 - 0.5 * 100 = -80. The target's scale is
  // copied separately.
  EXPECT_EQ(child->GetTransform().LocalPosition(), (Vector3{150, -80, 0}));
  EXPECT_EQ(child->GetTransform().LocalScale(), (Vector3{2, 2, 1}));
  const auto logs = Texts(MessageType::kLog);
  ASSERT_EQ(std::count_if(logs.begin(), logs.end(), [](const std::string& t) { return t.rfind("偏移  ", 0) == 0; }), 1);

  // The same target again changes nothing; another one moves the same child.
  child->GetTransform().SetLocalPosition({0, 0, 0});
  // Moving the child to the origin first makes a second placement visible: if the repeated target
  // were handled again, it would jump back to (150, -80).
  mask->ShowMask(target);
  EXPECT_EQ(child->GetTransform().LocalPosition(), (Vector3{0, 0, 0}));
  SceneObject* other = SceneObject::Create("Other", &canvas->GetTransform());
  auto* second = other->AddComponent<LayoutRect>();
  second->SetSize({40, 40});
  mask->ShowMask(second);
  EXPECT_EQ(mask->maskChild.Get(), child);
  EXPECT_EQ(rect->Size(), (Vector2{40, 40}));
}

TEST_F(SceneHelpers, TheGuideMaskShowsAnImageThroughItsMaterialAndTakesItsSprite) {
  SceneObject* canvas = SceneObject::Create("Canvas");
  canvas->AddComponent<LayoutRect>()->SetSize({720, 1280});
  SceneObject* icon = SceneObject::Create("Icon", &canvas->GetTransform());
  icon->AddComponent<LayoutRect>()->SetSize({64, 32});
  auto* picture = icon->AddComponent<Image>();
  auto sprite = Sprite::Whole(Texture::Create(8, 8));
  picture->SetSprite(sprite);
  auto* mask = SceneObject::Create("Guide", &canvas->GetTransform())->AddComponent<MaskGameObject>();

  mask->ShowMask(static_cast<Image*>(nullptr));
  EXPECT_EQ(mask->MaskImage(), nullptr);
  mask->ShowMask(picture);
  Image* shown = mask->MaskImage();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->GetSprite(), sprite);
  // The mask draws with the guide's own material and not with the picture's, so the material
  // object itself is compared.
  EXPECT_EQ(shown->GetMaterial(), mask->material);
  EXPECT_FALSE(shown->IsPickable());
  EXPECT_EQ(shown->OwnRect()->Size(), (Vector2{64, 32}));
  // The same image again is a repeat of the target: the sprite the mask shows stays.
  shown->SetSprite(nullptr);
  // Clearing the sprite beforehand plays the same part as moving the child did above: a repeat
  // that was handled again would bring the sprite back.
  mask->ShowMask(picture);
  EXPECT_EQ(shown->GetSprite(), nullptr);
  // A rectangle target keeps the child's image and its material.
  auto* plain = SceneObject::Create("Plain", &canvas->GetTransform())->AddComponent<LayoutRect>();
  plain->SetSize({10, 10});
  mask->ShowMask(plain);
  // Going from an image to a plain rectangle reuses the existing image component, so a pointer
  // obtained from MaskImage stays good across targets.
  EXPECT_EQ(mask->MaskImage(), shown);
  EXPECT_EQ(shown->GetMaterial(), mask->material);
}

TEST_F(SceneHelpers, ShaderWarmUpTakesTheSingleCollectionOverTheList) {
  using engine::assets::ShaderVariantCollection;
  auto ui = std::make_shared<ShaderVariantCollection>("ui", std::vector<std::string>{"UI/Default", "Engine/Blur"});
  auto fx = std::make_shared<ShaderVariantCollection>("fx", std::vector<std::string>{"Engine/Tint", "Game/Missing"});
  SceneObject* a = SceneObject::Create("WarmList");
  auto* list = a->AddComponent<ShaderWarmUp>();
  list->shaders = {ui, fx, nullptr};
  SceneObject* b = SceneObject::Create("WarmOne");
  auto* one = b->AddComponent<PreloadShaders>();
  one->shaders = {ui, fx};
  one->svc = ui;
  Step();
  // Four names are listed but Game/Missing is unknown, which leaves two from ui and one from fx.
  // The null entry is passed over.
  EXPECT_EQ(list->WarmedCount(), 3);
  // Two and not three: with svc set, the list holding both collections is ignored.
  EXPECT_EQ(one->WarmedCount(), 2);
  EXPECT_EQ(Count(MessageType::kWarning), 1);  // the unknown shader, once
}

}  // namespace
