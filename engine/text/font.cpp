/*
 * Turns code points into bitmaps in one shared atlas texture through FreeType. Font owns the
 * library, the faces, the atlas and one SizedFont per pixel size. A SizedFont answers from its
 * cache or asks Font::Find for a face and glyph, renders it and copies the coverage into a spot
 * from GlyphAtlas::Place. The atlas epoch ties these together: when it changes, the positions in
 * every SizedFont's cache are void, and each cache empties itself on its next GlyphFor.
 */
#include "engine/text/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine::text {
namespace {

constexpr int kFirstAtlasSide = 512;
constexpr int kLargestAtlasSide = 4096;
constexpr int kGlyphPadding = 1;
// The top-left corner of every atlas stays transparent: quads that must draw nothing sample it.
constexpr int kEmptyCell = 2;

std::string FreeTypeReason(FT_Error error) {
  const char* text = FT_Error_String(error);
  // FT_Error_String gives null unless FreeType was built with its error texts, so the number
  // stands in.
  return text ? text : "FreeType error " + std::to_string(error);
}

}  // namespace

// An open FreeType face, closed with the struct. All sizes of a font share it, so it has whatever
// size was set last; call SetSize before loading a glyph or reading metrics.
struct Font::Face {
  FT_Face face = nullptr;
  std::string path;
  int pixelSize = 0;

  ~Face() {
    if (face) FT_Done_Face(face);
  }
  void SetSize(int size) {
    if (pixelSize == size) return;
    // A width of 0 makes FreeType use the height for both.
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size));
    pixelSize = size;
  }
};

FontFiles FontFiles::Defaults() {
  const std::string dejavu = "/usr/share/fonts/truetype/dejavu/";
  FontFiles files;
  files.regular = {dejavu + "DejaVuSans.ttf", 0};
  files.bold = {dejavu + "DejaVuSans-Bold.ttf", 0};
  files.italic = {dejavu + "DejaVuSans-Oblique.ttf", 0};
  files.boldItalic = {dejavu + "DejaVuSans-BoldOblique.ttf", 0};
  files.fallbacks.push_back({"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", 0});
  return files;
}

Font::Font(const FontFiles& files) {
  FT_Library library = nullptr;
  if (FT_Error error = FT_Init_FreeType(&library)) {
    throw FontError("font start failed: " + FreeTypeReason(error));
  }
  library_ = library;
  const auto open = [&](const FontFile& file) -> std::unique_ptr<Face> {
    if (file.path.empty()) return nullptr;
    auto face = std::make_unique<Face>();
    face->path = file.path;
    if (FT_Error error = FT_New_Face(library, file.path.c_str(), file.faceIndex, &face->face)) {
      // Leaves nothing for ~Face to close when the throw unwinds.
      face->face = nullptr;
      throw FontError("font load failed for '" + file.path + "': " + FreeTypeReason(error));
    }
    return face;
  };
  try {
    // Slot 0 must hold a face: Find falls back on it for styles without a file, and SizedFont
    // takes its line metrics from it.
    if (files.regular.path.empty()) throw FontError("font load failed for '': no regular face given");
    for (const FontFile* file : {&files.regular, &files.bold, &files.italic, &files.boldItalic}) {
      faces_.push_back(open(*file));
    }
    for (const FontFile& file : files.fallbacks) faces_.push_back(open(file));
  } catch (...) {
    // A throwing constructor gets no destructor call, so the library is released here. The faces
    // go first, because FT_Done_FreeType would close them itself and leave ~Face with dead
    // pointers.
    faces_.clear();
    FT_Done_FreeType(library);
    throw;
  }
}

Font::~Font() {
  sizes_.clear();
  // Left to the implicit member destruction, the faces would be closed after the library was gone.
  faces_.clear();
  FT_Done_FreeType(static_cast<FT_Library>(library_));
}

std::shared_ptr<Font> Font::Default() {
  // If opening throws, the static stays uninitialised and the next call tries again.
  static std::shared_ptr<Font> font = std::make_shared<Font>(FontFiles::Defaults());
  return font;
}

