/*
 * Measures and meshes a string with the text's settings, and tells layout when its size may have
 * changed. Setters that affect the size go through Changed, which raises a version number, marks
 * the mesh dirty and reports the rectangle to the layout system. The preferred sizes are cached
 * against that version. Measuring and meshing both take their settings from Effective, so they
 * agree on everything but the wrap width each is given.
 */
#include "engine/ui/graphics/text.h"

#include <stdexcept>

#include "engine/core/engine.h"
#include "engine/core/finite.h"

namespace engine {

void Text::Changed() {
  ++version_;
  SetDirty();
  // A text's size follows its content: whatever sizes itself to it lays out again.
  if (LayoutRect* r = OwnRect(); r && IsActiveAndEnabled()) LayoutSystem::Of(GetEngine()).MarkChanged(*r);
}

void Text::SetText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  Changed();
}

void Text::SetSettings(const text::TextSettings& settings) {
  CheckFinite(settings.size, "SetSettings", Owner().Name());
  CheckFinite(settings.lineSpacing, "SetSettings", Owner().Name());
  // Stored without comparing, so even equal settings count as a change.
  settings_ = settings;
  Changed();
}

void Text::SetFontSize(float size) {
  CheckFinite(size, "SetFontSize", Owner().Name());
  if (size == settings_.size) return;
  settings_.size = size;
  Changed();
}

void Text::SetStyle(text::FontStyle style) {
  if (style == settings_.style) return;
  settings_.style = style;
  Changed();
}

void Text::SetAlignment(text::TextAlignment alignment) {
  if (alignment == settings_.alignment) return;
  settings_.alignment = alignment;
  // Alignment moves glyphs inside the rectangle but is not treated as a size change, so the cached
  // measurements stay and no layout is asked for.
  SetDirty();
}

void Text::SetLineSpacing(float spacing) {
  CheckFinite(spacing, "SetLineSpacing", Owner().Name());
  if (spacing == settings_.lineSpacing) return;
  settings_.lineSpacing = spacing;
  Changed();
}

void Text::SetTagged(bool on) {
  if (on == settings_.rich) return;
  settings_.rich = on;
  Changed();
}

void Text::SetWraps(bool on) {
  if (on == wrap_) return;
  wrap_ = on;
  Changed();
}

text::TextSettings Text::Effective(float wrapWidth) const {
  text::TextSettings s = settings_;
  s.color = GetColor();
  s.wrapWidth = wrapWidth;
  return s;
}

text::TextExtent Text::Measure(std::string_view s, float wrapWidth) const {
  return text::MeasureText(s, Effective(wrapWidth));
}

float Text::PreferredWidth() const {
  // version_ starts at 1 and widthVersion_ at 0, so the first call measures.
  if (widthVersion_ != version_) {
    width_ = Measure(text_).width;
    widthVersion_ = version_;
  }
  return width_;
}

float Text::PreferredHeight() const {
  const LayoutRect* r = OwnRect();
  const float wrapWidth = wrap_ && r ? std::max(r->Size().x, 0.0f) : 0.0f;
  // The wrap width is part of the key: when a wrapping text narrows from 200 to 150 it is measured
  // again though its version is the same. Without wrapping the width is 0 here, so resizing costs
  // nothing.
  if (heightVersion_ != version_ || heightWrap_ != wrapWidth) {
    // A wrapping text in a rectangle of no width would break after every character; it measures empty.
    height_ = wrap_ && wrapWidth <= 0 ? 0 : Measure(text_, wrapWidth).height;
    heightVersion_ = version_;
    heightWrap_ = wrapWidth;
  }
  return height_;
}

text::TextMeshResult Text::BuildMeshOf(std::string_view s, const Rect& box, Mesh& mesh) const {
  return text::BuildTextMesh(s, Effective(wrap_ ? box.width : 0),
                             text::TextBox{box.x, box.y, box.width, box.height}, mesh);
}

void Text::Populate(Mesh& mesh, const Rect& rect) {
  // The result is kept because MainTexture and IsStale read the atlas from it.
  built_ = BuildMeshOf(text_, rect, mesh);
}

}  // namespace engine
