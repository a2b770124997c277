#pragma once

#include <memory>
#include <string>

#include "bridge/lua_function.h"
#include "engine/assets/bundles/asset_types.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/fx/frame_animation_player.h"

namespace CorvaneFramework {

class ResourceManager;

// Plays a frame animation whose asset and textures come from bundles through the resource manager, on
// the frame-animation player of the same scene object, and tells a Lua function once when it stops.
class KiteCreator : public engine::Component {
 public:
  KiteCreator() = default;
  KiteCreator(const KiteCreator& other);

  static ResourceManager* rmgr();

  std::string AssetName;
  std::string AssetGroup = "Scene";
  int TimelineID = 0;
  bridge::LuaFunction completeAction;
  // The folder of AssetName with a "/", or empty when the name has no folder.
  std::string parent;
  engine::Handle<engine::assets::RecordAsset> asset;

  void OnComplete(bridge::LuaFunction func);
  // The texture resource "<parent><name>.asset" in the empty group, or null.
  engine::Handle<engine::assets::RecordAsset> getResource(const std::string& _ResourceName);

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;
  std::unique_ptr<engine::Component> Clone() const override { return CloneAs<KiteCreator>(); }

 private:
  void LoadKite();
  void Stopped();
};

// The player's data from a "KiteAnimation" record: {"timelines": {"0": [{"texture": "a", "duration": 0.1}]}}.
std::shared_ptr<engine::FrameAnimationData> ReadKiteAnimation(const engine::assets::RecordAsset& record);

}  // namespace CorvaneFramework
