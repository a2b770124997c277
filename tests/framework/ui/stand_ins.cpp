/*
 * Simple components that take the place of real images, text fields and buttons in tests, and the
 * bindings that let Lua scripts reach them under Test names. A native-size call without a picture
 * leaves the size as it was. In the text field, typed input passes through SetText, which tells
 * the listeners.
 */
#include "tests/framework/ui/stand_ins.h"

#include "bridge/binder.h"
#include "engine/text/utf8.h"
#include "framework/lua/script_bindings.h"

namespace CorvaneFramework::testing {

void StandInImage::SetNativeSize() {
  if (sprite) size = {sprite->Rect().width, sprite->Rect().height};
}

void StandInRawImage::SetNativeSize() {
  if (texture) size = {static_cast<float>(texture->Width()), static_cast<float>(texture->Height())};
}

void StandInTextField::SetText(const std::string& value) {
  // Setting an equal value counts as no change and calls no listener.
  if (value == text) return;
  text = value;
  ++changes;
  // The loop runs over a copy, so a listener may add or remove listeners while it is being called.
  auto copy = listeners;
  for (auto& [id, fn] : copy) fn(text);
}

std::uint64_t StandInTextField::AddValueChanged(ChangedListener listener) {
  listeners[next] = std::move(listener);
  return next++;
}

// The limit counts code points, including those already in the text; 0 or less means no limit.
// With limit 3 and text "ab", typing "cd" gives "abc".
void StandInTextField::Type(const std::string& s) {
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < text.size(); ++count) engine::text::DecodeNext(text, pos);
  std::string typed = text;
  for (std::size_t pos = 0; pos < s.size();) {
    const std::size_t start = pos;
    engine::text::DecodeNext(s, pos);
    if (limit > 0 && static_cast<int>(count) >= limit) break;
    // Whole encoded characters are appended, so the limit never cuts one in the middle.
    typed.append(s, start, pos - start);
    ++count;
  }
  SetText(typed);
}

namespace {
void Register(bridge::Binder& binder) {
  binder.Class<StandInImage, engine::Component>("Test.Image")
      .Property("spriteName", &StandInImage::SpriteName)
      .Field("alpha", &StandInImage::alpha)
      .Field("size", &StandInImage::size);
  binder.Class<StandInRawImage, engine::Component>("Test.RawImage").Field("size", &StandInRawImage::size);
  binder.Class<StandInSpriteRenderer, engine::Component>("Test.SpriteRenderer")
      .Property("spriteName", &StandInSpriteRenderer::SpriteName)
      .Field("alpha", &StandInSpriteRenderer::alpha);
  binder.Class<StandInTextField, engine::Component>("Test.TextField")
      .Field("text", &StandInTextField::text)
      .Field("limit", &StandInTextField::limit)
      .Method("Type", &StandInTextField::Type);
  binder.Class<StandInButton, engine::Component>("Test.Button").Field("submits", &StandInButton::submits);
  binder.Class<StandInToggle, engine::Component>("Test.Toggle").Field("submits", &StandInToggle::submits);
}
}  // namespace

void AddStandInBindings() { AddScriptBindings(&Register); }

}  // namespace CorvaneFramework::testing
