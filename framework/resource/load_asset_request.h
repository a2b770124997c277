#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "bridge/lua_function.h"
#include "engine/assets/bundles/asset_types.h"
#include "engine/core/object.h"

namespace CorvaneFramework {

class AssetBundleInfo;

// One queued asynchronous load.
struct LoadAssetRequest {
  engine::assets::AssetType m_AssetType = engine::assets::AssetType::kAny;
  std::string m_AssetName;  // short name, without "Assets/Res/"
  bridge::LuaFunction m_LuaFunc;
  // Carried with the request; the load routine reports through m_LuaFunc only.
  std::function<void(engine::Object*)> m_SharpFunc;
  std::string m_GroupName;
  std::string m_ABName;
  std::shared_ptr<AssetBundleInfo> m_AssetBundleInfo;
  std::int64_t totalSize = 0;
  std::int64_t loadedSize = 0;

  const std::string& AssetName() const { return m_AssetName; }
  int TotalSize() const { return static_cast<int>(totalSize); }
  int GetLoadedSize() const { return static_cast<int>(loadedSize); }
};

// One delayed unload.
struct AsyncUnloadInfo {
  std::string GroupName;
  std::string AbName;
  int ReferenceNum = 0;
  float DelaySec = 0;
  bool UnloadAllLoadObject = true;
};

}  // namespace CorvaneFramework
