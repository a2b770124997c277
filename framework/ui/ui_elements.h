// What the widgets of this room need from the UI's graphics and controls: the sprite image, the raw
// texture image, the world sprite renderer, a renderer's material, the text input field, and whether an
// object is a button or a toggle. The widgets find them through the Find functions at the end, the one
// place that decides which components count as which element: today any component implementing the
// interface; the engine's graphics and controls (which cannot derive from framework types) are mapped
// there too.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/math.h"
#include "engine/core/scene_object.h"
#include "engine/render/material.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"

namespace CorvaneFramework {

// Something whose colour alpha a fade can animate.
class AlphaElement {
 public:
  virtual ~AlphaElement() = default;
  virtual float Alpha() const = 0;
  virtual void SetAlpha(float alpha) = 0;
};

// A UI image that shows a sprite.
class SpriteImageElement : public virtual AlphaElement {
 public:
  virtual std::shared_ptr<engine::Sprite> GetSprite() const = 0;
  // Null clears the picture.
  virtual void SetSprite(std::shared_ptr<engine::Sprite> sprite) = 0;
  // Resizes the element's rectangle to the picture's pixel size.
  virtual void SetNativeSize() = 0;
};

// A UI image that shows a whole texture (or a rectangle of it).
class TextureImageElement {
 public:
  virtual ~TextureImageElement() = default;
  virtual std::shared_ptr<engine::Texture> GetTexture() const = 0;
  virtual void SetTexture(std::shared_ptr<engine::Texture> texture) = 0;
  virtual void SetNativeSize() = 0;
};

// A scene (world-space) renderer of one sprite.
class SpriteRendererElement : public virtual AlphaElement {
 public:
  virtual std::shared_ptr<engine::Sprite> GetSprite() const = 0;
  virtual void SetSprite(std::shared_ptr<engine::Sprite> sprite) = 0;
};

// A renderer drawn with a material.
class MaterialElement {
 public:
  virtual ~MaterialElement() = default;
  virtual std::shared_ptr<engine::Material> GetMaterial() const = 0;
};

// A text input field: its text, its character limit (0 = none) and the "value changed" listeners.
class TextInputElement {
 public:
  using ChangedListener = std::function<void(const std::string&)>;
  virtual ~TextInputElement() = default;
  virtual const std::string& GetText() const = 0;
  virtual void SetText(const std::string& text) = 0;
  virtual int CharacterLimit() const = 0;
  virtual void SetCharacterLimit(int limit) = 0;
  // Returns an id for RemoveValueChanged.
  virtual std::uint64_t AddValueChanged(ChangedListener listener) = 0;
  virtual void RemoveValueChanged(std::uint64_t id) = 0;
};

// Markers of the controls a tap-through overlay may press: a button and a toggle. They take the press
// as a submit event through engine::SubmitHandler.
class ButtonElement {
 public:
  virtual ~ButtonElement() = default;
};
class ToggleElement {
 public:
  virtual ~ToggleElement() = default;
};

// The first live element of its kind on `obj`, or null. The element is a component of `obj`.
SpriteImageElement* FindSpriteImage(const engine::SceneObject& obj);
TextureImageElement* FindTextureImage(const engine::SceneObject& obj);
SpriteRendererElement* FindSpriteRenderer(const engine::SceneObject& obj);
MaterialElement* FindMaterialRenderer(const engine::SceneObject& obj);
TextInputElement* FindTextInput(const engine::SceneObject& obj);
bool HasButton(const engine::SceneObject& obj);
bool HasToggle(const engine::SceneObject& obj);

}  // namespace CorvaneFramework
