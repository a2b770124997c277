#pragma once

#include "framework/core/corvane_manager.h"

namespace CorvaneFramework {

// Switches the engine scene for the scripts once the scene's bundle is open. Nothing to do at creation.
class SceneManager : public CorvaneManager {};

}  // namespace CorvaneFramework
