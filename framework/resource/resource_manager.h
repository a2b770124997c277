#pragma once

#include <functional>
#include <memory>
#include <string>

#include "framework/core/corvane_manager.h"
#include "framework/resource/resource_loader.h"

namespace CorvaneFramework {

// Knows which asset lives in which bundle and serves the scripts' loads. At start-up it only sets the
// resource search paths and the load limits; the bundle manifest is read when the scripts ask for it.
class ResourceManager : public CorvaneManager {
 public:
  using Action = std::function<void()>;

  // Puts the packaged, then the persistent directory at the back of the resource search path, reports
  // the client version on the console, sets the limits, creates the loader and calls initOK before
  // returning. The manifest name is not used.
  void Initialize(const std::string& manifestName, const Action& initOK);

  int MaxAsyncLoadNum() const { return maxAsyncLoadNum_; }
  void MaxAsyncLoadNum(int value) { maxAsyncLoadNum_ = value; }
  int MaxAsyncUnloadNum() const { return maxAsyncUnloadNum_; }
  void MaxAsyncUnloadNum(int value) { maxAsyncUnloadNum_ = value; }

  ResourceLoader* GetResourceLoader() const { return m_ResourceLoader.get(); }

 private:
  int maxAsyncLoadNum_ = 0;
  int maxAsyncUnloadNum_ = 0;
  std::unique_ptr<ResourceLoader> m_ResourceLoader;
};

}  // namespace CorvaneFramework
