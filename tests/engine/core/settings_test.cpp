/*
 * Settings are written to disk and read back by a second engine on the same temporary folder.
 * Values reach the file at the end of a frame, on an explicit Save, or when the engine is
 * destroyed. A file that can't be parsed is set aside instead of stopping the start.
 */
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

#include "tests/engine/core/test_support.h"
#include "tests/support/temp_dir.h"

namespace engine {
namespace {

class SettingsTest : public ::testing::Test {
 protected:
  EngineConfig Config() {
    EngineConfig c;
    c.paths = {dir, dir, dir};
    return c;
  }
  corvane_test::TempDir temp_{"engine-settings"};
  // Initialised from temp_, so it must stay declared after it.
  std::filesystem::path dir = temp_.path();
};

TEST_F(SettingsTest, ValuesSurviveAnEngineRestart) {
  {
    // The inner block destroys this engine before the second one opens the same folder.
    Engine engine(Config());
    Settings& s = engine.GetSettings();
    s.SetInt("ZOLK_BackSound", 1);
    s.SetFloat("volume", 0.5f);
    s.SetString("name", "玩家");
    s.SetInt("gone", 3);
    s.DeleteKey("gone");
    engine.GetLoop().Step(0.02f);  // written at the end of the frame
    EXPECT_FALSE(s.IsDirty());
    // No frame follows this change, so only the engine's teardown can write it.
    s.SetInt("at-shutdown", 9);
  }
  Engine engine(Config());
  Settings& s = engine.GetSettings();
  EXPECT_EQ(s.GetInt("ZOLK_BackSound", 0), 1);
  EXPECT_FLOAT_EQ(s.GetFloat("volume", 0), 0.5f);
  EXPECT_EQ(s.GetString("name"), "玩家");
  EXPECT_EQ(s.GetInt("at-shutdown"), 9);
  EXPECT_FALSE(s.HasKey("gone"));
  // A key of another kind reads as the default.
  EXPECT_EQ(s.GetInt("name", -1), -1);
}

TEST_F(SettingsTest, CorruptFileIsKeptAsideAndTheStoreStartsEmpty) {
  { std::ofstream(dir / Settings::kFileName) << "{not json"; }
  std::vector<std::string> warnings;
  Engine engine(Config());
  EXPECT_FALSE(engine.GetSettings().HasKey("x"));
  EXPECT_TRUE(std::filesystem::exists(dir / "settings.json.corrupt"));
  engine.GetSettings().SetInt("x", 1);
  EXPECT_TRUE(engine.GetSettings().Save());
  EXPECT_TRUE(std::filesystem::exists(dir / Settings::kFileName));
}

}  // namespace
}  // namespace engine
