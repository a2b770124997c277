/*
 * Lays text out by making one text object per styled piece and growing it a character at a time,
 * measuring its preferred width until the line is full. AppendText runs NewPiece and FinishPiece
 * for each piece, and CreateLink adds an underline where the style asks for one. lineIndex and
 * lineWidth form the cursor shared by all appends, so a new segment or object continues on the
 * line the last one left. The font and maxWidth have to be in place before text is appended.
 */
#include "framework/ui/rich_text.h"

#include <cmath>
#include <stdexcept>

#include "engine/core/clone_map.h"
#include "engine/core/console.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/text/utf8.h"
#include "engine/ui/graphics/text.h"

namespace CorvaneFramework {

namespace {
constexpr engine::Vector2 kTopLeft{0, 1};

// Anchors and pivot both sit at the top-left corner, so x grows to the right and lower lines have
// a negative y, the form Cursor() returns.
void PlaceAtTopLeft(engine::LayoutRect& r, engine::Vector2 at) {
  r.SetAnchors(kTopLeft, kTopLeft);
  r.SetPivot(kTopLeft);
  r.SetAnchoredPosition(at);
}
}  // namespace

void RichText::OnCreate() {
  // A template may have named the content and the width already; creation only fills what it left out.
  if (auto* own = Owner().GetComponent<engine::LayoutRect>()) {
    if (!content) content = engine::Handle<engine::LayoutRect>(own);
    if (maxWidth == 0) maxWidth = own->Size().x;
  }
}

void RichText::RemapReferences(const engine::CloneMap& map) { content = map.Map(content); }

engine::Text* RichText::NewPiece(const TextInfo& style) {
  engine::LayoutRect* parent = content.Get();
  engine::SceneObject* obj =
      engine::SceneObject::Create("Text", parent ? &parent->Owner().GetTransform() : &Owner().GetTransform());
  auto* r = obj->AddComponent<engine::LayoutRect>();
  PlaceAtTopLeft(*r, Cursor());
  auto* text = obj->AddComponent<engine::Text>();
  engine::text::TextSettings settings = text->Settings();
  settings.font = font;
  settings.size = static_cast<float>(style.FontSize);
  settings.alignment = engine::text::TextAlignment::UpperLeft;
  text->SetSettings(settings);
  text->SetColor(style.Color);
  text->SetPickable(false);
  return text;
}

void RichText::FinishPiece(engine::Text& piece, const TextInfo& style) {
  // A piece ends empty when its segment has no text or when its first character did not fit on a
  // line already in use; its object is then removed.
  if (piece.GetText().empty()) {
    engine::Object::Destroy(&piece.Owner());
    return;
  }
  // The 5 extra units are slack in the rectangle only: lineWidth is summed from preferred widths,
  // so the next piece starts without that gap.
  piece.OwnRect()->SetSize({piece.PreferredWidth() + 5, piece.PreferredHeight() + 5});
  if (style.UnderLine) CreateLink(piece);
}

void RichText::CreateLink(engine::Text& piece) {
  // Cloning the piece gives the underline the same font, size and colour, and the stretched
  // anchors tie it to the piece's rectangle.
  engine::SceneObject* copy = engine::SceneObject::Clone(piece.Owner(), &piece.Owner().GetTransform());
  copy->SetName("Underline");
  auto* r = copy->GetComponent<engine::LayoutRect>();
  r->SetAnchors({0, 0}, {1, 1});
  r->SetPivot(kTopLeft);
  r->SetSizeBeyondAnchors({0, 0});
  r->SetAnchoredPosition({0, 0});
  auto* line = copy->GetComponent<engine::Text>();
  line->SetText("_");
  const float one = line->PreferredWidth();
  // An underscore of no width gives one underscore rather than a division by nothing.
  const long n = one > 0 ? std::lrint(piece.PreferredWidth() / one) : 1;  // halves to even
  // A piece 100 wide over an underscore 12 wide gives 8.33, so 8 underscores. For 0 or 1 the
  // single underscore already set stays.
  if (n >= 2) line->SetText(std::string(static_cast<std::size_t>(n), '_'));
}

void RichText::AppendText(const std::string& text) {
  TextParser parser(text, [this](const std::string& w) { GetEngine().GetConsole().Log(w); });
  for (TextInfo segment : parser.GetResult()) {
    segment.AddDefaultAttribute(fontSize, color);
    const std::string_view chars = segment.Text;
    std::size_t pos = 0;
    while (true) {
      engine::Text* piece = NewPiece(segment);
      const bool emptyLine = lineWidth == 0;
      std::string shown;
      float previous = 0;
      bool full = false;
      while (pos < chars.size()) {
        std::size_t next = pos;
        engine::text::DecodeNext(chars, next);
        shown.append(chars.substr(pos, next - pos));
        piece->SetText(shown);
        const float width = piece->PreferredWidth();
        // Adding the growth of the whole piece, not the character's own width, keeps the sum equal
        // to what the text measures: from 10 to 18 adds 8.
        lineWidth += width - previous;
        // The first character of an empty line stays on it, so one wider than the line cannot loop.
        const bool first = emptyLine && previous == 0 && shown.size() == next - pos;
        // With maxWidth 100 and 95 used, a character adding 8 makes 103. All its UTF-8 bytes are
        // cut off again, and since pos has not moved it opens the next piece on the new line.
        if (lineWidth >= maxWidth && !first) {
          shown.resize(shown.size() - (next - pos));
          piece->SetText(shown);
          ++lineIndex;
          lineWidth = 0;
          full = true;
          break;
        }
        previous = width;
        pos = next;
      }
      FinishPiece(*piece, segment);
      if (!full) break;
    }
  }
}

void RichText::AppendGameObj(engine::SceneObject& obj) {
  auto* r = obj.GetComponent<engine::LayoutRect>();
  if (!r) throw std::invalid_argument("AppendGameObj: '" + obj.Name() + "' has no layout rectangle");
  PlaceAtTopLeft(*r, Cursor());
  if (engine::LayoutRect* parent = content.Get()) obj.GetTransform().SetParent(&parent->Owner().GetTransform(), false);
  PlaceAtTopLeft(*r, Cursor());
  lineWidth += r->Size().x;
  // The object is already placed when its width is counted, so one that crosses the edge stays on
  // this line and only what follows moves down.
  if (lineWidth >= maxWidth) {
    ++lineIndex;
    lineWidth = 0;
  }
}

void RichText::AppendLine() {
  ++lineIndex;
  lineWidth = 0;
}

}  // namespace CorvaneFramework
