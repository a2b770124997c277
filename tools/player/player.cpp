#include "tools/player/player.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/engine.h"
#include "engine/host/host.h"
#include "engine/host/host_stand_in.h"
#include "tools/player/game_scenes.h"
#include "tools/player/player_options.h"

namespace player {
namespace {

std::atomic<int> g_signal{0};

void OnSignal(int sig) {
  g_signal.store(sig);
}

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

int Run(const Options& o) {
  engine::EngineConfig config;
  config.paths = {o.data, o.data, o.persistent};
  config.platform = o.platform;
  config.screenWidth = o.screenWidth;
  config.screenHeight = o.screenHeight;
  engine::Engine engine(config);
  engine::Console& console = engine.GetConsole();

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

    float dt;
    if (o.fixedDt) {
      dt = static_cast<float>(*o.fixedDt);
    } else {
      double fps = o.fps ? *o.fps : (app.TargetFrameRate() > 0 ? app.TargetFrameRate() : 60);
      nextFrame += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
      auto now = Clock::now();
      if (nextFrame > now) {
        std::this_thread::sleep_until(nextFrame);
      } else {
        nextFrame = now;  // behind: do not try to catch up with a burst of frames
      }
      now = Clock::now();
      dt = frames == 0 ? static_cast<float>(1.0 / fps) : std::chrono::duration<float>(now - last).count();
      last = now;
    }
    loop.Step(dt);
    ++frames;
    if (app.QuitRequested()) break;
  }
  engine.Shutdown();

  int code = app.QuitRequested() ? app.ExitCode() : 0;
  if (g_signal.load() != 0 && !app.QuitRequested()) code = 128 + g_signal.load();
  if (o.failOnError && failed.load()) code = 70;
  return code;
}

}  // namespace

int RunPlayer(const std::vector<std::string>& args) {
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
  return Run(*options);
}

}  // namespace player
