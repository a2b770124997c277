// Measuring program for the demo game: plays the packed demo headless end to end, as scripts/run-demo
// does, and prints the figures of each run and their medians. No figure is checked against a limit.
//
//   build/bench/demo/demo_bench [--runs N] [--build DIR] [--packed DIR] [--repack] [--input FILE]
//                               [--work DIR] [--timeout S] [--fps F] [--stand-in] [-- PLAYER-ARGS...]
//
// See bench/demo/README.md for what each figure means.
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/demo/child_process.h"
#include "bench/demo/demo_run.h"

namespace {

namespace fs = std::filesystem;
using demo_bench::ChildProcess;
using demo_bench::Figure;

constexpr const char* kUsage =
    "usage: demo_bench [--runs N] [--build DIR] [--packed DIR] [--repack] [--input FILE] [--work DIR]\n"
    "                  [--timeout SECONDS] [--fps F] [--stand-in] [-- PLAYER-ARGS...]\n"
    "  --runs N      pairs of starts to measure (default 3): a first start on a fresh persistent folder\n"
    "                (the update is downloaded), then a second start on the same folder (no update)\n"
    "  --build DIR   the build with the player, the packer and the servers (default: this program's)\n"
    "  --packed DIR  the output of scripts/pack-demo (DIR/data, DIR/web); packed there when absent\n"
    "                (default BUILD/bench/demo/packed)\n"
    "  --repack      pack again even when DIR is there\n"
    "  --input FILE  the scripted input (default game/demo/input.jsonl)\n"
    "  --work DIR    persistent folders, screenshots, stderr copies and marks reports\n"
    "                (default BUILD/bench/demo/work)\n"
    "  --timeout S   a start still running after S seconds is stopped (default 300)\n"
    "  --fps F       pace the frames (default: unpaced, as fast as they run)\n"
    "  --stand-in    play the small stand-in game of bench/demo/standin instead of the demo\n"
    "  -- ARGS       more arguments for the player\n";

// Empty packed, input and work mean "not given"; Parse fills them in once all options are known.
// fps stays text because it is passed to the player unchanged, and empty means no --fps at all.
struct Options {
  int runs = 3;
  fs::path source = CORVANE_SOURCE_DIR;
  fs::path build = CORVANE_BUILD_DIR;
  fs::path packed, input, work;
  bool repack = false;
  bool standIn = false;
  int timeout = 300;
  std::string fps;
  std::vector<std::string> playerArgs;
};

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "demo_bench: %s\n", why.c_str());
  std::exit(1);
}

// Help exits with 0 and a usage error with 2, which keeps usage errors apart from the 1 that Fail
// gives for a bench that could not run.
Options Parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Advances the loop's own index, so the value is not read again as an option.
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "demo_bench: %s needs a value\n%s", a.c_str(), kUsage);
        std::exit(2);
      }
      return argv[++i];
    };
    // The whole text must be consumed: "12x" stops at the x and is refused, as are "+3", an empty
    // value, a number too large for int, and 0 when `least` is 1.
    auto number = [&](int least) {
      const std::string v = value();
      int n = 0;
      auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
      if (ec != std::errc() || p != v.data() + v.size() || n < least) {
        std::fprintf(stderr, "demo_bench: %s needs a whole number of at least %d, got '%s'\n", a.c_str(), least,
                     v.c_str());
        std::exit(2);
      }
      return n;
    };
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      std::exit(0);
    } else if (a == "--runs") {
      o.runs = number(1);
    } else if (a == "--timeout") {
      o.timeout = number(1);
    } else if (a == "--build") {
      o.build = value();
    } else if (a == "--packed") {
      o.packed = value();
    } else if (a == "--input") {
      o.input = value();
    } else if (a == "--work") {
      o.work = value();
    } else if (a == "--fps") {
      o.fps = value();
    } else if (a == "--repack") {
      o.repack = true;
    } else if (a == "--stand-in") {
      o.standIn = true;
    } else if (a == "--") {
      // Everything after "--" goes to the player unread, even words that look like options of this
      // program. With nothing after it the list is empty.
      o.playerArgs.assign(argv + i + 1, argv + argc);
      break;
    } else {
      std::fprintf(stderr, "demo_bench: unknown option '%s'\n%s", a.c_str(), kUsage);
      std::exit(2);
    }
  }
  o.build = fs::absolute(o.build);
  const fs::path own = o.build / "bench" / "demo";
  // The two games get separate default folders, because Pack reuses a folder on the sole ground
  // that it has a data directory and could not tell one game from the other.
  if (o.packed.empty()) o.packed = own / (o.standIn ? "stand-in" : "packed");
  if (o.work.empty()) o.work = own / "work";
  if (o.input.empty())
    o.input = o.standIn ? o.source / "bench/demo/standin/input.jsonl" : o.source / "game/demo/input.jsonl";
  o.packed = fs::absolute(o.packed);
  o.work = fs::absolute(o.work);
  o.input = fs::absolute(o.input);
  return o;
}

