// One headless play of the packed demo, watched from outside: the player's stderr read as it comes (the
// memory of the process sampled from /proc the moment the lobby is logged), its marks report read at the
// end, and the figures of the run worked out from both.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace demo_bench {

// The log lines the demo writes once each screen is fully shown, in the order a game passes them.
struct Anchor {
  std::string name;  // short, for the report: "lobby", "round 3"
  std::string text;  // what the game logs
};
const std::vector<Anchor>& DemoAnchors();

// An entry of the input file, as far as timing goes: the frame it applies at, absolute or counted from
// the frame its `after` text was logged in, and how many more frames it lasts (a swipe's).
struct InputEntry {
  std::string after;
  long long frame = 0;
  long long span = 0;
};
// Throws std::runtime_error naming the file and line when a line is not an entry.
std::vector<InputEntry> ReadInputFile(const std::filesystem::path& file);

// What the player's marks report says: when each frame ended (index = frame; [0] = 0, the player's
// start) and, for each watched text that was logged, its frame and the time it was written.
struct MarksReport {
  struct Mark {
    long long frame = 0;
    double seconds = 0;
  };
  std::vector<double> frameEnds{0.0};
  std::map<std::string, Mark> marks;

  // The time frame `frame` began: the end of the one before.
  double FrameStart(long long frame) const;
};
// Empty (no frames) when the file is missing; malformed lines are skipped.
MarksReport ReadMarksReport(const std::filesystem::path& file);

// What was seen from outside while the player ran.
struct Observed {
  std::optional<int> exitCode;  // nullopt: stopped after the time limit
  double wallSeconds = 0;       // spawn to exit
  std::optional<double> lobbySeenSeconds;  // spawn to the lobby line's arrival on stderr
  std::optional<double> rssMb, hwmMb;      // the player's VmRSS and VmHWM then
  std::optional<double> luaHeapKb;         // "lua heap N KB" logged at or after the lobby (or last before)
  bool updated = false;                    // the game logged that it installed an update
};

// Runs the player (argv[0] is its path) until it exits or `timeout` passes; its stderr is copied to
// `stderrCopy`.
Observed Play(const std::vector<std::string>& argv, const std::filesystem::path& stderrCopy,
              std::chrono::seconds timeout);

// A figure of one run: a row of the report.
struct Figure {
  std::string label;
  std::optional<double> value;
  int decimals = 3;
};

// The middle value (the mean of the two middle ones for an even count); `v` not empty.
double Median(std::vector<double> v);

// A screenshot request, for counting the frames rendered at the table.
struct Shot {
  std::string after;
  long long offset = 0;
};

// The figures of one run, always the same rows in the same order (a value is missing where the run did
// not get that far).
std::vector<Figure> Figures(const Observed& seen, const MarksReport& report, const std::vector<InputEntry>& input,
                            const std::vector<Shot>& shots);

}  // namespace demo_bench
