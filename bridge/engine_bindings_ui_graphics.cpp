// Engine.UI graphics (Graphic, Image, TextureImage, EmptyGraphic, Text) and Engine.Render.Capture, which
// renders the screen (or one camera) and hands the picture back as a texture of its own.
#include <functional>
#include <lua.hpp>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>

#include "bridge/binder.h"
#include "bridge/engine_bindings.h"
#include "bridge/engine_bindings_owned.h"
#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/camera_render.h"
#include "engine/render/render_context.h"
#include "engine/ui/graphics/canvas_drawing.h"
#include "engine/ui/graphics/image.h"
#include "engine/ui/graphics/text.h"

namespace bridge::detail {

namespace {
using namespace engine;

// Lets scripts read and change UI graphics, edit their meshes while they are rebuilt, and capture
// a rendered picture. A capture renders first and then copies the pixels into a new texture, so
// later rendering does not alter what the script holds. A mesh hook receives a MeshEdit, whose
// access passes through a shared flag that is cleared when the hook ends. Alignment and style
// numbers are range checked before they become enum values. At the end the capture function is
// also placed directly in Engine.Render, which requires its class to be registered first.
std::shared_ptr<Texture> CopyOf(const Texture& source) {
  // Created empty because SetPixels brings the real width and height along with the pixels.
  auto copy = Texture::Create(0, 0);
  copy->SetPixels(source.Width(), source.Height(), source.Pixels());
  copy->SetName("capture");
  // The copy is handed to the render context as well as to the caller, so this must run while a
  // context is current.
  return RenderContext::Current().KeepForScripts(std::move(copy));
}

// A null camera selects the whole screen; otherwise just that camera is rendered.
std::shared_ptr<Texture> Capture(Camera* camera) {
  Engine& engine = Engine::Current();
  if (!camera) return CopyOf(RenderScreen(engine));
  // Has to come before RenderCamera, so that the canvas drawer is in place when the camera
  // renders.
  InstallCanvasDrawer(engine);
  return CopyOf(RenderCamera(*camera, RenderContext::Of(engine)));
}

// The mesh a hook is handed, for the length of the hook's call only: a script that keeps it and uses it
// later gets an error rather than a mesh that may have gone.
struct MeshEdit {
  // Not owned: the graphic's mesh is only borrowed, and live tells whether the pointer may still
  // be followed.
  Mesh* mesh = nullptr;
  // Shared by all copies of this value. Clearing it once therefore expires the copy a script has
  // stored away too.
  std::shared_ptr<bool> live;

