/*
 * Runs the player once while watching its log, then turns what was seen and the player's marks
 * report into a fixed list of figures. Play samples memory and Lua heap live around the lobby
 * line; ReadMarksReport supplies frame and mark times on the player's own clock. Figures joins
 * both with the scripted input and the screenshot list, using the order of DemoAnchors to split
 * the run into screen loads. A value that could not be had stays empty and does not stop the rest.
 */
#include "bench/demo/demo_run.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <stdexcept>

#include "bench/demo/child_process.h"

namespace demo_bench {

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// VmRSS and VmHWM of a process, in MB.
void ReadMemory(pid_t pid, Observed& seen) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string key;
  double kb = 0;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    // Status lines whose second field is not a number, such as the process name, are skipped. The
    // values are in kB, so 204800 becomes 200. If the process is already gone the loop has nothing
    // to read and the fields keep their state.
    if (!(fields >> key >> kb)) continue;
    if (key == "VmRSS:") seen.rssMb = kb / 1024;
    if (key == "VmHWM:") seen.hwmMb = kb / 1024;
  }
}

// "lua heap 1234.5 KB" anywhere in a line (any case), as the game may log its collectgarbage("count").
std::optional<double> LuaHeapKb(const std::string& line) {
  std::string lower = line;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  const auto at = lower.find("lua heap");
  if (at == std::string::npos) return std::nullopt;
  // Skips the eight characters of "lua heap". A number must follow directly, so "lua heap: 12 KB"
  // gives nothing, while a unit with a tail such as "KB," is accepted because only its start is
  // compared.
  std::istringstream rest(lower.substr(at + 8));
  double value = 0;
  std::string unit;
  if (!(rest >> value >> unit) || unit.rfind("kb", 0) != 0) return std::nullopt;
  return value;
}

}  // namespace

// Sorts its own copy. {3, 1, 2} gives 2 and {4, 1, 2, 3} gives 2.5. There must be at least one
// value; callers test for an empty list first.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// In the order the game reaches them, which matters: Figures measures each load from the entry
// before it.
const std::vector<Anchor>& DemoAnchors() {
  static const std::vector<Anchor> anchors = [] {
    std::vector<Anchor> a = {{"update", "demo: screen update"}, {"login", "demo: screen login"},
                             {"lobby", "demo: screen lobby"}, {"table", "demo: screen table"}};
    for (int round = 1; round <= 5; ++round)
      a.push_back({"round " + std::to_string(round), "demo: round " + std::to_string(round) + " played"});
    a.push_back({"result", "demo: screen result"});
    return a;
  }();
  return anchors;
}

std::vector<InputEntry> ReadInputFile(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) throw std::runtime_error("cannot read the input file '" + file.string() + "'");
  std::vector<InputEntry> entries;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    // Parsing without exceptions yields a discarded value for bad JSON, which is not an object, so
    // malformed text and a wrong shape end in the same error with its line number. Blank lines are
    // skipped but still counted.
    const auto j = nlohmann::json::parse(line, nullptr, false);
    if (!j.is_object() || !j.contains("frame") || !j["frame"].is_number_integer())
      throw std::runtime_error("input file '" + file.string() + "' line " + std::to_string(number) +
                               ": not an entry with a frame");
    InputEntry e;
    e.frame = j["frame"].get<long long>();
    if (j.contains("after") && j["after"].is_string()) e.after = j["after"].get<std::string>();
    if (j.contains("swipe") && j["swipe"].is_object()) e.span = j["swipe"].value("frames", 0LL);
    entries.push_back(std::move(e));
  }
  return entries;
}

// A frame starts when the one before it ends, so frame 5 gives frameEnds[4]. Frame 0 gives the
// first entry and a frame past the end the last one. At least one frame must have been recorded.
double MarksReport::FrameStart(long long frame) const {
  const long long before = std::clamp<long long>(frame - 1, 0, static_cast<long long>(frameEnds.size()) - 1);
  return frameEnds[static_cast<std::size_t>(before)];
}

MarksReport ReadMarksReport(const std::filesystem::path& file) {
  MarksReport report;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string kind;
    long long frame = 0;
    double seconds = 0;
    if (!(fields >> kind >> frame >> seconds) || frame < 0) continue;
    if (kind == "frame") {
      // Frame numbers left out take the time of the frame that made the list grow: after frame 2,
      // a line for frame 5 at 0.1 s sets 3, 4 and 5 to 0.1.
      if (static_cast<std::size_t>(frame) >= report.frameEnds.size())
        report.frameEnds.resize(static_cast<std::size_t>(frame) + 1, seconds);
      report.frameEnds[static_cast<std::size_t>(frame)] = seconds;
    } else if (kind == "mark") {
      std::string text;
      // Takes the rest of the line, as mark texts contain spaces. If a text occurs twice, the
      // later line replaces the earlier.
      std::getline(fields >> std::ws, text);
      report.marks[text] = {frame, seconds};
    }
  }
  return report;
}