// Checks for the program before anything tries to start it, so that an unbuilt target ends with a
// build hint.
fs::path Tool(const Options& o, const char* relative) {
  fs::path p = o.build / relative;
  if (!fs::exists(p)) Fail("no " + p.string() + "; build it first (cmake --build " + o.build.string() + ")");
  return p;
}

// Runs a program to its end with its output in `log`; fails the bench when it does not exit 0.
void RunTool(const std::vector<std::string>& argv, const fs::path& log) {
  ChildProcess::Output output;
  output.stdoutFile = log.string() + ".out";
  output.stderrFile = log;
  ChildProcess p(argv, output);
  // An empty result means the ten minutes ran out; it fails like a non-zero exit and is reported
  // as "timeout".
  const auto code = p.Wait(std::chrono::minutes(10));
  if (!code || *code != 0) {
    std::ifstream in(log);
    std::cerr << in.rdbuf();
    Fail(argv[0] + " failed (exit " + (code ? std::to_string(*code) : std::string("timeout")) + "), see " +
         log.string());
  }
}

// Leaves DIR/data for the player and DIR/web for the HTTP server. An existing data directory is
// taken as a finished pack, so changed game sources need --repack to be measured.
void Pack(const Options& o) {
  if (!o.repack && fs::is_directory(o.packed / "data")) return;
  // Clears the whole folder, also one named with --packed, so no file of an earlier pack survives
  // into the new one.
  fs::remove_all(o.packed);
  fs::create_directories(o.packed);
  // The log lies beside the packed folder, for example packed-pack.txt next to packed, and so
  // stays out of what is packed and cleared.
  const fs::path log = o.packed.parent_path() / (o.packed.filename().string() + "-pack.txt");
  if (o.standIn) {
    RunTool({Tool(o, "tools/pack/corvane-pack").string(), "scripts", (o.source / "bench/demo/standin/scripts").string(),
             (o.packed / "data").string()},
            log);
    fs::create_directories(o.packed / "web");
    std::ofstream(o.packed / "web" / "index.txt") << "stand-in\n";
  } else {
    const fs::path script = o.source / "scripts" / "pack-demo";
    if (!fs::exists(script)) Fail("no " + script.string() + " (the demo is not there yet? try --stand-in)");
    // Called for its existence check alone; the script is given the build directory through the
    // environment set on the next line, which the child inherits.
    Tool(o, "tools/pack/corvane-pack");
    setenv("CORVANE_BUILD_DIR", o.build.c_str(), 1);
    RunTool({"/bin/bash", script.string(), o.packed.string()}, log);
  }
  std::fprintf(stderr, "demo_bench: packed %s\n", o.packed.c_str());
}

// A server started with --port-file; its port once it listens.
struct Server {
  // Held by pointer because a ChildProcess can be neither copied nor moved, while a Server is
  // returned by value. Dropping it stops the server.
  std::unique_ptr<ChildProcess> process;
  int port = 0;
};

