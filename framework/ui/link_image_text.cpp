/*
 * Displays tagged text with inline images, clickable underlined links and a timed reveal. Show
 * passes the text through GetOutputText, which reduces the link markup and records each link's
 * vertex range. SetDirty matches quad tags to a pool of child images, and Populate later uses both
 * records on the finished mesh to place images, measure link boxes and draw underlines; clicks are
 * tested against those boxes. OnUpdate drives the reveal through Step. All vertex numbers rest on
 * four vertices per drawn item, in text order.
 */
#include "framework/ui/link_image_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <stdexcept>

#include "engine/core/console.h"
#include "engine/core/engine.h"
#include "engine/core/loop.h"
#include "engine/text/text_markup.h"
#include "engine/text/utf8.h"
#include "engine/ui/layout/layout_rect.h"
#include "engine/ui/pointer_event_data.h"
#include "engine/assets/bundles/asset_types.h"
#include "engine/core/scene_object.h"
#include "engine/render/material.h"
#include "framework/core/corvane_app_facade.h"
#include "framework/core/manager_name.h"
#include "framework/resource/resource_manager.h"
#include "framework/ui/lua_calls.h"
#include "framework/ui/markup/link_markup.h"
#include "framework/ui/markup/text_parser.h"

namespace CorvaneFramework {

bridge::LuaFunction LinkImageText::funLoadSprite;

namespace {

// Characters counted as adding no quad to the mesh. The vertex indices depend on this set matching
// what the text generator leaves out.
bool IsBlank(char32_t c) { return c == U' ' || c == U'\n' || c == U'\t'; }

// Counts the bytes that do not continue a character (10xxxxxx), so a three-byte Chinese character
// adds one. This agrees with DecodeNext on well-formed UTF-8.
int CodePointCount(std::string_view s) {
  int n = 0;
  for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// Bytes of the first `n` code points of `s`.
std::size_t PrefixBytes(std::string_view s, int n) {
  std::size_t pos = 0;
  for (int i = 0; i < n && pos < s.size(); ++i) engine::text::DecodeNext(s, pos);
  return pos;
}

// At or past the end it still moves on by one, so a pause marker that ends the text without a
// fifth character takes the index to size + 1, the reveal's mark for finished.
std::size_t NextCodePoint(std::string_view s, std::size_t pos) {
  if (pos >= s.size()) return pos + 1;
  engine::text::DecodeNext(s, pos);
  return pos;
}

// A speed or pause: what is not a finite, non-negative number waits nothing.
float Seconds(float s) { return std::isfinite(s) && s > 0 ? s : 0; }

// The three characters after the "{" at `at`, as seconds.
float PauseMarker(std::string_view text, std::size_t at) {
  const std::string_view digits = text.substr(at + 1, 3);
  float value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // All three characters must belong to the number: "1.x" parses as 1 but leaves the x over and
  // throws. "nan" does parse, and Seconds turns it into no wait.
  if (digits.size() < 3 || ec != std::errc() || end != digits.data() + digits.size()) {
    throw std::invalid_argument("DOText: pause marker '" + std::string(text.substr(at, 4)) +
                                "' needs three characters of a number after '{'");
  }
  return Seconds(value);
}

// The tag pair at text[i] == '<': the end of the opening tag and of the closing tag; false when the markup
// is broken there.
bool PairAt(std::string_view text, std::size_t i, std::size_t& openEnd, std::size_t& closeStart,
            std::size_t& closeEnd) {
  const std::size_t gt = text.find('>', i);
  if (gt == std::string_view::npos) return false;
  openEnd = gt + 1;
  closeStart = text.find('<', openEnd);
  if (closeStart == std::string_view::npos) return false;
  const std::size_t gt2 = text.find('>', closeStart);
  if (gt2 == std::string_view::npos) return false;
  closeEnd = gt2 + 1;
  return true;
}

// Walks the reveal without showing anything, so a bad pause marker is refused before a reveal starts.
void CheckPauseMarkers(std::string_view text) {
  // Takes the same branches as Step and must change together with it. A brace between an opening
  // and a closing tag is skipped, because Step shows that text without pauses. After a broken tag,
  // later ones are read as plain characters, as with literal_.
  bool literal = false;
  for (std::size_t i = 0; i < text.size();) {
    if (!literal && text[i] == '<') {
      std::size_t openEnd = 0, closeStart = 0, closeEnd = 0;
      const std::size_t gt = text.find('>', i);
      if (gt != std::string_view::npos && text.substr(i, gt + 1 - i).find("quad") != std::string_view::npos) {
        i = gt + 1;
        continue;
      }
      if (PairAt(text, i, openEnd, closeStart, closeEnd)) {
        i = closeEnd;
        continue;
      }
      literal = true;
    }
    if (text[i] == '{') {
      PauseMarker(text, i);
      i = NextCodePoint(text, i + 4);
      continue;
    }
    i = NextCodePoint(text, i);
  }
}

void CollectImages(const engine::Transform& t, std::vector<engine::Handle<engine::Image>>& out) {
  for (auto* image : t.Owner().GetComponents<engine::Image>()) {
    if (image->IsActiveAndEnabled()) out.emplace_back(image);
  }
  for (int i = 0; i < t.ChildCount(); ++i) CollectImages(*t.GetChild(i), out);
}


}  // namespace

LinkImageText::LinkImageText() = default;

// Counts the items that take a quad: image placeholders and non-blank characters. The split
// depends on the current tag mode, which is why Show turns tagging on before it measures links.
int LinkImageText::DrawnCount(std::string_view text) const {
  std::vector<engine::text::TextItem> items;
  engine::text::SplitText(text, IsTagged(), FontSize(), Style(), GetColor(), items);
  int drawn = 0;
  for (const auto& item : items) drawn += item.kind == engine::text::TextItem::Kind::Placeholder || !IsBlank(item.codePoint);
  return drawn;
}

// UpdateQuadImage runs first so that placed_ already belongs to the current text when the mesh is
// rebuilt. A destroyed text must not create child images.
void LinkImageText::SetDirty() {
  if (IsDestroyed()) return;
  UpdateQuadImage();
  engine::Text::SetDirty();
}

void LinkImageText::UpdateQuadImage() {
  m_ImagesVertexIndex.clear();
  const std::string_view t = GetText();
  const std::vector<markup::QuadTag> tags = t.find("<quad") == std::string_view::npos ? std::vector<markup::QuadTag>{} : markup::QuadTags(t);
  std::size_t counted = 0;
  int drawn = 0;  // counted forward once: the prefix of each tag is never scanned again from the start
  for (const markup::QuadTag& q : tags) {
    // Only the text since the previous tag is counted. With "ab " before the first tag, drawn is
    // 2, as the space draws nothing, so the index is 4 * 2 + 3 = 11 and the placeholder owns
    // vertices 8 to 11.
    drawn += DrawnCount(t.substr(counted, q.begin - counted));
    counted = q.end;
    // The tag's own position decides its index, so repeated tags get one each.
    m_ImagesVertexIndex.push_back(4 * drawn + 3);
    drawn += 1;
    if (m_ImagesVertexIndex.size() == 1) {
      // Once per pass rather than per tag, so thousands of tags grow the pool linearly.
      std::erase_if(m_ImagesPool, [](const engine::Handle<engine::Image>& h) { return !h || h->IsDestroyed(); });
    }
    if (m_ImagesPool.empty()) {
      CollectImages(Owner().GetTransform(), m_ImagesPool);
    }
    // One new image per tag is enough: the pool already holds at least one for each earlier tag,
    // so the lookup below stays in range.
    if (m_ImagesPool.size() < m_ImagesVertexIndex.size()) {
      engine::SceneObject* obj = engine::SceneObject::Create("Image", &Owner().GetTransform());
      obj->SetLayer(Owner().Layer());
      auto* r = obj->AddComponent<engine::LayoutRect>();
      r->SetPivot({0.5f, 0.2f});
      if (const engine::LayoutRect* own = OwnRect()) r->SetAnchors(own->Pivot(), own->Pivot());
      m_ImagesPool.emplace_back(obj->AddComponent<engine::Image>());
    }
    engine::Image* image = m_ImagesPool[m_ImagesVertexIndex.size() - 1].Get();
    if (!image->GetSprite() || image->GetSprite()->Name() != q.name) {
      const float size = markup::PlainNumber(q.size), width = markup::PlainNumber(q.width);
      if (resGroup.empty()) resGroup = "Scene";
      auto* rmgr = CorvaneAppFacade::Instance().GetManager<ResourceManager>(ManagerName::Resource);
      if (rmgr) {
        using engine::assets::AssetType;
        if (q.name.find("Emoji") != std::string::npos) {
          // A bundle hands out the material's description; each image draws its own sheet cell from a copy.
          auto mat = engine::HandleCast<engine::assets::Material>(
              rmgr->Load(resGroup, "Material/LinkImageText/SpriteAnimation.mat", AssetType::kMaterial));
          if (const engine::assets::Material* m = mat.Get()) {
            auto own = engine::Material::Create(m->ShaderName());
            for (const auto& [key, value] : m->Floats()) own->SetFloat(key, value);
            own->SetInt("_Count", q.frameCount);
            own->SetInt("_Col", q.col);
            own->SetInt("_Row", q.row);
            image->SetMaterial(std::move(own));
          }
        } else {
          // A pooled image may still carry the sheet material of an earlier emoji tag.
          image->SetMaterial(nullptr);
        }
        auto sprite = engine::HandleCast<engine::Sprite>(rmgr->Load(resGroup, q.name, AssetType::kSprite));
        image->SetSprite(sprite ? sprite->shared_from_this() : nullptr);
        if (auto* r = image->OwnRect()) r->SetSize({size * width, size});
      }
    }
    image->SetEnabled(true);
    image->Owner().SetActive(true);
  }
  // Surplus images are only disabled, so a longer text can use them again. Without tags the pool
  // was not pruned above, hence the null check.
  for (std::size_t k = m_ImagesVertexIndex.size(); k < m_ImagesPool.size(); ++k) {
    if (engine::Image* image = m_ImagesPool[k].Get()) image->SetEnabled(false);
  }
  // Populate clears m_ImagesVertexIndex but may run again for the same text, so it reads this
  // copy.
  placed_ = m_ImagesVertexIndex;
}

void LinkImageText::OnCreate() { SetTagged(true); }

// Copies the settings and the href listeners. The image pool, links, reveal progress and Lua
// callbacks are not taken over, so the copy does not move the original's pooled images.
LinkImageText::LinkImageText(const LinkImageText& other)
    : engine::Text(other),
      onHrefClick(other.onHrefClick),
      imageOffset(other.imageOffset),
      resGroup(other.resGroup),
      doTextSpeed(other.doTextSpeed) {}

int LinkImageText::GetBSNum(std::string_view s) { return markup::BlankCount(s); }

int LinkImageText::GetHTMLLen(std::string_view s) { return markup::TagLength(s); }

// Rebuilds the link list as a side effect, so the returned text has to be the one displayed; the
// vertex ranges fit no other.
std::string LinkImageText::GetOutputText(std::string_view text) {
  m_HrefInfos.clear();
  markup::Reduced reduced = markup::ReduceLinks(text, [this](std::string_view piece) { return DrawnCount(piece); });
  for (markup::Link& link : reduced.links) {
    HrefInfo info;
    info.startIndex = link.startIndex;
    info.endIndex = link.endIndex;
    info.name = std::move(link.name);
    m_HrefInfos.push_back(std::move(info));
  }
  return std::move(reduced.text);
}

void LinkImageText::Show(const std::string& text) {
  if (!IsTagged()) SetTagged(true);  // links, colours and quads are tags: this text is always tagged
  SetText(GetOutputText(text));
}

void LinkImageText::UpdateText(const std::string& text) {
  Show(SanitizeUtf8(text));
  SetDirty();
}

// Empties the display and takes the reveal back to its first character. The target is left alone,
// so callers set it afterwards.
void LinkImageText::ResetReveal() {
  Show("");
  currShowIndex = 0;
  currShowSubTextIndex = 0;
  currShowText.clear();
  literal_ = false;
  malformedLogged_ = false;
  SetDirty();
}

// Sanitizing and checking work on a local copy before any member changes: if a marker is refused,
// the current text, callback and reveal stay as they were. A negative markerWait_ means that no
// pause is pending.
void LinkImageText::DOText(const std::string& msg, float speed, const bridge::LuaFunction& done) {
  const std::string target = SanitizeUtf8(msg);
  CheckPauseMarkers(target);
  doTextSpeed = Seconds(speed);
  completeAction = done;
  ResetReveal();
  targetShowText = target;
  isDOTextComplete = false;
  revealing_ = true;
  waited_ = 0;
  markerWait_ = -1;
}

// Runs the reveal to its end in one call by repeating Step until the index passes the text. Pause
// lengths are ignored, but the markers Step meets are still cut out. Neither isDOTextComplete nor
// the completion callback is touched.
void LinkImageText::UpdateTextWithInter(const std::string& text) {
  const std::string target = SanitizeUtf8(text);
  CheckPauseMarkers(target);
  revealing_ = false;
  ResetReveal();
  Show(target);
  targetShowText = target;
  while (currShowIndex <= targetShowText.size()) {
    float wait = 0;
    if (Step(&wait)) currShowIndex = NextCodePoint(targetShowText, currShowIndex);
  }
  Show(currShowText);
}

void LinkImageText::Complete(bool isCallAction) {
  Show(targetShowText);
  Finish(isCallAction);
}

// The callback comes last because it may start another reveal with DOText, whose fresh state must
// not be overwritten here.
void LinkImageText::Finish(bool callAction) {
  isDOTextComplete = true;
  revealing_ = false;  // a waiting step would otherwise overwrite the finished text
  SetDirty();
  if (callAction) ui::CallIfSet(completeAction);
}

void LinkImageText::ReportMalformed() {
  if (!malformedLogged_) GetEngine().GetConsole().Log("富文本不合法 " + targetShowText);
  malformedLogged_ = true;
  literal_ = true;
}

// Advances the reveal by one unit and returns true only at a pause marker, with the seconds in
// wait. The index then stands behind the marker's three digits, and the caller skips one more
// character when the pause is over.
bool LinkImageText::Step(float* wait) {
  const std::string& t = targetShowText;
  const std::size_t i = currShowIndex;
  if (!literal_ && i < t.size() && t[i] == '<') {
    const std::size_t gt = t.find('>', i);
    if (gt != std::string::npos &&
        std::string_view(t).substr(i, gt + 1 - i).find("quad") != std::string_view::npos) {
      currShowText.append(t, i, gt + 1 - i);
      currShowIndex = gt + 1;
      Show(currShowText);
      return false;
    }
    std::size_t openEnd = 0, closeStart = 0, closeEnd = 0;
    if (PairAt(t, i, openEnd, closeStart, closeEnd)) {
      const std::string_view inner = std::string_view(t).substr(openEnd, closeStart - openEnd);
      // The index stays on the opening tag while the inner text grows, and the closing tag is
      // attached each time so the markup stays balanced. "<b>ab</b>" takes three steps:
      // "<b>a</b>", "<b>ab</b>", then the pair moves into currShowText.
      if (currShowSubTextIndex < CodePointCount(inner)) {
        Show(currShowText + t.substr(i, openEnd - i) +
             std::string(inner.substr(0, PrefixBytes(inner, currShowSubTextIndex + 1))) +
             t.substr(closeStart, closeEnd - closeStart));
        ++currShowSubTextIndex;
      } else {
        currShowText.append(t, i, closeEnd - i);
        currShowIndex = closeEnd;
        currShowSubTextIndex = 0;
      }
      return false;
    }
    ReportMalformed();
  }
  if (i < t.size()) {
    if (t[i] == '{') {
      *wait = PauseMarker(t, i);
      currShowIndex = i + 4;
      return true;
    }
    const std::size_t next = NextCodePoint(t, i);
    currShowText.append(t, i, next - i);
    currShowIndex = next;
    Show(currShowText);
    return false;
  }
  // Behind the last character the index goes from size to size + 1, which AfterStep and
  // UpdateTextWithInter take as the end.
  currShowIndex = i + 1;
  return false;
}

void LinkImageText::AfterStep() {
  SetDirty();
  if (currShowIndex > targetShowText.size()) Finish(true);
}

// Makes at most one step per frame and counts from zero after it. With doTextSpeed 0.1 and frames
// of 0.04 s, the third frame steps at 0.12 and the extra 0.02 is dropped; a speed of 0 steps once
// per frame.
void LinkImageText::OnUpdate() {
  if (!revealing_) return;
  waited_ += GetEngine().GetTime().Delta();
  // Zero is a real marker value, so "{000}" still uses up a frame before the text goes on.
  if (markerWait_ >= 0) {
    if (waited_ < markerWait_) return;
    waited_ = 0;
    markerWait_ = -1;
    currShowIndex = NextCodePoint(targetShowText, currShowIndex);
    AfterStep();
    return;
  }
  if (waited_ < doTextSpeed) return;
  // Resetting before the isPause test keeps a paused reveal from saving up time.
  waited_ = 0;
  if (isPause) return;
  float wait = 0;
  if (Step(&wait)) {
    markerWait_ = wait;
    return;
  }
  AfterStep();
}

void LinkImageText::OnDestroy() {
  revealing_ = false;
  ui::Release(completeAction);
  ui::Release(LinkClickFunc);
  onHrefClick.RemoveAllListeners();
}

// Draws a line from copies of one glyph, each set three quarters of its width after the last, so
// neighbours overlap. A glyph 10 wide on a line of 20 gives quads at 0, 7.5 and 15, the last only
// 5 wide.
void LinkImageText::AddUnderline(engine::Mesh& mesh, const engine::Mesh& glyph, engine::Vector2 start,
                                 engine::Vector2 end, engine::Color color) const {
  if (glyph.VertexCount() < 4) return;
  // The glyph's corners by place, whatever order the text generator wrote them in.
  float minX = glyph.Vertex(0).position.x, maxX = minX, minY = glyph.Vertex(0).position.y, maxY = minY;
  for (int v = 1; v < 4; ++v) {
    minX = std::min(minX, glyph.Vertex(v).position.x);
    maxX = std::max(maxX, glyph.Vertex(v).position.x);
    minY = std::min(minY, glyph.Vertex(v).position.y);
    maxY = std::max(maxY, glyph.Vertex(v).position.y);
  }
  auto corner = [&](bool right, bool top) {
    for (int v = 0; v < 4; ++v) {
      const auto& p = glyph.Vertex(v).position;
      if ((p.x == maxX) == right && (p.y == maxY) == top) return glyph.Vertex(v);
    }
    return glyph.Vertex(0);
  };
  const std::array<engine::MeshVertex, 4> uv{corner(false, false), corner(true, false), corner(true, true),
                                             corner(false, true)};
  const float glyphWidth = maxX - minX;
  if (!(glyphWidth > 0)) return;  // a step of nothing would never get to the end
  const float step = glyphWidth * 0.75f;
  const float h = FontSize() * 0.2f;
  float remaining = end.x - start.x;
  auto quad = [&](float width) {
    const engine::Vector2 at[4] = {start, {start.x + width, start.y}, {start.x + width, start.y + h}, {start.x, start.y + h}};
    std::array<engine::MeshVertex, 4> corners = uv;
    for (int k = 0; k < 4; ++k) {
      corners[k].position = {at[k].x, at[k].y, 0};
      corners[k].color = color;
    }
    mesh.AddQuad(corners);
  };
  while (remaining > step) {
    quad(glyphWidth);
    start.x += step;
    remaining -= step;
  }
  quad(remaining);
}

void LinkImageText::Populate(engine::Mesh& mesh, const engine::Rect& rect) {
  engine::Text::Populate(mesh, rect);
  const int vertices = mesh.VertexCount();
  for (std::size_t k = 0; k < placed_.size() && k < m_ImagesPool.size(); ++k) {
    const int v = placed_[k];
    engine::Image* image = m_ImagesPool[k].Get();
    if (v >= vertices || v < 3 || !image) continue;  // a placeholder the text generator did not place
    // The placeholder's bottom-left corner, whatever order its four vertices come in.
    engine::Vector2 corner{mesh.Vertex(v).position.x, mesh.Vertex(v).position.y};
    for (int c = v - 3; c <= v; ++c) {
      corner.x = std::min(corner.x, mesh.Vertex(c).position.x);
      corner.y = std::min(corner.y, mesh.Vertex(c).position.y);
    }
    if (auto* r = image->OwnRect()) {
      // Half the width centres an image whose pivot is in the middle: 20 wide at corner 100 gives
      // x = 110. The pivot height of 0.2 on images created here lets a fifth hang below the
      // placeholder.
      r->SetAnchoredPosition({r->Size().x * 0.5f + corner.x + imageOffset.x, corner.y + imageOffset.y});
    }
    // All four corners get the same texture coordinate, so the placeholder shows no glyph shape
    // behind the image.
    for (int c = v - 3; c <= v; ++c) {
      engine::MeshVertex blank = mesh.Vertex(c);
      blank.uv = {0, 0};
      mesh.SetVertex(c, blank);
    }
  }
  m_ImagesVertexIndex.clear();
  engine::Mesh glyph;
  BuildMeshOf("_", rect, glyph);
  const int count = mesh.VertexCount();
  for (HrefInfo& link : m_HrefInfos) {
    link.boxes.clear();
    // A link whose start lies beyond the mesh keeps no boxes and so is neither underlined nor
    // clickable.
    if (link.startIndex >= count) continue;
    link.textColor = mesh.Vertex(link.startIndex).color;
    engine::Vector2 lo{mesh.Vertex(link.startIndex).position.x, mesh.Vertex(link.startIndex).position.y}, hi = lo;
    for (int i = link.startIndex; i <= link.endIndex && i < count; ++i) {
      const engine::Vector2 p{mesh.Vertex(i).position.x, mesh.Vertex(i).position.y};
      if (p.x < lo.x) {  // the link went on at the start of a new line
        link.boxes.push_back({lo.x, lo.y, hi.x - lo.x, hi.y - lo.y});
        lo = hi = p;
        continue;
      }
      lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
      hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    link.boxes.push_back({lo.x, lo.y, hi.x - lo.x, hi.y - lo.y});
  }
  // Underlines are added after every box is measured, so their quads never count as link glyphs.
  for (const HrefInfo& link : m_HrefInfos) {
    for (const engine::Rect& box : link.boxes) {
      AddUnderline(mesh, glyph, {box.x, box.y - 3}, {box.x + box.width, box.y - 3}, link.textColor);
    }
  }
}

std::string LinkImageText::GetClickTextName(const engine::PointerEventData& data) const {
  const engine::LayoutRect* r = OwnRect();
  if (!r) return "";
  const auto local = r->ScreenToLocal(data.position);
  if (!local) return "";
  std::string name;
  for (const HrefInfo& link : m_HrefInfos) {
    for (const engine::Rect& box : link.boxes) {
      if (box.Contains(*local)) name = link.name;
    }
  }
  return name;
}

void LinkImageText::OnPointerClick(engine::PointerEventData& data) {
  const engine::LayoutRect* r = OwnRect();
  if (!r) return;
  const auto local = r->ScreenToLocal(data.position);
  if (!local) return;
  for (const HrefInfo& link : m_HrefInfos) {
    for (const engine::Rect& box : link.boxes) {
      if (!box.Contains(*local)) continue;
      const std::string name = link.name;  // the listeners may change the text
      onHrefClick.Raise(name);
      if (LinkClickFunc.IsAlive()) {
        // The call goes through a local copy, because the function may set or clear LinkClickFunc
        // while it runs.
        const bridge::LuaFunction keep = LinkClickFunc;
        keep.Call(name);
      }
      // Leaving at once matters: a listener that changed the text has rebuilt m_HrefInfos, and the
      // loops would go on over elements that no longer exist.
      return;
    }
  }
}

}  // namespace CorvaneFramework
