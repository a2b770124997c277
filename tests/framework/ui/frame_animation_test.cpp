// Frame animations on the real boot, stepped with frames of exactly 0.25 s, drawing on stand-in images.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/loop.h"
#include "framework/ui/frame_animation.h"
#include "tests/framework/ui/widgets_fixture.h"

namespace CorvaneFramework::testing {
namespace {

class FrameAnimationTest : public WidgetsTest {
 protected:
  void SetUp() override {
    WidgetsTest::SetUp();
    texture_ = engine::Texture::Create(8, 4);
    Eval("anim_obj = Engine.SceneObject('Anim'); img = anim_obj:AddComponent(Test.Image)");
    anim_ = Obj("Anim").AddComponent<SpriteAnimation>();
    for (int i = 0; i < 3; ++i) {
      auto s = engine::Sprite::Create(texture_, {0, 0, 2.0f + i, 4}, {0.5f, 0.5f});
      s->SetName("f" + std::to_string(i));
      anim_->SpriteFrames.push_back(s);
    }
    image_ = Obj("Anim").GetComponent<StandInImage>();
    // The image starts on f0, so the updates before the first step have a name to report.
    image_->sprite = anim_->SpriteFrames[0];
    Eval("anim = anim_obj:GetComponent(F.SpriteAnimation)");
  }
  void Quarter(int n = 1) {
    // 0.25 is exact in binary, so comparing the elapsed time with 1/4 does not hang on rounding.
    for (int i = 0; i < n; ++i) host_.Engine().GetLoop().Step(0.25f);
  }
  // The shown sprite after each of `n` frames.
  std::string Shown(int n) {
    std::string out;
    for (int i = 0; i < n; ++i) {
      Quarter();
      // The "!" marks an update in which a recorded function ran. Reading joined() also empties
      // the record, so the mark does not repeat on the updates that follow.
      out += image_->SpriteName() + (Get("return joined()").empty() ? "" : "!") + " ";
    }
    return out;
  }

