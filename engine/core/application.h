// Platform flag, quitting and the target frame rate.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/frame_watch.h"

namespace engine {

enum class Platform { kDesktop, kAndroid };

// "android" or "desktop".
const char* PlatformName(Platform p);

class Application {
 public:
  Platform GetPlatform() const { return platform_; }
  void SetPlatform(Platform p) { platform_ = p; }
  bool IsAndroid() const { return platform_ == Platform::kAndroid; }

  // Asks the player to end after the current frame with `code` as its exit code. The first request wins.
  void Quit(int code = 0);
  bool QuitRequested() const { return quitRequested_; }
  int ExitCode() const { return exitCode_; }

  // Frames per second the player aims at; -1 means the platform default (60 here).
  int TargetFrameRate() const { return targetFrameRate_; }
  void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }

  // Launch options the player was started with ("input" -> its --input file, ...), for rooms that
  // read their own. Empty when not given.
  std::string LaunchOption(const std::string& name) const;
  void SetLaunchOption(std::string name, std::string value);

  // Set once the game itself has begun to run (the framework's boot starts it a little after start-up);
  // a run that ends before it has tested nothing of the game.
  void MarkGameStarted() { gameStarted_ = true; }
  bool GameStarted() const { return gameStarted_; }

  // The current frame's running time and the run's stop request, watched from outside the frame.
  FrameWatch& Watch() { return watch_; }

  const std::string& Version() const { return version_; }
  void SetVersion(std::string v) { version_ = std::move(v); }

 private:
  Platform platform_ = Platform::kDesktop;
  bool quitRequested_ = false;
  bool gameStarted_ = false;
  int exitCode_ = 0;
  int targetFrameRate_ = -1;
  std::string version_ = "1.0";
  std::vector<std::pair<std::string, std::string>> launchOptions_;
  FrameWatch watch_;
};

}  // namespace engine
