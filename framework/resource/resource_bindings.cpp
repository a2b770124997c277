/*
 * Exposes the resource classes to Lua through the binder. RegisterResourceBindings is the entry
 * point and delegates the request types and the resource manager to helpers. RegisterLoads turns a
 * table into named load methods, so scripts choose an asset type by method name instead of passing
 * an enum. Lambdas stand in where a C++ overload has to be picked or a value converted on its way
 * in or out.
 */
#include "framework/resource/resource_bindings.h"

#include <optional>
#include <string>
#include <vector>

#include "bridge/binder.h"
#include "framework/resource/kite_creator.h"
#include "framework/resource/resource_manager.h"
#include "framework/resource/scene_manager.h"

namespace CorvaneFramework {

namespace {

using AssetType = engine::assets::AssetType;
using Asset = ResourceManager::Asset;

// One synchronous and, when it exists, one asynchronous form per typed load.
void RegisterLoads(bridge::ClassBuilder<ResourceManager>& rm) {
  // One table row: the script names of the two forms and the asset type they load. A null async
  // name means that only the synchronous form is registered.
  struct Typed {
    const char* sync;
    const char* async;
    AssetType type;
  };
  // Script names are unique here but types need not be: LoadPrefab and LoadScene both ask for
  // kTemplate. To offer a new typed load, add a row; the loop below needs no change.
  static constexpr Typed kTyped[] = {
      {"LoadPrefab", "LoadPrefabAsync", AssetType::kTemplate},
      {"LoadScene", "LoadSceneAsync", AssetType::kTemplate},
      {"LoadSprite", "LoadSpriteAsync", AssetType::kSprite},
      {"LoadTexture", "LoadTextureAsync", AssetType::kTexture},
      {"LoadAudioClip", "LoadAudioClipAsync", AssetType::kAudioClip},
      {"LoadVideoClip", nullptr, AssetType::kVideoClip},
      {"LoadMaterial", "LoadMaterialAsync", AssetType::kMaterial},
      {"LoadShader", "LoadShaderAsync", AssetType::kShader},
      {"LoadSVC", "LoadSVCAsync", AssetType::kShaderVariants},
      {"LoadTextAsset", "LoadTextAssetAsync", AssetType::kText},
      {"LoadSkeletonDataAsset", "LoadSkeletonDataAssetAsync", AssetType::kSkeletonData},
      {"LoadGlyphSettings", nullptr, AssetType::kGlyphSettings},
      {"LoadGlyphSpriteAsset", nullptr, AssetType::kGlyphSprite},
      {"LoadKiteAnimationAsset", nullptr, AssetType::kKiteAnimation},
      {"LoadKiteTexturesResourceInternal", nullptr, AssetType::kKiteTextures},
  };
  for (const Typed& t : kTyped) {
    // Copied so that each closure owns its type and does not depend on the loop variable. The row
    // for LoadSprite, for example, yields a method that calls Load(group, asset, kSprite).
    const AssetType type = t.type;
    rm.Method(t.sync, [type](ResourceManager& m, const std::string& group, const std::string& asset) {
      return m.Load(group, asset, type);
    });
    if (t.async) {
      // The asynchronous form returns nothing to the script; its Lua function is moved on into
      // LoadAsync.
      rm.Method(t.async, [type](ResourceManager& m, const std::string& group, const std::string& asset,
                                bridge::LuaFunction func) { m.LoadAsync(group, asset, type, std::move(func)); });
    }
  }
  // These are bound straight to the member functions, with no asset type fixed by the table.
  rm.Method("LoadAllAsset", &ResourceManager::LoadAllAsset)
      .Method("LoadAtlasAsset", &ResourceManager::LoadAtlasAsset)
      .Method("GetSpriteFromAtlas", &ResourceManager::GetSpriteFromAtlas);
}

// UnloadAssetBundleByGroup is registered three times, taking one, two or four arguments, so a
// script that sets async must also give the delay. Each form is a lambda because a plain member
// pointer carries no default arguments and cannot choose between overloads by itself. The two
// MaxAsync properties use lambdas for the same reason: getter and setter share one name and differ
// only in their arguments.
void RegisterResourceManager(bridge::Binder& binder) {
  auto rm = binder.Class<ResourceManager, engine::Component>("CorvaneFramework.ResourceManager");
  rm.Method("Initialize",
            [](ResourceManager& m, const std::string& name, std::function<void()> initOK) { m.Initialize(name, initOK); })
      .Method("InitResources", &ResourceManager::InitResources)
      .Method("SetAsyncPriority", &ResourceManager::SetAsyncPriority)
      .Method("SetAsyncUploadBufferSize", &ResourceManager::SetAsyncUploadBufferSize)
      .Method("SetAsyncUploadTimeSlice", &ResourceManager::SetAsyncUploadTimeSlice)
      .Method("CalcAssetsSize", &ResourceManager::CalcAssetsSize)
      .Method("LoadText", &ResourceManager::LoadText)
      .Method("UnloadAssetBundleByGroup",
              [](ResourceManager& m, const std::string& group) { m.UnloadAssetBundleByGroup(group); })
      .Method("UnloadAssetBundleByGroup",
              [](ResourceManager& m, const std::string& group, bool all) { m.UnloadAssetBundleByGroup(group, all); })
      .Method("UnloadAssetBundleByGroup",
              [](ResourceManager& m, const std::string& group, bool all, bool async, int delay) {
                m.UnloadAssetBundleByGroup(group, all, async, delay);
              })
      .Method("UnloadAssetBundle", &ResourceManager::UnloadAssetBundle)
      .Method("UnloadUnusedAssets", &ResourceManager::UnloadUnusedAssets)
      .Method("GetABName", &ResourceManager::GetABName)
      .Property(
          "MaxAsyncLoadNum", [](const ResourceManager& m) { return m.MaxAsyncLoadNum(); },
          [](ResourceManager& m, int v) { m.MaxAsyncLoadNum(v); })
      .Property(
          "MaxAsyncUnloadNum", [](const ResourceManager& m) { return m.MaxAsyncUnloadNum(); },
          [](ResourceManager& m, int v) { m.MaxAsyncUnloadNum(v); });
  // Takes the builder by reference, so the typed loads join the same script class as the methods
  // above.
  RegisterLoads(rm);
}

// Lets scripts create a LoadAssetRequest and fill it in. The asset type crosses as a plain int and
// is cast back without a range check, so scripts must pass the number of an existing AssetType
// value. m_SharpFunc can be set but not read, while m_LuaFunc goes both ways.
void RegisterRequest(bridge::Binder& binder) {
  // Registered without members: a script can hold one and pass it back through m_AssetBundleInfo,
  // but this binding gives it nothing to read or change.
  binder.Class<AssetBundleInfo>("CorvaneFramework.AssetBundleInfo");
  binder.Class<LoadAssetRequest>("CorvaneFramework.LoadAssetRequest")
      .Constructor<>()
      .Method("GetLoadedSize", &LoadAssetRequest::GetLoadedSize)
      .Property(
          "m_AssetType", [](const LoadAssetRequest& r) { return static_cast<int>(r.m_AssetType); },
          [](LoadAssetRequest& r, int v) { r.m_AssetType = static_cast<AssetType>(v); })
      .Field("m_AssetName", &LoadAssetRequest::m_AssetName)
      .Property(
          "m_LuaFunc", [](const LoadAssetRequest& r) { return r.m_LuaFunc; },
          [](LoadAssetRequest& r, bridge::LuaFunction f) { r.m_LuaFunc = std::move(f); })
      .WriteOnly("m_SharpFunc",
                 [](LoadAssetRequest& r, std::function<void(engine::Object*)> f) { r.m_SharpFunc = std::move(f); })
      .Field("m_GroupName", &LoadAssetRequest::m_GroupName)
      .Field("m_ABName", &LoadAssetRequest::m_ABName)
      .Property(
          "m_AssetBundleInfo", [](const LoadAssetRequest& r) { return r.m_AssetBundleInfo; },
          [](LoadAssetRequest& r, std::shared_ptr<AssetBundleInfo> info) { r.m_AssetBundleInfo = std::move(info); })
      .Field("totalSize", &LoadAssetRequest::totalSize)
      .Field("loadedSize", &LoadAssetRequest::loadedSize)
      .Property("AssetName", &LoadAssetRequest::AssetName)
      .Property("TotalSize", &LoadAssetRequest::TotalSize);
}

}  // namespace

// Call this with the binder to register all the classes here; the helpers above are local to this
// source.
void RegisterResourceBindings(bridge::Binder& binder) {
  binder.Class<KiteCreator, engine::Component>("CorvaneFramework.KiteCreator")
      .Method("getResource", &KiteCreator::getResource)
      .Method("OnComplete", &KiteCreator::OnComplete)
      .Field("AssetGroup", &KiteCreator::AssetGroup);
  RegisterRequest(binder);
  RegisterResourceManager(binder);
  binder.Class<SceneManager, engine::Component>("CorvaneFramework.SceneManager")
      .Method("LoadSceneAsync",
              [](SceneManager& s, const std::string& name, std::optional<bridge::LuaFunction> func) {
                // The callback is optional for scripts. Without one, an empty LuaFunction is
                // passed, so the C++ method takes the same two arguments either way.
                s.LoadSceneAsync(name, func ? std::move(*func) : bridge::LuaFunction());
              })
      .Method("GetActiveScene", &SceneManager::GetActiveScene);
}

}  // namespace CorvaneFramework
