/*
 * Captures the screen, blurs a scaled-down copy and puts it in a texture image. Redim starts the
 * routine, which waits for the end of the frame and then runs CaptureScreen, DimScreenTexture and
 * GaussianSmooth in turn. GaussianSmooth keeps its latest result in shown_, the one pooled target
 * this component holds between calls.
 */
#include "effects/image/dim_capture_image.h"

#include <stdexcept>

#include "effects/image/blur_steps.h"
#include "engine/core/engine.h"
#include "engine/render/render_context.h"
#include "engine/ui/graphics/canvas_drawing.h"

void DimCaptureImage::Redim() {
  if (rawImage.Get()) StartRoutine(StartReDim());
}

engine::Routine DimCaptureImage::StartReDim() {
  // The capture waits here so that it reads a finished frame.
  co_await engine::EndOfFrame{};
  CaptureScreen();
}

void DimCaptureImage::CaptureScreen() {
  engine::Engine& e = GetEngine();
  engine::InstallCanvasDrawer(e);  // the screen is read as the UI draws it, even before any graphic exists
  const engine::Texture* screen = engine::RenderContext::Of(e).ReadSourceForFrame(e.GetTime().Frame());
  if (!screen) throw std::runtime_error("DimCaptureImage.CaptureScreen failed: nothing renders the screen");
  // A copy: the blur must not read the image it may be drawn into later.
  engine::Texture shot(0, 0);
  shot.SetPixels(screen->Width(), screen->Height(), screen->Pixels());
  DimScreenTexture(shot);
}

void DimCaptureImage::DimScreenTexture(const engine::Texture& texture) {
  // The blur runs and replaces shown_ even when there is no image to show it in.
  auto blurred = GaussianSmooth(texture);
  if (engine::TextureImage* image = rawImage.Get()) {
    image->SetTexture(blurred);
    image->SetColor(color);
  }
}

std::shared_ptr<engine::RenderTarget> DimCaptureImage::GaussianSmooth(const engine::Texture& texture) {
  engine::RenderContext& context = engine::RenderContext::Of(GetEngine());
  const int w = effects::Shifted(texture.Width(), downSimple);
  const int h = effects::Shifted(texture.Height(), downSimple);
  std::shared_ptr<engine::RenderTarget> result;
  if (blurMat) {
    result = effects::SeparableBlur(context, texture, w, h, engine::RenderTargetFormat::RgbPackedFloat,
                                    *blurMat, BlurRadius, iteration);
  } else {
    // No blur material: the backdrop is the scaled-down capture.
    result = context.Pool().Take(w, h, 0, engine::RenderTargetFormat::RgbPackedFloat);
    context.Blit(&texture, *result);
  }
  // The old target is released only after the new blur is done. Given back earlier, it could be
  // taken again as scratch while it is still on show, or while it is the very texture being
  // blurred.
  Release();
  shown_ = result;
  return result;
}

void DimCaptureImage::Release() {
  if (!shown_) return;
  engine::RenderContext::Of(GetEngine()).Pool().GiveBack(shown_);
  // Clearing the pointer makes a second Release do nothing, so a target is not given back twice.
  shown_.reset();
}

void DimCaptureImage::OnDestroy() {
  Release();
}
