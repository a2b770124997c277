// Engine.Render for pixels: textures, sprites over them, render targets and their temporary pool,
// materials, blits, read-back and PNG files. Script pixel coordinates count from the bottom-left corner
// (y up), as screen points and read-back rectangles do.
#include <lua.hpp>

#include <cmath>
#include <fstream>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <tuple>

#include "bridge/binder.h"
#include "bridge/engine_bindings.h"
#include "bridge/engine_bindings_owned.h"
#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/render/camera.h"
#include "engine/render/camera_render.h"
#include "engine/render/material.h"
#include "engine/render/read_back.h"
#include "engine/render/render_context.h"
#include "engine/render/render_target.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"

namespace bridge::detail {
namespace {

using namespace engine;

// Passes a newly made object to the current context's KeepForScripts and returns what that gives
// back. The factories of textures, sprites, materials and render targets all end here, so each of
// them needs a current RenderContext. Targets taken from the temporary pool do not come this way.
template <class T>
std::shared_ptr<T> Kept(std::shared_ptr<T> object) {
  return RenderContext::Current().KeepForScripts(std::move(object));
}

// Maps a byte channel to 0..1 by dividing by 255, so 255 gives 1 and 128 gives about 0.502. ToByte
// rounds to nearest, so a colour read and written back unchanged keeps its bytes.
Color ToColor(Rgba8 p) {
  constexpr float k = 1.0f / 255.0f;
  return {p.r * k, p.g * k, p.b * k, p.a * k};
}

std::uint8_t ToByte(float v) {
  // The negated test catches NaN as well as zero and negative values. NaN fails every comparison,
  // and converting it to an integer further down would be undefined.
  if (!(v > 0)) return 0;
  if (v >= 1) return 255;
  // Adding a half before the cut rounds to the nearest byte: 0.5 becomes 127.5, then 128.0, and is
  // stored as 128.
  return static_cast<std::uint8_t>(v * 255.0f + 0.5f);
}

// Scripts count rows from the bottom; the texture stores the top row first.
int RowOf(const Texture& t, int y, const char* operation) {
  // The row is checked before it is flipped, so the error names the row the script passed and not
  // the stored one.
  if (y < 0 || y >= t.Height()) {
    throw std::out_of_range(std::string(operation) + " failed for '" + t.Name() + "': row " + std::to_string(y) +
                            " outside a texture of height " + std::to_string(t.Height()));
  }
  // With a height of 4, script row 0 is stored row 3 and script row 3 is stored row 0.
  return t.Height() - 1 - y;
}

// Only y is flipped and checked here; x reaches the texture as the script gave it.
Color GetPixel(const Texture& t, int x, int y) { return ToColor(t.GetPixel(x, RowOf(t, y, "GetPixel"))); }

// Channels outside 0..1 saturate instead of wrapping: 1.5 is stored as 255 and -0.2 as 0.
void SetPixel(Texture& t, int x, int y, const Color& c) {
  t.SetPixel(x, RowOf(t, y, "SetPixel"), {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)});
}

// Reads from the active render target, or the screen as this frame shows it when none is active; returns
// the number of pixels copied (the rectangle is clamped to both textures).
int ReadPixelsInto(Texture& t, float x, float y, float width, float height, std::optional<int> destX,
                   std::optional<int> destY) {
  Engine& engine = Engine::Current();
  // The frame number goes along because the source may be the screen image, which belongs to a
  // particular frame. A null result means there is nothing to read from and becomes a script
  // error.
  Texture* source = RenderContext::Of(engine).ReadSourceForFrame(engine.GetTime().Frame());
  if (!source) {
    throw std::runtime_error("ReadPixels failed for '" + t.Name() +
                             "': no active render target and no screen image to read from");
  }
  // Turns a script's float into a whole pixel coordinate. Converting a float that int cannot hold
  // is undefined, so both ends are capped at two thousand million first; NaN fails the first test
  // and takes the lower cap. Rounding is downwards, so -0.5 becomes -1 and 2.7 becomes 2. Position
  // and size are rounded separately.
  const auto whole = [](float v) {
    if (!(v > -2e9f)) return -2000000000;
    if (v > 2e9f) return 2000000000;
    return static_cast<int>(std::floor(v));
  };
  // The source rectangle is in script coordinates, y up. A destination corner that is left out is
  // 0, 0.
  const PixelArea copied =
      ReadPixels(*source, {whole(x), whole(y), whole(width), whole(height)}, t, destX.value_or(0), destY.value_or(0));
  // The count comes from the area really copied, not the one asked for: a 10 by 10 request cut to
  // 4 by 10 returns 40.
  return copied.width * copied.height;
}

void SavePng(const Texture& texture, const std::string& path) {
  // Encoding comes before the file is opened, because opening truncates it. If encoding throws, a
  // file already at that path keeps its contents.
  const std::vector<std::uint8_t> png = texture.EncodeToPng();
  // Binary mode matters on platforms where text mode rewrites line ends, which would corrupt the
  // PNG bytes.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out) out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  // One test covers two cases: a file that could not be opened, for which the write was skipped,
  // and a write that put the stream in a failed state.
  if (!out) throw std::runtime_error("SavePng failed for '" + path + "': the file cannot be written");
}

// Behind Sprite.Create. The rectangle is in texture pixels counted from the bottom-left corner,
// and a pivot coordinate that is left out is 0.5.
std::shared_ptr<Sprite> SpriteOf(std::shared_ptr<Texture> texture, float x, float y, float width, float height,
                                 std::optional<float> pivotX, std::optional<float> pivotY) {
  // This has to come first, since the height of the texture is read below to flip the rectangle.
  if (!texture) throw std::invalid_argument("Sprite.Create failed: no texture");
  texture = Owned(texture);
  // The rectangle comes y up from the bottom row; sprites keep it y down from the top row.
  const PixelRect rect{x, static_cast<float>(texture->Height()) - (y + height), width, height};
  // For a texture 100 high, y = 10 and height = 30 span rows 10 to 40 from the bottom, so the
  // stored top edge is 100 - 40 = 60. The texture is moved only now, after its height has been
  // used.
  return Kept(Sprite::Create(std::move(texture), rect, {pivotX.value_or(0.5f), pivotY.value_or(0.5f)}));
}

// Casts the format without checking it, so the caller must have passed the same value through
// FormatOf first, as the Take binding does.
std::shared_ptr<RenderTarget> TakeTemporary(int width, int height, std::optional<int> depth,
                                            std::optional<int> format) {
  return RenderContext::Current().Pool().Take(width, height, depth.value_or(0),
                                               static_cast<RenderTargetFormat>(format.value_or(0)));
}

// Turns a script's number into a format, with 0 when none is given, and throws for a number
// outside the enum.
RenderTargetFormat FormatOf(std::optional<int> format) {
  const int f = format.value_or(0);
  // The upper limit relies on RgbPackedFloat being the last enumerator. A format added after it is
  // refused until this line names the new last one.
  if (f < 0 || f > static_cast<int>(RenderTargetFormat::RgbPackedFloat)) {
    throw std::invalid_argument("render target format " + std::to_string(f) + " is not supported");
  }
  return static_cast<RenderTargetFormat>(f);
}

// Engine.Render.SavePng and Engine.Render.Blit live on the namespace table itself, beside the classes.
void Alias(lua_State* L, const char* from, const char* name) {
  // The stack grows to Engine, Render, the source class and the value. Setting the field at -3
  // therefore writes into Render and pops the value, which leaves three entries to pop. The class
  // must already be registered, or indexing the missing table raises a Lua error.
  lua_getglobal(L, "Engine");
  lua_getfield(L, -1, "Render");
  lua_getfield(L, -1, from);
  lua_getfield(L, -1, name);
  lua_setfield(L, -3, name);
  lua_pop(L, 3);
}

}  // namespace

