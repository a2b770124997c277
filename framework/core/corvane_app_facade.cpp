#include "framework/core/corvane_app_facade.h"

#include "framework/core/noti_const.h"

namespace CorvaneFramework {

CorvaneAppFacade::CorvaneAppFacade() {
  CorvaneAppFacade::InitFramework();
}

CorvaneAppFacade& CorvaneAppFacade::Instance() {
  // Lives for the whole process; never torn down, so managers may reach it during their own destruction.
  static CorvaneAppFacade* instance = new CorvaneAppFacade();
  return *instance;
}

void CorvaneAppFacade::InitFramework() {
  Facade::InitFramework();
  RegisterCommand(NotiConst::START_UP, CommandType::Named(StartUpCommandTypeName));
}

void CorvaneAppFacade::StartUp() {
  SendMessageCommand(NotiConst::START_UP, Object{});
  RemoveCommand(NotiConst::START_UP);
}

}  // namespace CorvaneFramework
