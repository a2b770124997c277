// Binding script functions to the events of UI controls, and the material operations over images, texts
// and sprite renderers.
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bridge/binder.h"
#include "bridge/lua_function.h"
#include "engine/core/handle.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/material.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "engine/ui/controls/controls.h"
#include "engine/ui/graphics/image.h"
#include "engine/ui/graphics/text.h"
#include "engine/ui/signal.h"
#include "framework/lua/lua_helper.h"
#include "framework/lua/lua_helper_internal.h"


namespace CorvaneFramework {

namespace {

using engine::Handle;
using engine::SceneObject;
using Fn = bridge::LuaFunction;

// The control of type C on a live object; its absence is the calling script's error.
template <class C>
C& ControlOf(SceneObject& go, const char* operation, const char* component) {
  // Looks on the object itself and not on its children. The object must be live, so callers test
  // their handle first. For AddClick on an object named 'Panel' without a button the message is
  // "AddClick failed for 'Panel': no Button".
  C* c = go.GetComponent<C>();
  if (!c) throw std::invalid_argument(std::string(operation) + " failed for '" + go.Name() + "': no " + component);
  return *c;
}

// "All removed first": one script listener stays, the authored ones are untouched.
template <class... A, class L>
void Replace(engine::Signal<A...>& signal, L listener) {
  // Removing has to come first; the other way round the new listener would be cleared along with
  // the old ones.
  signal.RemoveAllListeners();
  signal.AddListener(std::move(listener));
}

// Every G of the object and its descendants (inactive ones only when asked) gets the material.
template <class G>
void SetMaterials(SceneObject* go, const std::shared_ptr<engine::Material>& material, bool includeInactive) {
  if (!go || go->IsDestroyed()) return;
  // A script's material pointer does not own it; the graphics take a share of the real owner's.
  std::shared_ptr<engine::Material> owned = material;
  // If the material has a shared owner, that ownership replaces the script's pointer; otherwise
  // the given pointer is used unchanged. A null material skips this step and is still handed to
  // the graphics.
  if (owned) {
    if (auto shared = owned->weak_from_this().lock()) owned = std::static_pointer_cast<engine::Material>(shared);
  }
  // An explicit stack replaces recursion, so a deep tree does not use up the call stack.
  std::vector<SceneObject*> stack{go};
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    // Skipping an object skips its whole subtree, because its children are never pushed. That
    // loses nothing: below an inactive object nothing is active in the hierarchy. If the starting
    // object is inactive, no graphic is changed.
    if (!includeInactive && !o->IsActiveInHierarchy()) continue;
    for (G* g : o->GetComponents<G>()) g->SetMaterial(owned);
    const engine::Transform& t = o->GetTransform();
    // Children are pushed last to first so that the first is popped next. With children A, B, C
    // the stack gets C, B, A, and A's subtree is done before B.
    for (int i = t.ChildCount() - 1; i >= 0; --i) stack.push_back(&t.GetChild(i)->Owner());
  }
}

}  // namespace

namespace helper_detail {

// The cast gives null both for a null pointer and for another component type, so either case
// leaves things unchanged.
void ShowTexture(engine::Component* rawImage, std::shared_ptr<engine::Texture> texture) {
  if (auto* image = dynamic_cast<engine::TextureImage*>(rawImage)) image->SetTexture(std::move(texture));
}

// Returned as the base type, so callers need not know engine::Text. Null when the object has no
// text.
engine::Component* TextOf(SceneObject& go) {
  return go.GetComponent<engine::Text>();
}

}  // namespace helper_detail