int Font::RasterSize(float size) {
  // Negated so that NaN ends here too. 0.4 gives 1, 12.5 gives 13 and 300 gives 256; the limit
  // comes before lround so that an infinite size converts as well.
  if (!(size >= 1)) return 1;
  return static_cast<int>(std::lround(std::min(size, static_cast<float>(kMaxRasterPixelSize))));
}

SizedFont& Font::AtSize(int pixelSize) {
  pixelSize = std::clamp(pixelSize, 1, kMaxRasterPixelSize);
  auto& slot = sizes_[pixelSize];
  if (!slot) slot = std::make_unique<SizedFont>(*this, pixelSize);
  return *slot;
}

Font::Lookup Font::Find(char32_t codePoint, FontStyle style) const {
  const int wanted = static_cast<int>(style);
  const bool bold = style == FontStyle::Bold || style == FontStyle::BoldItalic;
  const bool italic = style == FontStyle::Italic || style == FontStyle::BoldItalic;
  Lookup own;
  // With no bold italic file, BoldItalic (3) falls back to face 0 with both synth flags set; with
  // one, face 3 is used and both stay false.
  own.face = faces_[static_cast<std::size_t>(wanted)] ? wanted : 0;
  own.synthBold = own.face == 0 && bold;
  own.synthItalic = own.face == 0 && italic;
  if (FT_UInt index = FT_Get_Char_Index(FaceAt(own.face).face, codePoint)) {
    own.glyphIndex = index;
    return own;
  }
  for (std::size_t i = 4; i < faces_.size(); ++i) {
    if (FT_UInt index = FT_Get_Char_Index(faces_[i]->face, codePoint)) {
      // A fallback face serves all styles, so bold and slant are synthesised whenever they are
      // asked for.
      return {static_cast<int>(i), index, false, bold, italic};
    }
  }
  // glyphIndex is still 0 here, which selects the missing-glyph box of the face chosen above.
  own.missing = true;
  return own;
}

SizedFont::SizedFont(Font& font, int pixelSize) : font_(font), pixelSize_(pixelSize) {
  Font::Face& regular = font_.FaceAt(0);
  regular.SetSize(pixelSize);
  const FT_Size_Metrics& m = regular.face->size->metrics;
  line_ = {static_cast<std::int32_t>(m.ascender), static_cast<std::int32_t>(m.descender),
           static_cast<std::int32_t>(m.height)};
}

const Glyph& SizedFont::GlyphFor(char32_t codePoint, FontStyle style) {
  // The style sits above the 32 bits of the code point: bold U+0041 has the key 0x100000041.
  const std::uint64_t key = static_cast<std::uint64_t>(codePoint) | (static_cast<std::uint64_t>(style) << 32);
  // The epoch is compared, not the generation: growing the atlas raises only the generation and
  // leaves glyphs at their pixel positions, so cached entries stay good.
  if (epoch_ != font_.atlas_.Epoch()) {
    glyphs_.clear();
    epoch_ = font_.atlas_.Epoch();
  }
  auto it = glyphs_.find(key);
  if (it != glyphs_.end()) return it->second;
  Glyph glyph = Rasterise(codePoint, style);
  // Placing the bitmap may have started the atlas over, dropping what this cache held.
  if (epoch_ != font_.atlas_.Epoch()) {
    glyphs_.clear();
    epoch_ = font_.atlas_.Epoch();
  }
  return glyphs_.emplace(key, glyph).first->second;
}

