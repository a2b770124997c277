// A text with links scripts can tap, and a timed reveal that shows a tagged text one step at a time with
// its tags always whole and pause markers ("{0.5}") inside it. Links are written "<a href=name>label</a>";
// every text set on the component is reduced to the labels before meshing, and the links' boxes are
// measured from the glyph quads of the mesh, one per line a link spans, and underlined.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "bridge/lua_function.h"
#include "engine/core/math.h"
#include "engine/core/handle.h"
#include "engine/ui/graphics/image.h"
#include "engine/ui/graphics/text.h"
#include "engine/ui/pointer_handlers.h"
#include "engine/ui/signal.h"

namespace CorvaneFramework {

struct HrefInfo {
  // First and last vertex of the link's glyph quads; vertices are counted over characters that draw (no
  // blanks, no tags; a quad tag is one character).
  int startIndex = 0;
  int endIndex = 0;
  std::string name;
  engine::Color textColor;
  // In the text's local coordinates, one per line.
  std::vector<engine::Rect> boxes;
};

class LinkImageText : public engine::Text, public engine::PointerClickHandler {
 public:
  LinkImageText();
  LinkImageText(const LinkImageText& other);

  void AddLinkClickListener(const bridge::LuaFunction& fn) { LinkClickFunc = fn; }
  void UpdateText(const std::string& text);
  // Throws std::invalid_argument for a pause marker that is not "{" and three characters of a number.
  void DOText(const std::string& msg, float speed, const bridge::LuaFunction& completeAction);
  void CancelDOText() { revealing_ = false; }
  void Complete(bool isCallAction);
  void Pause() { isPause = true; }
  void Resume() { isPause = false; }
  void SetVerticesDirty() { SetDirty(); }
  static int GetBSNum(std::string_view s);
  static int GetHTMLLen(std::string_view s);
  void UpdateTextWithInter(const std::string& text);
  std::string GetClickTextName(const engine::PointerEventData& data) const;
  void OnPointerClick(engine::PointerEventData& data) override;

  // The text with every link reduced to its label; fills m_HrefInfos.
  std::string GetOutputText(std::string_view text);
  const std::vector<HrefInfo>& HrefInfos() const { return m_HrefInfos; }
  const std::string& TargetShowText() const { return targetShowText; }
  // Re-places the inline images for the present text, then marks the mesh for rebuilding. Throws
  // std::invalid_argument for a quad tag whose size or width is not a plain decimal number.
  void SetDirty() override;
  // For each inline image, the vertex its placeholder quad ends with (before the next mesh build).
  const std::vector<int>& ImagesVertexIndex() const { return m_ImagesVertexIndex; }
  const std::vector<engine::Handle<engine::Image>>& ImagesPool() const { return m_ImagesPool; }

  bridge::LuaFunction LinkClickFunc;
  engine::Signal<std::string> onHrefClick;
  engine::Vector2 imageOffset{0, 0};
  static bridge::LuaFunction funLoadSprite;
  bool isDOTextComplete = false;
  std::string resGroup = "Scene";
  float doTextSpeed = 0;
  bool isPause = false;

 protected:
  void Populate(engine::Mesh& mesh, const engine::Rect& rect) override;
  void OnCreate() override;
  void OnUpdate() override;
  void OnDestroy() override;
  std::unique_ptr<engine::Component> Clone() const override { return CloneAs<LinkImageText>(); }

 private:
  void Show(const std::string& text);
  void UpdateQuadImage();
  int DrawnCount(std::string_view text) const;
  void ResetReveal();
  // One reveal step; true when it began a pause marker's wait of `*wait` seconds.
  bool Step(float* wait);
  void AfterStep();
  void Finish(bool callAction);
  void ReportMalformed();
  void AddUnderline(engine::Mesh& mesh, const engine::Mesh& glyph, engine::Vector2 start, engine::Vector2 end,
                    engine::Color color) const;

  std::vector<HrefInfo> m_HrefInfos;
  std::vector<engine::Handle<engine::Image>> m_ImagesPool;
  std::vector<int> m_ImagesVertexIndex;
  std::vector<int> placed_;  // the vertex indexes the next mesh build places images at
  std::string currShowText;
  std::string targetShowText;
  std::size_t currShowIndex = 0;  // a byte offset at a code point's start
  int currShowSubTextIndex = 0;
  bridge::LuaFunction completeAction;
  bool revealing_ = false;
  bool malformedLogged_ = false;
  bool literal_ = false;  // after malformed markup the rest is shown as plain characters
  float waited_ = 0;
  float markerWait_ = -1;  // >= 0 while a pause marker is waiting
};

}  // namespace CorvaneFramework
