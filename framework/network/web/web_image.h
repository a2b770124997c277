// Shows a picture from a URL in a UI image, with a permanent file cache in the writable data folder: the
// first request for a URL downloads it and keeps the bytes as they were served in "imgCache_<hash>"; every
// later request for that URL shows the cached file without asking the network.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"

namespace CorvaneFramework {

class WebImage : public engine::Component {
 public:
  // The cache path prefix: the writable data folder followed by "/imgCache_"; set at every creation.
  static std::string IMGFLAG;

  // Shows the picture of `url` on `target`'s sprite image, else its raw texture image; `setNative` resizes
  // the element to the picture's pixel size.
  void SetWebTextureByUrl(const std::string& url, engine::SceneObject* target, bool setNative);

  // The URL hash that names cache files (fixed: the files outlive the process).
  static std::int32_t UrlHash(std::string_view url);
  static std::string CacheFile(std::string_view url);

  // What one fetch brought back, filled on a worker thread and read on the main thread once done.
  struct Fetch;

 protected:
  void OnCreate() override;
  std::unique_ptr<engine::Component> Clone() const override { return CloneAs<WebImage>(); }

 private:
  engine::Routine Load(std::string address, std::string saveUrl, engine::Handle<engine::Component> element,
                       bool setNative);
};

}  // namespace CorvaneFramework
