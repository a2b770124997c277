// A 720x1280 overlay-canvas screen (one layout unit is one pixel) whose persistent folder is a fresh temp
// directory, with a Lua state that has the engine's, the capture's and the shapes' script surface.
#pragma once

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bridge/binder.h"
#include "bridge/engine_bindings.h"
#include "bridge/lua_error.h"
#include "bridge/lua_state.h"
#include "engine/ui/graphics/image.h"
#include "framework/ui/capture/capture_bindings.h"
#include "framework/ui/shapes/shapes_bindings.h"
#include "tests/engine/ui/ui_fixture.h"
#include "tests/support/temp_dir.h"

namespace CorvaneFramework::testing {

// Tests build a screen with the graphics helpers, run Lua through Run, then look at the files and
// console messages it left. Relative names in the helpers refer to the persistent folder.
class CaptureTest : public engine::testing::UiTest {
 protected:
  CaptureTest() {
    // Redirected before any script runs, so what a test writes there vanishes with the temp
    // directory.
    engine_->GetPaths().persistentPath = dir_.path();
    bridge::Binder binder(state_);
    bridge::RegisterEngineBindings(binder);
    RegisterCaptureBindings(binder);
    RegisterShapeBindings(binder);
  }
  // Gives the first result as text. No result and a nil both read "nil", and a Lua error becomes
  // "error: " plus its message, so tests can compare failures as strings.
  std::string Run(const std::string& code) {
    try {
      auto results = state_.DoString(code, "@case.lua");
      if (results.empty() || results.front().IsNil()) return "nil";
      return results.front().String();
    } catch (const bridge::LuaError& e) {
      return "error: " + e.Message();
    }
  }
  template <class G>
  G* MakeGraphic(const std::string& name, engine::Vector2 center, engine::Vector2 size,
                 engine::Color color = engine::Color::White()) {
    engine::LayoutRect* r = MakeBox(name, nullptr, center, size);
    G* g = r->Owner().template AddComponent<G>();
    g->SetColor(color);
    return g;
  }
  // White screen with a red box centred at (200, 300), 100 x 60.
  void WhiteWithRed() {
    // The box centred at (360, 640) covers the whole screen; the red one spans x 150 to 250 and y
    // 270 to 330.
    MakeGraphic<engine::TextureImage>("Back", {360, 640}, {720, 1280});
    red = MakeGraphic<engine::Image>("Red", {200, 300}, {100, 60}, {1, 0, 0, 1});
  }
  // A file that cannot be opened gives an empty vector, the same as an empty file; Exists tells
  // them apart.
  std::vector<std::uint8_t> Bytes(const std::string& name) {
    std::ifstream in(dir_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  bool Exists(const std::string& name) { return std::filesystem::exists(dir_ / name); }
  std::string PathOf(const std::string& name) { return (dir_ / name).string(); }
  int ConsoleCount(engine::MessageType type, const std::string& text) {
    int n = 0;
    // The comparison adds 1 or 0, so a message counts once however often it contains the text.
    for (const auto& m : messages_) n += m.type == type && m.text.find(text) != std::string::npos;
    return n;
  }

  corvane_test::TempDir dir_;
  // As a member of the derived class, the Lua state is destroyed before the base fixture and its
  // engine.
  bridge::LuaState state_;
  // Null until WhiteWithRed has run.
  engine::Image* red = nullptr;
};

// The margins accept slightly altered colours: (230, 40, 40) still passes. Alpha is not looked at.
inline bool IsRed(engine::Rgba8 p) {
  return p.r > 200 && p.g < 60 && p.b < 60;
}
inline bool IsWhite(engine::Rgba8 p) {
  return p.r > 200 && p.g > 200 && p.b > 200;
}

}  // namespace CorvaneFramework::testing
