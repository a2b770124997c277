// A game for exercising the player: what it does is chosen by "mode.txt" in the packaged folder, read
// through the host activity as the real game reads packaged files.
#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "engine/host/host.h"
#include "tools/player/game_scenes.h"

namespace {

// OnStart carries out the modes that need a single action and stores the rest in the fields below;
// OnUpdate then acts on those when their frame comes.
class TestGame : public engine::Component {
 public:
  explicit TestGame(std::string mode) : mode_(std::move(mode)) {}

 protected:
  void OnStart() override {
    engine::Engine& e = GetEngine();
    // The mode is a word followed by its own arguments, for example "late 5"; the branches below
    // go on reading from this stream.
    std::istringstream in(mode_);
    std::string what;
    in >> what;
    // This game starts at once, unless told to start late.
    if (what == "late") {
      in >> startFrame_;
    } else {
      e.GetApplication().MarkGameStarted();
    }
    if (what == "count") {
      // The default of 0 makes the first run log "run 1".
      int runs = e.GetSettings().GetInt("runs", 0) + 1;
      e.GetSettings().SetInt("runs", runs);
      e.GetConsole().Log("run " + std::to_string(runs));
    } else if (what == "quit") {
      in >> quitCode_;
    } else if (what == "error") {
      e.GetConsole().Error("bad thing");
    } else if (what == "multiline") {
      e.GetConsole().Warning("first\nsecond");
    } else if (what == "host") {
      e.GetConsole().Log("device " + engine::host::GetHost(e).Activity().CallString("getDeviceId"));
    } else if (what == "display") {
      const engine::Resolution current = e.GetScreen().CurrentResolution();
      std::string line = "current " + std::to_string(current.width) + "x" + std::to_string(current.height) +
                         " supported";
      for (const engine::Resolution& r : e.GetScreen().SupportedResolutions())
        line += " " + std::to_string(r.width) + "x" + std::to_string(r.height);
      e.GetConsole().Log(line);
    } else if (what == "say") {
      // "say 4 hello 7 bye": logs each word at the end of its frame's update.
      std::uint64_t frame = 0;
      // Reading stops at the first incomplete pair, so a frame number without a word is dropped.
      std::string word;
      while (in >> frame >> word) sayings_.push_back({frame, word});
    } else if (what == "platform") {
      e.GetConsole().Log(std::string("platform ") + engine::PlatformName(e.GetApplication().GetPlatform()) +
                         " screen " + std::to_string(e.GetScreen().Width()) + "x" +
                         std::to_string(e.GetScreen().Height()));
    }
  }
  void OnUpdate() override {
    // Zero means no late start is pending. The reset below makes the game report its start once,
    // although the condition would hold in every later frame.
    if (startFrame_ > 0 && GetEngine().GetTime().Frame() >= startFrame_) {
      GetEngine().GetApplication().MarkGameStarted();
      startFrame_ = 0;
    }
    for (const auto& [frame, word] : sayings_) {
      if (GetEngine().GetTime().Frame() == frame) GetEngine().GetConsole().Log(word);
    }
    // Looks at the whole mode text because the word parsed in OnStart is not kept. It throws in
    // every update.
    if (mode_.starts_with("throw")) throw std::runtime_error("update broke");
    // -1 stands for no quit requested, so "quit 0" still ends the run, with code 0.
    if (quitCode_ >= 0 && GetEngine().GetTime().Frame() == 3) GetEngine().GetApplication().Quit(quitCode_);
  }
  void OnDestroy() override {
    // Logged on the way out, which lets a test read how many frames the run had.
    GetEngine().GetConsole().Log("frames " + std::to_string(GetEngine().GetTime().Frame()));
  }

 private:
  std::string mode_;
  int quitCode_ = -1;
  std::uint64_t startFrame_ = 0;
  std::vector<std::pair<std::uint64_t, std::string>> sayings_;
};

}  // namespace

void RegisterGameScenes(engine::Engine& engine) {
  // The callback holds a reference to the engine, which must therefore outlive the registered
  // scene. mode.txt is read when the scene is built, not on registration.
  engine.GetScenes().Register("Start", [&engine](engine::Scene&) {
    std::string mode =
        engine::host::GetHost(engine).Activity().CallString("getFileText", {std::string("mode.txt")});
    engine::SceneObject::Create("TestGame")->AddComponent<TestGame>(mode);
  });
}
