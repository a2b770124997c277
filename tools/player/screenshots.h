// --screenshot FRAME:FILE: the screen as it is at the end of frame FRAME (1 = the first frame run),
// written as a PNG. Repeatable; several files may name the same frame.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/loop.h"

namespace engine {
class Engine;
}

namespace player {

struct ScreenshotRequest {
  long long frame = 0;
  std::filesystem::path file;
};

// Parses "FRAME:FILE" (FRAME a positive integer, FILE not empty); false with `error` set otherwise.
bool ParseScreenshot(const std::string& value, ScreenshotRequest& out, std::string& error);

// Takes the requested screenshots at the end of their frames, while it lives. A file that cannot be
// written is an error on the console; the run goes on.
class Screenshots {
 public:
  Screenshots(engine::Engine& engine, std::vector<ScreenshotRequest> requests);
  ~Screenshots();
  Screenshots(const Screenshots&) = delete;
  Screenshots& operator=(const Screenshots&) = delete;

  // Requests whose frame the run never reached.
  std::vector<ScreenshotRequest> Pending() const { return requests_; }

 private:
  void EndOfFrame();

  engine::Engine& engine_;
  std::vector<ScreenshotRequest> requests_;
  engine::HookId hook_ = 0;
  long long frame_ = 0;
};

}  // namespace player
