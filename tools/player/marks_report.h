// --marks-report FILE: when the texts a run watches were logged, and when each of its frames ended, for
// programs that measure a run (frames per second over a stretch between two log lines, time to a screen).
// The watched texts are those of --mark TEXT and of the screenshots anchored on log lines. The file is
// text, one record per line, times in seconds since the player started:
//   frame N SECONDS          at the end of frame N (1 = the first frame run), written as the run goes
//   mark FRAME SECONDS TEXT  at the end of the run, for each watched text that was logged: the frame the
//                            first message containing it belongs to (as for anchors, see
//                            engine/core/console_marks.h) and when that message was written
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/console.h"

namespace engine {
class Engine;
}

namespace player {

class MarksReport {
 public:
  using Clock = std::chrono::steady_clock;

  // Watches `texts` from now on. Ok() is false when the file cannot be written.
  MarksReport(engine::Engine& engine, const std::vector<std::string>& texts, const std::filesystem::path& file,
              Clock::time_point started);
  ~MarksReport();
  MarksReport(const MarksReport&) = delete;
  MarksReport& operator=(const MarksReport&) = delete;

  bool Ok() const { return static_cast<bool>(out_); }
  // The loop calls this after each frame.
  void FrameEnded(std::uint64_t frame);
  // Appends the marks seen and closes the file; false when writing failed.
  bool Finish();

 private:
  struct Seen {
    std::string text;
    std::optional<double> seconds;
  };
  double Since() const;

  engine::Engine& engine_;
  Clock::time_point started_;
  std::ofstream out_;
  // Messages come from any thread.
  std::mutex mutex_;
  std::vector<Seen> seen_;
  engine::SubscriberId subscription_ = 0;
};

}  // namespace player
