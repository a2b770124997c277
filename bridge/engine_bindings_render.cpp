// Engine.Render: cameras and renderers with bounds, enough for scripts to take part in visibility.
#include "bridge/binder.h"
#include "bridge/engine_bindings.h"
#include "engine/core/component.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"

namespace bridge::detail {

// Two classes are bound here, both with Component as their base. The render target bindings open
// the Camera class name again to add targetTexture and Render.
void RegisterEngineRenderBindings(Binder& binder) {
  using namespace engine;

  // cullingMask is read as a double, which holds any 32-bit mask exactly, and written from a
  // 64-bit integer of which the low 32 bits are kept. A script that sets -1 therefore stores
  // 0xFFFFFFFF and reads back 4294967295.
  binder.Class<Camera, Component>("Engine.Render.Camera")
      .Property("orthographic", &Camera::IsOrthographic, &Camera::SetOrthographic)
      .Property("orthographicSize", &Camera::OrthographicSize, &Camera::SetOrthographicSize)
      .Property("fieldOfView", &Camera::FieldOfView, &Camera::SetFieldOfView)
      .Property("nearClipPlane", &Camera::NearClip, &Camera::SetNearClip)
      .Property("farClipPlane", &Camera::FarClip, &Camera::SetFarClip)
      .Property("aspect", &Camera::Aspect, &Camera::SetAspect)
      .Property(
          "cullingMask", [](const Camera& c) { return static_cast<double>(c.CullingMask()); },
          [](Camera& c, std::int64_t mask) { c.SetCullingMask(static_cast<std::uint32_t>(mask)); });

  // Scripts may set the bounds, but isVisible has no setter.
  binder.Class<Renderer, Component>("Engine.Render.Renderer")
      .Property("boundsCenter", &Renderer::BoundsCenter, &Renderer::SetBoundsCenter)
      .Property("boundsSize", &Renderer::BoundsSize, &Renderer::SetBoundsSize)
      .Property("isVisible", &Renderer::IsVisible);
}

}  // namespace bridge::detail
