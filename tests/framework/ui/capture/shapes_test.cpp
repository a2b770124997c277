// The drawn polygon and the skewed image: their meshes, what the screen shows, and their script surface.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/ui/graphics/canvas_drawing.h"
#include "framework/ui/shapes/draw_polygon.h"
#include "framework/ui/shapes/ui_skew_image.h"
#include "tests/framework/ui/capture/capture_fixture.h"

namespace CorvaneFramework::testing {
namespace {

using engine::Vector3;

// Half the absolute cross product is summed per triangle, so the winding does not matter, but
// overlapping triangles count twice. A mesh without indices gives 0.
double MeshArea(const engine::Mesh& mesh) {
  double area = 0;
  const auto idx = mesh.Indices();
  for (std::size_t t = 0; t + 2 < idx.size(); t += 3) {
    const Vector3 a = mesh.Vertex(static_cast<int>(idx[t])).position;
    const Vector3 b = mesh.Vertex(static_cast<int>(idx[t + 1])).position;
    const Vector3 c = mesh.Vertex(static_cast<int>(idx[t + 2])).position;
    area += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2.0;
  }
  return area;
}

class ShapesTest : public CaptureTest {};

TEST_F(ShapesTest, HexagonFansFromTheCentreWithTheClosingTriangle) {
  MakeGraphic<engine::TextureImage>("Back", {360, 640}, {720, 1280});
  auto* poly = MakeGraphic<DrawPolygon>("Radar", {360, 640}, {400, 400});
  state_.SetGlobal("radar", engine::Handle<DrawPolygon>(poly));
  // InitHexagnal(100) makes a hexagon of radius 200, and a value of 1 puts a corner at the full
  // radius. Corner 1 is the one pointing right, hence (200, 0).
  ASSERT_EQ(Run(R"(
    radar:InitVertexs(6)
    radar:InitHexagnal(100)
    for i = 0, 5 do radar:SetHexagnalVerValue(1, i) end
    radar:Refresh()
    local v = radar:GetVertexAt(1)
    return string.format('%g %g', v.x, v.y))"),
            "200 0");
  Frame();
  const engine::Mesh& mesh = poly->GetMesh();
  ASSERT_EQ(mesh.VertexCount(), 7);
  ASSERT_EQ(mesh.TriangleCount(), 6);
  const auto idx = mesh.Indices();
  // Vertex 0 is the centre and the corners follow as 1..6. Triangle k joins the centre, corner k
  // and the next corner; the sixth has to wrap round to corner 1 or the fan would stay open.
  for (int k = 1; k <= 6; ++k) {
    EXPECT_EQ(idx[3 * (k - 1)], 0u);
    EXPECT_EQ(idx[3 * (k - 1) + 1], static_cast<unsigned>(k));
    EXPECT_EQ(idx[3 * (k - 1) + 2], static_cast<unsigned>(k == 6 ? 1 : k + 1));
  }
  // A regular hexagon of radius 200 (with the chart's 1.732 for the square root of 3).
  EXPECT_NEAR(MeshArea(mesh), 6 * 200.0 * 173.2 / 2, 1.0);
  EXPECT_EQ(mesh.Vertex(0).color, (engine::Color{0, 0, 0, 1}));
  // Drawn around the element's origin, in the default opaque black; outside the corners stays white.
  engine::Texture& screen = engine::RenderScreen(*engine_);
  const auto at = [&](int x, int y) { return screen.GetPixel(x, 1279 - y); };
  EXPECT_TRUE((at(360, 640) == engine::Rgba8{0, 0, 0, 255}));
  EXPECT_TRUE((at(360 + 190, 640) == engine::Rgba8{0, 0, 0, 255}));
  EXPECT_TRUE(IsWhite(at(360 + 210, 640)));
  // This point lies inside the 400 x 400 element but outside the hexagon, whose edge is at about x
  // 108 at height 160. The fill follows the corners and not the element's rectangle.
  EXPECT_TRUE(IsWhite(at(360 + 180, 640 + 160)));
}

TEST_F(ShapesTest, CornerEditsAndTheirLimits) {
  auto* poly = MakeGraphic<DrawPolygon>("Radar", {360, 640}, {400, 400});
  state_.SetGlobal("radar", engine::Handle<DrawPolygon>(poly));
  // The cases run in order on one polygon, and those that succeed bring their own points. A value
  // of 0.5 halves the radius of 200 to 100, and an edit replaces x and y but keeps z, here 7.
  // Indexes 6 and -1 are no hexagon corners and are ignored, while corner 4 exists but has no
  // point in a list of 2, which is an error.
  struct Case {
    const char* code;
    const char* want;
  } cases[] = {
      {"radar:InitVertexs(6); radar:InitHexagnal(100); radar:SetHexagnalVerValue(0.5, 1)"
       "; local v = radar:GetVertexAt(1); return v.x .. ' ' .. v.y",
       "100 0"},
      {"radar:SetVertexs({Engine.Vector3(1, 2, 7)}); radar:InitHexagnal(10); radar:SetHexagnalVerValue(1, 0)"
       "; local v = radar:GetVertexAt(0); return string.format('%g %g %g', v.x, v.y, v.z)",
       "10 -17.32 7"},
      {"radar:InitVertexs(6); radar:SetHexagnalVerValue(1, 6); radar:SetHexagnalVerValue(1, -1)"
       "; local v = radar:GetVertexAt(5); return v.x .. ' ' .. v.y",
       "0 0"},
      {"radar:InitVertexs(-1)", "error: InitVertexs failed: -1 points"},
      {"radar:InitVertexs(2); return radar:GetVertexAt(2)", "error: GetVertexAt failed: no point 2 of 2"},
      {"radar:InitVertexs(2); radar:SetHexagnalVerValue(1, 4)",
       "error: SetHexagnalVerValue failed: no corner 4 of 2"},
  };
  for (const Case& c : cases) {
    const std::string got = Run(c.code);
    // Error texts are looked for inside the result, since a script error may carry more around
    // them; 7 is the length of the "error: " mark. Other results must match exactly.
    if (std::string_view(c.want).starts_with("error: "))
      EXPECT_NE(got.find(c.want + 7), std::string::npos) << c.code << " gave " << got;
    else
      EXPECT_EQ(got, c.want) << c.code;
  }
  // The messages of all the cases are counted together, so 2 is a lower bound and not an exact
  // number.
  EXPECT_GE(std::count_if(messages_.begin(), messages_.end(),
                          [](const auto& m) { return m.text.rfind("当前的位置 ", 0) == 0; }),
            2);
}

TEST_F(ShapesTest, ThreePointsOrFewerDrawTheFixedSquareAndBadPointsDoNotCrash) {
  auto* poly = MakeGraphic<DrawPolygon>("Radar", {360, 640}, {400, 400});
  // The triangle given here is not what gets drawn: with three points the mesh is a square from
  // 100 to 120 on both axes, so its area is 20 x 20 = 400.
  poly->SetVertexs({{0, 50, 0}, {50, -50, 0}, {-50, -50, 0}});
  poly->Refresh();
  const engine::Mesh& square = poly->GetMesh();
  ASSERT_EQ(square.VertexCount(), 4);
  EXPECT_EQ(square.TriangleCount(), 2);
  EXPECT_DOUBLE_EQ(MeshArea(square), 400.0);
  EXPECT_EQ(square.Vertex(0).position, (Vector3{100, 100, 0}));
  EXPECT_EQ(square.Vertex(2).position, (Vector3{120, 120, 0}));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Five points pass the limit of the fixed square and take the fan path, so the mesh has the
  // centre plus five corners even with NaN and huge coordinates.
  poly->SetVertexs({{nan, 0, 0}, {50, nan, 0}, {0, 50, 0}, {-50, 0, 0}, {1e30f, -1e30f, 0}});
  poly->Refresh();
  Frame();
  EXPECT_EQ(poly->GetMesh().VertexCount(), 6);
  // No pixel is checked; the drawing merely has to return with such points in the mesh.
  engine::RenderScreen(*engine_);
}

TEST_F(ShapesTest, SkewedImageMovesEachCornerByItsOffset) {
  MakeGraphic<engine::TextureImage>("Back", {360, 640}, {720, 1280});
  auto* skew = MakeGraphic<UISkewImage>("Skew", {360, 640}, {100, 100}, {1, 0, 0, 1});
  state_.SetGlobal("skew", engine::Handle<UISkewImage>(skew));
  // Corners can be set through their properties or by number with ResetOffset. Number 0 is the
  // bottom left, and 7 lands on the bottom right, as the -20 read back shows.
  ASSERT_EQ(Run(R"(
    skew.OffsetLeftTop = Engine.Vector3(100, 0, 0)
    skew.OffsetRightTop = Engine.Vector3(100, 0, 0)
    skew:ResetOffset(Engine.Vector3(0, -10, 0), 0)
    skew:ResetOffset(Engine.Vector3(0, -20, 0), 7)
    local o = skew.OffsetRightButtom
    return string.format('%g %g %g', skew.OffsetLeftTop.x, o.y, skew.OffsetLeftButtom.y))"),
            "100 -20 -10");
  Frame();
  const engine::Mesh& mesh = skew->GetMesh();
  ASSERT_EQ(mesh.VertexCount(), 4);
  // Bottom-left, top-left, top-right, bottom-right of the -50..50 square, each moved.
  const Vector3 want[] = {{-50, -60, 0}, {50, 50, 0}, {150, 50, 0}, {50, -70, 0}};
  // Exact comparison works because the offsets are whole numbers: the bottom right (50, -50) moved
  // by (0, -20) is (50, -70).
  for (int i = 0; i < 4; ++i) EXPECT_EQ(mesh.Vertex(i).position, want[i]) << i;
  // On screen the top edge leans right: near the top the picture is right of the element.
  engine::Texture& screen = engine::RenderScreen(*engine_);
  const auto at = [&](int x, int y) { return screen.GetPixel(x, 1279 - y); };
  EXPECT_TRUE(IsRed(at(360 + 130, 640 + 45)));
  // This point is inside the unskewed square, whose left side is at -50. At height 45 the moved
  // left edge has reached about x 45, so the backdrop shows here.
  EXPECT_TRUE(IsWhite(at(360 - 40, 640 + 45)));
  EXPECT_TRUE(IsRed(at(360 - 30, 640 - 45)));
}

}  // namespace
}  // namespace CorvaneFramework::testing
