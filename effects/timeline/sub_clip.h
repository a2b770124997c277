// The tween clip of cut-scenes and skill shows: shakes, punches and a jump started on the track's bound
// object, each after its own delay. The first tween to complete re-arms the clip, so on the next frame
// every enabled tween starts again; a clip with nothing enabled does nothing after its first frame.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/timeline/playable.h"
#include "engine/timeline/timeline_asset.h"
#include "engine/tween/tweens.h"

struct Shake {
  bool use = false;
  float duration = 1;
  engine::Vector3 strength{0, 0, 0};
  int vibrato = 0;
  float randomness = 0;
  bool snapping = false;
  bool fadeOut = false;
  float delay = 0;
};

struct Punch {
  bool use = false;
  float duration = 1;
  engine::Vector3 punch{0, 0, 0};
  int vibrato = 0;
  float elasticity = 0;
  bool snapping = false;
  float delay = 0;
};

struct Jump {
  bool use = false;
  float duration = 1;
  engine::Vector3 endValue{0, 0, 0};
  int numJumps = 1;
  float jumpPower = 0;
  bool snapping = false;
  float delay = 0;
};

// The seven records, shared between a clip and the behaviours it makes: editing the clip's records
// changes what a running behaviour starts next.
struct SubConfigs {
  std::shared_ptr<Shake> shakePosConfig = std::make_shared<Shake>();
  std::shared_ptr<Shake> shakeRotationConfig = std::make_shared<Shake>();
  std::shared_ptr<Shake> shakeScaleConfig = std::make_shared<Shake>();
  std::shared_ptr<Punch> punchPosConfig = std::make_shared<Punch>();
  std::shared_ptr<Punch> punchRotationConfig = std::make_shared<Punch>();
  std::shared_ptr<Punch> punchScaleConfig = std::make_shared<Punch>();
  std::shared_ptr<Jump> jumpConfig = std::make_shared<Jump>();
};

class SubBehaviour : public engine::PlayableBehaviour, public SubConfigs {
 public:
  explicit SubBehaviour(const SubConfigs& configs) : SubConfigs(configs) {}
  ~SubBehaviour() override { KillTweens(); }

  void ProcessFrame(const engine::FrameInfo& info, engine::SceneObject* bound) override;
  // Its tweens' completion callbacks point at this behaviour, so they go with it.
  void OnPlayableDestroy() override { KillTweens(); }

  bool isAnim = false;

 private:
  void Started(engine::Tweens& tweens, engine::TweenId id, float delay);
  void KillTweens();

  engine::Tweens* tweens_ = nullptr;
  engine::Engine* engine_ = nullptr;
  std::vector<engine::TweenId> running_;
};

class SubClip : public engine::PlayableAsset, public SubConfigs {
 public:
  std::unique_ptr<engine::PlayableBehaviour> CreateBehaviour(engine::SceneObject& owner) override;
};

// A track that holds tween clips; its binding is the object they move.
class SubTrack : public engine::TimelineTrack {
 public:
  using engine::TimelineTrack::TimelineTrack;
  // A new clip at [start, start + duration), returned so its records can be set.
  std::shared_ptr<SubClip> AddSubClip(double start, double duration, std::string displayName = {});
};
