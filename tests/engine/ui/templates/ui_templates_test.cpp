// Templates and scenes holding UI, built from saved trees: references between objects resolved after the
// whole tree, in each clone its own; scene references across roots; settings read by their script names;
// object references that the packer must not take for assets.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/assets/bundles/template_builder.h"
#include "engine/render/camera.h"
#include "engine/ui/controls/controls.h"
#include "engine/ui/graphics/image.h"
#include "engine/ui/graphics/text.h"
#include "engine/ui/layout/canvas.h"
#include "engine/ui/layout/layout_group.h"
#include "engine/ui/layout/layout_rect.h"
#include "engine/ui/scroll/scroller.h"
#include "engine/ui/templates/ui_component_types.h"
#include "tests/engine/core/test_support.h"

namespace engine {
namespace {

using assets::BuildSceneRoots;
using assets::BuildTemplate;
using Json = nlohmann::json;

// Registers the UI component types, builds objects from JSON trees and checks what the built
// components hold. A tree goes through Build or BuildSceneRoots, Part then fetches a component by
// path, and Warned or the warning count tells whether a setting was refused. The cases compare
// component pointers, first on the built objects and then on their clones, so a reference that
// still led to the source of a copy would show. The collecting case works on JSON alone and builds
// nothing.
class UiTemplatesTest : public testing::EngineTest {
 protected:
  // The types must be registered before a tree naming them is built. The constructor runs for each
  // test, so registration is repeated within one test process and has to tolerate that.
  UiTemplatesTest() { RegisterUiComponentTypes(); }

  // The tree is passed in directly, so the path serves as the name of the source rather than as a
  // file to open; the scene case below finds such a path quoted in a warning.
  SceneObject* Build(const Json& tree) { return BuildTemplate(*engine_, tree, {}, "Assets/Res/UI/Form.prefab"); }
  template <class T>
  static T* Part(SceneObject* root, const char* path) {
    // An empty path means the root itself, matching {"ref": ""} in the saved trees; other paths
    // start below the root and leave its name out.
    Transform* t = *path ? root->GetTransform().Find(path) : &root->GetTransform();
    // Null stands both for a path that leads nowhere and for an object without a T. Two failed
    // lookups therefore compare equal, so a test should check at least one of them against null
    // first.
    return t ? t->Owner().GetComponent<T>() : nullptr;
  }
  bool Warned(const std::string& text) const {
    for (const std::string& t : Texts(MessageType::kWarning)) {
      if (t.find(text) != std::string::npos) return true;
    }
    return false;
  }

