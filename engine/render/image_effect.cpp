/*
 * Passes a camera's image through a chain of effects, where each step's destination is the next
 * one's source. The list is fixed before the first runs, so one enabled meanwhile waits for the
 * next call. With three effects the path is image, pooled target, second pooled target, output.
 */
#include "engine/render/image_effect.h"

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/handle.h"
#include "engine/core/scene_object.h"
#include "engine/render/rasterizer.h"
#include "engine/render/render_context.h"

namespace engine {

int ApplyImageEffects(SceneObject& cameraObject, const Texture& image, Texture& output, RenderContext& context,
                      Color clear) {
  // Handles, because an effect may destroy or disable another one while it runs.
  std::vector<Handle<Component>> effects;
  for (std::size_t i = 0; i < cameraObject.ComponentCount(); ++i) {
    Component* c = cameraObject.ComponentAt(i);
    if (c && c->IsActiveAndEnabled() && dynamic_cast<ImageEffectHandler*>(c)) effects.emplace_back(c);
  }
  if (effects.empty()) {
    Blit(context.Shaders(), &image, output, nullptr);
    return 0;
  }

  RenderTargetPool& pool = context.Pool();
  std::shared_ptr<RenderTarget> held;  // the intermediate the next effect reads
  const Texture* source = &image;
  int ran = 0;
  for (std::size_t i = 0; i < effects.size(); ++i) {
    const bool last = i + 1 == effects.size();
    std::shared_ptr<RenderTarget> next;
    Texture* destination = &output;
    if (!last) {
      next = pool.Take(image.Width(), image.Height());
      destination = next.get();
    }
    Rasterizer(*destination).Clear(clear);
    Component* c = effects[i].Get();
    // Checked again because an earlier effect may have destroyed or disabled this one; its
    // destination then stays cleared, and the next effect reads that.
    if (c && c->IsActiveAndEnabled()) {
      try {
        dynamic_cast<ImageEffectHandler&>(*c).OnRenderImage(*source, *destination);
      } catch (...) {
        c->GetEngine().GetConsole().ReportException(std::current_exception(), "OnRenderImage of " + c->DebugName());
      }
      // An effect that threw counts too.
      ++ran;
    }
    // The old source goes back only after the effect has read it; `held` then keeps the new one
    // for the next step.
    if (held) pool.GiveBack(held);
    held = std::move(next);
    source = destination;
  }
  return ran;
}

}  // namespace engine
