// Text layout: lines (explicit line feeds and wrapping), measuring and the quad generator.
//
// Coordinates are y up, in the units the caller lays out in (UI units, one per pixel on a 1:1 canvas).
// The generator makes one quad per visible code point, corners in the order top-left, top-right,
// bottom-right, bottom-left; glyphs no face has are drawn as the missing-glyph box and still get their
// quad. Spaces, tabs and line feeds make no vertices, nor do style tags in tagged mode; a quad tag makes
// one placeholder quad (size high, size * width wide) that samples a transparent cell of the atlas.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/mesh.h"
#include "engine/render/texture.h"
#include "engine/text/font.h"

namespace engine::text {

enum class TextAlignment {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};

// Everything that decides how a string lays out. A text component keeps one and can measure any other
// string with a copy of it, without touching its own text.
struct TextSettings {
  std::shared_ptr<Font> font;  // null: Font::Default()
  float size = 14;             // pixel size; <= 0 lays out as empty
  FontStyle style = FontStyle::Normal;
  float wrapWidth = 0;  // > 0: lines break (between words, or anywhere within CJK text) to fit this width
  TextAlignment alignment = TextAlignment::UpperLeft;
  float lineSpacing = 1;  // multiplies the distance from one baseline to the next
  bool rich = false;      // tagged mode
  Color color = Color::White();
};

// A rectangle in the layout's y-up units.
struct TextBox {
  float x = 0, y = 0, width = 0, height = 0;
};

struct TextExtent {
  float width = 0;   // the widest line
  float height = 0;  // first line's height plus spacing * height of every later line
  int lines = 0;
};

// A quad tag's placeholder as placed: the tag text, its quad's first vertex and its corners.
struct TextPlaceholder {
  std::string tag;
  int firstVertex = 0;
  Vector2 bottomLeft, topRight;
};

struct TextMeshResult {
  std::shared_ptr<Font> font;
  std::shared_ptr<Texture> atlas;  // the texture the quads sample (null when nothing was drawn)
  std::uint64_t atlasGeneration = 0;
  TextExtent extent;
  int quads = 0;
  std::vector<TextPlaceholder> placeholders;
};

// The preferred size of `text` under `settings` (wrapped at settings.wrapWidth when it is > 0).
TextExtent MeasureText(std::string_view text, const TextSettings& settings);

// Appends the quads of `text`, aligned in `box`, to `mesh`.
TextMeshResult BuildTextMesh(std::string_view text, const TextSettings& settings, const TextBox& box,
                             Mesh& mesh);

// Stale once the atlas grew or started over since the mesh was built: rebuild it then.
bool TextMeshIsStale(const TextMeshResult& result);

}  // namespace engine::text
