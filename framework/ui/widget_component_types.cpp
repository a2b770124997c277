/*
 * Connects four widget types to the shared component factory by pairing each type name with a
 * function that copies bundle settings into a component's members. Plain values go through Field,
 * while object references and sprite lists have their own handling. RegisterWidgetComponentTypes
 * is the only way in and has the engine's UI types registered first.
 */
#include "framework/ui/widget_component_types.h"

#include <mutex>

#include "engine/assets/bundles/component_factory.h"
#include "engine/render/sprite.h"
#include "engine/ui/templates/ui_component_types.h"
#include "framework/ui/frame_animation.h"
#include "framework/ui/link_image_text.h"
#include "framework/ui/press_buttons.h"
#include "framework/ui/rich_text.h"

namespace CorvaneFramework {

namespace {
using engine::assets::AssetType;
using engine::assets::ComponentSettings;

// V is deduced from the member pointer, so a setting is read as the type its field has. C is
// separate from T because a pointer to an inherited member has the type of the declaring class:
// for a field declared in a base B, C is B while T is the widget.
template <class T, class C, class V>
void Field(const ComponentSettings& s, const char* key, V C::*field, T& target) {
  s.With<V>(key, [&](const V& v) { target.*field = v; });
}

void ApplyRichText(RichText& r, const ComponentSettings& s) {
  Field(s, "maxWidth", &RichText::maxWidth, r);
  Field(s, "lineSpace", &RichText::lineSpace, r);
  Field(s, "fontSize", &RichText::fontSize, r);
  Field(s, "color", &RichText::color, r);
  // The callback holds a handle instead of the reference `r`, and looks it up when it runs, so a
  // RichText that is gone by then is skipped.
  s.Ref<engine::LayoutRect>("content", [h = engine::Handle<RichText>(&r)](engine::LayoutRect& content) {
    if (RichText* rich = h.Get()) rich->content = &content;
  });
}

void ApplyLinkImageText(LinkImageText& t, const ComponentSettings& s) {
  engine::ApplyTextSettings(t, s);
  Field(s, "imageOffset", &LinkImageText::imageOffset, t);
  Field(s, "resGroup", &LinkImageText::resGroup, t);
  Field(s, "doTextSpeed", &LinkImageText::doTextSpeed, t);
}

void ApplySpriteAnimation(SpriteAnimation& a, const ComponentSettings& s) {
  Field(s, "FPS", &SpriteAnimation::FPS, a);
  Field(s, "Foward", &SpriteAnimation::Foward, a);
  Field(s, "AutoPlay", &SpriteAnimation::AutoPlay, a);
  Field(s, "Loop", &SpriteAnimation::Loop, a);
  Field(s, "ReturnStartFrame", &SpriteAnimation::ReturnStartFrame, a);
  Field(s, "FadeInTime", &SpriteAnimation::FadeInTime, a);
  Field(s, "FadeOutTime", &SpriteAnimation::FadeOutTime, a);
  // Without the key the present frames stay; with it the list is replaced, even by an empty one.
  // Assets that are not sprites are left out and later ones move up, so sprite, other, sprite
  // gives frames 0 and 1.
  if (s.Has("SpriteFrames")) {
    a.SpriteFrames.clear();
    for (const auto& frame : s.Assets("SpriteFrames", AssetType::kSprite)) {
      if (auto sprite = std::dynamic_pointer_cast<engine::Sprite>(frame)) a.SpriteFrames.push_back(std::move(sprite));
    }
  }
}
}  // namespace

void RegisterWidgetComponentTypes() {
  static std::once_flag once;
  // Callers arriving during the first registration wait for it to end; if it throws, the next call
  // tries again.
  std::call_once(once, [] {
    engine::RegisterUiComponentTypes();
    auto& factory = engine::assets::ComponentFactory::Shared();
    factory.Register<RichText>("RichText", &ApplyRichText);
    factory.Register<LinkImageText>("LinkImageText", &ApplyLinkImageText);
    factory.Register<LongPressButton>("LongPressButton", [](LongPressButton& b, const ComponentSettings& s) {
      Field(s, "maxDistance", &LongPressButton::maxDistance, b);
      Field(s, "duration", &LongPressButton::duration, b);
    });
    factory.Register<SpriteAnimation>("SpriteAnimation", &ApplySpriteAnimation);
  });
}

}  // namespace CorvaneFramework