Glyph SizedFont::Rasterise(char32_t codePoint, FontStyle style) {
  const Font::Lookup found = font_.Find(codePoint, style);
  Font::Face& face = font_.FaceAt(found.face);
  face.SetSize(pixelSize_);
  Glyph glyph;
  glyph.missing = found.missing;
  // A glyph that fails to load comes back empty with advance 0; one that only fails to render,
  // below, keeps its advance.
  if (FT_Load_Glyph(face.face, found.glyphIndex, FT_LOAD_DEFAULT) != 0) return glyph;
  FT_GlyphSlot slot = face.face->glyph;
  // Slanting and emboldening work on the loaded outline, so they come before rendering, and before
  // the advance is read because emboldening can widen it.
  if (found.synthItalic) FT_GlyphSlot_Oblique(slot);
  if (found.synthBold) FT_GlyphSlot_Embolden(slot);
  glyph.advance26 = static_cast<std::int32_t>(slot->advance.x);
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return glyph;
  const FT_Bitmap& bitmap = slot->bitmap;
  glyph.left = slot->bitmap_left;
  glyph.top = slot->bitmap_top;
  glyph.width = static_cast<int>(bitmap.width);
  glyph.height = static_cast<int>(bitmap.rows);
  // A space has no bitmap but still moves the pen, so it keeps its advance and takes no atlas
  // room.
  if (glyph.width == 0 || glyph.height == 0 || bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) {
    glyph.width = glyph.height = 0;
    return glyph;
  }
  GlyphAtlas& atlas = font_.atlas_;
  if (!atlas.Place(glyph.width, glyph.height, glyph.atlasX, glyph.atlasY)) return Glyph{};
  // Fetched after Place, which may grow the atlas and so replace both its buffer and its width.
  std::span<std::uint8_t> pixels = atlas.GetTexture()->MutablePixels();
  const int side = atlas.GetTexture()->Width();
  for (int row = 0; row < glyph.height; ++row) {
    // Rows are stepped by pitch because FreeType may pad them beyond the glyph's width.
    const unsigned char* src = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
    std::uint8_t* dst =
        pixels.data() + (static_cast<std::size_t>(glyph.atlasY + row) * static_cast<std::size_t>(side) +
                         static_cast<std::size_t>(glyph.atlasX)) *
                            4;
    for (int col = 0; col < glyph.width; ++col, dst += 4) {
      dst[0] = dst[1] = dst[2] = 255;
      dst[3] = src[col];
    }
  }
  return glyph;
}

GlyphAtlas::GlyphAtlas() : texture_(Texture::Create(kFirstAtlasSide, kFirstAtlasSide)) {
  texture_->SetName("glyph atlas");
  StartOver();
  // StartOver has just raised both counters; this sets them back to their first value, which still
  // differs from the 0 a new SizedFont starts with.
  generation_ = epoch_ = 1;
}

bool GlyphAtlas::Place(int width, int height, int& x, int& y) {
  while (true) {
    // A fresh atlas has its pen at (3, 0). A 10x12 glyph lands there, the pen moves to x = 14, and
    // the next shelf starts at y = 0 + 12 + 1 = 13.
    if (shelfX_ + width > texture_->Width()) {
      shelfY_ += shelfHeight_ + kGlyphPadding;
      shelfX_ = 0;
      shelfHeight_ = 0;
    }
    if (width <= texture_->Width() && shelfY_ + height <= texture_->Height()) break;
    if (texture_->Height() < kLargestAtlasSide || texture_->Width() < kLargestAtlasSide) {
      Grow();
    } else if (shelfY_ > 0 || shelfX_ > kEmptyCell) {
      StartOver();
    } else {
      return false;
    }
  }
  x = shelfX_;
  y = shelfY_;
  shelfX_ += width + kGlyphPadding;
  shelfHeight_ = std::max(shelfHeight_, height);
  return true;
}

void GlyphAtlas::Grow() {
  const int oldWidth = texture_->Width();
  const int oldHeight = texture_->Height();
  // Height doubles first, up to the limit, then width: 512x512 becomes 512x1024.
  const int width = oldHeight < kLargestAtlasSide ? oldWidth : oldWidth * 2;
  const int height = oldHeight < kLargestAtlasSide ? oldHeight * 2 : oldHeight;
  std::vector<std::uint8_t> grown(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
  const auto& old = texture_->Pixels();
  // Copied row by row because a wider atlas has longer rows; each pixel keeps its (x, y).
  for (int row = 0; row < oldHeight; ++row) {
    std::memcpy(grown.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(width) * 4,
                old.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(oldWidth) * 4,
                static_cast<std::size_t>(oldWidth) * 4);
  }
  texture_->SetPixels(width, height, std::move(grown));
  ++generation_;
}

void GlyphAtlas::StartOver() {
  texture_->Resize(texture_->Width(), texture_->Height());
  // The first shelf starts to the right of the empty corner and counts as at least that tall, so
  // the shelf below cannot cover it either.
  shelfX_ = kEmptyCell + kGlyphPadding;
  shelfY_ = 0;
  shelfHeight_ = kEmptyCell;
  ++generation_;
  ++epoch_;
}

}  // namespace engine::text
