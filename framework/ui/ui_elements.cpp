#include "framework/ui/ui_elements.h"

#include "engine/core/clone_map.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/ui/controls/controls.h"
#include "engine/ui/graphics/image.h"
#include "engine/ui/layout/layout_rect.h"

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

// The engine's graphics and controls cannot implement framework interfaces, so the first lookup of one
// attaches a small adapter beside it on the same object: it lives and dies with the object, a copy of the
// object copies it pointing at the copy's graphic, and the widgets keep holding a component as before.
// An adapter whose graphic was destroyed counts as gone, so a lookup after that finds nothing.
template <class E>
class Adapter : public engine::Component {
 public:
  explicit Adapter(E* target) : target_(target) {}
  E* Target() const { return target_.Get(); }

 protected:
  void RemapReferences(const engine::CloneMap& map) override { target_ = map.Map(target_); }

 private:
  engine::Handle<E> target_;
};

class ImageAdapter final : public Adapter<engine::Image>, public SpriteImageElement {
 public:
  using Adapter::Adapter;
  float Alpha() const override { return Target() ? Target()->Alpha() : 0.f; }
  void SetAlpha(float alpha) override {
    if (auto* t = Target()) t->SetAlpha(alpha);
  }
  std::shared_ptr<engine::Sprite> GetSprite() const override { return Target() ? Target()->GetSprite() : nullptr; }
  void SetSprite(std::shared_ptr<engine::Sprite> sprite) override {
    if (auto* t = Target()) t->SetSprite(std::move(sprite));
  }
  void SetNativeSize() override {
    if (auto* t = Target()) t->SetNaturalSize();
  }

 protected:
  std::unique_ptr<engine::Component> Clone() const override { return CloneAs<ImageAdapter>(); }
};

class TextureImageAdapter final : public Adapter<engine::TextureImage>, public TextureImageElement {
 public:
  using Adapter::Adapter;
  std::shared_ptr<engine::Texture> GetTexture() const override {
    return Target() ? Target()->GetTexture() : nullptr;
  }
  void SetTexture(std::shared_ptr<engine::Texture> texture) override {
    if (auto* t = Target()) t->SetTexture(std::move(texture));
  }
  // The shown part of the texture in pixels.
  void SetNativeSize() override {
    auto* t = Target();
    if (!t || !t->GetTexture()) return;
    const engine::UvRect& uv = t->GetUvRect();
    if (engine::LayoutRect* r = t->OwnRect()) {
      r->SetSize({static_cast<float>(t->GetTexture()->Width()) * uv.width,
                  static_cast<float>(t->GetTexture()->Height()) * uv.height});
    }
  }

 protected:
  std::unique_ptr<engine::Component> Clone() const override { return CloneAs<TextureImageAdapter>(); }
};

class GraphicMaterialAdapter final : public Adapter<engine::Graphic>, public MaterialElement {
 public:
  using Adapter::Adapter;
  std::shared_ptr<engine::Material> GetMaterial() const override {
    return Target() ? Target()->GetMaterial() : nullptr;
  }

 protected:
  std::unique_ptr<engine::Component> Clone() const override { return CloneAs<GraphicMaterialAdapter>(); }
};

class TextFieldAdapter final : public Adapter<engine::TextField>, public TextInputElement {
 public:
  using Adapter::Adapter;
  const std::string& GetText() const override {
    static const std::string none;
    return Target() ? Target()->GetText() : none;
  }
  void SetText(const std::string& text) override {
    if (auto* t = Target()) t->SetText(text);
  }
  int CharacterLimit() const override { return Target() ? Target()->CharacterLimit() : 0; }
  void SetCharacterLimit(int limit) override {
    if (auto* t = Target()) t->SetCharacterLimit(limit);
  }
  std::uint64_t AddValueChanged(ChangedListener listener) override {
    auto* t = Target();
    if (!t) return 0;
    return t->changed.AddListener([fn = std::move(listener)](const std::string& text) { fn(text); });
  }
  void RemoveValueChanged(std::uint64_t id) override {
    if (auto* t = Target()) t->changed.RemoveListener(id);
  }

 protected:
  std::unique_ptr<engine::Component> Clone() const override { return CloneAs<TextFieldAdapter>(); }
};

// The element interface on `obj`: a component implementing it, a live adapter already attached, or a new
// adapter for the first live engine component of type G.
template <class I, class A, class G>
I* FindOrAdapt(const engine::SceneObject& obj) {
  for (std::size_t i = 0; i < obj.ComponentCount(); ++i) {
    engine::Component* c = obj.ComponentAt(i);
    if (!c || c->IsDestroyed()) continue;
    if (auto* adapter = dynamic_cast<A*>(c)) {
      if (adapter->Target() && !adapter->Target()->IsDestroyed()) return adapter;
      continue;
    }
    if (auto* element = dynamic_cast<I*>(c)) return element;
  }
  G* graphic = Find<G>(obj);
  if (!graphic) return nullptr;
  // Lookups happen from the widgets' own life-cycle calls on the same object; attaching is what the
  // object would allow any script to do at that point.
  return const_cast<engine::SceneObject&>(obj).AddComponent<A>(graphic);
}

}  // namespace

SpriteImageElement* FindSpriteImage(const engine::SceneObject& obj) {
  return FindOrAdapt<SpriteImageElement, ImageAdapter, engine::Image>(obj);
}
TextureImageElement* FindTextureImage(const engine::SceneObject& obj) {
  return FindOrAdapt<TextureImageElement, TextureImageAdapter, engine::TextureImage>(obj);
}
SpriteRendererElement* FindSpriteRenderer(const engine::SceneObject& obj) {
  return Find<SpriteRendererElement>(obj);
}
MaterialElement* FindMaterialRenderer(const engine::SceneObject& obj) {
  return FindOrAdapt<MaterialElement, GraphicMaterialAdapter, engine::Graphic>(obj);
}
TextInputElement* FindTextInput(const engine::SceneObject& obj) {
  return FindOrAdapt<TextInputElement, TextFieldAdapter, engine::TextField>(obj);
}
bool HasButton(const engine::SceneObject& obj) {
  return Find<ButtonElement>(obj) != nullptr || Find<engine::Button>(obj) != nullptr;
}
bool HasToggle(const engine::SceneObject& obj) {
  return Find<ToggleElement>(obj) != nullptr || Find<engine::Toggle>(obj) != nullptr;
}

}  // namespace CorvaneFramework