namespace {

// Click, toggle and AddInputFieldChanged go through Replace, so binding again swaps the script
// listener. Slider, end-edit, input-value and dropdown add a listener each time, so binding twice
// means two calls per event.
void RegisterControlEvents(bridge::StaticClassBuilder& h) {
  using GoH = Handle<SceneObject>;
  h.Function("AddClick",
             [](GoH go, const Fn& f) {
               // This return comes before the lookup and before Replace, so a dead function
               // neither raises the missing-button error nor clears the listener already bound.
               if (!go || !f.IsAlive()) return;
               // The listener keeps copies of the function and the handle, so it does not depend
               // on this call's arguments staying alive.
               Replace(ControlOf<engine::Button>(*go, "AddClick", "Button").clicked, [f, go] { f.Call(go); });
             })
      .Function("AddToggleEvent",
                [](GoH go, const Fn& f) {
                  if (!go || !f.IsAlive()) return;
                  Replace(ControlOf<engine::Toggle>(*go, "AddToggleEvent", "Toggle").changed,
                          [f, go](bool on) { f.Call(go, on); });
                })
      .Function("AddSliderEvent",
                [](GoH go, const Fn& f) {
                  if (!go || !f.IsAlive()) return;
                  ControlOf<engine::Slider>(*go, "AddSliderEvent", "Slider")
                      .changed.AddListener([f, go](float v) { f.Call(go, static_cast<double>(v)); });
                })
      .Function("AddInputFieldChanged",
                [](GoH go, const Fn& f) {
                  if (!go || !f.IsAlive()) return;
                  // The new text is dropped; the script gets just the object. This clears the
                  // signal AddInputValueEvent also uses, so calling it second removes those
                  // listeners, while the opposite order keeps both.
                  Replace(ControlOf<engine::TextField>(*go, "AddInputFieldChanged", "TextField").changed,
                          [f, go](const std::string&) { f.Call(go); });
                })
      .Function("AddEndEditEvent",
                [](GoH go, const Fn& f) {
                  if (!go || !f.IsAlive()) return;
                  ControlOf<engine::TextField>(*go, "AddEndEditEvent", "TextField")
                      .editEnded.AddListener([f, go](const std::string& text) { f.Call(go, text); });
                })
      .Function("AddInputValueEvent",
                [](GoH go, const Fn& f) {
                  if (!go || !f.IsAlive()) return;
                  ControlOf<engine::TextField>(*go, "AddInputValueEvent", "TextField")
                      .changed.AddListener([f, go](const std::string& text) { f.Call(go, text); });
                })
      .Function("AddDropdownEvent",
                [](GoH go, const Fn& f) {
                  if (!go || !f.IsAlive()) return;
                  engine::Choice& choice = ControlOf<engine::Choice>(*go, "AddDropdownEvent", "Choice");
                  // The script receives the Choice itself here, not the scene object as in the
                  // other events. The handle is captured because the local reference ends with
                  // this call.
                  Handle<engine::Choice> self(&choice);
                  choice.changed.AddListener([f, self](int index) { f.Call(self, index); });
                })
      .Function("AddDropdownItem", [](GoH go, const std::string& text) {
        if (!go) return;
        ControlOf<engine::Choice>(*go, "AddDropdownItem", "Choice").AddOption(text);
      });

  using Mat = std::shared_ptr<engine::Material>;
  h.Function("SetChildrenImageMaterial",
             [](GoH go, const Mat& m, std::optional<bool> all) {
               // Image and TextureImage are handled in two separate walks over the same tree, each
               // starting from the same object.
               SetMaterials<engine::Image>(go.Get(), m, all.value_or(false));
               SetMaterials<engine::TextureImage>(go.Get(), m, all.value_or(false));
             })
      .Function("SetChildrenTextMaterial", [](GoH go, const Mat& m, std::optional<bool> all) {
        SetMaterials<engine::Text>(go.Get(), m, all.value_or(false));
      });
}

}  // namespace


void RegisterLuaHelperControlBindings(bridge::StaticClassBuilder& h) {
  RegisterControlEvents(h);
  h.Function("SetChildrenSpriteRendererMaterial",
             [](Handle<SceneObject> go, const std::shared_ptr<engine::Material>& m, std::optional<bool> all) {
               SetMaterials<engine::SpriteRenderer>(go.Get(), m, all.value_or(false));
             });
}

}  // namespace CorvaneFramework
