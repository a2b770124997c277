/*
 * Draws a camera into an image borrowed from the context's pool, lets the image effects carry it
 * to the camera's target or the context's screen image, and returns the borrowed image once they
 * have read it.
 */
#include "engine/render/camera_render.h"

#include <algorithm>
#include <exception>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "engine/render/image_codec.h"
#include "engine/render/image_effect.h"
#include "engine/render/rasterizer.h"
#include "engine/render/render_context.h"

namespace engine {

Texture& ScreenSizedImage(Engine& engine, RenderContext& context) {
  const Screen& screen = engine.GetScreen();
  // A 20000x1080 screen gives a 16384x1080 image.
  const int w = std::clamp(screen.Width(), 0, kMaxImageSide), h = std::clamp(screen.Height(), 0, kMaxImageSide);
  if (!context.ScreenImage() || context.ScreenImage()->IsDestroyed()) {
    auto image = Texture::Create(w, h);
    image->SetName("screen");
    context.SetScreenImage(image);
  } else if (context.ScreenImage()->Width() != w || context.ScreenImage()->Height() != h) {
    // Resizing in place keeps the same texture object, so pointers to it stay valid.
    context.ScreenImage()->Resize(w, h);
  }
  return *context.ScreenImage();
}

Texture& RenderCamera(Camera& camera, RenderContext& context) {
  Texture* output = context.CameraTarget(camera).get();
  if (!output) output = &ScreenSizedImage(camera.GetEngine(), context);
  RenderTargetPool& pool = context.Pool();
  std::shared_ptr<RenderTarget> image = pool.Take(output->Width(), output->Height(), 24);
  Rasterizer(*image).Clear(kCameraClearColor);
  if (const SceneDrawer& draw = context.GetSceneDrawer()) {
    try {
      draw(camera, *image);
    } catch (...) {
      // A drawer that throws is reported, and whatever it drew so far still goes through the
      // effects, so the output is written either way.
      camera.GetEngine().GetConsole().ReportException(std::current_exception(), "Render of " + camera.DebugName());
    }
  }
  ApplyImageEffects(camera.Owner(), *image, *output, context, kCameraClearColor);
  pool.GiveBack(image);
  return *output;
}

}  // namespace engine
