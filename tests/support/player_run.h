// The real tools end to end: a packed game in a temporary folder, played by corvane-player.
// Header-only: the test program that includes it is declared with corvane_test_plays (tests/CMakeLists.txt),
// which gives it the two binaries' paths as CORVANE_PACK and CORVANE_PLAYER.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace corvane_test {

class PlayerRunTest : public ::testing::Test {
 protected:
  PlayerRunTest() : dir_(temp_.path()) {
    std::filesystem::create_directories(dir_ / "src");
    std::filesystem::create_directories(dir_ / "data");
    std::filesystem::create_directories(dir_ / "persistent");
  }

  void Write(const std::string& name, const std::string& text) {
    corvane_test::WriteText(dir_ / "src" / name, text);
  }
  int Pack(const std::filesystem::path& src, const std::string& flags = "") {
    return corvane_test::Shell(std::string(CORVANE_PACK) + " scripts " + src.string() + " " +
                               (dir_ / "data").string() + " " + flags + " >/dev/null 2>" +
                               (dir_ / "pack.err").string());
  }
  int Play(const std::string& extra = "--fixed-dt 0.016 --frames 600") {
    return corvane_test::Shell(std::string(CORVANE_PLAYER) + " --data " + (dir_ / "data").string() +
                               " --persistent " + (dir_ / "persistent").string() + " " + extra +
                               " >/dev/null 2>" + (dir_ / "player.err").string());
  }
  std::string GameLog() const { return corvane_test::ReadText(dir_ / "persistent" / "Log" / "game.log"); }
  std::string PlayerErr() const { return corvane_test::ReadText(dir_ / "player.err"); }

  corvane_test::TempDir temp_{"corvane-player-run"};
  std::filesystem::path dir_;
};

// The start of a game script that lays out UI on the boot's canvas: `V` is Engine.Vector2, `canvas` the
// canvas, and Box(name, parent, low, high, pivot, size) a LayoutRect under `parent` at its anchored origin.
inline constexpr const char* kLayoutScript = R"(
local V = Engine.Vector2
local canvas = Engine.SceneObject.FindWithTag('UICanvas'):GetComponent(Engine.UI.Canvas)
local function Box(name, parent, low, high, pivot, size)
  local o = Engine.SceneObject(name)
  o.transform:SetParent(parent.transform, false)
  local r = o:AddComponent(Engine.UI.LayoutRect)
  r:SetAnchors(low, high)
  r.pivot = pivot
  r.sizeBeyondAnchors = size
  r.anchoredPosition = V(0, 0)
  return r
end
)";

}  // namespace corvane_test
