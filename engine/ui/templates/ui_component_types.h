// The engine UI's types in the component factory, so a template or scene from a bundle can hold a whole
// screen:
//
//   {"type": "LayoutRect", "anchorLow": [0.5, 0.5], "sizeBeyondAnchors": [400, 80]}
//   {"type": "Image", "sprite": {"asset": "Assets/Res/UI/button.png"}, "color": [1, 1, 1, 1]}
//   {"type": "Text", "text": "Log in", "alignment": "MiddleCenter"}
//   {"type": "Button", "target": {"ref": "Background"}}
//
// Keys are the script property names (plus "padding" [left, right, top, bottom] for rows and columns and
// "uvRect" [x, y, width, height] for texture images, the arguments of their setters); enums go by their
// script names.
#pragma once

#include "engine/assets/bundles/component_factory.h"

namespace engine {

class Graphic;
class Text;

// Registers the types once per process; later calls do nothing. Whatever loads bundles that may hold UI
// (the framework's resource manager, the script bindings of the UI) calls it.
void RegisterUiComponentTypes();

// The settings every graphic takes (color, alpha, pickable), and those of a text on top, for types that
// build on them.
void ApplyGraphicSettings(Graphic& graphic, const assets::ComponentSettings& s);
void ApplyTextSettings(Text& text, const assets::ComponentSettings& s);

namespace ui_templates {
// One room's types each (called by RegisterUiComponentTypes).
void RegisterLayoutTypes(assets::ComponentFactory& factory);
void RegisterGraphicTypes(assets::ComponentFactory& factory);
void RegisterControlTypes(assets::ComponentFactory& factory);
// `count` numbers under `key`, else nullopt (with the warning when present and of another shape).
std::optional<std::vector<float>> Numbers(const assets::ComponentSettings& s, const char* key, std::size_t count);
}  // namespace ui_templates

}  // namespace engine
