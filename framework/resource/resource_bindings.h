#pragma once

namespace bridge {
class Binder;
}

namespace CorvaneFramework {
// KiteCreator, LoadAssetRequest, AssetBundleInfo (opaque), ResourceManager, SceneManager.
void RegisterResourceBindings(bridge::Binder& binder);
}  // namespace CorvaneFramework
