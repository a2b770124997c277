/*
 * Follows text from UTF-8 bytes through measuring and line breaking to quad meshes and drawn
 * pixels. Widths are held against FreeType, asked directly for the same default font files, so the
 * expected values don't come from the engine's own layout. Mesh tests rely on four vertices per
 * quad in text order: quad n starts at vertex 4n with its top left corner, and vertex 4n + 2 is
 * the opposite corner. World y grows upwards while texture rows count down from the top, so pixel
 * checks flip one of them.
 */
#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/rasterizer.h"
#include "engine/text/font.h"
#include "engine/text/text_layout.h"
#include "engine/text/utf8.h"

namespace {

using namespace engine::text;
using engine::Mesh;

// FreeType's own answer: the hinted advances of the same code points at the same pixel size, taken from
// the first default face that has each one (the primary face's missing glyph otherwise).
class FreeTypeAdvances {
 public:
  // Opens face 0 of the regular file and of the first fallback, the same defaults the engine
  // loads, so both sides measure the same outlines.
  FreeTypeAdvances() {
    FT_Init_FreeType(&library_);
    const FontFiles files = FontFiles::Defaults();
    FT_New_Face(library_, files.regular.path.c_str(), 0, &primary_);
    FT_New_Face(library_, files.fallbacks[0].path.c_str(), 0, &fallback_);
  }
  // The faces go before the library: FT_Done_FreeType also discards the faces still open in it, so
  // closing one afterwards would touch freed memory.
  ~FreeTypeAdvances() {
    FT_Done_Face(primary_);
    FT_Done_Face(fallback_);
    FT_Done_FreeType(library_);
  }
  // Returns the sum in FreeType's 26.6 fixed point, 64 units to a pixel: 640 means 10 pixels.
  // Advances are added with no kerning between neighbours.
  long Sum26(const std::u32string& text, int pixelSize) {
    // A width of 0 tells FreeType to use the height for both directions.
    FT_Set_Pixel_Sizes(primary_, 0, static_cast<FT_UInt>(pixelSize));
    FT_Set_Pixel_Sizes(fallback_, 0, static_cast<FT_UInt>(pixelSize));
    long sum = 0;
    for (char32_t c : text) {
      FT_Face face = primary_;
      FT_UInt index = FT_Get_Char_Index(primary_, c);
      // Index 0 is the missing glyph. The fallback is used only if it really has the character;
      // otherwise the index stays 0 on the primary face and its box is counted.
      if (!index && FT_Get_Char_Index(fallback_, c)) {
        face = fallback_;
        index = FT_Get_Char_Index(fallback_, c);
      }
      // Each load overwrites the face's single glyph slot, so the advance is read before the next
      // character.
      FT_Load_Glyph(face, index, FT_LOAD_DEFAULT);
      sum += face->glyph->advance.x;
    }
    return sum;
  }

