// --screenshot FRAME:FILE: the screen as it is at the end of frame FRAME (1 = the first frame run),
// written as a PNG. --screenshot @TEXT+N:FILE: the screen at the end of the N-th frame after the frame in
// which a console message containing TEXT was first written (N = 0: that frame itself; see
// engine/core/console_marks.h). TEXT holds no ':' and no '+'. Repeatable; several files may name the same
// frame.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/loop.h"

namespace engine {
class Engine;
class ConsoleMarks;
}  // namespace engine

namespace player {

struct ScreenshotRequest {
  long long frame = 0;  // absolute, or counted from the mark of `after`
  std::string after;    // empty: `frame` is absolute
  std::filesystem::path file;
};

// Parses "FRAME:FILE" (FRAME a positive integer) or "@TEXT+N:FILE" (TEXT not empty, N a non-negative
// integer), FILE not empty; false with `error` set otherwise.
bool ParseScreenshot(const std::string& value, ScreenshotRequest& out, std::string& error);

// Takes the requested screenshots at the end of their frames, while it lives; anchored requests watch
// the console from construction on, so it is made before the game starts. A file that cannot be written
// is an error on the console; the run goes on.
class Screenshots {
 public:
  Screenshots(engine::Engine& engine, std::vector<ScreenshotRequest> requests);
  ~Screenshots();
  Screenshots(const Screenshots&) = delete;
  Screenshots& operator=(const Screenshots&) = delete;

  // Requests the run never took, each with why: "no screenshot 'FILE': the run ended before ...".
  std::vector<std::string> Missed() const;

 private:
  struct Pending {
    ScreenshotRequest request;
    // The frame it is due at the end of, once known. A mark's frame never changes once seen, so the
    // marks are asked only until then, once per frame.
    std::optional<long long> due;
  };
  void EndOfFrame();
  // The frame a request is due at the end of; nullopt while its mark has not been seen.
  std::optional<long long> DueFrame(const ScreenshotRequest& r) const;

  engine::Engine& engine_;
  std::vector<Pending> pending_;
  engine::ConsoleMarks* marks_ = nullptr;
  engine::HookId hook_ = 0;
};

}  // namespace player
