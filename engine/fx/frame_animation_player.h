// A small frame-animation player: a timeline is a list of frames, each a texture name shown for a
// duration. The player asks a lookup for each frame's texture as it comes up (so textures can live in
// bundles) and raises its stop event once, when the last frame of the timeline has run out.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"

namespace engine {

struct AnimationFrame {
  std::string texture;
  float duration = 0.1f;
};

struct FrameAnimationData {
  std::map<int, std::vector<AnimationFrame>> timelines;
};

class FrameAnimationPlayer : public Component {
 public:
  using TextureLookup = std::function<std::shared_ptr<Object>(const std::string& name)>;

  FrameAnimationPlayer() = default;
  FrameAnimationPlayer(const FrameAnimationPlayer& other) : Component(other) {}

  void Init(std::shared_ptr<const FrameAnimationData> data, int timelineId);
  void SetPlaceholderEnabled(bool on) { placeholder_ = on; }
  bool PlaceholderEnabled() const { return placeholder_; }
  void SetTextureLookup(TextureLookup lookup) { lookup_ = std::move(lookup); }
  // Forgets the textures already looked up and starts the timeline from its first frame, paused.
  void Reload();
  // Plays the timeline from the start; `restart` true also rewinds a run in progress.
  void PlayDefaultSequence(bool restart);
  void OnStopped(std::function<void()> fn) { stopped_.push_back(std::move(fn)); }

  bool IsPlaying() const { return playing_; }
  int CurrentFrame() const { return frame_; }
  // The texture of the current frame (null when the lookup had none).
  const std::shared_ptr<Object>& CurrentTexture() const { return texture_; }
  int TimelineId() const { return timeline_; }

 protected:
  void OnUpdate() override;
  std::unique_ptr<Component> Clone() const override { return CloneAs<FrameAnimationPlayer>(); }

 private:
  const std::vector<AnimationFrame>* Frames() const;
  void Show(int frame);

  std::shared_ptr<const FrameAnimationData> data_;
  int timeline_ = 0;
  bool placeholder_ = true;
  TextureLookup lookup_;
  std::vector<std::function<void()>> stopped_;
  bool playing_ = false;
  int frame_ = -1;
  float elapsed_ = 0;
  std::shared_ptr<Object> texture_;
};

}  // namespace engine
