#pragma once

#include "framework/core/corvane_manager.h"

namespace CorvaneFramework {

// Owns the Lua host. Created fourth at start-up; the state is built at creation and the entry script runs
// when the game manager calls InitStart, once resources are initialised.
class LuaManager : public CorvaneManager {
 public:
  // Adds the packaged data directory to the back of the Lua search paths, then starts the scripts.
  void InitStart();
  // Shuts the Lua host down (on destruction, on quit, and when the game manager goes away). Safe twice.
  void Close();

  bool IsStarted() const { return started_; }
  bool IsClosed() const { return closed_; }

 protected:
  void OnCreate() override;
  void OnDestroy() override;
  void OnApplicationQuit() override;

 private:
  bool started_ = false;
  bool closed_ = false;
};

}  // namespace CorvaneFramework
