/*
 * Builds the framework's root path from the running engine's data path, asking the engine anew on
 * every call.
 */
#include "framework/core/app_const.h"

#include "engine/core/engine.h"

namespace CorvaneFramework {

std::string AppConst::DataPath() {
  return engine::Engine::Current().GetPaths().dataPath.string();
}

std::string AppConst::FrameworkRoot() {
  return DataPath() + "/" + FrameworkName;
}

}  // namespace CorvaneFramework
