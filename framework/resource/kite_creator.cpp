/*
 * Loads a frame animation when the component is created, and at start hands its data to the player
 * on the same object. The player then asks back for each texture by name, which getResource looks
 * up in the animation's own folder. When playback stops, the Lua function set through OnComplete
 * is called and released. The callbacks given to the player hold a handle to this component, so
 * they do nothing once it is gone.
 */
#include "framework/resource/kite_creator.h"

#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "framework/core/corvane_app_facade.h"
#include "framework/core/manager_name.h"
#include "framework/log/log.h"
#include "framework/resource/resource_manager.h"

namespace CorvaneFramework {

using engine::assets::AssetType;
using engine::assets::RecordAsset;

// A clone copies just the settings: parent and asset are worked out again in OnCreate, and the Lua
// callback stays with the original.
KiteCreator::KiteCreator(const KiteCreator& other)
    : engine::Component(other), AssetName(other.AssetName), AssetGroup(other.AssetGroup), TimelineID(other.TimelineID) {}

ResourceManager* KiteCreator::rmgr() {
  return CorvaneAppFacade::Instance().GetManager<ResourceManager>(ManagerName::Resource);
}

void KiteCreator::LoadKite() {
  if (ResourceManager* manager = rmgr()) {
    asset = engine::HandleCast<RecordAsset>(manager->Load(AssetGroup, AssetName, AssetType::kKiteAnimation));
  }
}

void KiteCreator::OnCreate() {
  const std::size_t slash = AssetName.find_last_of('/');
  // "Fx/Fire/burn" gives "Fx/Fire/", so texture "a" is requested as "Fx/Fire/a.asset"; a plain
  // "burn" gives an empty folder and "a.asset".
  parent = slash == std::string::npos ? std::string() : AssetName.substr(0, slash) + "/";
  LoadKite();
}

void KiteCreator::OnStart() {
  // A second try, for an asset that could not be loaded at creation.
  if (!asset) LoadKite();
  if (!asset) {
    Log::warnFormat("kite asset is null, assetName:{0}", AssetName);
    return;
  }
  auto* player = GetComponent<engine::FrameAnimationPlayer>();
  if (!player) return;
  player->Init(ReadKiteAnimation(*asset), TimelineID);
  player->SetPlaceholderEnabled(false);
  engine::Handle<KiteCreator> self(this);
  player->SetTextureLookup([self](const std::string& name) -> std::shared_ptr<engine::Object> {
    KiteCreator* kite = self.Get();
    if (!kite) return nullptr;
    RecordAsset* record = kite->getResource(name).Get();
    // Built on an empty owner, this pointer carries the record's address without keeping it alive
    // or deleting it.
    return record ? std::shared_ptr<engine::Object>(std::shared_ptr<void>(), record) : nullptr;
  });
  player->Reload();
  player->PlayDefaultSequence(true);
  player->OnStopped([self] {
    if (KiteCreator* kite = self.Get()) kite->Stopped();
  });
  engine::Transform& t = GetTransform();
  for (int i = 0; i < t.ChildCount(); ++i) t.GetChild(i)->Owner().SetLayer(Owner().Layer());
}

void KiteCreator::Stopped() {
  if (!completeAction.IsAlive()) return;
  // Moved out before the call, so a function that calls OnComplete again sets a new callback that
  // the Dispose below does not touch.
  bridge::LuaFunction call = std::move(completeAction);
  call.Call();
  call.Dispose();
}

void KiteCreator::OnComplete(bridge::LuaFunction func) {
  // A callback that is still waiting is released without being called.
  completeAction.Dispose();
  completeAction = std::move(func);
}

engine::Handle<RecordAsset> KiteCreator::getResource(const std::string& _ResourceName) {
  ResourceManager* manager = rmgr();
  if (!manager) return {};
  return engine::HandleCast<RecordAsset>(
      manager->Load("", parent + _ResourceName + ".asset", AssetType::kKiteTextures));
}

void KiteCreator::OnDestroy() {
  completeAction.Dispose();
}

std::shared_ptr<engine::FrameAnimationData> ReadKiteAnimation(const RecordAsset& record) {
  auto data = std::make_shared<engine::FrameAnimationData>();
  try {
    const auto json = nlohmann::json::parse(record.Json());
    if (auto t = json.find("timelines"); t != json.end() && t->is_object()) {
      for (const auto& [id, frames] : t->items()) {
        // A key that is not a number makes stoi throw, which ends the reading; timelines filled
        // before it stay in the returned data.
        auto& list = data->timelines[std::stoi(id)];
        for (const auto& f : frames) {
          // A frame without a texture gets an empty name, and one without a duration lasts 0.1.
          list.push_back({f.value("texture", std::string()), f.value("duration", 0.1f)});
        }
      }
    }
  } catch (const std::exception& e) {
    Log::warnFormat("kite asset {0} cannot be read: {1}", record.Name(), std::string(e.what()));
  }
  return data;
}

}  // namespace CorvaneFramework
