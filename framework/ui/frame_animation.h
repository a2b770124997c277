// Flip-book animations: step through a list of frames at a fixed rate, forward or backward, once or
// looping, and call a Lua function once when a forward run ends. SpriteAnimation draws on the sprite
// image of its object (and sizes it to each sprite), SpriteRendererAnimation on the object's sprite
// renderer, TextureAnimation on the main texture of the object's renderer material. The first two can
// fade the picture in before playing and out after a forward run.
#pragma once

#include <memory>
#include <vector>

#include "bridge/lua_function.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/render/material.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/tween/tweens.h"

namespace CorvaneFramework {

class AlphaElement;

class FrameAnimation : public engine::Component {
 public:
  void OnComplete(const bridge::LuaFunction& func) { completeAction = func; }
  virtual void Play();
  void PlayReverse();
  virtual void Pause() { IsPlaying = false; }
  void Resume() { IsPlaying = true; }
  virtual void Stop();
  virtual void Rewind();
  virtual int FrameCount() const = 0;

  int mCurFrame = 0;
  float mDelta = 0;
  float FPS = 5;
  bool IsPlaying = false;
  bool Foward = true;
  bool AutoPlay = false;
  bool Loop = false;
  bridge::LuaFunction completeAction;

 protected:
  void OnStart() override;
  void OnUpdate() override;
  void OnDestroy() override;
  virtual void ShowFrame(int index) = 0;
  // A forward run went past the last frame without looping.
  virtual void EndForwardRun();
  // Calls the completion function once; it is taken out first, so one set inside it stays for the next run.
  void Complete();
};

// The members that can fade the picture in and out.
class FadingFrameAnimation : public FrameAnimation {
 public:
  void Play() override;
  void Pause() override;
  void Stop() override;
  void Rewind() override;

  bool ReturnStartFrame = false;
  float FadeInTime = 0;
  float FadeOutTime = 0;

 protected:
  void OnDisable() override;
  void OnDestroy() override;
  void EndForwardRun() override;
  virtual AlphaElement* Alpha() const = 0;
  // Play without a fade: SpriteAnimation restarts at frame 0, the renderer's animation keeps its frame.
  virtual void PlayNow() = 0;

 private:
  void KillFade();
  void Fade(float to, float seconds, std::function<void()> done);
  engine::TweenId fade_ = 0;
};

class SpriteAnimation : public FadingFrameAnimation {
 public:
  int FrameCount() const override { return static_cast<int>(SpriteFrames.size()); }
  int GetCurFrame() const { return mCurFrame; }
  float GetDelta() const { return mDelta; }
  // Throws std::out_of_range for a frame outside the list.
  void SetCurFrame(int frame, float delta);

  // The sprite image element of this object, taken at creation.
  engine::Handle<engine::Component> ImageSource;
  std::vector<std::shared_ptr<engine::Sprite>> SpriteFrames;

 protected:
  void OnCreate() override;
  void ShowFrame(int index) override;
  AlphaElement* Alpha() const override;
  void PlayNow() override;
  // A copy (of a template, say) keeps the settings and frames; playing state, a running fade and the
  // script's completion function stay with the original.
  std::unique_ptr<engine::Component> Clone() const override;
};

class SpriteRendererAnimation : public FadingFrameAnimation {
 public:
  int FrameCount() const override { return static_cast<int>(SpriteFrames.size()); }
  std::vector<std::shared_ptr<engine::Sprite>> SpriteFrames;

 protected:
  void OnCreate() override;
  void ShowFrame(int index) override;
  AlphaElement* Alpha() const override;
  void PlayNow() override;

 private:
  engine::Handle<engine::Component> renderer_;
};

class TextureAnimation : public FrameAnimation {
 public:
  int FrameCount() const override { return static_cast<int>(TextureFrames.size()); }

  std::shared_ptr<engine::Material> mat;
  std::vector<std::shared_ptr<engine::Texture>> TextureFrames;

 protected:
  void OnCreate() override;
  void OnStart() override;
  void ShowFrame(int index) override;
};

}  // namespace CorvaneFramework