Observed Play(const std::vector<std::string>& argv, const std::filesystem::path& stderrCopy,
              std::chrono::seconds timeout) {
  Observed seen;
  const std::string lobby = "demo: screen lobby";
  std::optional<double> heapBefore;
  std::ofstream copy(stderrCopy, std::ios::binary | std::ios::trunc);
  const auto spawned = Clock::now();
  ChildProcess::Output output;
  output.pipeStderr = true;
  ChildProcess player(argv, output);
  bool stopped = false;
  // Runs until the pipe closes and not until the process ends, so output still buffered in the
  // pipe at exit is read too.
  while (!player.StderrClosed()) {
    // The flag keeps the stop to one time; the loop then goes on to drain what the player had
    // written. The 100 ms limit on each read lets this test run even when the player is silent.
    if (!stopped && Clock::now() - spawned > timeout) {
      copy << "demo-bench: stopped after " << timeout.count() << " s\n";
      player.Stop();
      stopped = true;
    }
    for (const std::string& line : player.ReadLines(std::chrono::milliseconds(100))) {
      // Sampled first: the player keeps running while this reads.
      if (!seen.lobbySeenSeconds && line.find(lobby) != std::string::npos) {
        seen.lobbySeenSeconds = Since(spawned);
        ReadMemory(player.Pid(), seen);
      }
      copy << line << '\n';
      if (line.find("demo: updated to") != std::string::npos) seen.updated = true;
      // The first heap line at or after the lobby line is kept. Earlier ones overwrite each other
      // in heapBefore, so the latest of them serves as the fallback at the end. A heap figure on
      // the lobby line itself counts as after it.
      if (auto heap = LuaHeapKb(line)) {
        if (!seen.lobbySeenSeconds) {
          heapBefore = heap;
        } else if (!seen.luaHeapKb) {
          seen.luaHeapKb = heap;
        }
      }
    }
  }
  // Stderr can close shortly before the process ends, hence a bounded wait and then a stop.
  const auto code = player.Wait(std::chrono::seconds(10));
  const int finished = code ? *code : player.Stop();
  seen.wallSeconds = Since(spawned);
  // After a timeout the code would tell of our signal and not of the game, so it is left empty.
  if (!stopped) seen.exitCode = finished;
  if (!seen.luaHeapKb && seen.lobbySeenSeconds) seen.luaHeapKb = heapBefore;
  return seen;
}

