// Image effects: components on a camera's object that receive the camera's rendered image (source) and
// write the final image (destination), using temporary targets and blits as they like.
//
// Effects run in component order, each reading what the one before wrote; the last writes the camera's
// output. Every destination is cleared before its effect runs, so an effect that writes nothing (a blur
// without its material, say) leaves the cleared image, not garbage or the previous frame.
#pragma once

#include "engine/core/math.h"
#include "engine/render/texture.h"

namespace engine {

class RenderContext;
class SceneObject;

class ImageEffectHandler {
 public:
  virtual ~ImageEffectHandler() = default;
  virtual void OnRenderImage(const Texture& source, Texture& destination) = 0;
};

// Runs the active-and-enabled image effects of `cameraObject` from `image` into `output` (sizes may
// differ; without effects the image is copied, scaled to the output). An exception from an effect is
// reported on the console and its destination stays cleared; the effects after it still run. Returns the
// number of effects run.
int ApplyImageEffects(SceneObject& cameraObject, const Texture& image, Texture& output, RenderContext& context,
                      Color clear = Color::Clear());

}  // namespace engine
