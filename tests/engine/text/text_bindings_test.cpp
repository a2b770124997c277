// Scripts measure a string before sizing a widget to it.
#include <gtest/gtest.h>

#include "engine/text/text_layout.h"
#include "tests/bridge/engine_fixture.h"

namespace {

using TextScripts = bridge_test::EngineLuaTest;

// Takes the expected numbers from the C++ call, so script and engine must agree on one layout.
TEST_F(TextScripts, MeasureGivesTheLayoutsOwnWidthHeightAndLines) {
  engine::text::TextSettings s;
  s.size = 24;
  const engine::text::TextExtent one = engine::text::MeasureText("Gold 金币", s);
  char expected[64];
  std::snprintf(expected, sizeof expected, "%g %g 1", one.width, one.height);
  EXPECT_EQ(Run("local w, h, n = Engine.Text.Layout.Measure('Gold 金币', 24); return w .. ' ' .. h .. ' ' .. n"),
            expected);
  // The doubled backslash leaves the escape for Lua to turn into a line feed. The and returns the
  // line count when the heights match, and false otherwise.
  EXPECT_EQ(Run("local _, h2, n = Engine.Text.Layout.Measure('a\\nb', 24); local _, h1 = "
                "Engine.Text.Layout.Measure('a', 24); return (h2 == 2 * h1) and n"),
            "2");
  // Tagged x in rich mode must be as wide as plain x in bold.
  EXPECT_EQ(Run("local w, _, n = Engine.Text.Layout.Measure('<b>x</b>', 24, 0, true); local p = "
                "Engine.Text.Layout.Measure('x', 24, 0, false, 1, Engine.Text.Layout.Bold); return w == p and n"),
            "1");
  EXPECT_EQ(Run("return select(3, Engine.Text.Layout.Measure('', 24))"), "0");
}

}  // namespace
