#include "framework/lua/lua_manager.h"

#include "framework/io/file_utils.h"

namespace CorvaneFramework {

// The Lua state is built here once the Lua host joins this manager.
void LuaManager::OnCreate() {}

void LuaManager::InitStart() {
  FileUtils::AddLuaSearchPath(FileUtils::GetDataPath(), false);
  started_ = true;
}

void LuaManager::Close() {
  closed_ = true;
}

void LuaManager::OnDestroy() {
  Close();
}

void LuaManager::OnApplicationQuit() {
  Close();
}

}  // namespace CorvaneFramework
