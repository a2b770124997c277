// A screenshot of a table view scrolled to the middle of a line shows each cell's colour where its data
// index puts it, the lines outside the window empty, and nothing outside the view.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "tests/support/files.h"
#include "tests/support/player_run.h"
#include "tests/support/screenshot.h"

namespace {

using corvane_test::PlayerRunTest;

// A 300x500 view in the middle of the 1280x720 screen (x 490..790, y 110..610, y up), three 100x100 cells
// per line; each cell is coloured by its data index: red = column / 2, green = 1, blue = row % 2. It follows
// kLayoutScript.
constexpr const char* kGame = R"(
local view = Box('View', canvas.rect, V(0.5, 0.5), V(0.5, 0.5), V(0.5, 0.5), V(300, 500))
view.pickable = true
view.sceneObject:AddComponent(Engine.UI.ClipRect)
local viewport = Box('Viewport', view, V(0, 0), V(1, 1), V(0, 1), V(0, 0))
local content = Box('Content', viewport, V(0, 1), V(0, 1), V(0, 1), V(300, 500))
local scroller = view.sceneObject:AddComponent(Engine.UI.Scroller)
scroller.content = content
scroller.viewport = viewport
scroller.horizontal = false
local templ = Box('Cell', canvas.rect, V(0.5, 0.5), V(0.5, 0.5), V(0.5, 0.5), V(100, 100))
templ.sceneObject:AddComponent(Engine.UI.Image)
templ.sceneObject:SetActive(false)
local tv = view.sceneObject:AddComponent(CorvaneFramework.TableView)
tv.maxPerLine = 3
tv.viewCount = 6
tv:InitTableView(templ.sceneObject, 100, function(cell, index)
  local row, column = math.floor(index / 3), index % 3
  cell:GetComponent(Engine.UI.Image).color = Engine.Color(column / 2, 1, row % 2, 1)
end)
local frames = 0
FrameEvents.Update:Add(function()
  frames = frames + 1
  if frames == 10 then content.anchoredPosition = V(0, 250) end
end)
)";

TEST_F(PlayerRunTest, AScreenshotOfAScrolledTableShowsEachCellsColourInItsPlace) {
  Write("Main.lua", std::string(corvane_test::kLayoutScript) + kGame);
  ASSERT_EQ(Pack(dir_ / "src"), 0);
  const auto shot = dir_ / "table.png";
  ASSERT_EQ(Play("--fixed-dt 0.0625 --frames 70 --screenshot 60:" + shot.string()), 0) << PlayerErr() << GameLog();
  const auto screen = corvane_test::Screenshot::Read(shot);
  ASSERT_EQ(screen.Width(), 1280);
  ASSERT_EQ(screen.Height(), 720);
  const auto pixel = [&](int x, int y) { return screen.Rgb(x, y); };
  // Content scrolled up by 250: row r spans screen y 860 - 100r down to 760 - 100r; the window holds rows
  // 2 to 7, so row 7 (y 160..60, clipped at 110) has cells too, and row 1 is above the view.
  struct Case {
    int x, y;
    std::array<int, 3> rgb;
  };
  const Case cases[] = {
      {540, 410, {0, 255, 0}},     // row 4, column 0
      {640, 410, {128, 255, 0}},   // row 4, column 1 (half red rounds to 128 or 127)
      {740, 510, {255, 255, 255}}, // row 3, column 2
      {540, 590, {0, 255, 0}},     // row 2, the part below the view's top edge
      {740, 130, {255, 255, 255}}, // row 7, clipped at the bottom
  };
  for (const Case& c : cases) {
    const auto got = pixel(c.x, c.y);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[static_cast<std::size_t>(i)], c.rgb[static_cast<std::size_t>(i)], 1)
        << c.x << "," << c.y << " channel " << i;
  }
  // Outside the view: nothing of the cells shows (above its top edge, where row 1 would be, and beside it).
  for (auto [x, y] : {std::pair{640, 650}, std::pair{470, 400}, std::pair{640, 90}}) {
    EXPECT_EQ(pixel(x, y)[1], pixel(5, 5)[1]) << x << "," << y;
  }
}

}  // namespace
