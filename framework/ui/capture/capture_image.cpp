/*
 * Turns parts of the screen, or one camera's view, into image files or a sprite, and hands the
 * result to a Lua callback. The public captures store the callback in imageUrlCallFun and work out
 * a pixel area while the element and camera are at hand. They then either render at once or start
 * a routine that reads the drawn picture at the end of the frame. Deliver writes the encoded bytes
 * and only then reports the path through Call, while CaptureScreen reports its path first and has
 * the file written later.
 */
#include "framework/ui/capture/capture_image.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <stdexcept>

#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/camera_render.h"
#include "engine/render/pixel_sampling.h"
#include "engine/render/render_context.h"
#include "engine/render/sprite.h"
#include "engine/ui/graphics/canvas_drawing.h"
#include "framework/log/log.h"

namespace CorvaneFramework {

namespace {

// Floors to an int held between -1000000000 and 1000000000, because converting a float outside the
// int range is undefined behaviour. Rounding goes towards minus infinity, so -3.2 becomes -4; NaN
// becomes 0.
int Whole(float v) {
  if (!(v > -1e9f)) return v > 0 ? 1000000000 : (std::isnan(v) ? 0 : -1000000000);
  if (v > 1e9f) return 1000000000;
  return static_cast<int>(std::floor(v));
}

// Clamps the span [start, start + size) to [0, limit); a negative size is left for the caller to refuse.
void ClampSpan(int& start, int& size, int limit) {
  if (size < 0) return;
  // The end is taken before start moves, so what is cut off on the low side also shortens the
  // span: start -10, size 50, limit 100 gives end 40, then start 0 and size 40. A span wholly
  // outside, such as start 150 with size 20, ends with size 0.
  const long long end = std::min<long long>(static_cast<long long>(start) + size, limit);
  start = std::clamp(start, 0, limit);
  size = static_cast<int>(std::max<long long>(0, end - start));
}

// Reads `area` of the frame just drawn into `shot`, a texture of the area's size.
void ReadDrawnArea(engine::Engine& e, const engine::PixelArea& area, engine::Texture& shot) {
  engine::InstallCanvasDrawer(e);
  // Without a source for this frame nothing is read, and `shot` stays as it was constructed.
  if (const engine::Texture* source = engine::RenderContext::Of(e).ReadSourceForFrame(e.GetTime().Frame()))
    engine::ReadPixels(*source, area, shot);
}

// Renders `camera` once into `target` and reads `area` of it into `shot`; the camera keeps its own target,
// whatever the render does.
void RenderCameraInto(engine::RenderContext& context, engine::Camera& camera,
                      const std::shared_ptr<engine::RenderTarget>& target, const engine::PixelArea& area,
                      engine::Texture& shot) {
  // The earlier target is put back on the throwing path too; otherwise the camera would stay bound
  // to a target made just for this capture.
  const auto before = context.CameraTarget(camera);
  context.SetCameraTarget(camera, target);
  try {
    engine::RenderCamera(camera, context);
    engine::ReadPixels(*target, area, shot);
  } catch (...) {
    context.SetCameraTarget(camera, before);
    throw;
  }
  context.SetCameraTarget(camera, before);
}

}  // namespace

engine::PixelArea ScreenArea(const engine::Rect& rect, int width, int height) {
  // Position and size are floored separately, then clamped: {10.7, -3.2, 50.5, 20} on a 1920 x
  // 1080 screen becomes 10, -4, 50, 20, and the clamp turns that into y 0 with height 16.
  engine::PixelArea a{Whole(rect.x), Whole(rect.y), Whole(rect.width), Whole(rect.height)};
  ClampSpan(a.x, a.width, width);
  ClampSpan(a.y, a.height, height);
  return a;
}

CaptureImage* CaptureImage::AttachTo(engine::SceneObject* object) {
  if (!object) return nullptr;
  if (CaptureImage* existing = object->GetComponent<CaptureImage>()) {
    Log::warn("要添加的脚本一存在");
    return existing;
  }
  return object->AddComponent<CaptureImage>();
}

std::filesystem::path CaptureImage::PersistentFile(const char* name) {
  return GetEngine().GetPaths().persistentPath / name;
}

void CaptureImage::Call(const std::string& path) {
  GetEngine().GetConsole().Log("图片地址.." + path);
  if (imageUrlCallFun.IsAlive()) imageUrlCallFun.Call(path);
}

void CaptureImage::Deliver(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
  std::error_code ec;
  // The error code is ignored here because a directory that is still missing makes the stream
  // fail, and the check below reports that.
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so a write that fails late still shows in the stream's state. The
  // throw comes before Call, so the script is not given the path of a file that could not be
  // written.
  out.close();
  if (!out) throw std::runtime_error("Capture failed: '" + file.string() + "' cannot be written");
  Call(file.string());
}

bool CaptureImage::Ending() const {
  // Both are asked because the component can be removed alone or go together with its object.
  return IsDestroyPending() || Owner().IsDestroyPending();
}

bool CaptureImage::CheckArea(const engine::PixelArea& area, const char* what) {
  // ScreenArea passes negative sizes through unchanged, which is what lets this test see them. A
  // size of 0 is accepted.
  if (area.width >= 0 && area.height >= 0) return true;
  GetEngine().GetConsole().Error(std::string(what) +
                                 " failed: the rectangle's corners are the wrong way round (" +
                                 std::to_string(area.width) + " x " + std::to_string(area.height) + ")");
  return false;
}

engine::Rect CaptureImage::ElementScreenRect(const engine::LayoutRect& element,
                                             const engine::Camera* camera) {
  const auto corners = element.WorldCorners();
  // Without a camera the element is on an overlay canvas, whose world units are screen pixels.
  const auto screen = [&](engine::Vector3 p) { return camera ? camera->WorldToScreenPoint(p) : p; };
  // Corners 0 and 2 are diagonal opposites: (100, 50) and (300, 150) give {100, 50, 200, 100}.
  // When corner 2 projects to the left of or below corner 0, the size comes out negative and
  // CheckArea refuses it.
  const engine::Vector3 low = screen(corners[0]), high = screen(corners[2]);
  // Clamping to the screen (in position as well as size) is left to the capture.
  return {low.x, low.y, high.x - low.x, high.y - low.y};
}

void CaptureImage::CaptureScreen(bridge::LuaFunction f) {
  imageUrlCallFun = std::move(f);
  const std::filesystem::path file = PersistentFile(kScreenFile);
  StartRoutine(ScreenshotRoutine(file));
  // This call does not mean the new picture is on disk: the routine writes it only after its wait
  // for the end of the frame.
  Call(file.string());
}

engine::Routine CaptureImage::ScreenshotRoutine(std::filesystem::path file) {
  co_await engine::EndOfFrame{};
  const std::vector<std::uint8_t> png = engine::RenderScreen(GetEngine()).EncodeToPng();
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  // Logged rather than passed to the script, which already has its path by now.
  if (!out) GetEngine().GetConsole().Error("Screenshot failed: '" + file.string() + "' cannot be written");
}

void CaptureImage::CaptureScreenWithRect(const engine::Rect& rect, bridge::LuaFunction f) {
  imageUrlCallFun = std::move(f);
  const engine::Screen& s = GetEngine().GetScreen();
  // The area is fixed here from the screen size at the time of the call, though the pixels are
  // read later.
  const engine::PixelArea area = ScreenArea(rect, s.Width(), s.Height());
  if (!CheckArea(area, "CaptureScreenWithRect")) return;
  StartRoutine(ReadRectRoutine(area));
}

engine::Routine CaptureImage::ReadRectRoutine(engine::PixelArea area) {
  co_await engine::EndOfFrame{};
  // Destruction may have been requested during the wait. Leaving before the read means that no
  // file is written and no call is made.
  if (Ending()) co_return;
  engine::Texture shot(area.width, area.height);
  ReadDrawnArea(GetEngine(), area, shot);
  Deliver(PersistentFile(kScreenFile), shot.EncodeToJpg(75));
}

void CaptureImage::CaptureScreenWithView(engine::LayoutRect& element, const engine::Camera* camera,
                                         bridge::LuaFunction f) {
  // The size check happens in the called method, so a refused element is logged under the name
  // CaptureScreenWithRect.
  CaptureScreenWithRect(ElementScreenRect(element, camera), std::move(f));
}

void CaptureImage::CapturePlayerHead(engine::LayoutRect& element, const engine::Camera* camera,
                                     bridge::LuaFunction f) {
  imageUrlCallFun = std::move(f);
  const engine::Screen& s = GetEngine().GetScreen();
  const engine::PixelArea area = ScreenArea(ElementScreenRect(element, camera), s.Width(), s.Height());
  if (!CheckArea(area, "CapturePlayerHead")) return;
  // The element and camera are used up here and the routine gets plain numbers, so neither has to
  // outlive this call.
  const engine::Vector2 size = element.Size();
  StartRoutine(PlayerHeadRoutine(area, Whole(size.x), Whole(size.y)));
}

engine::Routine CaptureImage::PlayerHeadRoutine(engine::PixelArea area, int width, int height) {
  co_await engine::EndOfFrame{};
  if (Ending()) co_return;
  engine::Texture shot(area.width, area.height);
  ReadDrawnArea(GetEngine(), area, shot);
  // The portrait has the element's layout size whatever the screen's resolution.
  engine::Texture head(std::max(width, 0), std::max(height, 0));
  // Each portrait pixel is mapped back to a fraction of the shot: with width 100, x 50 samples at
  // 0.5 and x 99 at 0.99. This stretches or shrinks the shot to the layout size.
  engine::pixels::Fill(head, [&](int x, int y) {
    return engine::pixels::Sample(shot, {static_cast<float>(x) / static_cast<float>(width),
                                         static_cast<float>(y) / static_cast<float>(height)});
  });
  Deliver(PersistentFile(kHeadFile), head.EncodeToPng());
}

void CaptureImage::CaptureScreenWithCamera(engine::Camera& camera, const engine::Rect& rect,
                                           bridge::LuaFunction f) {
  imageUrlCallFun = std::move(f);
  engine::Engine& e = GetEngine();
  engine::RenderContext& context = engine::RenderContext::Of(e);
  // The size is checked but not clamped to the screen, because the camera draws into a target of
  // its own.
  const engine::PixelArea size{0, 0, Whole(rect.width), Whole(rect.height)};
  if (!CheckArea(size, "CaptureScreenWithCamera")) return;
  engine::InstallCanvasDrawer(e);
  auto target = engine::RenderTarget::Create(size.width, size.height);
  engine::Texture shot(size.width, size.height);
  RenderCameraInto(context, camera, target, {Whole(rect.x), Whole(rect.y), size.width, size.height}, shot);
  target.reset();  // the only owner: the target goes now
  Deliver(PersistentFile(kScreenFile), shot.EncodeToJpg(75));
}

void CaptureImage::CaptureScreenWithRect3(engine::Camera& camera, bridge::LuaFunction f) {
  imageUrlCallFun = std::move(f);
  engine::Engine& e = GetEngine();
  engine::RenderContext& context = engine::RenderContext::Of(e);
  const int w = e.GetScreen().Width(), h = e.GetScreen().Height();
  engine::InstallCanvasDrawer(e);
  auto target = engine::RenderTarget::Create(w, h);
  auto shot = engine::Texture::Create(w, h);
  shot->SetName("screen capture");
  // The camera is rendered inside this call and is not needed afterwards; just the finished
  // texture waits for the end of the frame.
  RenderCameraInto(context, camera, target, {0, 0, w, h}, *shot);
  StartRoutine(SpriteRoutine(std::move(shot), std::move(target)));
}

engine::Routine CaptureImage::SpriteRoutine(std::shared_ptr<engine::Texture> texture,
                                            std::shared_ptr<engine::RenderTarget> target) {
  co_await engine::EndOfFrame{};
  target.reset();  // the only owner: the target goes now
  if (Ending()) co_return;
  engine::RenderContext& context = engine::RenderContext::Of(GetEngine());
  const engine::PixelRect whole{0, 0, static_cast<float>(texture->Width()),
                                static_cast<float>(texture->Height())};
  // Both the texture and the sprite are handed to the render context to keep, because the
  // routine's own references end when it returns, while the script may go on using the picture.
  auto sprite =
      context.KeepForScripts(engine::Sprite::Create(context.KeepForScripts(texture), whole, {0, 0}));
  sprite->SetName("screen capture");
  if (imageUrlCallFun.IsAlive()) imageUrlCallFun.Call(sprite);
}

void CaptureImage::OnDestroy() {
  // The waiting routines use this component's members, so they must not resume once it is gone.
  StopAllRoutines();
}

}  // namespace CorvaneFramework
