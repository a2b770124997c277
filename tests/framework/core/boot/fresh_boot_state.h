// Tests that boot the framework more than once in one process put its process-wide state back first.
#pragma once

#include "framework/core/boot/game_manager.h"
#include "framework/core/boot/start_up_command.h"
#include "framework/core/corvane_app_facade.h"
#include "framework/core/noti_const.h"
#include "framework/io/file_utils.h"
#include "framework/update/version.h"

namespace CorvaneFramework::testing {

// What a fresh process has: no managers, no search paths, no client version, Lua not yet started, and
// the start-up command known to the facade.
inline void ResetBootState() {
  Facade::ClearManagers();
  FileUtils::ResetState();
  Version::CLIENT_VERSION.reset();
  GameManager::initialize = false;
  StartUpCommand::Register();
  CorvaneAppFacade::Instance().RegisterCommand(NotiConst::START_UP,
                                               CommandType::Named(CorvaneAppFacade::StartUpCommandTypeName));
}

}  // namespace CorvaneFramework::testing
