// Engine.Render.Camera: conversions between world, screen and viewport points, rays and the main camera.
#include <tuple>

#include "bridge/binder.h"
#include "bridge/engine_bindings.h"
#include "engine/core/engine.h"
#include "engine/render/camera.h"

namespace bridge::detail {

// The point conversions are bound straight to the Camera members, while the ray and the main
// camera go through lambdas that reshape the result for scripts.
void RegisterEngineCameraBindings(Binder& binder) {
  using namespace engine;
  // The main property is resolved through the current engine on each read, so a script sees a
  // change of main camera the next time it asks.
  binder.Class<Camera, Component>("Engine.Render.Camera")
      .Method("WorldToScreenPoint", &Camera::WorldToScreenPoint)
      .Method("ScreenToWorldPoint", &Camera::ScreenToWorldPoint)
      .Method("WorldToViewportPoint", &Camera::WorldToViewportPoint)
      .Method("ViewportToWorldPoint", &Camera::ViewportToWorldPoint)
      .Method("ScreenToViewportPoint", &Camera::ScreenToViewportPoint)
      .Method("ViewportToScreenPoint", &Camera::ViewportToScreenPoint)
      // Origin and direction of the ray.
      .Method("ScreenPointToRay",
              [](const Camera& c, Vector3 p) {
                // The Ray is split into its two vectors, in the order that
                // Engine.Physics.Query.Raycast takes as its first two arguments.
                const Ray r = c.ScreenPointToRay(p);
                return std::make_tuple(r.origin, r.direction);
              })
      .Property("pixelWidth", &Camera::PixelWidth)
      .Property("pixelHeight", &Camera::PixelHeight)
      .StaticProperty("main", [] { return Handle<Camera>(Camera::Main(Engine::Current())); });
}

}  // namespace bridge::detail
