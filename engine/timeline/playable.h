// The behaviour of a timeline clip and the asset that makes it.
//
// The director calls, for each clip's behaviour:
//   OnGraphStart       once when the director starts playing (before any other call);
//   OnBehaviourPlay    when the clip becomes active (the timeline time enters it) while playing, and again
//                      when a paused director resumes inside it;
//   PrepareFrame       every evaluated frame while the clip is active, with the frame's delta;
//   ProcessFrame       right after every clip's PrepareFrame of that frame, with the track's bound object;
//   OnBehaviourPause   when the clip stops being active (the time leaves it, the director pauses or stops);
//   OnGraphStop        once when the director stops (after the pauses);
//   OnPlayableDestroy  when the graph is torn down (stop, a new timeline, the director destroyed).
// A clip's active span is [start, start + duration). A frame that jumps over a whole clip does not play
// it, as for any sampled timeline.
#pragma once

#include <memory>
#include <string>

#include "engine/core/handle.h"
#include "engine/core/scene_object.h"

namespace engine {

struct FrameInfo {
  // Seconds since the previous evaluation (0 for the evaluation made by Play or Resume).
  float deltaTime = 0;
  // Time inside the clip, and the clip's length.
  double localTime = 0;
  double duration = 0;
  // The director's time.
  double time = 0;
  float weight = 1;
};

class PlayableBehaviour {
 public:
  virtual ~PlayableBehaviour() = default;
  virtual void OnGraphStart(const FrameInfo& /*info*/) {}
  virtual void OnGraphStop(const FrameInfo& /*info*/) {}
  virtual void OnBehaviourPlay(const FrameInfo& /*info*/) {}
  virtual void OnBehaviourPause(const FrameInfo& /*info*/) {}
  virtual void PrepareFrame(const FrameInfo& /*info*/) {}
  // `bound` is the object bound to the clip's track (null when unbound or destroyed).
  virtual void ProcessFrame(const FrameInfo& /*info*/, SceneObject* /*bound*/) {}
  virtual void OnPlayableDestroy() {}
};

// A clip's stored settings. The director asks it for a fresh behaviour each time it builds its graph.
class PlayableAsset {
 public:
  virtual ~PlayableAsset() = default;
  // `owner` is the director's object. Null means the clip does nothing.
  virtual std::unique_ptr<PlayableBehaviour> CreateBehaviour(SceneObject& owner) = 0;
};

using PlayableAssetPtr = std::shared_ptr<PlayableAsset>;

}  // namespace engine
