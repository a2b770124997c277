#pragma once

#include "framework/core/command.h"

namespace CorvaneFramework {

// Creates the managers on the manager host, in their fixed order; each one's creation runs during its own
// addition, so a manager sees at creation only the managers added before it.
class StartUpCommand : public ControllerCommand {
 public:
  void Execute(IMessage& message) override;

  // Makes the class known to the facade's "StartUp" command under its name. Safe to call again.
  static void Register();
};

}  // namespace CorvaneFramework
