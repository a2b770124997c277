// Fonts: FreeType faces for the four styles of a primary family plus fallback faces for what the family
// lacks (the game's texts are mostly Chinese), and per pixel size a glyph cache with an atlas texture.
//
// A code point is looked up in the face of the asked style, then in each fallback face; when no face has
// it, the primary face's missing-glyph box (glyph 0, with its own metrics) stands in, so a text with
// unknown characters still measures and draws one box per character. Styles a face does not have are
// synthesised (emboldened, slanted). Everything here is main-thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/texture.h"

namespace engine::text {

enum class FontStyle { Normal = 0, Bold = 1, Italic = 2, BoldItalic = 3 };

class FontError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct FontFile {
  std::string path;
  int faceIndex = 0;  // the face within a collection file (.ttc)
};

// The files a font is made of. An empty style path means "synthesise it from the regular face".
struct FontFiles {
  FontFile regular, bold, italic, boldItalic;
  std::vector<FontFile> fallbacks;
  // DejaVu Sans in its four styles with WenQuanYi Micro Hei behind it, from the system font folders.
  static FontFiles Defaults();
};

// Glyphs are rasterised at most this many pixels high; larger texts scale the same bitmaps up, so a
// hostile size cannot make the atlas ask for gigabytes.
inline constexpr int kMaxRasterPixelSize = 256;

// One glyph at one raster size: FreeType's hinted advance (26.6 fixed point) and the bitmap's placement
// relative to the pen on the baseline (y up), and where the bitmap sits in the atlas.
struct Glyph {
  std::int32_t advance26 = 0;
  int left = 0, top = 0, width = 0, height = 0;
  int atlasX = 0, atlasY = 0;  // top-left pixel of the bitmap in the atlas (rows from the top)
  bool missing = false;        // no face has the code point: this is the missing-glyph box
};

// Line metrics of the primary regular face at one raster size, 26.6 fixed point, y up.
struct LineMetrics {
  std::int32_t ascender26 = 0;
  std::int32_t descender26 = 0;  // negative below the baseline
  std::int32_t height26 = 0;     // baseline-to-baseline distance at line spacing 1
};

class Font;

// The one texture all glyphs of a font live in, whatever their size, so a text mixing sizes still draws
// from one texture. A white RGBA texture whose alpha is the glyph coverage: vertex colour times texture
// colours the text. When it fills up it grows (glyphs keep their pixels); at its largest it starts over
// (every glyph is rasterised again when next asked for). Either way the generation changes, which tells
// a mesh built before that its texture coordinates are stale.
class GlyphAtlas {
 public:
  GlyphAtlas();
  const std::shared_ptr<Texture>& GetTexture() const { return texture_; }
  std::uint64_t Generation() const { return generation_; }
  std::uint64_t Epoch() const { return epoch_; }
  // A free spot of the given size (top-left corner, rows from the top); false only for a bitmap larger
  // than the largest atlas.
  bool Place(int width, int height, int& x, int& y);
  // The atlas position of a transparent cell, for quads that must draw nothing (placeholders).
  static constexpr int kEmptyCellX = 0, kEmptyCellY = 0;

 private:
  void Grow();
  void StartOver();

  std::shared_ptr<Texture> texture_;
  std::uint64_t generation_ = 1;
  std::uint64_t epoch_ = 1;
  // Shelf packing: rows of glyphs left to right, a new shelf below the tallest glyph of the last one.
  int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
};

// A font at one raster pixel size: its line metrics and glyph cache.
class SizedFont {
 public:
  SizedFont(Font& font, int pixelSize);
  SizedFont(const SizedFont&) = delete;
  SizedFont& operator=(const SizedFont&) = delete;

  int PixelSize() const { return pixelSize_; }
  // Stays valid until the next call.
  const Glyph& GlyphFor(char32_t codePoint, FontStyle style);
  const LineMetrics& Line() const { return line_; }

 private:
  Glyph Rasterise(char32_t codePoint, FontStyle style);

  Font& font_;
  int pixelSize_;
  LineMetrics line_;
  std::unordered_map<std::uint64_t, Glyph> glyphs_;
  std::uint64_t epoch_ = 0;
};

class Font {
 public:
  // Opens every file at once; a file that is missing or is not a font throws FontError naming it.
  explicit Font(const FontFiles& files);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // The default font, opened on first use and kept for the life of the process.
  static std::shared_ptr<Font> Default();

  // The glyph cache for a pixel size, clamped to 1 .. kMaxRasterPixelSize.
  SizedFont& AtSize(int pixelSize);
  static int RasterSize(float size);
  GlyphAtlas& Atlas() { return atlas_; }

 private:
  friend class SizedFont;
  struct Face;
  struct Lookup {
    int face = 0;
    unsigned glyphIndex = 0;
    bool missing = false;
    bool synthBold = false;
    bool synthItalic = false;
  };
  Lookup Find(char32_t codePoint, FontStyle style) const;
  Face& FaceAt(int index) const { return *faces_[static_cast<std::size_t>(index)]; }

  void* library_ = nullptr;  // FT_Library, kept opaque so users need no FreeType headers
  // Slots 0..3 are the styles (null where synthesised); fallbacks follow.
  std::vector<std::unique_ptr<Face>> faces_;
  GlyphAtlas atlas_;
  std::map<int, std::unique_ptr<SizedFont>> sizes_;
};

}  // namespace engine::text
