#pragma once

#include "framework/core/facade.h"

namespace CorvaneFramework {

// The application facade. Made on first access (the first access is on the main thread, during start-up),
// which registers the "StartUp" command.
class CorvaneAppFacade : public Facade {
 public:
  // Name under which the start-up command class is known; the boot library registers it.
  static constexpr const char* StartUpCommandTypeName = "CorvaneFramework.StartUpCommand";

  static CorvaneAppFacade& Instance();

  void InitFramework() override;
  // Sends "StartUp" and then removes its command, so a second call does nothing.
  void StartUp();

 private:
  CorvaneAppFacade();
};

}  // namespace CorvaneFramework
