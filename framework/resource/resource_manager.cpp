#include "framework/resource/resource_manager.h"

#include "engine/core/engine.h"
#include "framework/core/app_const.h"
#include "framework/io/file_utils.h"
#include "framework/update/version.h"

namespace CorvaneFramework {

void ResourceManager::Initialize(const std::string& /*manifestName*/, const Action& initOK) {
  engine::Engine& engine = GetEngine();
  FileUtils::AddSearchPath(FileUtils::GetDataPath(), false);
  FileUtils::AddSearchPath(FileUtils::GetWritePath(), false);
  engine.GetConsole().Log("client_version:" + Version::GetVersion().value_or(""));
  maxAsyncLoadNum_ = AppConst::MaxAsyncLoadNum;
  maxAsyncUnloadNum_ = AppConst::MaxAsyncUnloadNum;
  m_ResourceLoader = std::make_unique<ResourceLoader>(*this);
  m_ResourceLoader->InitHashSetPool();
  // The headless engine streams no mipmaps, so there is no streaming switch to turn on.
  if (initOK) initOK();
}

}  // namespace CorvaneFramework
