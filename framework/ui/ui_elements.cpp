#include "framework/ui/ui_elements.h"

#include "engine/core/component.h"

namespace CorvaneFramework {

namespace {
template <class T>
T* Find(const engine::SceneObject& obj) {
  for (std::size_t i = 0; i < obj.ComponentCount(); ++i) {
    engine::Component* c = obj.ComponentAt(i);
    if (c && !c->IsDestroyed()) {
      if (auto* element = dynamic_cast<T*>(c)) return element;
    }
  }
  return nullptr;
}
}  // namespace

SpriteImageElement* FindSpriteImage(const engine::SceneObject& obj) { return Find<SpriteImageElement>(obj); }
TextureImageElement* FindTextureImage(const engine::SceneObject& obj) { return Find<TextureImageElement>(obj); }
SpriteRendererElement* FindSpriteRenderer(const engine::SceneObject& obj) {
  return Find<SpriteRendererElement>(obj);
}
MaterialElement* FindMaterialRenderer(const engine::SceneObject& obj) { return Find<MaterialElement>(obj); }
TextInputElement* FindTextInput(const engine::SceneObject& obj) { return Find<TextInputElement>(obj); }
bool HasButton(const engine::SceneObject& obj) { return Find<ButtonElement>(obj) != nullptr; }
bool HasToggle(const engine::SceneObject& obj) { return Find<ToggleElement>(obj) != nullptr; }

}  // namespace CorvaneFramework
