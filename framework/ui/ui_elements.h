// What the widgets of this room need from the UI's graphics and controls: the sprite image, the raw
// texture image, the world sprite renderer, a renderer's material and the text input field. The widgets
// find these on their object with GetComponent<Interface>(), so any component that implements one serves,
// and the engine's graphics and controls take part by deriving from them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/math.h"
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

}  // namespace CorvaneFramework
