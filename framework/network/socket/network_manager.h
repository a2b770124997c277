#pragma once

#include "framework/core/corvane_manager.h"

namespace CorvaneFramework {

// Drives the socket clients' per-frame dispatch and hosts the scripts' HTTP operations. Nothing to do at
// creation; the clients join it with the socket client.
class NetworkManager : public CorvaneManager {
 protected:
  void OnDestroy() override;
};

}  // namespace CorvaneFramework