  // A form whose controls name objects built after them, the root ("") among them.
  static Json Form() {
    // References are paths from the form's root, not from the object holding them: the Scroller on
    // List writes "List/View" for its own child. Face is named by three controls and is the last
    // object in the tree, so none of them could find it while the tree is still being built in
    // order.
    return Json::parse(R"({
      "name": "Form",
      "components": [{"type": "LayoutRect"}, {"type": "ToggleSet", "allowNone": true},
                     {"type": "Button", "target": {"ref": "Box/Face"}}],
      "children": [
        {"name": "List", "components": [
          {"type": "LayoutRect"},
          {"type": "Scroller", "content": {"ref": "List/View/Content"}, "viewport": {"ref": "List/View"},
           "movement": "Clamped", "horizontal": false}],
         "children": [{"name": "View", "components": [{"type": "LayoutRect"}],
                       "children": [{"name": "Content", "components": [{"type": "LayoutRect"}]}]}]},
        {"name": "Check", "components": [{"type": "Toggle", "group": {"ref": ""}, "mark": {"ref": "Box/Face"},
                                          "isOn": true}]},
        {"name": "Volume", "components": [{"type": "Slider", "minValue": 2, "maxValue": 8, "value": 5,
                                           "fill": {"ref": "Box/Face"}}]},
        {"name": "Box", "children": [{"name": "Face", "components": [{"type": "Image", "pickable": false}]}]}]
    })");
  }
};

TEST_F(UiTemplatesTest, ReferencesReachObjectsBuiltLaterAndEachCloneKeepsItsOwn) {
  SceneObject* form = Build(Form());
  Image* face = Part<Image>(form, "Box/Face");
  // Stops the test here if Face is missing, since the comparisons below would otherwise accept
  // null on both sides, and the next lines dereference it.
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(Part<Button>(form, "")->Target(), face);
  // Face is saved with "pickable": false, so true can only result from becoming the button's
  // target, applied after Face's own settings were read.
  EXPECT_TRUE(face->IsPickable()) << "a button's target is made pickable";
  EXPECT_EQ(Part<Scroller>(form, "List")->Content(), Part<LayoutRect>(form, "List/View/Content"));
  EXPECT_EQ(Part<Scroller>(form, "List")->Viewport(), Part<LayoutRect>(form, "List/View"));
  EXPECT_EQ(Part<Scroller>(form, "List")->GetMovement(), Scroller::Movement::kClamped);
  EXPECT_EQ(Part<Toggle>(form, "Check")->Group(), Part<ToggleSet>(form, ""));
  EXPECT_EQ(Part<Toggle>(form, "Check")->Mark(), face);
  EXPECT_EQ(Part<Slider>(form, "Volume")->Fill(), face);
  EXPECT_EQ(Part<Slider>(form, "Volume")->Min(), 2);
  // The saved value 5 lies between the saved limits 2 and 8, so keeping the slider within its
  // range leaves it unchanged.
  EXPECT_EQ(Part<Slider>(form, "Volume")->Value(), 5);
  // The streamed text is evaluated only when the expectation fails, that is when there is a
  // warning, so front() is not called on an empty list.
  EXPECT_EQ(Count(MessageType::kWarning), 0) << Texts(MessageType::kWarning).front();

  SceneObject* copies[] = {SceneObject::Clone(*form), SceneObject::Clone(*form)};
  for (SceneObject* copy : copies) {
    // Looked up inside the copy, so the comparisons fail if cloning merely copied the pointers,
    // which would still lead to the form's Face.
    Image* own = Part<Image>(copy, "Box/Face");
    EXPECT_EQ(Part<Button>(copy, "")->Target(), own);
    EXPECT_EQ(Part<Toggle>(copy, "Check")->Mark(), own);
    EXPECT_EQ(Part<Toggle>(copy, "Check")->Group(), Part<ToggleSet>(copy, ""));
    EXPECT_EQ(Part<Slider>(copy, "Volume")->Fill(), own);
    EXPECT_EQ(Part<Scroller>(copy, "List")->Content(), Part<LayoutRect>(copy, "List/View/Content"));
  }
  // Rules out two clones sharing one target, and the next check rules out that cloning redirected
  // the source's reference.
  EXPECT_NE(Part<Button>(copies[0], "")->Target(), Part<Button>(copies[1], "")->Target());
  EXPECT_EQ(Part<Button>(form, "")->Target(), face) << "the template keeps its own";
}

TEST_F(UiTemplatesTest, SceneReferencesLookInTheirOwnRootFirstThenAcrossRoots) {
  // "Main Camera" is both a root and a child of Canvas, to show which one is chosen. "Hud/Label"
  // is not found under Canvas, so its first part is matched against the name of a root, here one
  // that comes later in the list.
  const Json objects = Json::parse(R"([
    {"name": "Main Camera", "components": [{"type": "Camera"}]},
    {"name": "Canvas", "components": [{"type": "Canvas", "mode": "CameraMode", "camera": {"ref": "Main Camera"},
                                       "sortOrder": 3}],
     "children": [{"name": "Main Camera", "components": [{"type": "LayoutRect"}]},
                  {"name": "Field", "components": [{"type": "TextField", "view": {"ref": "Hud/Label"}}]}]},
    {"name": "Hud", "children": [{"name": "Label", "components": [{"type": "Text", "text": "hp"}]}]}
  ])");
  const std::vector<SceneObject*> roots = BuildSceneRoots(*engine_, objects, {}, "Assets/Res/Scenes/Table.scene");
  ASSERT_EQ(roots.size(), 3u);
  // "Main Camera" names a child of the canvas's own root, which has no camera: the own root wins.
  EXPECT_EQ(roots[1]->GetComponent<Canvas>()->GetCamera(), nullptr);
  // Finding the name settles the search: a missing component there does not send it on to the root
  // that does have a Camera. The setting stays null and the warning names the setting, component,
  // object and file.
  EXPECT_TRUE(Warned("'Main Camera' has no component of the kind the setting needs (setting 'camera' of Canvas on "
                     "'Canvas' in 'Assets/Res/Scenes/Table.scene')"));
  // A reference that fails does not stop the rest of the component: the order and mode saved
  // beside it are still applied.
  EXPECT_EQ(roots[1]->GetComponent<Canvas>()->SortOrder(), 3);
  EXPECT_EQ(roots[1]->GetComponent<Canvas>()->GetMode(), Canvas::Mode::kCamera);
  EXPECT_EQ(Part<TextField>(roots[1], "Field")->View(), Part<Text>(roots[2], "Label"));
  EXPECT_EQ(Part<Text>(roots[2], "Label")->GetText(), "") << "the field's empty text is shown by its view";

