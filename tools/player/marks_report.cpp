/*
 * Streams a line per frame while the run goes on, but holds the time of each watched text in seen_
 * until Finish, which pairs it with the frame number that ConsoleMarks recorded.
 */
#include "tools/player/marks_report.h"

#include <algorithm>
#include <iomanip>

#include "engine/core/console_marks.h"
#include "engine/core/engine.h"

namespace player {

MarksReport::MarksReport(engine::Engine& engine, const std::vector<std::string>& texts,
                         const std::filesystem::path& file, Clock::time_point started)
    : engine_(engine), started_(started), out_(file, std::ios::binary | std::ios::trunc) {
  // Without a file nothing is watched and subscription_ stays 0, which the destructor takes as
  // nothing to undo.
  if (!out_) return;
  out_ << std::fixed << std::setprecision(6);
  engine::ConsoleMarks& marks = engine::ConsoleMarks::Of(engine);
  for (const std::string& text : texts) {
    // A text given twice, say as a mark and as a screenshot anchor, gets one record.
    if (std::none_of(seen_.begin(), seen_.end(), [&](const Seen& s) { return s.text == text; })) {
      marks.Watch(text);
      seen_.push_back({text, std::nullopt});
    }
  }
  subscription_ = engine.GetConsole().Subscribe([this](const engine::ConsoleMessage& m) {
    // Taken before the lock, so waiting for it does not delay the recorded time.
    const double now = Since();
    std::lock_guard lock(mutex_);
    for (Seen& s : seen_) {
      // Only the first message containing the text sets its time.
      if (!s.seconds && m.text.find(s.text) != std::string::npos) s.seconds = now;
    }
  });
}

MarksReport::~MarksReport() {
  if (subscription_) engine_.GetConsole().Unsubscribe(subscription_);
}

double MarksReport::Since() const { return std::chrono::duration<double>(Clock::now() - started_).count(); }

void MarksReport::FrameEnded(std::uint64_t frame) {
  if (out_) out_ << "frame " << frame << ' ' << Since() << '\n';
}

bool MarksReport::Finish() {
  // A second call writes nothing and just returns the stream's state.
  if (!out_.is_open()) return static_cast<bool>(out_);
  const engine::ConsoleMarks& marks = engine::ConsoleMarks::Of(engine_);
  std::lock_guard lock(mutex_);
  for (const Seen& s : seen_) {
    const auto frame = marks.FrameOf(s.text);
    if (frame && s.seconds) out_ << "mark " << *frame << ' ' << *s.seconds << ' ' << s.text << '\n';
  }
  out_.close();
  return static_cast<bool>(out_);
}

}  // namespace player
