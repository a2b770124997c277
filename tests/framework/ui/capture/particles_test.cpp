// Live particles as UI quads: rotation, sizes, sprite-sheet frames, the buffer bound and the element's
// creation rule.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/fx/particle_system.h"
#include "engine/ui/graphics/canvas_drawing.h"
#include "framework/ui/shapes/particle2ui.h"
#include "tests/framework/ui/capture/capture_fixture.h"

namespace CorvaneFramework::testing {
namespace {

using engine::Vector3;

// z is not compared, so the wanted corners can say 0 although the particle in the first test sits
// at z 5. The tolerance absorbs rounding from the rotation.
void ExpectNear(Vector3 got, Vector3 want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-4) << what;
  EXPECT_NEAR(got.y, want.y, 1e-4) << what;
}

TEST(ParticleQuads, AStillParticleIsAnAxisAlignedSquareAndARotatedOneTurnsAQuarter) {
  // A size of 8 around (10, 20) reaches 4 to each side, giving x 6..14 and y 16..24. The corners
  // start at the bottom left and go up first.
  struct Case {
    float rotation;
    Vector3 corners[4];
  } cases[] = {
      {0, {{6, 16, 0}, {6, 24, 0}, {14, 24, 0}, {14, 16, 0}}},
      // 90 degrees turns the quad clockwise in y-up space: each corner takes the next one's place.
      {90, {{6, 24, 0}, {14, 24, 0}, {14, 16, 0}, {6, 16, 0}}},
      {180, {{14, 24, 0}, {14, 16, 0}, {6, 16, 0}, {6, 24, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rotation);
    // A new mesh per case keeps the counts of 4 vertices and 2 triangles independent of the cases
    // before.
    engine::Mesh mesh;
    UiParticle p{{10, 20, 5}, {1, 0.5f, 0, 0.25f}, 8, c.rotation, 1, 2};
    AddParticleQuads(mesh, std::span<const UiParticle>(&p, 1), {}, {});
    ASSERT_EQ(mesh.VertexCount(), 4);
    ASSERT_EQ(mesh.TriangleCount(), 2);
    for (int i = 0; i < 4; ++i) ExpectNear(mesh.Vertex(i).position, c.corners[i], "corner");
    EXPECT_EQ(mesh.Vertex(2).color, p.color);
    // Texture coordinates belong to the vertex number and not to the place on screen: vertex 1
    // keeps the picture's (0, 1) at each rotation, so the picture turns together with the quad.
    EXPECT_EQ(mesh.Vertex(1).uv, (engine::Vector2{0, 1}));
  }
}

TEST(ParticleQuads, SpriteSheetFramesFollowTheLife) {
  // A default rectangle spans 0..1 on both axes, which is also what a disabled sheet must return.
  const UiParticleUv whole;
  using A = UiParticleSheet::Animation;
  // The elapsed share of the life, 1 - remaining / start, picks the frame. With 0.25 left of 2 it
  // is 0.875, and times 8 tiles that is frame 7: column 3 of row 1, so x runs 0.75..1 and y
  // 0.5..1. A single row multiplies by its 4 tiles instead: half-way is column 2.
  struct Case {
    UiParticleSheet sheet;
    float remaining, start;
    UiParticleUv want;
  } cases[] = {
      // 4 x 2 tiles, whole sheet, once over the life: half-way is frame 4, column 0 of row 1.
      {{true, 4, 2, A::kWholeSheet, 0, 1}, 1, 2, {0, 0.5f, 0.25f, 1}},
      {{true, 4, 2, A::kWholeSheet, 0, 1}, 2, 2, {0, 0, 0.25f, 0.5f}},
      {{true, 4, 2, A::kWholeSheet, 0, 1}, 0.25f, 2, {0.75f, 0.5f, 1, 1}},
      // Twice over the life: half-way starts again at frame 0.
      {{true, 4, 2, A::kWholeSheet, 0, 2}, 1, 2, {0, 0, 0.25f, 0.5f}},
      // One row: frame := column + row * tiles x.
      {{true, 4, 2, A::kSingleRow, 1, 1}, 1, 2, {0.5f, 0.5f, 0.75f, 1}},
      // A start lifetime of 0 is the start of the life; tiles below 1 are 1.
      {{true, 4, 2, A::kWholeSheet, 0, 1}, 1, 0, {0, 0, 0.25f, 0.5f}},
      {{true, 0, -3, A::kWholeSheet, 0, 1}, 1, 2, {0, 0, 1, 1}},
      {{false, 4, 2, A::kWholeSheet, 0, 1}, 1, 2, {0, 0, 1, 1}},
  };
  for (const Case& c : cases) {
    UiParticle p;
    p.remainingLifetime = c.remaining;
    p.startLifetime = c.start;
    const UiParticleUv got = ParticleFrameUv(p, c.sheet, whole);
    EXPECT_FLOAT_EQ(got.x0, c.want.x0);
    EXPECT_FLOAT_EQ(got.y0, c.want.y0);
    EXPECT_FLOAT_EQ(got.x1, c.want.x1);
    EXPECT_FLOAT_EQ(got.y1, c.want.y1);
  }
}

class Particle2UITest : public CaptureTest {};

TEST_F(Particle2UITest, DrawsWhatTheReaderGivesBoundedByTheBufferAndOffWithoutASystem) {
  // The white backdrop makes the gaps between particles readable as white pixels.
  MakeGraphic<engine::TextureImage>("Back", {360, 640}, {720, 1280});
  engine::LayoutRect* rect = MakeBox("Fx", nullptr, {360, 640}, {10, 10});
  // The system has to be on the object before Particle2UI is added; the end of this test shows
  // that the element otherwise switches itself off.
  rect->Owner().AddComponent<engine::ParticleSystem>();
  auto* ui = rect->Owner().AddComponent<Particle2UI>();
  ui->SetColor({0, 0, 1, 1});
  int asked = 0;
  // Asked for far more than the buffer holds: the count is bounded by it.
  ui->SetReader(
      [&](std::span<UiParticle> out) {
        asked = static_cast<int>(out.size());
        for (std::size_t i = 0; i < out.size(); ++i)
          out[i] = UiParticle{{static_cast<float>(i) * 30, 0, 0}, {0, 0, 1, 1}, 20, 0, 1, 1};
        // The claimed count is far above the 3 slots of the span, so the element must cut it down
        // before it reads. Three particles of four corners give the 12 vertices below.
        return 100000;
      },
      3, true);
  Frame();
  // Taken after the first frame, so any growth comes from the second one, in which neither reader
  // nor settings change.
  const std::uint64_t builds = ui->RebuildCount();
  EXPECT_EQ(asked, 3);
  EXPECT_EQ(ui->GetMesh().VertexCount(), 12);
  Frame();
  EXPECT_GT(ui->RebuildCount(), builds);  // rebuilt every frame, particles move
  engine::Texture& screen = engine::RenderScreen(*engine_);
  const auto at = [&](int x, int y) { return screen.GetPixel(x, 1279 - y); };
  // Particles 20 wide at 0, 30 and 60 from the element cover x 350..370, 380..400 and 410..430.
  // That leaves 375 in the first gap and 450 past the last one.
  for (int x : {360, 390, 420}) EXPECT_EQ(at(x, 640), (engine::Rgba8{0, 0, 255, 255})) << x;
  EXPECT_TRUE(IsWhite(at(375, 640)));
  EXPECT_TRUE(IsWhite(at(450, 640)));

  auto* lone = MakeBox("Lone", nullptr, {10, 10}, {10, 10})->Owner().AddComponent<Particle2UI>();
  EXPECT_FALSE(lone->IsEnabled());
}

TEST_F(Particle2UITest, TheElementMovesItsSystemOnInRealTimeAndSizesItsBufferByIt) {
  engine::LayoutRect* rect = MakeBox("Fx", nullptr, {100, 200}, {10, 10});
  auto* system = rect->Owner().AddComponent<engine::ParticleSystem>();
  // Set before the component is added, because the buffer size is checked straight afterwards with
  // no frame in between.
  system->Main().maxParticles = 7;
  auto* ui = rect->Owner().AddComponent<Particle2UI>();
  EXPECT_EQ(ui->BufferSize(), 7u);
  // At scale 0 the game's time stands still, so the two frames of progress below can only come
  // from unscaled time.
  engine_->GetTime().SetScale(0);
  const double before = system->PlaybackTime();
  Frame(2);
  EXPECT_DOUBLE_EQ(system->PlaybackTime() - before, 2 * kDt);
}

TEST_F(Particle2UITest, WorldParticlesAreSeenFromTheElementAndShapeScalingDividesByTheCanvasScale) {
  engine::LayoutRect* rect = MakeBox("Fx", nullptr, {100, 200}, {10, 10});
  rect->Owner().AddComponent<engine::ParticleSystem>();
  auto* ui = rect->Owner().AddComponent<Particle2UI>();
  // The last argument is false, so positions are taken as world ones and converted: (110, 220)
  // seen from an element at (100, 200) is (10, 20). With size 2 the first corner lies one unit
  // lower on both axes, at (9, 19).
  ui->SetReader(
      [](std::span<UiParticle> out) {
        out[0] = UiParticle{{110, 220, 0}, engine::Color::White(), 2, 0, 1, 1};
        return 1;
      },
      1, false);
  ExpectNear(ui->GetMesh().Vertex(0).position, {9, 19, 0}, "world to local");
  // Scale 2 divides the position but not the size: (10, 20) becomes (5, 10), and the half size of
  // 1 still comes off in full, giving (4, 9). Scales of 0 and below leave the position undivided.
  struct Case {
    float scale;
    Vector3 corner;
  } cases[] = {{2, {4, 9, 0}}, {0, {9, 19, 0}}, {-1, {9, 19, 0}}};
  for (const Case& c : cases) {
    ui->SetShapeScaling(true, c.scale);
    ExpectNear(ui->GetMesh().Vertex(0).position, c.corner, "scaled");
  }
}

}  // namespace
}  // namespace CorvaneFramework::testing