Server StartServer(std::vector<std::string> argv, const fs::path& portFile, const fs::path& log) {
  // A port file left by an earlier run would otherwise be read at once and taken for the new
  // server's port.
  fs::remove(portFile);
  argv.push_back("--port-file");
  argv.push_back(portFile.string());
  Server s;
  ChildProcess::Output output;
  output.stderrFile = log;
  s.process = std::make_unique<ChildProcess>(argv, output);
  // Up to 1000 rounds of 10 ms, hence the 10 s in the message. A file that is absent or still
  // empty leaves the port at 0, which means "not yet"; a server that has already ended fails at
  // once without using up the rounds.
  for (int i = 0; i < 1000 && s.port == 0; ++i) {
    if (s.process->Poll()) Fail(argv[0] + " ended at start, see " + log.string());
    std::ifstream in(portFile);
    in >> s.port;
    if (s.port == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (s.port == 0) Fail(argv[0] + " wrote no port in 10 s, see " + log.string());
  return s;
}

// The demo's screenshots, as scripts/play-demo takes them: a few frames after the screen's log line (the
// text without its "demo:", as anchor texts hold no ':').
struct ShotRequest {
  const char* after;
  long long offset;
  const char* file;
};
constexpr ShotRequest kShots[] = {{"screen login", 10, "login.png"},
                                  {"screen lobby", 10, "lobby.png"},
                                  {"screen table", 10, "table.png"},
                                  {"round 3 played", 10, "round.png"},
                                  {"screen result", 10, "result.png"}};

// Builds the player's command line and, in step with its --screenshot arguments, fills `shots`,
// from which Figures later works out which frames were drawn for a screenshot. The two must
// describe the same shots, or those frames would count as ordinary ones.
std::vector<std::string> PlayerArgv(const Options& o, const fs::path& persistent, const fs::path& dir,
                                    const std::vector<demo_bench::InputEntry>& input,
                                    std::vector<demo_bench::Shot>& shots) {
  std::vector<std::string> argv = {Tool(o, "tools/player/corvane-player").string(),
                                   "--data", (o.packed / "data").string(),
                                   "--persistent", persistent.string(),
                                   "--platform", "android",
                                   "--host-config", (o.work / "host.json").string(),
                                   "--fixed-dt", "0.016",
                                   "--frames", "10000000",
                                   "--fail-on-error",
                                   "--input", o.input.string(),
                                   "--marks-report", (dir / "marks.txt").string()};
  if (!o.fps.empty()) argv.insert(argv.end(), {"--fps", o.fps});
  // A set, so a text that is both a demo anchor and an input entry's anchor is passed as one
  // --mark. The input's anchors are needed because Figures looks up their frames in the marks
  // report.
  std::set<std::string> marks;
  for (const auto& a : demo_bench::DemoAnchors()) marks.insert(a.text);
  for (const auto& e : input) {
    if (!e.after.empty()) marks.insert(e.after);
  }
  for (const std::string& m : marks) argv.insert(argv.end(), {"--mark", m});
  shots.clear();
  for (const ShotRequest& shot : kShots) {
    // The first shot becomes "@screen login+10:" followed by the path of login.png, that is, ten
    // frames after that text.
    argv.insert(argv.end(), {"--screenshot", "@" + std::string(shot.after) + "+" + std::to_string(shot.offset) +
                                                 ":" + (dir / shot.file).string()});
    shots.push_back({shot.after, shot.offset});
  }
  argv.insert(argv.end(), o.playerArgs.begin(), o.playerArgs.end());
  return argv;
}

std::string Cell(const std::optional<double>& v, int decimals) {
  if (!v) return "-";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, *v);
  return buffer;
}

// Needs at least one run, and the same rows in the same order in each, since labels come from the
// first run and cells are matched by position. Figures pushes its rows whether or not they have a
// value, which keeps them aligned.
void PrintTable(const std::string& title, const std::vector<std::vector<Figure>>& runs) {
  std::printf("\n%s\n%-34s", title.c_str(), "");
  for (std::size_t r = 0; r < runs.size(); ++r) std::printf("%10s", ("run " + std::to_string(r + 1)).c_str());
  std::printf("%10s\n", "median");
  for (std::size_t row = 0; row < runs.front().size(); ++row) {
    const Figure& first = runs.front()[row];
    std::printf("%-34s", first.label.c_str());
    std::vector<double> values;
    for (const auto& run : runs) {
      std::printf("%10s", Cell(run[row].value, run[row].decimals).c_str());
      // A run without a value prints "-" and is left out of the median: values of 4 and 6 beside
      // one gap give 5.
      if (run[row].value) values.push_back(*run[row].value);
    }
    std::printf("%10s\n",
                Cell(values.empty() ? std::nullopt : std::optional(demo_bench::Median(values)), first.decimals).c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  const Options o = Parse(argc, argv);
  try {
    // Input problems surface here, before the time spent on packing and starting servers.
    if (!fs::exists(o.input)) Fail("no input file " + o.input.string());
    const auto input = demo_bench::ReadInputFile(o.input);
    Pack(o);
    fs::create_directories(o.work);

    // Both servers on loopback for all the runs, as scripts/run-demo starts them.
    Server game = StartServer({Tool(o, "tools/game_server/corvane-game-server").string(), "--rules",
                               (o.source / "game/demo/server.json").string()},
                              o.work / "game.port", o.work / "game-server.txt");
    Server http = StartServer({Tool(o, "tools/http_server/corvane-http-server").string(), "--root",
                               (o.packed / "web").string()},
                              o.work / "http.port", o.work / "http-server.txt");
    // Written after Pack, which may clear the folder, and after both servers listen, as their
    // ports are known only then. It is rewritten on each invocation, also when the pack is reused.
    std::ofstream(o.packed / "data" / "servers.json")
        << "{\"game\": {\"host\": \"127.0.0.1\", \"port\": " << game.port << "}, \"http\": \"http://127.0.0.1:"
        << http.port << "\"}\n";

    // What the Android host activity answers, as scripts/play-demo has it: the device id the login sends.
    std::ofstream(o.work / "host.json")
        << "{\"answers\": {\"getDeviceId\": \"demo-device-0001\", \"getNetworkName\": \"wifi\"}}\n";

    std::vector<std::vector<Figure>> first, second;
    std::vector<std::string> incomplete;
    for (int run = 1; run <= o.runs; ++run) {
      const fs::path persistent = o.work / ("persistent-" + std::to_string(run));
      // Cleared once per pair and not between its two starts: the second start has to find what
      // the first one stored.
      fs::remove_all(persistent);
      fs::create_directories(persistent);
      for (int start = 1; start <= 2; ++start) {
        const fs::path dir = o.work / ("run-" + std::to_string(run) + (start == 1 ? "-first" : "-second"));
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::vector<demo_bench::Shot> shots;
        const auto args = PlayerArgv(o, persistent, dir, input, shots);
        const auto seen = demo_bench::Play(args, dir / "player.txt", std::chrono::seconds(o.timeout));
        // Read after Play returns, when the player has ended. A start that left no report gives an
        // empty one, and its figures come out as "-".
        const auto report = demo_bench::ReadMarksReport(dir / "marks.txt");
        (start == 1 ? first : second).push_back(demo_bench::Figures(seen, report, input, shots));
        // A player can exit with 0 without having reached each screen, so the anchors are checked
        // as well as the exit code.
        std::string missing;
        for (const auto& a : demo_bench::DemoAnchors()) {
          if (!report.marks.count(a.text)) missing += (missing.empty() ? "" : ", ") + a.name;
        }
        // An empty exit code, left by a start stopped at its timeout, also compares unequal to 0
        // and lands here.
        if (seen.exitCode != 0 || !missing.empty())
          incomplete.push_back(dir.filename().string() + ": exit " +
                               (seen.exitCode ? std::to_string(*seen.exitCode) : std::string("none (stopped)")) +
                               (missing.empty() ? "" : ", never logged: " + missing));
        std::fprintf(stderr, "demo_bench: run %d, %s start: exit %s in %.2f s (%s)\n", run,
                     start == 1 ? "first" : "second", seen.exitCode ? std::to_string(*seen.exitCode).c_str() : "none",
                     seen.wallSeconds, (dir / "player.txt").c_str());
      }
    }
    game.process->Stop();
    http.process->Stop();

    std::printf("demo_bench: %s, %d run%s, input %s, player unpaced%s with --fixed-dt 0.016\n", o.packed.c_str(),
                o.runs, o.runs == 1 ? "" : "s", o.input.c_str(), o.fps.empty() ? "" : (" (paced at " + o.fps + " fps)").c_str());
    PrintTable("First start (fresh persistent folder: the update is downloaded)", first);
    PrintTable("Second start (same folder: no update)", second);
    std::printf("\nTimes from the player's start (its main). A screen's load runs from the previous anchor, or\n"
                "from the frame its last scripted input applied (the tap that asks for it), to its anchor, less\n"
                "the frames rendered for screenshots. Frames per second: frames from the table's anchor to the\n"
                "result's over their wall time. Memory: the player's /proc status when the lobby line reached\n"
                "this program. See bench/demo/README.md.\n");

    // Flushed before writing to stderr, so the tables come ahead of the warnings when both streams
    // go to the same place.
    std::fflush(stdout);
    // Figures of a start that failed or stopped short are not figures of the game; say so in the status.
    for (const std::string& line : incomplete) std::fprintf(stderr, "demo_bench: incomplete start %s\n", line.c_str());
    return incomplete.empty() ? 0 : 1;
  } catch (const std::exception& e) {
    Fail(e.what());
  }
}
