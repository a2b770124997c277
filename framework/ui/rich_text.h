// A flowing paragraph built from separate text objects: marked-up strings are split into styled segments
// and wrapped at the component's width one character at a time, with one text object per line piece and
// arbitrary objects (icons) placed inline. A write cursor (line and x offset) only moves forward, so a
// paragraph is built by successive appends. Held and called from native code; scripts do not see it.
#pragma once

#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/text/font.h"
#include "engine/ui/layout/layout_rect.h"
#include "framework/ui/markup/text_parser.h"

namespace engine {
class Text;
}

namespace CorvaneFramework {

class RichText : public engine::Component {
 public:
  // Parses first: markup the parser refuses (std::invalid_argument) lays out nothing of `text`.
  void AppendText(const std::string& text);
  // `obj` needs a layout rectangle (std::invalid_argument otherwise).
  void AppendGameObj(engine::SceneObject& obj);
  void AppendLine();

  float maxWidth = 0;
  int lineSpace = 30;
  int fontSize = 24;
  std::shared_ptr<engine::text::Font> font;
  engine::Color color = engine::Color::White();
  engine::Handle<engine::LayoutRect> content;
  int lineIndex = 0;
  float lineWidth = 0;

 protected:
  void OnCreate() override;
  std::unique_ptr<engine::Component> Clone() const override { return CloneAs<RichText>(); }
  void RemapReferences(const engine::CloneMap& map) override;

 private:
  engine::Text* NewPiece(const TextInfo& style);
  void FinishPiece(engine::Text& piece, const TextInfo& style);
  void CreateLink(engine::Text& piece);
  engine::Vector2 Cursor() const { return {lineWidth, -static_cast<float>(lineIndex) * static_cast<float>(lineSpace)}; }
};

}  // namespace CorvaneFramework
