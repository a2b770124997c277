/*
 * Registers two text widgets with the binder: LinkImageText, whose link click signal needs a
 * custom property, and RichText, which is bound with plain methods and fields. One call to the
 * register function sets up both classes, and later script calls go straight to the widget object.
 * State that scripts may watch but not set is registered with a getter alone: isDOTextComplete,
 * lineIndex and lineWidth.
 */
#include "framework/ui/text_widgets_bindings.h"

#include <functional>
#include <string>
#include <utility>

#include "bridge/binder.h"
#include "bridge/engine_bindings_signal.h"
#include "bridge/lua_function.h"
#include "engine/ui/pointer_event_data.h"
#include "framework/ui/link_image_text.h"
#include "framework/ui/rich_text.h"

namespace CorvaneFramework {

namespace {
// The cast has no run-time check, so this holds only for a component that really is a
// LinkImageText; the onHrefClick getter passes it together with one.
engine::Signal<std::string>& HrefClickOf(engine::Component& c) { return static_cast<LinkImageText&>(c).onHrefClick; }
}  // namespace

void RegisterTextWidgetBindings(bridge::Binder& binder) {
  using engine::PointerEventData;
  using Fn = bridge::LuaFunction;
  // GetBSNum and GetHTMLLen need no instance in C++. Their lambdas take one and ignore it, so
  // scripts call them on a widget like the other methods.
  binder.Class<LinkImageText, engine::Text, engine::Graphic, engine::Component>("LinkImageText")
      .Method("AddLinkClickListener", &LinkImageText::AddLinkClickListener)
      .Method("UpdateText", &LinkImageText::UpdateText)
      .Method("DOText", [](LinkImageText& self, const std::string& msg, float speed, const Fn& done) {
        self.DOText(msg, speed, done);
      })
      .Method("CancelDOText", &LinkImageText::CancelDOText)
      .Method("Complete", &LinkImageText::Complete)
      .Method("Pause", &LinkImageText::Pause)
      .Method("Resume", &LinkImageText::Resume)
      .Method("SetVerticesDirty", &LinkImageText::SetVerticesDirty)
      .Method("GetBSNum", [](LinkImageText&, const std::string& s) { return LinkImageText::GetBSNum(s); })
      .Method("GetHTMLLen", [](LinkImageText&, const std::string& s) { return LinkImageText::GetHTMLLen(s); })
      .Method("UpdateTextWithInter", &LinkImageText::UpdateTextWithInter)
      .Method("GetClickTextName",
              [](LinkImageText& self, PointerEventData& data) { return self.GetClickTextName(data); })
      .Method("OnPointerClick", [](LinkImageText& self, PointerEventData& data) { self.OnPointerClick(data); })
      .Field("imageOffset", &LinkImageText::imageOffset)
      .StaticField("funLoadSprite", &LinkImageText::funLoadSprite)
      // Reading gives the event to add listeners to; assigning a function makes it the only run-time one.
      .Property(
          "onHrefClick", [](LinkImageText& t) { return bridge::detail::RefTo(t, &HrefClickOf); },
          [](LinkImageText& t, std::function<void(std::string)> fn) {
            // Clearing must come before adding: with listeners A and B present, assigning C leaves
            // C alone, while the reverse order would remove C as well.
            t.onHrefClick.RemoveAllListeners();
            t.onHrefClick.AddListener(std::move(fn));
          })
      .Property("isDOTextComplete", [](const LinkImageText& t) { return t.isDOTextComplete; })
      .Field("resGroup", &LinkImageText::resGroup)
      .Field("doTextSpeed", &LinkImageText::doTextSpeed);

  // A paragraph built from marked-up strings and inline objects; the write cursor only moves forward.
  binder.Class<RichText, engine::Component>("CorvaneFramework.RichText")
      .Method("AppendText", &RichText::AppendText)
      .Method("AppendGameObj", &RichText::AppendGameObj)
      .Method("AppendLine", &RichText::AppendLine)
      .Field("maxWidth", &RichText::maxWidth)
      .Field("lineSpace", &RichText::lineSpace)
      .Field("fontSize", &RichText::fontSize)
      .Field("color", &RichText::color)
      .Property("lineIndex", [](const RichText& r) { return r.lineIndex; })
      .Property("lineWidth", [](const RichText& r) { return r.lineWidth; });
}

}  // namespace CorvaneFramework