 private:
  FT_Library library_ = nullptr;
  FT_Face primary_ = nullptr;
  FT_Face fallback_ = nullptr;
};

TextSettings Settings(float size, bool rich = false) {
  TextSettings s;
  s.size = size;
  s.rich = rich;
  return s;
}

// Also checks that the mesh agrees with the reported count: four vertices and six indices (two
// triangles) for each quad. The checks don't end the test, so the count is returned even when they
// fail.
int QuadCount(const std::string& text, const TextSettings& settings) {
  Mesh mesh;
  const TextMeshResult r = BuildTextMesh(text, settings, {0, 0, 1000, 1000}, mesh);
  EXPECT_EQ(mesh.VertexCount(), r.quads * 4);
  EXPECT_EQ(mesh.IndexCount(), r.quads * 6);
  return r.quads;
}

// Widths are compared exactly, not within a tolerance. The second case holds pairs such as AV that
// fonts commonly kern, so a layout that moved them closer would not match the plain sum.
TEST(TextMeasure, PreferredWidthIsTheSumOfFreeTypeAdvances) {
  FreeTypeAdvances freeType;
  struct Case {
    std::u32string text;
    int size;
  };
  const std::vector<Case> cases = {
      {U"Hello, world", 14},
      {U"AVAWAY typography", 30},
      {U"欢迎来到游戏大厅", 24},
      {U"金币 x 1000 已到账!", 18},
      {U"\u0378\uE000\U0010FFFD", 20},  // no face has these: missing-glyph boxes
  };
  for (const Case& c : cases) {
    std::string utf8;
    for (char32_t cp : c.text) {
      // Encode by hand so the test does not lean on the decoder it checks elsewhere.
      if (cp < 0x80) {
        utf8 += static_cast<char>(cp);
      } else if (cp < 0x800) {
        // Two bytes carry 5 + 6 bits: U+0378 gives CD B8.
        utf8 += static_cast<char>(0xC0 | (cp >> 6));
        utf8 += static_cast<char>(0x80 | (cp & 0x3F));
      } else if (cp < 0x10000) {
        // Three bytes carry 4 + 6 + 6 bits: U+E000 gives EE 80 80.
        utf8 += static_cast<char>(0xE0 | (cp >> 12));
        utf8 += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        utf8 += static_cast<char>(0x80 | (cp & 0x3F));
      } else {
        // Four bytes carry 3 + 6 + 6 + 6 bits: U+10FFFD gives F4 8F BF BD.
        utf8 += static_cast<char>(0xF0 | (cp >> 18));
        utf8 += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        utf8 += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        utf8 += static_cast<char>(0x80 | (cp & 0x3F));
      }
    }
    const TextExtent extent = MeasureText(utf8, Settings(static_cast<float>(c.size)));
    // Dividing by 64 only shifts the binary exponent, so the float holds the sum exactly and
    // equality is a fair test.
    EXPECT_EQ(extent.width, static_cast<float>(freeType.Sum26(c.text, c.size)) / 64.0f) << utf8;
    EXPECT_EQ(extent.lines, 1) << utf8;
    EXPECT_GT(extent.height, 0) << utf8;
  }
}

TEST(TextMeasure, LineHeightsStackWithTheLineSpacing) {
  TextSettings s = Settings(20);
  const TextExtent one = MeasureText("Line", s);
  const TextExtent two = MeasureText("Line\nLine", s);
  EXPECT_EQ(two.lines, 2);
  EXPECT_FLOAT_EQ(two.height, 2 * one.height);
  s.lineSpacing = 2;
  // Spacing stretches the step between lines, not the block as a whole: one line plus a step of
  // two makes 3, where scaling everything would make 4.
  EXPECT_FLOAT_EQ(MeasureText("Line\nLine", s).height, 3 * one.height);
  s.lineSpacing = 1;
  // A final line feed opens an empty line of the same height; an empty text takes no room at all.
  EXPECT_FLOAT_EQ(MeasureText("Line\n", s).height, 2 * one.height);
  EXPECT_EQ(MeasureText("", s).height, 0);
  EXPECT_EQ(MeasureText("", s).lines, 0);
  // A larger size tag makes its line taller.
  TextSettings rich = Settings(20, true);
  // The rich line is based on size 20, like the plain one it is compared with; only the tag can
  // make it taller.
  EXPECT_GT(MeasureText("a<size=40>b</size>", rich).height, one.height);
}

TEST(TextMeasure, SizesOutOfRangeAreEmptyOrClamped) {
  // NaN belongs in this list because each ordered comparison with it is false: a check for size <=
  // 0 alone would let it through.
  for (float size : {0.0f, -5.0f, std::numeric_limits<float>::quiet_NaN()}) {
    const TextExtent e = MeasureText("abc", Settings(size));
    EXPECT_EQ(e.width, 0);
    EXPECT_EQ(e.height, 0);
    EXPECT_EQ(QuadCount("abc", Settings(size)), 0);
  }
  // Past the raster cap the capped glyphs are scaled: the text still grows with its size.
  const TextExtent capped = MeasureText("W", Settings(static_cast<float>(kMaxRasterPixelSize)));
  const TextExtent huge = MeasureText("W", Settings(static_cast<float>(kMaxRasterPixelSize) * 8));
  // Eight times the cap must give eight times the width, which holds only if the glyph rastered at
  // the cap is scaled up rather than hinted anew or cut off.
  EXPECT_FLOAT_EQ(huge.width, capped.width * 8);
  // Even an absurd size keeps its one quad; it is not treated like the empty sizes above.
  EXPECT_EQ(QuadCount("W", Settings(1e9f)), 1);
}

TEST(TextMesh, OneQuadPerVisibleCodePointAndPerQuadTag) {
  struct Case {
    std::string text;
    bool rich;
    int quads;
    int placeholders;
  };
  // Spaces, tabs and line feeds take room but draw no quad, so "a b\tc\nd" gives 4. Tags shown as
  // text count each character: <color=red> is 11, red is 3 and </color> is 8, making 22. A colour
  // that can't be read leaves its tag as text too, 16 + 1 = 17. A quad tag adds one quad and one
  // placeholder: x, the image and y make 3.
  const std::vector<Case> cases = {
      {"abc", false, 3, 0},
      {"a b\tc\nd", false, 4, 0},
      {"\xe4\xbd\xa0\xe5\xa5\xbd \xe4\xb8\x96\xe7\x95\x8c", false, 4, 0},
      {"<color=red>red</color>", false, 22, 0},  // plain mode shows tags as text
      {"<color=red>red</color>", true, 3, 0},
      {"<color=#ff000080>a</color><size=30>b</size><b>c</b><i>d</i>", true, 4, 0},
      {"<b><i>bold italic</i></b>", true, 10, 0},
      {"x<quad name=coin size=30 width=1.5 frameCount=0 col=0 row=0 />y", true, 3, 1},
      {"<quad name=a size=20 width=1 /><quad name=b size=20 width=2 />", true, 2, 2},
      {"<unknown>", true, 9, 0},  // not one of ours: shown as text
      {"<color=nonsense>x", true, 17, 0},
      {"a < b > c", true, 5, 0},
      {"\xff\xfe", false, 2, 0},  // each broken byte draws one replacement character
      {"\xef\xbf\xbe\xe0\xa4\xba", false, 2, 0},
  };
  for (const Case& c : cases) {
    Mesh mesh;
    const TextMeshResult r = BuildTextMesh(c.text, Settings(20, c.rich), {0, 0, 1000, 1000}, mesh);
    EXPECT_EQ(r.quads, c.quads) << c.text;
    EXPECT_EQ(mesh.VertexCount(), 4 * c.quads) << c.text;
    // Placeholders are counted apart as well, since the quad total alone can't tell an image's
    // quad from a letter's.
    EXPECT_EQ(static_cast<int>(r.placeholders.size()), c.placeholders) << c.text;
  }
}

TEST(TextMesh, QuadsRunTopLeftClockwiseAndSampleTheirGlyphs) {
  Mesh mesh;
  const TextMeshResult r = BuildTextMesh("H", Settings(32), {0, 0, 200, 100}, mesh);
  // Stops the test here if the count is wrong, because the next lines read vertices 0 to 3.
  ASSERT_EQ(mesh.VertexCount(), 4);
  const auto& tl = mesh.Vertex(0).position;
  const auto& tr = mesh.Vertex(1).position;
  const auto& br = mesh.Vertex(2).position;
  const auto& bl = mesh.Vertex(3).position;
  EXPECT_EQ(tl.y, tr.y);
  EXPECT_EQ(bl.y, br.y);
  // The top has the larger y, so the order 0, 1, 2, 3 runs clockwise as seen on screen.
  EXPECT_GT(tl.y, bl.y);
  EXPECT_EQ(tl.x, bl.x);
  EXPECT_LT(tl.x, tr.x);
  EXPECT_EQ(tr.x, br.x);
  // Upper-left alignment: the glyph hangs below the box's top edge.
  EXPECT_LE(tl.y, 100);
  // With a 32 unit glyph in a box 100 high, a top above 60 tells upper alignment from a glyph
  // placed in the middle or at the bottom.
  EXPECT_GT(tl.y, 60);
  // The centre of the glyph's atlas cell is covered (an H's cross bar).
  ASSERT_TRUE(r.atlas);
  // Corners 0 and 2 lie opposite each other, so half their sum is the centre of the cell.
  const engine::Vector2 mid = (mesh.Vertex(0).uv + mesh.Vertex(2).uv) * 0.5f;
  const int px = static_cast<int>(mid.x * static_cast<float>(r.atlas->Width()));
  // v grows upwards but pixel rows count from the top, hence 1 - v: in an atlas 512 high, v = 0.75
  // is row 128.
  const int py = static_cast<int>((1 - mid.y) * static_cast<float>(r.atlas->Height()));
  EXPECT_GT(r.atlas->GetPixel(px, py).a, 128);
  // The atlas corner stays transparent, so the covered centre can't come from a texture that is
  // filled all over.
  EXPECT_EQ(r.atlas->GetPixel(0, 0).a, 0);
}

TEST(TextMesh, PlaceholderIsSizeHighAndSizeTimesWidthWide) {
  Mesh mesh;
  const TextMeshResult r = BuildTextMesh("a<quad name=coin size=30 width=1.5 />", Settings(20, true),
                                         {0, 0, 400, 100}, mesh);
  ASSERT_EQ(r.placeholders.size(), 1u);
  const TextPlaceholder& p = r.placeholders[0];
  // The letter a owns vertices 0 to 3, so the image starts at 4.
  EXPECT_EQ(p.firstVertex, 4);
  // The tag's own size counts, not the text size of 20: 30 * 1.5 = 45 wide and 30 high.
  EXPECT_FLOAT_EQ(p.topRight.x - p.bottomLeft.x, 45);
  EXPECT_FLOAT_EQ(p.topRight.y - p.bottomLeft.y, 30);
  // Vertex 4 is the top left corner, which takes its x from bottomLeft and its y from topRight.
  EXPECT_EQ(mesh.Vertex(4).position.x, p.bottomLeft.x);
  EXPECT_EQ(mesh.Vertex(4).position.y, p.topRight.y);
}

TEST(TextLayout, WrapsBetweenWordsAndAnywhereInChineseAndAligns) {
  TextSettings s = Settings(20);
  const float full = MeasureText("alpha beta gamma", s).width;
  // Seven tenths of the full width has room for the first two words but not for all three.
  s.wrapWidth = full * 0.7f;
  const TextExtent wrapped = MeasureText("alpha beta gamma", s);
  EXPECT_EQ(wrapped.lines, 2);
  EXPECT_LE(wrapped.width, s.wrapWidth);
  // The space at the break is not counted: the wrapped width equals that of "alpha beta" with
  // nothing after it.
  EXPECT_FLOAT_EQ(wrapped.width, MeasureText("alpha beta", Settings(20)).width);

  const std::string chinese = "\xe6\xac\xa2\xe8\xbf\x8e\xe6\x9d\xa5\xe5\x88\xb0\xe6\xb8\xb8\xe6\x88\x8f";  // 6 ideographs
  TextSettings c = Settings(20);
  const float one = MeasureText("\xe6\xac\xa2", c).width;
  // Two and a half characters of room fit two per line, so six ideographs take three lines
  // although the text has no space to break at.
  c.wrapWidth = one * 2.5f;
  EXPECT_EQ(MeasureText(chinese, c).lines, 3);
  // A single word longer than the width still shows, one line to itself.
  s.wrapWidth = 5;
  // All five letters must still be drawn; a width too small for the word must neither drop letters
  // nor keep the layout from ending.
  EXPECT_EQ(QuadCount("alpha", s), 5);

  struct Case {
    TextAlignment alignment;
    float left;  // expected left edge of the line's pen start
  };
  TextSettings a = Settings(20);
  // The free space is 300 less this width: none of it goes left for upper left, half for centre,
  // all for lower right. The box's own x of 10 is added each time.
  const float width = MeasureText("ab", a).width;
  for (const Case& k : {Case{TextAlignment::UpperLeft, 10}, Case{TextAlignment::MiddleCenter, 10 + (300 - width) / 2},
                        Case{TextAlignment::LowerRight, 10 + 300 - width}}) {
    a.alignment = k.alignment;
    Mesh mesh;
    BuildTextMesh("ab", a, {10, 0, 300, 100}, mesh);
    // A glyph's quad doesn't begin exactly at the pen. Subtracting the same text laid out upper
    // left in a box at x = 0 cancels that offset and leaves the pen's shift alone.
    Mesh reference;
    TextSettings left = a;
    left.alignment = TextAlignment::UpperLeft;
    BuildTextMesh("ab", left, {0, 0, 300, 100}, reference);
    EXPECT_FLOAT_EQ(mesh.Vertex(0).position.x - reference.Vertex(0).position.x, k.left)
        << static_cast<int>(k.alignment);
  }
}

TEST(TextFont, AMissingFileIsAnErrorNamingIt) {
  FontFiles files = FontFiles::Defaults();
  // The broken entry comes after the working defaults, so the constructor has to open each
  // fallback up front instead of waiting until a character needs it.
  files.fallbacks.push_back({"/nonexistent/fonts/missing.ttf", 0});
  try {
    Font font(files);
    FAIL() << "expected FontError";
  } catch (const FontError& e) {
    // The message must hold the path, so a user can tell which of several font files failed.
    EXPECT_NE(std::string(e.what()).find("/nonexistent/fonts/missing.ttf"), std::string::npos) << e.what();
  }
}

TEST(TextFont, AFullAtlasGrowsAndMarksEarlierMeshesStale) {
  // A font of its own starts with an atlas no other test has filled or grown.
  auto font = std::make_shared<Font>(FontFiles::Defaults());
  TextSettings s = Settings(120);
  s.font = font;
  Mesh mesh;
  const TextMeshResult first = BuildTextMesh("A", s, {0, 0, 100, 100}, mesh);
  EXPECT_FALSE(TextMeshIsStale(first));
  std::string many;
  // Forty different ideographs at about 120 by 120 pixels need some 576,000 pixels, more than
  // twice what a 512 by 512 texture holds. Each code point here is in the three-byte range.
  for (char32_t c = 0x4E00; c < 0x4E00 + 40; ++c) {
    many += static_cast<char>(0xE0 | (c >> 12));
    many += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    many += static_cast<char>(0x80 | (c & 0x3F));
  }
  Mesh big;
  BuildTextMesh(many, s, {0, 0, 100, 100}, big);
  // Texture coordinates are fractions of the atlas size, so those worked out before the growth no
  // longer fit; the earlier result has to report this so its owner can rebuild.
  EXPECT_TRUE(TextMeshIsStale(first));
  EXPECT_GT(font->Atlas().GetTexture()->Height(), 512);
}

TEST(TextUtf8, BrokenSequencesDecodeAsReplacementCharacters) {
  struct Case {
    std::string bytes;
    std::u32string expected;
  };
  // A cut-off but so far valid sequence becomes one replacement: E4 BD gives one. When the second
  // byte can't follow the first, each byte stands alone: A0 after ED would start a surrogate, so
  // ED A0 80 gives three.
  const std::vector<Case> cases = {
      {"a\xc3\xa9", U"a\u00e9"},
      {"\xf0\x9f\x98\x80", U"\U0001F600"},
      {"\x80", U"\uFFFD"},                     // stray continuation byte
      {"\xc3", U"\uFFFD"},                     // truncated at the end
      {"\xc3x", U"\uFFFDx"},                   // truncated before an ASCII byte, which survives
      {"\xc0\xaf", U"\uFFFD\uFFFD"},           // overlong
      {"\xed\xa0\x80", U"\uFFFD\uFFFD\uFFFD"},  // surrogate
      {"\xf4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
      {"\xe4\xbd", U"\uFFFD"},
  };
  for (const Case& c : cases) {
    std::u32string out;
    // DecodeNext moves pos past what it read. It must consume at least one byte even on bad input,
    // or this loop would not end.
    std::size_t pos = 0;
    while (pos < c.bytes.size()) out += DecodeNext(c.bytes, pos);
    EXPECT_EQ(out, c.expected) << c.bytes;
  }
}

}  // namespace

namespace {

TEST(TextDraw, GlyphsFromTheAtlasLandInsideTheirQuads) {
  using namespace engine;
  TextSettings s;
  s.size = 40;
  // With no blue in the text colour, blue in the target would mean the vertex colour was not
  // applied.
  s.color = {1, 1, 0, 1};
  s.alignment = TextAlignment::MiddleCenter;
  Mesh mesh;
  const TextMeshResult r = BuildTextMesh("I\xe4\xb8\xad", s, {0, 0, 120, 60}, mesh);
  ASSERT_EQ(r.quads, 2);
  // The target has the size of the text box, so one layout unit is one pixel and mesh positions
  // can be compared with pixel positions directly.
  auto target = Texture::Create(120, 60);
  Rasterizer raster(*target);
  // On a black ground, a lit pixel can only come from the glyphs.
  raster.Clear(Color::Black());
  DrawItem item;
  item.mesh = &mesh;
  item.texture = r.atlas.get();
  raster.Draw(item);
  // Count lit pixels inside and outside the quads' boxes.
  int inside = 0, outside = 0;
  for (int y = 0; y < 60; ++y) {
    for (int x = 0; x < 120; ++x) {
      // y counts up from the bottom as in the mesh, and texture rows count down: y = 0 reads row
      // 59.
      const Rgba8 p = target->GetPixel(x, 59 - y);
      EXPECT_EQ(p.b, 0);
      if (p.r == 0) continue;
      EXPECT_EQ(p.r, p.g);  // yellow: vertex colour times the white glyph
      bool in = false;
      // A pixel belongs to a quad when its centre, half a unit in from its corner, lies within the
      // box; edges count as inside.
      for (int q = 0; q < 2; ++q) {
        const Vector3 tl = mesh.Vertex(q * 4).position, br = mesh.Vertex(q * 4 + 2).position;
        in = in || (x + 0.5f >= tl.x && x + 0.5f <= br.x && y + 0.5f <= tl.y && y + 0.5f >= br.y);
      }
      (in ? inside : outside)++;
    }
  }
  // Without this check, a draw that lit nothing would pass the one below.
  EXPECT_GT(inside, 100);
  EXPECT_EQ(outside, 0);
}

}  // namespace

namespace {

TEST(TextMesh, TagsColourAndStyleTheCharactersTheyEnclose) {
  using namespace engine;
  TextSettings s;
  s.size = 20;
  s.rich = true;
  s.color = {0, 0, 0, 1};
  Mesh mesh;
  // Colours nest: closing lime must return to the enclosing red, and closing that to the base
  // colour. Characters a, b, c and d start at vertices 0, 4, 8 and 12.
  BuildTextMesh("<color=#ff000080>a<color=lime>b</color>c</color>d", s, {0, 0, 500, 100}, mesh);
  ASSERT_EQ(mesh.VertexCount(), 16);
  // The last hex pair is alpha: 80 is 128, so 128 / 255.
  const Color red{1, 0, 0, 128 / 255.0f};
  EXPECT_EQ(mesh.Vertex(0).color, red);
  EXPECT_EQ(mesh.Vertex(3).color, red);
  EXPECT_EQ(mesh.Vertex(4).color, (Color{0, 1, 0, 1}));
  EXPECT_EQ(mesh.Vertex(8).color, red);
  EXPECT_EQ(mesh.Vertex(12).color, s.color);

  // <b> draws with the bold face: its advances are the bold face's, wider than the regular ones.
  TextSettings bold = s;
  // Rich mode goes off for the reference texts, which get their weight from the style setting
  // instead of a tag.
  bold.rich = false;
  bold.style = FontStyle::Bold;
  TextSettings regular = bold;
  regular.style = FontStyle::Normal;
  EXPECT_EQ(MeasureText("<b>Wide</b>", s).width, MeasureText("Wide", bold).width);
  EXPECT_GT(MeasureText("Wide", bold).width, MeasureText("Wide", regular).width);
  // The fallback face has no bold of its own: its glyphs are emboldened, and grow too.
  EXPECT_GT(MeasureText("\xe4\xb8\xad\xe6\x96\x87", bold).width, MeasureText("\xe4\xb8\xad\xe6\x96\x87", regular).width);
  // A size tag scales its characters.
  EXPECT_FLOAT_EQ(MeasureText("<size=40>M</size>", s).width, MeasureText("M", [&] {
                    TextSettings big = regular;
                    big.size = 40;
                    return big;
                  }()).width);
}

}  // namespace
