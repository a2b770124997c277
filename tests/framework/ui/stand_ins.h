// Small components that take the place of the engine's graphics and controls in these tests: they
// implement the element interfaces the widgets look for and keep what they were given, so a test reads
// back which sprite, texture, alpha, size or text a widget set.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/ui/gesture_handlers.h"
#include "framework/ui/ui_elements.h"

namespace CorvaneFramework::testing {

class StandInAlpha : public virtual AlphaElement {
 public:
  float Alpha() const override { return alpha; }
  void SetAlpha(float a) override { alpha = a; }
  float alpha = 1;
};

class StandInImage : public engine::Component, public SpriteImageElement, public StandInAlpha {
 public:
  std::shared_ptr<engine::Sprite> GetSprite() const override { return sprite; }
  void SetSprite(std::shared_ptr<engine::Sprite> s) override { sprite = std::move(s); }
  void SetNativeSize() override;
  std::string SpriteName() const { return sprite ? sprite->Name() : ""; }
  std::shared_ptr<engine::Sprite> sprite;
  engine::Vector2 size{0, 0};
};

class StandInRawImage : public engine::Component, public TextureImageElement {
 public:
  std::shared_ptr<engine::Texture> GetTexture() const override { return texture; }
  void SetTexture(std::shared_ptr<engine::Texture> t) override { texture = std::move(t); }
  void SetNativeSize() override;
  std::shared_ptr<engine::Texture> texture;
  engine::Vector2 size{0, 0};
};

class StandInSpriteRenderer : public engine::Component, public SpriteRendererElement, public StandInAlpha {
 public:
  std::shared_ptr<engine::Sprite> GetSprite() const override { return sprite; }
  void SetSprite(std::shared_ptr<engine::Sprite> s) override { sprite = std::move(s); }
  std::string SpriteName() const { return sprite ? sprite->Name() : ""; }
  std::shared_ptr<engine::Sprite> sprite;
};

class StandInMaterialRenderer : public engine::Component, public MaterialElement {
 public:
  std::shared_ptr<engine::Material> GetMaterial() const override { return material; }
  std::shared_ptr<engine::Material> material;
};

class StandInTextField : public engine::Component, public TextInputElement {
 public:
  const std::string& GetText() const override { return text; }
  void SetText(const std::string& value) override;
  int CharacterLimit() const override { return limit; }
  void SetCharacterLimit(int l) override { limit = l; }
  std::uint64_t AddValueChanged(ChangedListener listener) override;
  void RemoveValueChanged(std::uint64_t id) override { listeners.erase(id); }
  // A user typing `s` at the end of the text (refused past the limit, as a field does).
  void Type(const std::string& s);
  std::string text;
  int limit = 0;
  std::map<std::uint64_t, ChangedListener> listeners;
  std::uint64_t next = 1;
  int changes = 0;
};

class StandInButton : public engine::Component, public ButtonElement, public engine::SubmitHandler {
 public:
  void OnSubmit(engine::PointerEventData&) override { ++submits; }
  int submits = 0;
};

class StandInToggle : public engine::Component, public ToggleElement, public engine::SubmitHandler {
 public:
  void OnSubmit(engine::PointerEventData&) override { ++submits; }
  int submits = 0;
};

// Registers the stand-ins for scripts under Test.* (once per process).
void AddStandInBindings();

}  // namespace CorvaneFramework::testing
