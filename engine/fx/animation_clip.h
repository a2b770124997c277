// An animation clip as far as its events go: a name, a length in seconds, whether it loops, and named
// events at times within it. Clips are shared assets: the players that play one do not copy it.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {

struct AnimationClipEvent {
  float time = 0;
  std::string functionName = "OnEvent";
  std::string parameter;
};

class AnimationClip {
 public:
  explicit AnimationClip(std::string name = "Clip", float length = 1, bool loop = false);

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  float Length() const { return length_; }
  void SetLength(float length) { length_ = length < 0 ? 0 : length; }
  bool IsLooping() const { return loop_; }
  void SetLooping(bool loop) { loop_ = loop; }

  // Events are kept in time order; events at the same time keep the order they were added in. Times are
  // clamped into [0, length] when played.
  void AddEvent(AnimationClipEvent event);
  void AddEvent(float time, std::string parameter) { AddEvent({time, "OnEvent", std::move(parameter)}); }
  const std::vector<AnimationClipEvent>& Events() const { return events_; }
  void ClearEvents() { events_.clear(); }

 private:
  std::string name_;
  float length_;
  bool loop_;
  std::vector<AnimationClipEvent> events_;
};

using AnimationClipPtr = std::shared_ptr<AnimationClip>;

}  // namespace engine