// Order matters here: Texture is bound before RenderTarget, which names it as its base, and the
// aliases come last because they copy functions that must exist by then.
void RegisterEngineRenderTargetBindings(Binder& binder) {
  binder.Class<Texture, Object>("Engine.Render.Texture")
      .Factory([](int width, int height) { return Kept(Texture::Create(width, height)); })
      .Property("width", &Texture::Width)
      .Property("height", &Texture::Height)
      .Property("name", &Texture::Name, &Texture::SetName)
      .Method("GetPixel", &GetPixel)
      .Method("SetPixel", &SetPixel)
      .Method("ReadPixels",
              [](Texture& t, float x, float y, float w, float h, std::optional<int> dx, std::optional<int> dy) {
                // Returns the number of pixels copied, so a script can tell a clipped read from a
                // full one.
                return ReadPixelsInto(t, x, y, w, h, dx, dy);
              })
      // Pixels are live in memory: there is nothing to upload, and scripts written for a GPU still work.
      .Method("Apply", [](Texture&) {})
      .Method("EncodePng", [](const Texture& t) { return t.EncodeToPng(); })
      .Method("EncodeJpg", [](const Texture& t, std::optional<int> quality) {
        // An omitted quality is 75. The range is checked here so that the script gets an error
        // that names its own value.
        const int q = quality.value_or(75);
        if (q < 1 || q > 100) throw std::invalid_argument("EncodeJpg failed: quality " + std::to_string(q) + " is not 1..100");
        return t.EncodeToJpg(q);
      })
      .Method("LoadImage", [](Texture& t, std::span<const std::uint8_t> bytes) { t.LoadImage(bytes); });

  binder.Class<Sprite, Object>("Engine.Render.Sprite")
      .Function("Create", &SpriteOf)
      .Function("Whole", [](std::shared_ptr<Texture> t) {
        // Checked before Owned and Whole, so a missing texture is reported under the name the
        // script called.
        if (!t) throw std::invalid_argument("Sprite.Whole failed: no texture");
        return Kept(Sprite::Whole(Owned(t)));
      })
      .Property("texture", [](const Sprite& s) { return s.SharedTexture(); })
      .Property("width", [](const Sprite& s) { return s.Rect().width; })
      .Property("height", [](const Sprite& s) { return s.Rect().height; })
      .Property("pivot", &Sprite::Pivot)
      .Property("name", &Sprite::Name, &Sprite::SetName);

  // The constants are the enum's own values, the same numbers that FormatOf accepts and that the
  // format property returns.
  binder.StaticClass("Engine.Render.RenderTargetFormat")
      .Constant("RGBA8", static_cast<int>(RenderTargetFormat::Rgba8))
      .Constant("RGBAHalf", static_cast<int>(RenderTargetFormat::RgbaHalf))
      .Constant("RGBAFloat", static_cast<int>(RenderTargetFormat::RgbaFloat))
      .Constant("RGB111110Float", static_cast<int>(RenderTargetFormat::RgbPackedFloat));

  binder.Class<RenderTarget, Texture>("Engine.Render.RenderTarget")
      .Factory([](int width, int height, std::optional<int> depth, std::optional<int> format) {
        // FormatOf runs while the arguments are being evaluated, so a bad format throws before any
        // target is created.
        return Kept(RenderTarget::Create(width, height, depth.value_or(0), FormatOf(format)));
      })
      .Property("depth", &RenderTarget::DepthBits)
      .Property("format", [](const RenderTarget& t) { return static_cast<int>(t.Format()); })
      .Function("Take", [](int w, int h, std::optional<int> depth, std::optional<int> format) {
        // Called only for its exception; the result is dropped. It protects the unchecked cast in
        // TakeTemporary.
        FormatOf(format);
        return TakeTemporary(w, h, depth, format);
      })
      .Function("GiveBack",
                [](std::shared_ptr<RenderTarget> t) { return RenderContext::Current().Pool().GiveBack(t); })
      .StaticProperty(
          "active", []() { return RenderContext::Current().ActiveTarget(); },
          [](std::shared_ptr<RenderTarget> t) { RenderContext::Current().SetActiveTarget(Owned(t)); });

  // The second factory copies an existing material into a new object. isSupported and passCount
  // ask the shader registry by the current shader name at each read, so both follow a change of
  // shaderName. SetVector fills the components it is not given with 0: a Vector2 of 3, 4 is stored
  // as 3, 4, 0, 0.
  binder.Class<Material, Object>("Engine.Render.Material")
      .Factory([](const std::string& shader) { return Kept(Material::Create(shader)); })
      .Factory([](const Material& other) { return Kept(std::make_shared<Material>(other)); })
      .Property("shaderName", &Material::ShaderName, &Material::SetShaderName)
      .Property("isSupported",
                [](const Material& m) { return RenderContext::Current().Shaders().IsSupported(m.ShaderName()); })
      .Property("passCount",
                [](const Material& m) { return RenderContext::Current().Shaders().PassCount(m.ShaderName()); })
      .Property("mainTexture",
                [](const Material& m) -> Texture* { return m.GetTexture(Material::kMainTexture); },
                [](Material& m, std::shared_ptr<Texture> t) { m.SetTexture(Material::kMainTexture, Owned(t)); })
      .Method("SetFloat", &Material::SetFloat)
      .Method("GetFloat", &Material::GetFloat)
      .Method("SetInt", &Material::SetInt)
      .Method("GetInt", &Material::GetInt)
      .Method("SetVector",
              [](Material& m, const std::string& name, float x, float y, std::optional<float> z,
                 std::optional<float> w) { m.SetVector(name, {x, y, z.value_or(0), w.value_or(0)}); })
      .Method("SetVector", [](Material& m, const std::string& name,
                              const Vector3& v) { m.SetVector(name, {v.x, v.y, v.z, 0}); })
      .Method("SetVector", [](Material& m, const std::string& name,
                              const Vector2& v) { m.SetVector(name, {v.x, v.y, 0, 0}); })
      .Method("GetVector",
              [](const Material& m, const std::string& name) {
                // Handed back as a tuple of four numbers, not as a vector object.
                const Float4 v = m.GetVector(name);
                return std::make_tuple(v.x, v.y, v.z, v.w);
              })
      .Method("SetColor", &Material::SetColor)
      .Method("GetColor", &Material::GetColor)
      .Method("SetTexture", [](Material& m, const std::string& name,
                               std::shared_ptr<Texture> t) { m.SetTexture(name, Owned(t)); })
      .Method("GetTexture", [](const Material& m, const std::string& name) -> Texture* { return m.GetTexture(name); })
      .Method("SetTextureScale", &Material::SetTextureScale)
      .Method("GetTextureScale", &Material::GetTextureScale)
      .Method("SetTextureOffset", &Material::SetTextureOffset)
      .Method("GetTextureOffset", &Material::GetTextureOffset)
      .Method("HasProperty", &Material::HasProperty);

  // Camera output: a target of its own, and rendering once on request.
  binder.Class<Camera, Component>("Engine.Render.Camera")
      .Property(
          "targetTexture", [](const Camera& c) { return RenderContext::Current().CameraTarget(c); },
          [](Camera& c, std::shared_ptr<RenderTarget> t) { RenderContext::Current().SetCameraTarget(c, Owned(t)); })
      .Method("Render", [](Camera& c) { RenderCamera(c, RenderContext::Current()); });

  // The destination is a reference and so is required, while source and material are pointers.
  // SavePng and Blit are defined on this class first and then copied onto Engine.Render.
  binder.StaticClass("Engine.Render.Pixels")
      .Function("SavePng", &SavePng)
      .Function("Blit", [](const Texture* source, Texture& destination, const Material* material,
                           std::optional<int> pass) {
        // A pass that is left out is handed on as -1.
        return RenderContext::Current().Blit(source, destination, material, pass.value_or(-1));
      });
  // Makes Engine.Render.SavePng the same function as Engine.Render.Pixels.SavePng; Blit follows in
  // the same way.
  Alias(binder.L(), "Pixels", "SavePng");
  Alias(binder.L(), "Pixels", "Blit");
}

}  // namespace bridge::detail