std::vector<Figure> Figures(const Observed& seen, const MarksReport& report, const std::vector<InputEntry>& input,
                            const std::vector<Shot>& shots) {
  std::vector<Figure> rows;
  const auto& anchors = DemoAnchors();
  auto mark = [&](const std::string& text) -> const MarksReport::Mark* {
    auto it = report.marks.find(text);
    return it == report.marks.end() ? nullptr : &it->second;
  };
  // The frame an entry is done in: anchored ones apply at the frame start after their anchor at the
  // earliest; nullopt when their anchor never came.
  auto doneFrame = [&](const InputEntry& e) -> std::optional<long long> {
    if (e.after.empty()) return e.frame + e.span;
    const auto* m = mark(e.after);
    if (!m) return std::nullopt;
    // An anchor at frame 100 with offset 0 and a span of 5 gives max(100, 101) + 5 = 106.
    return std::max(m->frame + e.frame, m->frame + 1) + e.span;
  };

  // The frames whose screen was rendered for a screenshot, as far as the run got.
  const long long lastFrame = static_cast<long long>(report.frameEnds.size()) - 1;
  // Needs f of at least 1, as it subtracts the end of the frame before; the callers keep to that
  // range.
  auto frameMs = [&](long long f) { return (report.frameEnds[f] - report.frameEnds[f - 1]) * 1000; };
  std::set<long long> shotFrames;
  for (const Shot& s : shots) {
    const auto* m = mark(s.after);
    if (m && m->frame + s.offset >= 1 && m->frame + s.offset <= lastFrame) shotFrames.insert(m->frame + s.offset);
  }

  // The time spent between two moments on drawing screens for screenshots, which a run without them
  // would not draw (a screen is drawn at the end of its frame, so a frame ending in between drew it there).
  auto drawn = [&](double from, double to) {
    double sum = 0;
    for (long long f : shotFrames) {
      // A frame that began before `from` counts just for its part after it: for a frame from 1.00
      // s to 1.05 s and `from` at 1.03 s, 0.02 s is added and not 0.05 s.
      if (report.frameEnds[f] > from && report.frameEnds[f] <= to) sum += std::min(frameMs(f) / 1000, report.frameEnds[f] - from);
    }
    return sum;
  };

  for (const Anchor& a : anchors) {
    const auto* m = mark(a.text);
    rows.push_back({"start to " + a.name + " (s)", m ? std::optional(m->seconds) : std::nullopt});
  }
  // A screen's load: from the previous anchor, or from the last scripted input applied after it (the
  // tap that asks for the screen), to its own anchor; both less the screenshot drawing in them.
  double waits = 0;
  for (std::size_t i = 0; i < anchors.size(); ++i) {
    const auto* cur = mark(anchors[i].text);
    std::optional<double> load;
    if (i == 0) {
      if (cur) load = cur->seconds;
    } else if (const auto* prev = mark(anchors[i - 1].text); prev && cur) {
      std::optional<long long> last;
      for (const InputEntry& e : input) {
        const auto f = doneFrame(e);
        if (f && *f > prev->frame && *f <= cur->frame) last = std::max(last.value_or(0), *f);
      }
      // The later of the two moments, so an input applied right behind the previous anchor cannot
      // give a negative wait. With the previous anchor at 2.0 s, the last input's frame starting
      // at 3.0 s and this anchor at 3.5 s, 1.0 s goes to waits and the load is 500 ms, before any
      // screenshot time is taken off.
      const double from = last ? std::max(prev->seconds, report.FrameStart(*last)) : prev->seconds;
      waits += from - prev->seconds - drawn(prev->seconds, from);
      load = cur->seconds - from - drawn(from, cur->seconds);
    }
    rows.push_back({"load " + anchors[i].name + " (ms)", load ? std::optional(*load * 1000) : std::nullopt, 1});
  }
  // With an anchor absent the sum would lack its waits and look too small, so no total is given.
  const bool allSeen = std::all_of(anchors.begin(), anchors.end(), [&](const Anchor& a) { return mark(a.text); });
  rows.push_back({"scripted waits, all (ms)", allSeen ? std::optional(waits * 1000) : std::nullopt, 1});
  std::vector<double> shotMs;
  for (long long f : shotFrames) shotMs.push_back(frameMs(f));
  rows.push_back({"screenshot frame (ms), median", shotMs.empty() ? std::nullopt : std::optional(Median(shotMs)), 1});

  // The table: frames from its anchor to the result's, over the time between their frames' ends.
  const auto* table = mark("demo: screen table");
  const auto* result = mark("demo: screen result");
  std::optional<double> frames, seconds, fps, plainFps, medianMs, maxMs, rendered;
  // The result must come after the table and lie within the recorded frames, or the indexing below
  // would leave the list.
  if (table && result && result->frame > table->frame && result->frame <= lastFrame) {
    frames = static_cast<double>(result->frame - table->frame);
    seconds = report.frameEnds[result->frame] - report.frameEnds[table->frame];
    if (*seconds > 0) fps = *frames / *seconds;
    std::vector<double> ms, plain;
    // Starts one past the table's frame, whose end is where the time starts: from frame 100 to 400
    // this visits 101 to 400, the same 300 frames counted above.
    for (long long f = table->frame + 1; f <= result->frame; ++f) {
      ms.push_back(frameMs(f));
      if (!shotFrames.count(f)) plain.push_back(ms.back());
    }
    medianMs = Median(ms);
    maxMs = *std::max_element(ms.begin(), ms.end());
    rendered = static_cast<double>(ms.size() - plain.size());
    double plainMs = 0;
    for (double v : plain) plainMs += v;
    // Divides by the time of the remaining frames alone: 290 of them taking 1450 ms give 200 per
    // second.
    if (!plain.empty() && plainMs > 0) plainFps = static_cast<double>(plain.size()) / (plainMs / 1000);
  }
  rows.push_back({"table: frames", frames, 0});
  rows.push_back({"table: seconds", seconds});
  rows.push_back({"table: frames per second", fps, 0});
  rows.push_back({"table: fps, screenshot frames out", plainFps, 0});
  rows.push_back({"table: screenshot frames", rendered, 0});
  rows.push_back({"table: frame ms, median", medianMs});
  rows.push_back({"table: frame ms, longest", maxMs, 1});

  rows.push_back({"lobby: VmRSS (MB)", seen.rssMb, 1});
  rows.push_back({"lobby: VmHWM (MB)", seen.hwmMb, 1});
  rows.push_back({"lobby: Lua heap (KB)", seen.luaHeapKb, 0});
  rows.push_back({"spawn to lobby line read (s)", seen.lobbySeenSeconds});
  // The highest recorded frame number; with an empty report it is -1 and the row stays empty.
  rows.push_back({"frames in all", lastFrame > 0 ? std::optional(static_cast<double>(lastFrame)) : std::nullopt, 0});
  rows.push_back({"spawn to exit (s)", seen.wallSeconds});
  rows.push_back({"update installed (1 yes, 0 no)", seen.updated ? 1.0 : 0.0, 0});
  rows.push_back({"exit code", seen.exitCode ? std::optional(static_cast<double>(*seen.exitCode)) : std::nullopt, 0});
  return rows;
}

}  // namespace demo_bench
