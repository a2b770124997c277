// The frosted backdrop behind a dialog: the screen captured, scaled down, blurred through a one-pass blur
// material (vertical then horizontal, `iteration` rounds) and shown tinted in a texture image.
//
// The blur's two scratch targets come from the render pool; the one shown is kept until a new backdrop
// replaces it or the component goes, and is then handed back, so repeated dims do not pile targets up.
#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/routine.h"
#include "engine/render/material.h"
#include "engine/render/render_target.h"
#include "engine/render/texture.h"
#include "engine/ui/graphics/image.h"

class DimCaptureImage : public engine::Component {
 public:
  DimCaptureImage() = default;
  DimCaptureImage(const DimCaptureImage& other)
      : Component(other),
        rawImage(other.rawImage),
        blurMat(other.blurMat),
        downSimple(other.downSimple),
        BlurRadius(other.BlurRadius),
        iteration(other.iteration),
        color(other.color) {}

  // At the end of this frame, when there is an image to show the backdrop in.
  void Redim();
  // The routine behind Redim: waits for the end of the frame, then captures and dims.
  engine::Routine StartReDim();
  // Captures the screen as it is now and dims it.
  void CaptureScreen();
  // Blurs `texture` and shows the result in `rawImage`, tinted `color`.
  void DimScreenTexture(const engine::Texture& texture);
  // The texture scaled down by 2^downSimple and blurred; the result belongs to this component until the
  // next blur replaces it.
  std::shared_ptr<engine::RenderTarget> GaussianSmooth(const engine::Texture& texture);

  engine::Handle<engine::TextureImage> rawImage;
  std::shared_ptr<engine::Material> blurMat;
  int downSimple = 2;
  float BlurRadius = 0.005f;
  int iteration = 1;
  engine::Color color{0.7f, 0.7f, 0.7f, 1};

 protected:
  void OnDestroy() override;
  std::unique_ptr<engine::Component> Clone() const override { return CloneAs<DimCaptureImage>(); }

 private:
  void Release();
  std::shared_ptr<engine::RenderTarget> shown_;
};