  // Every access goes through here, and the flag is tested before the pointer is touched. A
  // MeshEdit made without a flag counts as expired.
  Mesh& Get() const {
    if (!live || !*live)
      throw std::logic_error("the mesh of a mesh hook is only there during the hook's call");
    return *mesh;
  }
  MeshVertex Vertex(int i) const { return Get().Vertex(i); }
  // Reads the vertex, lets the callback alter a copy and writes the whole vertex back. Setting
  // just the colour thus keeps the position and texture coordinate, and nothing is written if the
  // callback throws.
  void Change(int i, const std::function<void(MeshVertex&)>& change) const {
    MeshVertex v = Get().Vertex(i);
    change(v);
    Get().SetVertex(i, v);
  }
};

// An empty function is refused at once, with the object's name in the error, instead of failing at
// some later rebuild. The returned id is what RemoveMeshHook takes.
ListenerId AddMeshHook(Graphic& g, std::function<void(MeshEdit)> hook) {
  if (!hook) throw std::invalid_argument("AddMeshHook failed for '" + g.Owner().Name() + "': no function");
  return g.AddMeshHook([hook = std::move(hook)](Mesh& mesh) {
    // Each run gets a new flag, so a MeshEdit kept from an earlier rebuild stays expired while
    // this one is live.
    MeshEdit edit{&mesh, std::make_shared<bool>(true)};
    // The flag is cleared in a destructor so that it happens on a normal return and also when the
    // hook throws. It must be set up before the hook is called.
    struct Expire {
      std::shared_ptr<bool> live;
      ~Expire() { *live = false; }
    } expire{edit.live};
    hook(edit);
  });
}

// Accepts exactly the nine alignment constants registered on Text: 8 is LowerRight, and 9 or -1
// throws.
text::TextAlignment AlignmentOf(int a) {
  if (a < 0 || a > 8)
    throw std::invalid_argument("SetAlignment failed: unknown alignment " + std::to_string(a));
  return static_cast<text::TextAlignment>(a);
}

// Accepts 0 to 3, the style constants on Text; 4 throws before SetStyle is reached.
text::FontStyle StyleOf(int s) {
  if (s < 0 || s > 3) throw std::invalid_argument("SetStyle failed: unknown style " + std::to_string(s));
  return static_cast<text::FontStyle>(s);
}
}  // namespace

void RegisterEngineUiGraphicsBindings(Binder& binder) {
  // Vertex indexes count from 0, as the mesh's own do.
  binder.Class<MeshEdit>("Engine.UI.MeshEdit")
      .Property("vertexCount", [](const MeshEdit& e) { return e.Get().VertexCount(); })
      .Method("GetPosition", [](const MeshEdit& e, int i) { return e.Vertex(i).position; })
      .Method("SetPosition", [](const MeshEdit& e, int i,
                                Vector3 p) { e.Change(i, [&](MeshVertex& v) { v.position = p; }); })
      .Method("GetColor", [](const MeshEdit& e, int i) { return e.Vertex(i).color; })
      .Method("SetColor",
              [](const MeshEdit& e, int i, Color c) { e.Change(i, [&](MeshVertex& v) { v.color = c; }); })
      .Method("GetUv", [](const MeshEdit& e, int i) { return e.Vertex(i).uv; })
      .Method("SetUv",
              [](const MeshEdit& e, int i, Vector2 uv) { e.Change(i, [&](MeshVertex& v) { v.uv = uv; }); });

  binder.Class<Graphic, Component>("Engine.UI.Graphic")
      .Property("color", &Graphic::GetColor, &Graphic::SetColor)
      .Property("alpha", &Graphic::Alpha, &Graphic::SetAlpha)
      .Property(
          "material", [](const Graphic& g) { return g.GetMaterial(); },
          [](Graphic& g, std::shared_ptr<Material> m) { g.SetMaterial(Owned(m)); })
      .Property("mainTexture",
                [](const Graphic& g) {
                  // The engine returns a plain const pointer, so shared ownership is recovered
                  // from the texture itself. The script gets nil when there is no texture, and
                  // also when no shared_ptr owns it.
                  const Texture* t = g.MainTexture();
                  return t ? std::const_pointer_cast<Texture>(t->weak_from_this().lock()) : nullptr;
                })
      .Property("pickable", &Graphic::IsPickable, &Graphic::SetPickable)
      .Property("vertexCount", [](Graphic& g) { return g.GetMesh().VertexCount(); })
      // Position, colour and texture coordinate of a vertex of the current mesh.
      .Method("GetVertex",
              [](Graphic& g, int i) {
                // v refers into the mesh, but make_tuple copies the three values, so the result
                // does not change with a later rebuild.
                const MeshVertex& v = g.GetMesh().Vertex(i);
                return std::make_tuple(v.position, v.color, v.uv);
              })
      // AddMeshHook(function(mesh) ... end) -> id: the function edits every rebuilt mesh of the graphic.
      .Method("AddMeshHook", &AddMeshHook)
      .Method("RemoveMeshHook", &Graphic::RemoveMeshHook)
      .Method("SetDirty", &Graphic::SetDirty)
      .Method("Rebuild", &Graphic::Rebuild);

  binder.Class<Image, Graphic, Component>("Engine.UI.Image")
      .Property(
          "sprite", [](const Image& i) { return i.GetSprite(); },
          [](Image& i, std::shared_ptr<Sprite> s) { i.SetSprite(Owned(s)); })
      .Property("naturalSize", &Image::NaturalSize)
      .Method("SetNaturalSize", &Image::SetNaturalSize);

  binder.Class<TextureImage, Graphic, Component>("Engine.UI.TextureImage")
      .Property(
          "texture", [](const TextureImage& i) { return i.GetTexture(); },
          [](TextureImage& i, std::shared_ptr<Texture> t) { i.SetTexture(Owned(t)); })
      // x, y, width, height in texture coordinates (y up).
      .Method("SetUvRect",
              [](TextureImage& i, float x, float y, float w, float h) {
                i.SetUvRect({x, y, w, h});
              })
      .Method("GetUvRect", [](const TextureImage& i) {
        // The order matches the parameters of SetUvRect, so the four results can be passed
        // straight back to it.
        const UvRect& r = i.GetUvRect();
        return std::make_tuple(r.x, r.y, r.width, r.height);
      });

  // Adds nothing of its own; scripts use the members it inherits from Graphic.
  binder.Class<EmptyGraphic, Graphic, Component>("Engine.UI.EmptyGraphic");

  // Alignments count row by row, three to a row: MiddleRight is 1 * 3 + 2 = 5. Styles restart at
  // 0, so UpperLeft and Normal are the same number and only the property it is assigned to gives
  // it a meaning.
  binder.Class<Text, Graphic, Component>("Engine.UI.Text")
      .Constant("UpperLeft", 0)
      .Constant("UpperCenter", 1)
      .Constant("UpperRight", 2)
      .Constant("MiddleLeft", 3)
      .Constant("MiddleCenter", 4)
      .Constant("MiddleRight", 5)
      .Constant("LowerLeft", 6)
      .Constant("LowerCenter", 7)
      .Constant("LowerRight", 8)
      .Constant("Normal", 0)
      .Constant("Bold", 1)
      .Constant("Italic", 2)
      .Constant("BoldItalic", 3)
      .Property("text", &Text::GetText, &Text::SetText)
      .Property("fontSize", &Text::FontSize, &Text::SetFontSize)
      .Property(
          "fontStyle", [](const Text& t) { return static_cast<int>(t.Style()); },
          [](Text& t, int s) { t.SetStyle(StyleOf(s)); })
      .Property(
          "alignment", [](const Text& t) { return static_cast<int>(t.Alignment()); },
          [](Text& t, int a) { t.SetAlignment(AlignmentOf(a)); })
      .Property("lineSpacing", &Text::LineSpacing, &Text::SetLineSpacing)
      .Property("tagged", &Text::IsTagged, &Text::SetTagged)
      .Property("wrap", &Text::Wraps, &Text::SetWraps)
      .Property("preferredWidth", &Text::PreferredWidth)
      .Property("preferredHeight", &Text::PreferredHeight)
      // Measure(s[, wrapWidth]) -> width, height, lines with this text's settings; the text is untouched.
      .Method("Measure", [](const Text& t, const std::string& s, std::optional<float> wrapWidth) {
        // A left-out wrap width is passed on as 0.
        const text::TextExtent e = t.Measure(s, wrapWidth.value_or(0));
        return std::make_tuple(e.width, e.height, e.lines);
      });

  // Capture([camera]): the screen (or the camera's output) now, as a new texture.
  binder.StaticClass("Engine.Render.ScreenCapture").Function("Capture", [](std::optional<Camera*> c) {
    // An omitted camera ends up as a null pointer, which Capture takes as the whole screen.
    return Capture(c.value_or(nullptr));
  });
  // Makes the function available as Engine.Render.Capture too, next to the ScreenCapture class it
  // was registered on.
  lua_State* L = binder.L();
  lua_getglobal(L, "Engine");
  lua_getfield(L, -1, "Render");
  lua_getfield(L, -1, "ScreenCapture");
  lua_getfield(L, -1, "Capture");
  // The stack holds Engine, Render, ScreenCapture and the function, so -3 is Render. Setting the
  // field pops the function, and the three tables left are removed by the pop that follows.
  lua_setfield(L, -3, "Capture");
  lua_pop(L, 3);
}

}  // namespace bridge::detail