  // Loading the scene copies its roots as one: the reference across roots lands on the copy.
  const std::vector<SceneObject*> copies = SceneObject::CloneTogether({roots.begin(), roots.end()});
  ASSERT_EQ(copies.size(), 3u);
  EXPECT_EQ(Part<TextField>(copies[1], "Field")->View(), Part<Text>(copies[2], "Label"));
  // Only objects copied in the same call are redirected. Hud is not part of this copy, so the view
  // remains the Label of the original roots[2], not the one in copies[2].
  EXPECT_EQ(Part<TextField>(SceneObject::Clone(*roots[1]), "Field")->View(), Part<Text>(roots[2], "Label"))
      << "a root copied alone keeps pointing outside itself";
}

TEST_F(UiTemplatesTest, SettingsAreReadByTheirScriptNames) {
  SceneObject* root = Build(Json::parse(R"({
    "name": "Row", "components": [
      {"type": "LayoutRect", "anchorLow": [0, 1], "anchorHigh": [1, 1], "pivot": [0.5, 1],
       "sizeBeyondAnchors": [-20, 80], "anchoredPosition": [0, -10], "pickable": true},
      {"type": "Row", "padding": [1, 2, 3, 4], "spacing": 6, "alignment": "BottomRight", "controlsChildSize": true},
      {"type": "Text", "text": "x", "alignment": 4, "color": [1, 0.5, 0], "wrap": true, "lineSpacing": 1.5}]
  })"));
  auto* rect = root->GetComponent<LayoutRect>();
  EXPECT_EQ(rect->AnchorLow(), Vector2(0, 1));
  EXPECT_EQ(rect->Pivot(), Vector2(0.5f, 1));
  // The negative width must come through unchanged: this size is relative to the anchors, so -20
  // is a valid value and not something to clamp to zero.
  EXPECT_EQ(rect->SizeBeyondAnchors(), Vector2(-20, 80));
  EXPECT_EQ(rect->AnchoredPosition(), Vector2(0, -10));
  EXPECT_TRUE(rect->PickableSelf());
  auto* row = root->GetComponent<Row>();
  EXPECT_EQ(row->GetPadding(), (Padding{1, 2, 3, 4}));
  EXPECT_EQ(row->Spacing(), 6);
  // Here the enum is saved by name, without the k prefix of the C++ constant; the text's alignment
  // below is saved as the number 4.
  EXPECT_EQ(row->GetAlignment(), Alignment::kBottomRight);
  EXPECT_TRUE(row->ControlsChildSize());
  auto* text = root->GetComponent<Text>();
  EXPECT_EQ(text->Alignment(), text::TextAlignment::MiddleCenter) << "an enum may be saved as its number";
  EXPECT_EQ(text->GetColor(), Color(1, 0.5f, 0, 1)) << "three numbers are an opaque colour";
  EXPECT_TRUE(text->Wraps());
  EXPECT_EQ(Count(MessageType::kWarning), 0);
}

TEST_F(UiTemplatesTest, ObjectReferencesAreNotAssetReferences) {
  std::vector<std::string> found;
  // The last entry is a trap: "asset" is the value of a "ref" there, and only the key "asset"
  // marks an asset. Paths are appended to the caller's vector, following the order of the
  // component array, which is why a.png comes first.
  assets::CollectAssetReferences(Json::parse(R"({"components": [
      {"type": "Image", "sprite": {"asset": "Assets/Res/UI/a.png"}},
      {"type": "Button", "target": {"ref": "Face"}},
      {"type": "SpriteAnimation", "SpriteFrames": [{"asset": "Assets/Res/UI/b.png"}, {"ref": "asset"}]}]})"),
      found);
  EXPECT_EQ(found, (std::vector<std::string>{"Assets/Res/UI/a.png", "Assets/Res/UI/b.png"}));
}

TEST_F(UiTemplatesTest, AComponentAddedWithDefaultsWarnsOfNothing) {
  SceneObject* obj = SceneObject::Create("Plain");
  EXPECT_NE(assets::ComponentFactory::Shared().Ensure(*obj, "Scroller"), nullptr);
  EXPECT_NE(assets::ComponentFactory::Shared().Ensure(*obj, "LayoutRect"), nullptr);
  // Ensure must reuse a LayoutRect that is already there, so whether or not adding the Scroller
  // brought one along, the object ends up with exactly one.
  EXPECT_EQ(obj->GetComponents<LayoutRect>().size(), 1u);
  // The Scroller has neither content nor viewport here. A reference that was never given is no
  // cause for a warning, unlike one that was saved and could not be resolved.
  EXPECT_EQ(Count(MessageType::kWarning), 0);
}

}  // namespace
}  // namespace engine