  std::shared_ptr<engine::Texture> texture_;
  SpriteAnimation* anim_ = nullptr;
  StandInImage* image_ = nullptr;
};

TEST_F(FrameAnimationTest, ThreeFramesAtFourPerSecondStepEveryOtherFrameAndCompleteOnce) {
  // A step sets the elapsed time back to zero instead of carrying the rest over; otherwise steps
  // would come on each update after the second. The third step finds no frame after f2 and ends
  // the run.
  Eval("anim.FPS = 4; anim:OnComplete(rec('done')); anim:Play()");
  EXPECT_EQ(Get("return anim.FrameCount .. ' ' .. tostring(anim.IsPlaying)"), "3 true");
  // 0.25 is not beyond 1/4, so a step comes every second frame; the completion on the sixth.
  EXPECT_EQ(Shown(6), "f0 f1 f1 f2 f2 f2! ");
  EXPECT_EQ(Get("return tostring(anim.IsPlaying)"), "false");
  Eval("anim:Play()");
  // Play goes back to the first index without drawing it, so f2 stays visible until the first step
  // shows f1.
  EXPECT_EQ(Shown(6), "f2 f1 f1 f2 f2 f2 ");  // no second completion without a new OnComplete
  EXPECT_EQ(image_->size.x, 4);               // resized to each sprite
}

TEST_F(FrameAnimationTest, ReturnStartFrameLoopAndBackwardRuns) {
  Eval("anim.FPS = 4; anim.ReturnStartFrame = true; anim:Play()");
  // The run ends on the sixth update as before, but the image then goes back to f0 instead of
  // keeping f2.
  EXPECT_EQ(Shown(6), "f0 f1 f1 f2 f2 f0 ");
  // Starting on the last frame makes the first step wrap round to f0, and looping does not end the
  // run.
  Eval("anim.Loop = true; anim:SetCurFrame(2, 0); anim:Resume()");
  EXPECT_EQ(Shown(4), "f2 f0 f0 f1 ");
  Eval("anim.Loop = false; anim:PlayReverse()");
  EXPECT_EQ(Shown(4), "f1 f0 f0 f0 ");  // backward stops at frame 0 silently
  // Going backward past frame 0 leaves the index at -1, although the image keeps showing f0.
  EXPECT_EQ(Get("return tostring(anim.IsPlaying) .. anim:GetCurFrame()"), "false-1");
  // Rewind shows the first frame again, and Pause holds it there through both updates.
  Eval("anim:Rewind(); anim:Pause()");
  EXPECT_EQ(Shown(2), "f0 f0 ");
  Eval("anim:Resume(); anim:Stop()");
  // Stop resets the frame index and the elapsed time to 0, which the two zeros after "false" stand
  // for.
  EXPECT_EQ(Get("return tostring(anim.IsPlaying) .. anim:GetCurFrame() .. anim:GetDelta()"), "false00");
  // Three sprites have the indexes 0..2, so 3 raises an error; select(2, ...) takes its message
  // from pcall.
  EXPECT_NE(Get("return select(2, pcall(function() anim:SetCurFrame(3, 0) end))").find("outside"),
            std::string::npos);
}

TEST_F(FrameAnimationTest, FadesInBeforePlayingAndCompletesAfterTheFadeOut) {
  Eval("anim.FPS = 4; anim.FadeInTime = 0.5; anim.FadeOutTime = 0.5; anim:OnComplete(rec('done')); anim:Play()");
  EXPECT_EQ(image_->alpha, 0);
  // While the fade-in runs the animation does not count as playing; two updates of 0.25 s complete
  // the 0.5 s and start it.
  EXPECT_EQ(Get("return tostring(anim.IsPlaying)"), "false");
  Quarter(2);
  EXPECT_EQ(image_->alpha, 1);
  EXPECT_EQ(Get("return tostring(anim.IsPlaying)"), "true");
  // Steps on frames 2, 4 and 6 after the fade; the sixth ends the run and the fade-out takes 0.5 s more.
  // (the tween pass of the frame that starts the fade already advances it).
  EXPECT_EQ(Shown(8), "f0 f1 f1 f2 f2 f2 f2! f2 ");
  EXPECT_EQ(image_->alpha, 0);
}

TEST_F(FrameAnimationTest, StopDuringTheFadeInKeepsItStopped) {
  Eval("anim.FadeInTime = 0.5; anim:Play(); anim:Stop()");
  // Four updates are twice the length of the fade, so a fade that went on after Stop would have
  // started the animation by now.
  Quarter(4);
  EXPECT_EQ(Get("return tostring(anim.IsPlaying)"), "false");
}

TEST_F(FrameAnimationTest, ACompletionSetInsideTheCompletionIsKeptAndNoRateNeverSteps) {
  // The stored function is let go before it is called. Were it cleared afterwards, the one
  // registered inside it would be lost and 'second' would not arrive.
  Eval(R"(
    anim.FPS = 8
    anim:OnComplete(function() calls[#calls + 1] = 'first'; anim:OnComplete(rec('second')) end)
    anim:Play()
  )");
  // At 8 frames per second each update makes a step: to frame 1, to frame 2, then the end.
  Quarter(3);
  EXPECT_EQ(Get("return joined()"), "first");
  Eval("anim:Play()");
  Quarter(3);
  EXPECT_EQ(Get("return joined()"), "second");
  // A rate of 0 has no frame length to wait for, so the index stays at 0 however much time passes.
  Eval("anim.FPS = 0; anim:Play()");
  Quarter(4);
  EXPECT_EQ(Get("return anim:GetCurFrame()"), "0");
}

TEST_F(FrameAnimationTest, AnEmptyListNeverStepsNorCompletes) {
  // Without frames there is no last one to pass, so the run does not reach a completion: joined()
  // gives nothing and the index is 0.
  anim_->SpriteFrames.clear();
  Eval("anim:OnComplete(rec('done')); anim:Play()");
  Quarter(10);
  EXPECT_EQ(Get("return joined() .. anim:GetCurFrame()"), "0");
}

TEST_F(FrameAnimationTest, TheRendererAndTextureMembersDrawOnTheirOwnTargets) {
  Eval("ro = Engine.SceneObject('R'); ro:AddComponent(Test.SpriteRenderer)");
  auto* r = Obj("R").AddComponent<SpriteRendererAnimation>();
  r->SpriteFrames = anim_->SpriteFrames;
  Eval("ra = ro:GetComponent(F.SpriteRendererAnimation); ra.FPS = 8; ra:OnComplete(rec('r')); ra:Play()");
  // Three updates at 8 frames per second go through f1 and f2 and then complete, the same pace as
  // on an image.
  Quarter(3);
  EXPECT_EQ(Obj("R").GetComponent<StandInSpriteRenderer>()->SpriteName(), "f2");
  EXPECT_EQ(Get("return joined()"), "r");

  auto& to = *engine::SceneObject::Create("T");
  auto* mr = to.AddComponent<StandInMaterialRenderer>();
  mr->material = engine::Material::Create("Sprites/Default");
  auto* t = to.AddComponent<TextureAnimation>();
  auto a = engine::Texture::Create(1, 1), b = engine::Texture::Create(2, 2);
  t->TextureFrames = {a, b};
  t->FPS = 8;
  // Play is not called here; AutoPlay, set after the component was added, starts the run in the
  // first update, which already steps to b.
  t->AutoPlay = true;
  Quarter();
  EXPECT_EQ(mr->material->GetTexture(engine::Material::kMainTexture), b.get());
  // With two textures the next step ends the run. The material keeps the last one.
  Quarter(2);
  EXPECT_FALSE(t->IsPlaying);
  EXPECT_EQ(mr->material->GetTexture(engine::Material::kMainTexture), b.get());
}

}  // namespace
}  // namespace CorvaneFramework::testing

namespace CorvaneFramework::testing {
namespace {

TEST_F(FrameAnimationTest, TheRendererAnimationAnswersEveryScriptEntry) {
  Eval("ro = Engine.SceneObject('R2'); rend = ro:AddComponent(Test.SpriteRenderer)");
  auto* r = Obj("R2").AddComponent<SpriteRendererAnimation>();
  r->SpriteFrames = anim_->SpriteFrames;
  // The script does not call Play before the first updates: Rewind shows f0 and leaves the
  // animation running.
  Eval(R"(
    ra = ro:GetComponent(F.SpriteRendererAnimation)
    ra.FPS = 8
    ra.Loop = true
    ra:Rewind()
    seen = { rend.spriteName }
  )");
  Quarter(2);  // the renderer's Play keeps the frame: 0, then 1, 2
  Eval("seen[#seen + 1] = rend.spriteName; ra:Pause()");
  // Paused, so these updates must leave f2 in place. After Resume a single update wraps round to
  // f0.
  Quarter(2);
  Eval("seen[#seen + 1] = rend.spriteName; ra:Resume()");
  Quarter();
  Eval("seen[#seen + 1] = rend.spriteName; ra:PlayReverse()");
  // Backward with Loop on, the steps go from 0 to 2 and on to 1. Stop then shows f0 again.
  Quarter(2);
  Eval("seen[#seen + 1] = rend.spriteName; ra:Stop(); seen[#seen + 1] = rend.spriteName");
  EXPECT_EQ(Get("return table.concat(seen, ' ')"), "f0 f2 f2 f0 f1 f0");
  // GetCurFrame is nil because this class does not offer it to scripts, unlike the image
  // animation.
  EXPECT_EQ(Get("return ra.FrameCount .. ' ' .. tostring(ra.IsPlaying) .. ' ' .. tostring(ra.GetCurFrame)"),
            "3 false nil");
  // FrameCount can be read but not assigned; the attempt raises an error, whose message must not
  // be empty.
  EXPECT_NE(Get("return select(2, pcall(function() ra.FrameCount = 1 end))"), "");
  Eval("ra.FadeInTime = 0.25; ra:Play()");
  EXPECT_EQ(Obj("R2").GetComponent<StandInSpriteRenderer>()->alpha, 0);
  Quarter();
  EXPECT_EQ(Get("return tostring(ra.IsPlaying)"), "true");
}

TEST_F(FrameAnimationTest, FramesSetFromAScriptAndANullFrameClearsTheImage) {
  Eval(R"(
    local a = Engine.Render.Sprite.Whole(Engine.Render.Texture(5, 4))
    local b = Engine.Render.Sprite.Whole(Engine.Render.Texture(6, 4))
    anim.SpriteFrames = { a, b }
    anim.FPS = 8
    anim.Loop = true
  )");
  // Lua lists count from 1, so SpriteFrames[2] is the frame with index 1, the one 6 wide.
  EXPECT_EQ(Get("return anim.FrameCount .. ' ' .. anim.SpriteFrames[2].width"), "2 6");
  Eval("anim:Play()");
  Quarter();
  EXPECT_EQ(image_->size.x, 6);
  Quarter();
  EXPECT_EQ(image_->size.x, 5);
  // The list is changed while the animation loops. The next step moves to index 1, finds the null
  // sprite and clears the image, so frames are looked up when they are shown and not when Play is
  // called.
  anim_->SpriteFrames[1] = nullptr;
  Quarter();
  EXPECT_EQ(image_->sprite, nullptr);
}

}  // namespace
}  // namespace CorvaneFramework::testing
