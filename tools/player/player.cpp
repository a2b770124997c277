#include "tools/player/player.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <memory>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/console_marks.h"
#include "engine/core/engine.h"
#include "engine/host/host.h"
#include "engine/host/host_stand_in.h"
#include "engine/text/font.h"
#include "tools/player/game_scenes.h"
#include "tools/player/input_feed.h"
#include "tools/player/marks_report.h"
#include "tools/player/player_options.h"
#include "tools/player/screenshots.h"

namespace player {
namespace {

std::atomic<int> g_signal{0};
std::atomic<engine::FrameWatch*> g_watch{nullptr};

// Asks the run to stop: between frames the loop sees the flag, inside a frame the script watchdog does.
// A second signal is not waited for: the handlers are back to the default, which ends the process.
void OnSignal(int sig) {
  g_signal.store(sig);
  if (engine::FrameWatch* watch = g_watch.load()) watch->RequestStop(sig);
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
}

// Keeps the signal handlers pointed at this run's frame watch while it lasts.
struct WatchedRun {
  explicit WatchedRun(engine::FrameWatch& watch) { g_watch.store(&watch); }
  ~WatchedRun() { g_watch.store(nullptr); }
};

// One line per message: a multi-line text keeps its line breaks as "\n".
std::string OneLine(const engine::ConsoleMessage& m) {
  std::string line = "[";
  line += engine::MessageTypeName(m.type);
  line += "] ";
  for (char c : m.text) {
    if (c == '\n') {
      line += "\\n";
    } else if (c != '\r') {
      line += c;
    }
  }
  line += '\n';
  return line;
}

int Run(const Options& o, std::chrono::steady_clock::time_point programStart) {
  engine::EngineConfig config;
  config.paths = {o.data, o.data, o.persistent};
  config.platform = o.platform;
  config.screenWidth = o.screenWidth;
  config.screenHeight = o.screenHeight;
  engine::Engine engine(config);
  engine::Console& console = engine.GetConsole();
  // The display offers the screen it was given, so that what the game reads as the display's modes (and
  // the resolutions it derives from them) match the screen of the run.
  engine.GetScreen().SetSupportedResolutions({engine.GetScreen().CurrentResolution()});
  engine::FrameWatch& watch = engine.GetApplication().Watch();
  watch.SetTimeout(o.frameTimeout);
  WatchedRun watched(watch);

  std::mutex outMutex;
  std::atomic<bool> failed{false};
  console.Subscribe([&](const engine::ConsoleMessage& m) {
    if (m.type == engine::MessageType::kError || m.type == engine::MessageType::kException ||
        m.type == engine::MessageType::kAssert) {
      failed.store(true);
    }
    std::string line = OneLine(m);
    std::lock_guard lock(outMutex);
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
  });

  // The fonts open at start-up, so a missing font file is one clear error naming it rather than a failure
  // at the first text a game shows.
  try {
    engine::text::Font::Default();
  } catch (const engine::text::FontError& e) {
    console.Error(e.what());
  }

  engine::Application& app = engine.GetApplication();
  if (!o.input.empty()) app.SetLaunchOption("input", o.input.string());
  if (!o.hostConfig.empty()) app.SetLaunchOption("host-config", o.hostConfig.string());
  // Made here, on the main thread, before anything may post host messages from its own threads.
  engine::host::Host& host = engine::host::GetHost(engine);
  if (!o.hostConfig.empty()) {
    try {
      host.LoadConfig(o.hostConfig);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "corvane-player: %s\n", e.what());
      return 2;
    }
  }

  if (!o.input.empty()) {
    std::string error;
    if (!FeedInputFile(engine, o.input, error)) {
      std::fprintf(stderr, "corvane-player: %s\n", error.c_str());
      return 2;
    }
  }

