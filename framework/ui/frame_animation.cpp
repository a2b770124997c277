/*
 * Steps an index through a list of frames over time and leaves the drawing to the subclasses.
 * OnUpdate gathers elapsed time, moves mCurFrame by one in the current direction and calls
 * ShowFrame, or wraps or ends the run at the limits. FadingFrameAnimation adds a single alpha
 * tween, tracked by fade_, that holds back playing or the completion call until it finishes. Its
 * Play, Pause, Stop and Rewind kill a running tween first, so that a late completion cannot act on
 * an animation that has moved on.
 */
#include "framework/ui/frame_animation.h"

#include <stdexcept>
#include <string>
#include <utility>

#include "engine/core/engine.h"
#include "engine/render/material.h"
#include "framework/ui/lua_calls.h"
#include "framework/ui/ui_elements.h"

namespace CorvaneFramework {

namespace {
template <class T>
T* As(const engine::Handle<engine::Component>& handle) {
  // A null pointer passes through dynamic_cast as null, so one check in the caller covers both a
  // missing component and one of another type.
  return dynamic_cast<T*>(handle.Get());
}
}  // namespace

// FrameAnimation

void FrameAnimation::OnStart() {
  if (!AutoPlay) return;
  // Play is virtual, so a forward start includes the fade-in of the classes that have one; a
  // backward start just sets the state.
  if (Foward) {
    Play();
  } else {
    IsPlaying = true;
    Foward = false;
  }
}

void FrameAnimation::Play() {
  IsPlaying = true;
  Foward = true;
}

void FrameAnimation::PlayReverse() {
  IsPlaying = true;
  Foward = false;
}

void FrameAnimation::Stop() {
  mCurFrame = 0;
  // The ShowFrame overrides index their lists unchecked, so an empty list must not get there.
  if (FrameCount() > 0) ShowFrame(0);
  IsPlaying = false;
}

void FrameAnimation::Rewind() {
  mCurFrame = 0;
  if (FrameCount() > 0) ShowFrame(0);
  Play();
}

void FrameAnimation::OnUpdate() {
  const int count = FrameCount();
  // A rate of zero or less (or not a number) never steps.
  if (!IsPlaying || count == 0 || !(FPS > 0)) return;
  mDelta += GetEngine().GetTime().Delta();
  // At FPS 5 a step needs more than 0.2 s: with updates of 0.15 s the second one, at 0.30, steps.
  // The extra 0.10 is dropped and an update makes at most one step, so slow updates slow the
  // animation down instead of skipping frames.
  if (mDelta <= 1 / FPS) return;
  mCurFrame += Foward ? 1 : -1;
  mDelta = 0;
  if (mCurFrame >= 0 && mCurFrame < count) {
    ShowFrame(mCurFrame);
  } else if (mCurFrame < 0) {
    if (Loop) {
      mCurFrame = count - 1;
      ShowFrame(mCurFrame);
    } else {
      // The index stays at -1, so a later forward run steps to frame 0 first. A backward run ends
      // without the completion call.
      IsPlaying = false;
    }
  } else if (Loop) {
    mCurFrame = 0;
    ShowFrame(0);
  } else {
    EndForwardRun();
  }
}

void FrameAnimation::EndForwardRun() {
  IsPlaying = false;
  Complete();
}

void FrameAnimation::Complete() {
  bridge::LuaFunction func = std::exchange(completeAction, bridge::LuaFunction());
  if (!func.IsAlive()) return;
  // The destructor releases the function even when the call throws.
  struct Release {
    bridge::LuaFunction& f;
    ~Release() { ui::Release(f); }
  } release{func};
  func.Call();
}

void FrameAnimation::OnDestroy() { ui::Release(completeAction); }

// FadingFrameAnimation

void FadingFrameAnimation::KillFade() {
  if (fade_ != 0) engine::Tweens::Of(GetEngine()).Kill(fade_);
  fade_ = 0;
}

void FadingFrameAnimation::Fade(float to, float seconds, std::function<void()> done) {
  KillFade();
  AlphaElement* alpha = Alpha();
  // With no picture to fade, the follow-up runs at once, so playing or completion still happens.
  if (!alpha) {
    done();
    return;
  }
  auto* target = dynamic_cast<engine::Object*>(alpha);
  engine::Tweens& tweens = engine::Tweens::Of(GetEngine());
  engine::Handle<engine::Component> self(this);
  fade_ = tweens.Float([this] { return Alpha() ? Alpha()->Alpha() : 0.0f; },
                       [this](float a) {
                         if (AlphaElement* e = Alpha()) e->SetAlpha(a);
                       },
                       to, seconds, target ? target : this);
  tweens.OnComplete(fade_, [this, self, done = std::move(done)] {
    // The handle tells whether the component still exists before anything is touched through
    // `this`.
    if (!self.Get()) return;
    // Cleared before done(), because the completion function may start a new fade whose id must
    // not be overwritten.
    fade_ = 0;
    done();
  });
}

void FadingFrameAnimation::Play() {
  KillFade();
  if (FadeInTime > 0) {
    if (AlphaElement* alpha = Alpha()) alpha->SetAlpha(0);
    // The base Play is named explicitly; the virtual one would start the fade-in again.
    Fade(1, FadeInTime, [this] { FrameAnimation::Play(); });
    return;
  }
  PlayNow();
}

void FadingFrameAnimation::Pause() {
  KillFade();
  FrameAnimation::Pause();
}

void FadingFrameAnimation::Stop() {
  KillFade();
  FrameAnimation::Stop();
}

void FadingFrameAnimation::Rewind() {
  KillFade();
  FrameAnimation::Rewind();
}

void FadingFrameAnimation::EndForwardRun() {
  IsPlaying = false;
  // A fade-out delays the completion call until it ends, but the return to the start frame below
  // happens at once, so frame 0 is the picture that fades.
  if (FadeOutTime > 0) {
    Fade(0, FadeOutTime, [this] { Complete(); });
  } else {
    Complete();
  }
  if (ReturnStartFrame) {
    mCurFrame = 0;
    ShowFrame(0);
  }
}

void FadingFrameAnimation::OnDisable() {
  KillFade();
  if (ReturnStartFrame && FrameCount() > 0) {
    mCurFrame = 0;
    ShowFrame(0);
  }
}

void FadingFrameAnimation::OnDestroy() {
  KillFade();
  FrameAnimation::OnDestroy();
}

// SpriteAnimation

void SpriteAnimation::OnCreate() { ImageSource = dynamic_cast<engine::Component*>(FindSpriteImage(Owner())); }

// ImageSource is left out because OnCreate finds the image on the component's own object.
std::unique_ptr<engine::Component> SpriteAnimation::Clone() const {
  auto copy = std::make_unique<SpriteAnimation>();
  copy->FPS = FPS;
  copy->Foward = Foward;
  copy->AutoPlay = AutoPlay;
  copy->Loop = Loop;
  copy->ReturnStartFrame = ReturnStartFrame;
  copy->FadeInTime = FadeInTime;
  copy->FadeOutTime = FadeOutTime;
  copy->SpriteFrames = SpriteFrames;
  return copy;
}

void SpriteAnimation::ShowFrame(int index) {
  auto* image = As<SpriteImageElement>(ImageSource);
  if (!image) return;
  const std::shared_ptr<engine::Sprite>& sprite = SpriteFrames[static_cast<std::size_t>(index)];
  image->SetSprite(sprite);
  // A null frame is still set on the image, but there is no sprite to size it to.
  if (sprite) image->SetNativeSize();
}

AlphaElement* SpriteAnimation::Alpha() const { return As<SpriteImageElement>(ImageSource); }

void SpriteAnimation::PlayNow() {
  FrameAnimation::Play();
  mCurFrame = 0;
}

void SpriteAnimation::SetCurFrame(int frame, float delta) {
  if (frame < 0 || frame >= FrameCount()) {
    throw std::out_of_range("SetCurFrame failed for 'SpriteAnimation': frame " + std::to_string(frame) +
                            " is outside 0.." + std::to_string(FrameCount() - 1));
  }
  mCurFrame = frame;
  // `delta` counts as time already spent on this frame: at FPS 5, a value of 0.15 leaves just over
  // 0.05 s until the next step. Whether the animation is playing does not change.
  mDelta = delta;
  ShowFrame(frame);
}

// SpriteRendererAnimation

void SpriteRendererAnimation::OnCreate() { renderer_ = dynamic_cast<engine::Component*>(FindSpriteRenderer(Owner())); }

void SpriteRendererAnimation::ShowFrame(int index) {
  if (auto* renderer = As<SpriteRendererElement>(renderer_)) {
    renderer->SetSprite(SpriteFrames[static_cast<std::size_t>(index)]);
  }
}

AlphaElement* SpriteRendererAnimation::Alpha() const { return As<SpriteRendererElement>(renderer_); }

void SpriteRendererAnimation::PlayNow() { FrameAnimation::Play(); }

// TextureAnimation

void TextureAnimation::OnCreate() {
  if (auto* renderer = FindMaterialRenderer(Owner())) mat = renderer->GetMaterial();
}

// Starts forward whatever Foward holds, since Play sets it; without AutoPlay, playing requested
// before the start is cancelled.
void TextureAnimation::OnStart() {
  if (AutoPlay) {
    Play();
  } else {
    IsPlaying = false;
  }
}

void TextureAnimation::ShowFrame(int index) {
  if (mat) mat->SetTexture(engine::Material::kMainTexture, TextureFrames[static_cast<std::size_t>(index)]);
}

}  // namespace CorvaneFramework
