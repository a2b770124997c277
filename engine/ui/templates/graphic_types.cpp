// Images, texture images, the hit-only graphic and texts.
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/ui/graphics/image.h"
#include "engine/ui/graphics/text.h"
#include "engine/ui/templates/ui_component_types.h"

namespace engine {

using assets::AssetType;
using assets::ComponentSettings;

// The colour is set before the alpha, so an "alpha" given beside a "color" is applied on top of
// it. An image, a texture image, an empty graphic and a text all start from these three settings,
// and their own follow.
void ApplyGraphicSettings(Graphic& g, const ComponentSettings& s) {
  s.Apply<Color>("color", g, &Graphic::SetColor);
  s.Apply<float>("alpha", g, &Graphic::SetAlpha);
  s.Apply<bool>("pickable", g, &Graphic::SetPickable);
}

void ApplyTextSettings(Text& t, const ComponentSettings& s) {
  ApplyGraphicSettings(t, s);
  s.Apply<std::string>("text", t, &Text::SetText);
  s.Apply<float>("fontSize", t, &Text::SetFontSize);
  using text::FontStyle;
  // The table is the full list of accepted names. Without a result from it the text keeps the
  // style it has, so leaving the key out is not the same as writing "Normal".
  if (auto v = s.Enum<FontStyle>("fontStyle", {{"Normal", FontStyle::Normal},
                                               {"Bold", FontStyle::Bold},
                                               {"Italic", FontStyle::Italic},
                                               {"BoldItalic", FontStyle::BoldItalic}}))
    t.SetStyle(*v);
  using A = text::TextAlignment;
  // These names put the row first (Upper, Middle, Lower) and always name the column. Rows and
  // columns of the layout also have an "alignment" key but with other words: the middle is
  // "MiddleCenter" here and "Center" there.
  if (auto v = s.Enum<A>("alignment", {{"UpperLeft", A::UpperLeft},
                                       {"UpperCenter", A::UpperCenter},
                                       {"UpperRight", A::UpperRight},
                                       {"MiddleLeft", A::MiddleLeft},
                                       {"MiddleCenter", A::MiddleCenter},
                                       {"MiddleRight", A::MiddleRight},
                                       {"LowerLeft", A::LowerLeft},
                                       {"LowerCenter", A::LowerCenter},
                                       {"LowerRight", A::LowerRight}}))
    t.SetAlignment(*v);
  s.Apply<float>("lineSpacing", t, &Text::SetLineSpacing);
  s.Apply<bool>("tagged", t, &Text::SetTagged);
  s.Apply<bool>("wrap", t, &Text::SetWraps);
}

namespace ui_templates {

void RegisterGraphicTypes(assets::ComponentFactory& factory) {
  factory.Register<Image>("Image", [](Image& i, const ComponentSettings& s) {
    ApplyGraphicSettings(i, s);
    // The sprite is replaced only when the asset was obtained; otherwise the image keeps what it
    // had.
    if (auto sprite = s.AssetAs<Sprite>("sprite", AssetType::kSprite)) i.SetSprite(std::move(sprite));
  });
  factory.Register<TextureImage>("TextureImage", [](TextureImage& i, const ComponentSettings& s) {
    ApplyGraphicSettings(i, s);
    if (auto texture = s.AssetAs<Texture>("texture", AssetType::kTexture)) i.SetTexture(std::move(texture));
    // Needs exactly four numbers: x, y, width, height. [0.5, 0, 0.5, 1] starts halfway across and
    // covers the other half at full height, while an array of three only warns and leaves the
    // rectangle unchanged.
    if (auto uv = Numbers(s, "uvRect", 4)) i.SetUvRect({(*uv)[0], (*uv)[1], (*uv)[2], (*uv)[3]});
  });
  // Has no content of its own to load, so the shared graphic settings are all it takes.
  factory.Register<EmptyGraphic>("EmptyGraphic", [](EmptyGraphic& g, const ComponentSettings& s) {
    ApplyGraphicSettings(g, s);
  });
  factory.Register<Text>("Text", [](Text& t, const ComponentSettings& s) { ApplyTextSettings(t, s); });
}

}  // namespace ui_templates
}  // namespace engine