  // Before the game: screenshots anchored on log lines watch the console from its first message on.
  Screenshots screenshots(engine, o.screenshots);
  std::unique_ptr<MarksReport> report;
  if (!o.marksReport.empty()) {
    std::vector<std::string> texts = o.marks;
    for (const ScreenshotRequest& shot : o.screenshots) {
      if (!shot.after.empty()) texts.push_back(shot.after);
    }
    report = std::make_unique<MarksReport>(engine, texts, o.marksReport, programStart);
    if (!report->Ok()) {
      std::fprintf(stderr, "corvane-player: cannot write the marks report '%s'\n", o.marksReport.c_str());
      return 2;
    }
  }
  RegisterGameScenes(engine);
  if (!engine.GetScenes().Load("Start")) {
    std::fprintf(stderr, "corvane-player: the start scene could not be loaded\n");
    return 1;
  }

  using Clock = std::chrono::steady_clock;
  const auto started = Clock::now();
  auto last = started;
  auto nextFrame = started;
  long long frames = 0;
  engine::Loop& loop = engine.GetLoop();
  while (true) {
    if (o.frames && frames >= *o.frames) break;
    if (o.seconds) {
      // Counted in double from the command line's value, not from the engine's single-precision deltas.
      double elapsed = o.fixedDt ? static_cast<double>(frames) * *o.fixedDt
                                 : std::chrono::duration<double>(Clock::now() - started).count();
      // A tiny tolerance so that N frames of S/N seconds are exactly S, not S plus a frame.
      if (elapsed + 1e-9 >= *o.seconds) break;
    }
    if (g_signal.load() != 0) break;

    // Paced at the frame rate unless a fixed dt runs alone (as fast as it can); with --fps too, engine
    // time still advances by the fixed dt, so real sockets and servers keep up with engine-time timeouts.
    float dt = o.fixedDt ? static_cast<float>(*o.fixedDt) : 0.0f;
    if (!o.fixedDt || o.fps) {
      double fps = o.fps ? *o.fps : (app.TargetFrameRate() > 0 ? app.TargetFrameRate() : 60);
      nextFrame += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
      auto now = Clock::now();
      if (nextFrame > now) {
        std::this_thread::sleep_until(nextFrame);
      } else {
        nextFrame = now;  // behind: do not try to catch up with a burst of frames
      }
      now = Clock::now();
      if (!o.fixedDt)
        dt = frames == 0 ? static_cast<float>(1.0 / fps) : std::chrono::duration<float>(now - last).count();
      last = now;
    }
    watch.BeginFrame(frames + 1);
    loop.Step(dt);
    watch.EndFrame();
    ++frames;
    if (report) report->FrameEnded(engine.GetTime().Frame());
    if (app.QuitRequested() || watch.TimedOutFrame() != 0) break;
  }
  for (const std::string& missed : screenshots.Missed()) {
    std::fprintf(stderr, "corvane-player: warning: %s\n", missed.c_str());
  }
  if (const auto* marks = engine.GetServices().Find<engine::ConsoleMarks>()) {
    for (const std::string& text : marks->Waiting()) {
      std::fprintf(stderr,
                   "corvane-player: warning: input after \"%s\" not applied: the run ended before a console "
                   "message contained it\n",
                   text.c_str());
    }
  }
  if (report && !report->Finish())
    std::fprintf(stderr, "corvane-player: warning: the marks report '%s' could not be written whole\n",
                 o.marksReport.c_str());
  engine.Shutdown();

  int code = app.QuitRequested() ? app.ExitCode() : 0;
  if (o.failOnError && failed.load()) code = 70;
  // Stopping a script for a signal raises an error in it; the run still ended because it was interrupted.
  if (g_signal.load() != 0 && !app.QuitRequested()) code = 128 + g_signal.load();
  // A frame that had to be stopped is a failure of the run whatever else happened.
  if (watch.TimedOutFrame() != 0) code = 70;
  if (!app.GameStarted()) {
    std::fprintf(stderr, "corvane-player: warning: the run ended before the game started\n");
    if (o.failOnError && code == 0) code = 70;
  }
  return code;
}

}  // namespace

int RunPlayer(const std::vector<std::string>& args) {
  const auto programStart = std::chrono::steady_clock::now();
  std::string error;
  auto options = ParseOptions(args, error);
  if (!options) {
    std::fprintf(stderr, "corvane-player: %s\n", error.c_str());
    return 2;
  }
  if (options->help) {
    std::printf("%s\n", Usage());
    return 0;
  }
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  return Run(*options, programStart);
}

}  // namespace player
