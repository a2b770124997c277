/*
 * Lays a string out as lines of glyph and placeholder quads. A short-lived Layout does the work in
 * its constructor: SplitText yields the items, Resolve gives each one its glyph, advance and line
 * metrics, and BreakLines cuts the result into index ranges. Extent and Emit then only read those
 * lines, so measuring and building agree on the size. Each step relies on the vectors filled by
 * the one before, so the order is fixed.
 */
#include "engine/text/text_layout.h"

#include <algorithm>
#include <cmath>

#include "engine/text/text_markup.h"

namespace engine::text {
namespace {

constexpr float kFixed = 64.0f;  // FreeType's 26.6 fixed point
constexpr int kSpacesPerTab = 4;
// Layout sizes stop here: a character larger than the largest texture cannot be shown anyway, and a
// size tag of 1e38 must not push pens and line heights to infinity.
constexpr float kMaxLayoutSize = 16384;

// Ideographs, kana, hangul and CJK punctuation break anywhere, without spaces between words.
bool BreaksAnywhere(char32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

// One item after Resolve, at the same index as in items_. The item pointer aims into that vector,
// so items_ must not change afterwards.
struct Placed {
  enum class Kind { Glyph, Blank, LineFeed, Placeholder, Nothing };
  Kind kind = Kind::Nothing;
  const TextItem* item = nullptr;
  Glyph glyph;
  float scale = 1;
  float advance = 0;
  float ascender = 0, descender = 0, lineHeight = 0;
};

struct Line {
  std::size_t begin = 0, end = 0;
  float width = 0;
  float ascender = 0, descender = 0, height = 0;
};

class Layout {
 public:
  Layout(std::string_view text, const TextSettings& settings) : settings_(settings) {
    // Written as a negation so that NaN is refused too. The font stays null and there are no
    // lines, which Extent and Emit report as an empty result.
    if (!(settings.size > 0)) return;
    font_ = settings.font ? settings.font : Font::Default();
    SplitText(text, settings.rich, settings.size, settings.style, settings.color, items_);
    if (items_.empty()) return;
    // A start-over of the atlas while this text's glyphs were gathered would leave the earlier ones
    // pointing at cleared pixels; gathering once more then finds them all in the new atlas.
    const std::uint64_t epoch = font_->Atlas().Epoch();
    Resolve();
    if (font_->Atlas().Epoch() != epoch) Resolve();
    BreakLines();
  }

  TextExtent Extent() const {
    TextExtent extent;
    extent.lines = static_cast<int>(lines_.size());
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      extent.width = std::max(extent.width, lines_[i].width);
      // Line spacing scales only the later lines: two lines of height 20 at spacing 1.5 measure 20
      // + 30 = 50.
      extent.height += i == 0 ? lines_[i].height : lines_[i].height * settings_.lineSpacing;
    }
    return extent;
  }

  TextMeshResult Emit(const TextBox& box, Mesh& mesh) const {
    TextMeshResult result;
    result.extent = Extent();
    if (!font_) return result;
    result.font = font_;
    const GlyphAtlas& atlas = font_->Atlas();
    result.atlas = atlas.GetTexture();
    result.atlasGeneration = atlas.Generation();
    const float atlasW = static_cast<float>(result.atlas->Width());
    const float atlasH = static_cast<float>(result.atlas->Height());
    // Atlas rows count down from the top while v counts up, hence the flip: row 64 of a 256-high
    // atlas gives v = 0.75.
    const auto uvAt = [&](float px, float py) { return Vector2(px / atlasW, 1.0f - py / atlasH); };
    const Vector2 emptyUv = uvAt(GlyphAtlas::kEmptyCellX + 0.5f, GlyphAtlas::kEmptyCellY + 0.5f);

    // The enum runs row by row, three to a row: MiddleRight is 5, so column 2 and row 1.
    const int column = static_cast<int>(settings_.alignment) % 3;
    const int row = static_cast<int>(settings_.alignment) / 3;
    float top = box.y + box.height;
    // With y up, a box from 0 to 100 and text 40 high give a top of 70, leaving 30 on either side.
    // Taller text overflows both edges equally.
    if (row == 1) top = box.y + (box.height + result.extent.height) / 2;
    if (row == 2) top = box.y + result.extent.height;

    float baseline = top;
    for (std::size_t l = 0; l < lines_.size(); ++l) {
      const Line& line = lines_[l];
      baseline = l == 0 ? top - line.ascender : baseline - line.height * settings_.lineSpacing;
      float pen = box.x;
      if (column == 1) pen = box.x + (box.width - line.width) / 2;
      if (column == 2) pen = box.x + box.width - line.width;
      for (std::size_t i = line.begin; i < line.end; ++i) {
        const Placed& p = placed_[i];
        if (p.kind == Placed::Kind::Glyph) {
          const Glyph& g = p.glyph;
          const float x0 = pen + static_cast<float>(g.left) * p.scale;
          const float x1 = x0 + static_cast<float>(g.width) * p.scale;
          const float y1 = baseline + static_cast<float>(g.top) * p.scale;
          const float y0 = y1 - static_cast<float>(g.height) * p.scale;
          Vector2 uvTL = emptyUv, uvBR = emptyUv;
          // A glyph without pixels still gets its quad, collapsed and pointed at the empty cell,
          // so that the quad count follows the code points.
          if (g.width > 0 && g.height > 0) {
            uvTL = uvAt(static_cast<float>(g.atlasX), static_cast<float>(g.atlasY));
            uvBR = uvAt(static_cast<float>(g.atlasX + g.width), static_cast<float>(g.atlasY + g.height));
          }
          const Color c = p.item->color;
          mesh.AddQuad({MeshVertex{{x0, y1, 0}, c, uvTL}, MeshVertex{{x1, y1, 0}, c, {uvBR.x, uvTL.y}},
                        MeshVertex{{x1, y0, 0}, c, uvBR}, MeshVertex{{x0, y0, 0}, c, {uvTL.x, uvBR.y}}});
          ++result.quads;
        } else if (p.kind == Placed::Kind::Placeholder) {
          const float x1 = pen + p.advance;
          const float y1 = baseline + std::clamp(p.item->placeholderSize, 0.0f, kMaxLayoutSize);
          const Color c = p.item->color;
          const int first = mesh.AddQuad({MeshVertex{{pen, y1, 0}, c, emptyUv}, MeshVertex{{x1, y1, 0}, c, emptyUv},
                                          MeshVertex{{x1, baseline, 0}, c, emptyUv},
                                          MeshVertex{{pen, baseline, 0}, c, emptyUv}});
          result.placeholders.push_back({p.item->tag, first, {pen, baseline}, {x1, y1}});
          ++result.quads;
        }
        pen += p.advance;
      }
    }
    return result;
  }

 private:
  void Resolve() {
    placed_.assign(items_.size(), Placed{});
    for (std::size_t i = 0; i < items_.size(); ++i) {
      const TextItem& item = items_[i];
      Placed& p = placed_[i];
      p.item = &item;
      if (!(item.size > 0)) continue;  // an empty size draws and measures as nothing
      const float size = std::min(item.size, kMaxLayoutSize);
      const int raster = Font::RasterSize(size);
      // The glyph is rasterised at one size and stretched to the wanted one: a raster of 20 for a
      // size of 30 would give a scale of 1.5. Metrics and advances read from the font are
      // multiplied by it.
      p.scale = size / static_cast<float>(raster);
      SizedFont& sized = font_->AtSize(raster);
      const LineMetrics& m = sized.Line();
      p.ascender = static_cast<float>(m.ascender26) / kFixed * p.scale;
      p.descender = static_cast<float>(m.descender26) / kFixed * p.scale;
      p.lineHeight = static_cast<float>(m.height26) / kFixed * p.scale;
      if (item.kind == TextItem::Kind::Placeholder) {
        p.kind = Placed::Kind::Placeholder;
        // A size of 20 with a width of 1.5 advances the pen by 30. Negative products clamp to 0
        // and overflowing ones to the limit.
        p.advance = std::clamp(item.placeholderSize * item.placeholderWidth, 0.0f, kMaxLayoutSize);
        continue;
      }
      switch (item.codePoint) {
        case U'\n':
          p.kind = Placed::Kind::LineFeed;
          break;
        case U' ':
        case U'\t': {
          p.kind = Placed::Kind::Blank;
          const float space = static_cast<float>(sized.GlyphFor(U' ', item.style).advance26) / kFixed * p.scale;
          // A tab is a fixed four spaces wide and does not align to tab stops.
          p.advance = item.codePoint == U'\t' ? space * kSpacesPerTab : space;
          break;
        }
        default:
          p.kind = Placed::Kind::Glyph;
          p.glyph = sized.GlyphFor(item.codePoint, item.style);
          p.advance = static_cast<float>(p.glyph.advance26) / kFixed * p.scale;
      }
    }
  }

  bool Visible(std::size_t i) const {
    return placed_[i].kind == Placed::Kind::Glyph || placed_[i].kind == Placed::Kind::Placeholder;
  }
  // Tells whether a line may end between i - 1 and i. Blanks allow a break after them, not before,
  // so "ab cd" can break only in front of the c.
  bool BreakBefore(std::size_t i) const {
    if (i == 0 || i >= placed_.size()) return false;
    const Placed& prev = placed_[i - 1];
    const Placed& next = placed_[i];
    if (prev.kind == Placed::Kind::Blank) return true;
    const bool prevCjk = prev.kind == Placed::Kind::Glyph && BreaksAnywhere(prev.item->codePoint);
    const bool nextCjk = next.kind == Placed::Kind::Glyph && BreaksAnywhere(next.item->codePoint);
    return prevCjk || nextCjk || prev.kind == Placed::Kind::Placeholder || next.kind == Placed::Kind::Placeholder;
  }

  // Greedy: fills a line until the next visible item would pass the wrap width, then returns to
  // the last break opportunity. Line feeds end a line at any width.
  void BreakLines() {
    const std::size_t n = placed_.size();
    const float wrap = settings_.wrapWidth;
    std::size_t start = 0;
    while (true) {
      Line line;
      line.begin = start;
      std::size_t i = start;
      std::size_t lastBreak = start;
      float width = 0;
      bool content = false;
      bool wrapped = false;
      for (; i < n && placed_[i].kind != Placed::Kind::LineFeed; ++i) {
        if (i > start && BreakBefore(i)) lastBreak = i;
        // Blanks never cause a wrap, and a line needs visible content first, so an item wider than
        // the wrap width still gets placed instead of looping forever. At a width of 50, three
        // glyphs of 20 wrap before the third, as 40 + 20 > 50.
        if (wrap > 0 && content && Visible(i) && width + placed_[i].advance > wrap) {
          // With no break opportunity since the line's start, the word is split right here.
          i = lastBreak > start ? lastBreak : i;
          wrapped = true;
          break;
        }
        width += placed_[i].advance;
        content = content || Visible(i);
      }
      line.end = i;
      // Blanks where a wrapped line ends take no room on either line.
      std::size_t trimmed = line.end;
      if (wrapped) {
        while (trimmed > line.begin && placed_[trimmed - 1].kind == Placed::Kind::Blank) --trimmed;
      }
      line.end = trimmed;
      // Summed anew because the running width may include trimmed blanks and items that went back
      // to the next line.
      for (std::size_t k = line.begin; k < line.end; ++k) line.width += placed_[k].advance;
      // The fallback is the item the line stopped at, or the last item at the end of the text;
      // after a final line feed that is the feed itself.
      FinishMetrics(line, i < n ? i : (n > 0 ? n - 1 : 0));
      lines_.push_back(line);
      if (i >= n) break;
      if (wrapped) {
        start = i;
        while (start < n && placed_[start].kind == Placed::Kind::Blank) ++start;
        if (start >= n) break;
      } else {
        start = i + 1;  // past the line feed; a final line feed opens an empty last line
      }
    }
  }

  // A line is as tall as its tallest size; an empty line takes the size at its line feed.
  void FinishMetrics(Line& line, std::size_t fallback) {
    bool any = false;
    for (std::size_t k = line.begin; k < line.end; ++k) {
      const Placed& p = placed_[k];
      if (p.lineHeight <= 0) continue;
      line.ascender = any ? std::max(line.ascender, p.ascender) : p.ascender;
      line.descender = any ? std::min(line.descender, p.descender) : p.descender;
      line.height = any ? std::max(line.height, p.lineHeight) : p.lineHeight;
      any = true;
    }
    if (!any && fallback < placed_.size()) {
      const Placed& p = placed_[fallback];
      line.ascender = p.ascender;
      line.descender = p.descender;
      line.height = p.lineHeight;
    }
  }

  // Held by reference: a Layout must not outlive the settings it was given.
  const TextSettings& settings_;
  std::shared_ptr<Font> font_;
  std::vector<TextItem> items_;
  std::vector<Placed> placed_;
  std::vector<Line> lines_;
};

}  // namespace

TextExtent MeasureText(std::string_view text, const TextSettings& settings) {
  return Layout(text, settings).Extent();
}

TextMeshResult BuildTextMesh(std::string_view text, const TextSettings& settings, const TextBox& box,
                             Mesh& mesh) {
  return Layout(text, settings).Emit(box, mesh);
}

bool TextMeshIsStale(const TextMeshResult& result) {
  // A result without a font holds no glyphs and never goes stale.
  return result.font && result.font->Atlas().Generation() != result.atlasGeneration;
}

}  // namespace engine::text
