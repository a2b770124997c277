#include "framework/network/web/web_image_bindings.h"

#include <mutex>

#include "bridge/binder.h"
#include "engine/assets/bundles/component_factory.h"
#include "framework/network/web/web_image.h"

namespace CorvaneFramework {

void RegisterWebImageBindings(bridge::Binder& binder) {
  binder.Class<WebImage, engine::Component>("CorvaneFramework.WebImage")
      .Method("SetWebTextureByUrl", &WebImage::SetWebTextureByUrl);
  // No saved settings: the script names the picture after the clone.
  static std::once_flag once;
  std::call_once(once, [] { engine::assets::ComponentFactory::Shared().Register<WebImage>("WebImage"); });
}

}  // namespace CorvaneFramework
