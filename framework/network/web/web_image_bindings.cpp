#include "framework/network/web/web_image_bindings.h"

#include "bridge/binder.h"
#include "framework/network/web/web_image.h"

namespace CorvaneFramework {

void RegisterWebImageBindings(bridge::Binder& binder) {
  binder.Class<WebImage, engine::Component>("CorvaneFramework.WebImage")
      .Method("SetWebTextureByUrl", &WebImage::SetWebTextureByUrl);
}

}  // namespace CorvaneFramework
