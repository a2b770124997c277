/*
 * Fills one binder with the engine bindings by passing the same Binder to one registration
 * function per area, in a fixed order. Three script classes are registered in two steps: the
 * particle system, the rigid body and the shader variant collection get their first entries from
 * the FX, physics and asset functions and more from the FX media function, which runs after them.
 * The final step takes no binder, since it registers component types with the engine itself.
 */
#include "bridge/engine_bindings.h"

#include "bridge/binder.h"
#include "engine/ui/templates/ui_component_types.h"

namespace bridge {

void RegisterEngineBindings(Binder& binder) {
  detail::RegisterEngineValueBindings(binder);
  detail::RegisterEngineSceneBindings(binder);
  detail::RegisterEngineServiceBindings(binder);
  detail::RegisterEngineUiBindings(binder);
  detail::RegisterEnginePhysicsBindings(binder);
  detail::RegisterEngineRenderBindings(binder);
  detail::RegisterEngineRenderTargetBindings(binder);
  detail::RegisterEngineTextBindings(binder);
  detail::RegisterEngineFxBindings(binder);
  detail::RegisterEngineTimelineBindings(binder);
  detail::RegisterEngineUiLayoutBindings(binder);
  detail::RegisterEngineUiScrollBindings(binder);
  detail::RegisterEngineInputBindings(binder);
  detail::RegisterEngineCameraBindings(binder);
  detail::RegisterEngineTweenBindings(binder);
  detail::RegisterEngineAssetBindings(binder);
  detail::RegisterEngineHostBindings(binder);
  detail::RegisterEngineUiGraphicsBindings(binder);
  detail::RegisterEngineUiControlBindings(binder);
  detail::RegisterEngineFxMediaBindings(binder);
  detail::RegisterEngineRectBindings(binder);
  // A state that can reach the UI can load templates holding it.
  engine::RegisterUiComponentTypes();
}

}  // namespace bridge
