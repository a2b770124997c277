// The text room's hot paths with the glyph cache warm: measuring and meshing a 2,000-character mixed
// Chinese/Latin paragraph, beside FreeType's own loop over the same code points (char index, hinted glyph
// load, advance) as the floor the layout is compared with.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/render/mesh.h"
#include "engine/text/font.h"
#include "engine/text/text_layout.h"
#include "engine/text/utf8.h"

namespace {

using namespace engine::text;

// Three benchmarks work through one fixed paragraph and report characters per second, so their
// rates compare directly. The two layout ones make an untimed call first, which leaves the timed
// calls to find their glyphs cached. The FreeType loop decodes the text beforehand and then looks
// up and loads the glyph again for each character.
constexpr int kCharacters = 2000;
constexpr int kPixelSize = 24;

// Chat-like text: Chinese phrases with Latin words, numbers and punctuation between them.
const std::string& Paragraph() {
  static const std::string text = [] {
    const std::vector<std::string> pieces = {
        "欢迎来到游戏大厅，", "Player_42 ", "获得了 ", "1000 ", "金币！", "Round 3 starts in 10s. ",
        "请选择你的座位，", "good luck & have fun; ", "系统公告：今晚八点维护。", "VIP ",
    };
    std::string out;
    int count = 0;
    // Counts code points, not bytes: a Chinese character takes three UTF-8 bytes but adds one. The
    // ten pieces hold 100 code points together, so 2,000 is exactly 20 rounds of the list.
    for (std::size_t i = 0; count < kCharacters; ++i) {
      const std::string& piece = pieces[i % pieces.size()];
      std::size_t pos = 0;
      while (pos < piece.size() && count < kCharacters) {
        const std::size_t start = pos;
        // Moves pos past one code point, so the bytes from start to pos are copied whole and the
        // limit can't split a character.
        DecodeNext(piece, pos);
        out.append(piece, start, pos - start);
        ++count;
      }
    }
    return out;
  }();
  return text;
}

TextSettings Settings() {
  TextSettings s;
  s.size = kPixelSize;
  s.wrapWidth = 680;
  return s;
}

void BM_MeasureParagraph(benchmark::State& state) {
  const TextSettings s = Settings();
  MeasureText(Paragraph(), s);  // warms the glyph cache
  for (auto _ : state) benchmark::DoNotOptimize(MeasureText(Paragraph(), s));
  state.SetItemsProcessed(state.iterations() * kCharacters);
}
BENCHMARK(BM_MeasureParagraph)->Unit(benchmark::kMicrosecond);

void BM_MeshParagraph(benchmark::State& state) {
  const TextSettings s = Settings();
  engine::Mesh mesh;
  BuildTextMesh(Paragraph(), s, {0, 0, 680, 1280}, mesh);
  for (auto _ : state) {
    // Emptied every round, so the quad count read after the loop is for one paragraph.
    mesh.Clear();
    benchmark::DoNotOptimize(BuildTextMesh(Paragraph(), s, {0, 0, 680, 1280}, mesh));
  }
  state.SetItemsProcessed(state.iterations() * kCharacters);
  state.counters["quads"] = static_cast<double>(mesh.VertexCount() / 4);
}
BENCHMARK(BM_MeshParagraph)->Unit(benchmark::kMicrosecond);

void BM_FreeTypeAdvanceLoop(benchmark::State& state) {
  FT_Library library;
  FT_Init_FreeType(&library);
  const FontFiles files = FontFiles::Defaults();
  FT_Face primary, fallback;
  FT_New_Face(library, files.regular.path.c_str(), 0, &primary);
  FT_New_Face(library, files.fallbacks[0].path.c_str(), 0, &fallback);
  // A width of 0 tells FreeType to use the height for both.
  FT_Set_Pixel_Sizes(primary, 0, kPixelSize);
  FT_Set_Pixel_Sizes(fallback, 0, kPixelSize);
  std::vector<char32_t> codePoints;
  for (std::size_t pos = 0; pos < Paragraph().size();) codePoints.push_back(DecodeNext(Paragraph(), pos));
  for (auto _ : state) {
    long sum = 0;
    for (char32_t c : codePoints) {
      FT_Face face = primary;
      FT_UInt index = FT_Get_Char_Index(primary, c);
      // Index 0 means the face has no such glyph, so the fallback costs a second lookup. If both
      // lack it, the primary's missing-glyph shape is loaded.
      if (!index) {
        if (FT_UInt other = FT_Get_Char_Index(fallback, c)) {
          face = fallback;
          index = other;
        }
      }
      FT_Load_Glyph(face, index, FT_LOAD_DEFAULT);
      // Advances are in 64ths of a pixel, so 13 pixels add 832; the sum only keeps the work from
      // being optimised away.
      sum += face->glyph->advance.x;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(codePoints.size()));
  // Faces go before the library, which would otherwise free them itself and leave these handles
  // dangling.
  FT_Done_Face(primary);
  FT_Done_Face(fallback);
  FT_Done_FreeType(library);
}
BENCHMARK(BM_FreeTypeAdvanceLoop)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
