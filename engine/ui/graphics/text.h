// A text graphic: a string laid out in the rectangle with its settings (font, size, style, alignment,
// line spacing, wrapping, tagged mode). Its preferred size is what the string measures, so rows, columns
// and fit-to-content size themselves to the text. The mesh samples the font's glyph atlas and is rebuilt
// when the atlas grows or starts over.
#pragma once

#include <string>
#include <string_view>

#include "engine/text/text_layout.h"
#include "engine/ui/graphics/graphic.h"
#include "engine/ui/layout/layout_system.h"

namespace engine {

class Text : public Graphic, public LayoutElement {
 public:
  Text() = default;
  Text(const Text& other)
      : Graphic(other), text_(other.text_), settings_(other.settings_), wrap_(other.wrap_) {}

  const std::string& GetText() const { return text_; }
  void SetText(std::string text);

  const text::TextSettings& Settings() const { return settings_; }
  // The colour and the wrap width of `settings` are not used: the graphic's colour and the wrap flag
  // with the rectangle's width decide those.
  void SetSettings(const text::TextSettings& settings);
  float FontSize() const { return settings_.size; }
  void SetFontSize(float size);
  text::FontStyle Style() const { return settings_.style; }
  void SetStyle(text::FontStyle style);
  text::TextAlignment Alignment() const { return settings_.alignment; }
  void SetAlignment(text::TextAlignment alignment);
  float LineSpacing() const { return settings_.lineSpacing; }
  void SetLineSpacing(float spacing);
  bool IsTagged() const { return settings_.rich; }
  void SetTagged(bool on);
  // Lines break at the rectangle's width when on.
  bool Wraps() const { return wrap_; }
  void SetWraps(bool on);

  // One line per line feed, unwrapped.
  float PreferredWidth() const override;
  // Wrapped at the rectangle's width when wrapping is on.
  float PreferredHeight() const override;
  // `s` measured with this text's settings, the text itself untouched; wrapped at `wrapWidth` when > 0.
  text::TextExtent Measure(std::string_view s, float wrapWidth = 0) const;

  // Appends the quads of `s`, laid out with this text's settings in `box` (local units), to `mesh`: a
  // one-off string meshed like the text (an underline glyph, say) without touching the text.
  text::TextMeshResult BuildMeshOf(std::string_view s, const Rect& box, Mesh& mesh) const;

  const Texture* MainTexture() const override { return built_.atlas.get(); }
  // Quad tags as last placed.
  const std::vector<text::TextPlaceholder>& Placeholders() const { return built_.placeholders; }

 protected:
  void Populate(Mesh& mesh, const Rect& rect) override;
  bool IsStale() const override { return built_.atlas && text::TextMeshIsStale(built_); }
  std::unique_ptr<Component> Clone() const override { return CloneAs<Text>(); }

 private:
  void Changed();
  text::TextSettings Effective(float wrapWidth) const;

  std::string text_;
  text::TextSettings settings_;
  bool wrap_ = false;
  text::TextMeshResult built_;
  // Measurements are kept until the text or its settings change (the layout pass asks often).
  mutable std::uint64_t version_ = 1;
  mutable std::uint64_t widthVersion_ = 0, heightVersion_ = 0;
  mutable float width_ = 0, height_ = 0, heightWrap_ = -1;
};

}  // namespace engine
