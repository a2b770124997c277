#include "framework/ui/capture/capture_bindings.h"

#include <cmath>
#include <optional>
#include <stdexcept>

#include "bridge/binder.h"
#include "bridge/lua_table.h"
#include "engine/render/camera.h"
#include "engine/render/render_context.h"
#include "framework/ui/capture/capture_image.h"
#include "framework/ui/qr/qr_code_generate.h"

namespace CorvaneFramework {

namespace {

using Fn = std::optional<bridge::LuaFunction>;

bridge::LuaFunction Take(Fn f) {
  return f ? std::move(*f) : bridge::LuaFunction();
}

// Scripts pass a rectangle as {x =, y =, width =, height =} (or the four numbers in order).
engine::Rect RectOf(const bridge::LuaTable& t) {
  const auto field = [&](const char* name, int index) {
    bridge::LuaValue v = t.Get(name);
    if (v.IsNil()) v = t.Get(index);
    if (v.GetKind() != bridge::LuaValue::Kind::Number || !std::isfinite(v.Number()))
      throw std::invalid_argument(std::string("the capture rectangle needs a finite number '") + name + "'");
    return static_cast<float>(v.Number());
  };
  return {field("x", 1), field("y", 2), field("width", 3), field("height", 4)};
}

}  // namespace

void RegisterCaptureBindings(bridge::Binder& binder) {
  // The canvas argument of the element captures is accepted and not used.
  binder.Class<CaptureImage, engine::Component>("CorvaneFramework.CaptureImage")
      .Method("CaptureScreen", [](CaptureImage& c, Fn f) { c.CaptureScreen(Take(std::move(f))); })
      .Method("CaptureScreenWithRect",
              [](CaptureImage& c, const bridge::LuaTable& rect, Fn f) {
                c.CaptureScreenWithRect(RectOf(rect), Take(std::move(f)));
              })
      .Method("CaptureScreenWithView",
              [](CaptureImage& c, bridge::LuaValue, engine::LayoutRect& element,
                 std::optional<engine::Handle<engine::Camera>> camera, Fn f) {
                c.CaptureScreenWithView(element, camera ? camera->Get() : nullptr, Take(std::move(f)));
              })
      .Method("CapturePlayerHead",
              [](CaptureImage& c, bridge::LuaValue, engine::LayoutRect& element,
                 std::optional<engine::Handle<engine::Camera>> camera, Fn f) {
                c.CapturePlayerHead(element, camera ? camera->Get() : nullptr, Take(std::move(f)));
              })
      .Method("CaptureScreenWithCamera",
              [](CaptureImage& c, engine::Camera& camera, const bridge::LuaTable& rect, Fn f) {
                c.CaptureScreenWithCamera(camera, RectOf(rect), Take(std::move(f)));
              })
      .Method("CaptureScreenWithRect3", [](CaptureImage& c, engine::Camera& camera,
                                           Fn f) { c.CaptureScreenWithRect3(camera, Take(std::move(f))); })
      .Method("OnDestroy", [](CaptureImage& c) { c.OnDestroy(); });
  // QR codes for share and invitation pictures: the colours as a list, and a texture of them that an
  // image element can show. The texture belongs to the scripts, as a capture does.
  binder.StaticClass("CorvaneFramework.QrCodeGenerate")
      .Function("Encode256", [](const std::string& text) { return QrCodeGenerate::Encode256(text); })
      .Function("Encode", [](const std::string& text, int width, int height) {
        return QrCodeGenerate::Encode(text, width, height);
      })
      .Function("ToTexture", [](const std::vector<std::uint32_t>& colours, int size) {
        return engine::RenderContext::Current().KeepForScripts(QrCodeGenerate::ToTexture(colours, size));
      });
  // The script helper's attach operation sits with the component it attaches.
  binder.StaticClass("CorvaneFramework.LuaHelper")
      .Function("AddCaptureImage", [](engine::SceneObject* object) { return CaptureImage::AttachTo(object); });
}

}  // namespace CorvaneFramework
