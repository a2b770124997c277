#pragma once

namespace bridge {

class Binder;

// The engine types every script can rely on, under the `Engine` table: SceneObject, Object, Component,
// Transform, Vector2/3, Color, Time, Application, Screen, Console, Settings. Also makes Lua's print
// write to the engine console.
void RegisterEngineBindings(Binder& binder);

namespace detail {
void RegisterEngineValueBindings(Binder& binder);
void RegisterEngineSceneBindings(Binder& binder);
void RegisterEngineServiceBindings(Binder& binder);
void RegisterEngineUiBindings(Binder& binder);
void RegisterEnginePhysicsBindings(Binder& binder);
void RegisterEngineRenderBindings(Binder& binder);
void RegisterEngineRenderTargetBindings(Binder& binder);
void RegisterEngineTextBindings(Binder& binder);
void RegisterEngineFxBindings(Binder& binder);
void RegisterEngineTimelineBindings(Binder& binder);
void RegisterEngineUiLayoutBindings(Binder& binder);
void RegisterEngineUiScrollBindings(Binder& binder);
void RegisterEngineInputBindings(Binder& binder);
void RegisterEngineCameraBindings(Binder& binder);
void RegisterEngineTweenBindings(Binder& binder);
void RegisterEngineAssetBindings(Binder& binder);
void RegisterEngineHostBindings(Binder& binder);
void RegisterEngineUiGraphicsBindings(Binder& binder);
void RegisterEngineUiControlBindings(Binder& binder);
void RegisterEngineFxMediaBindings(Binder& binder);
void RegisterEngineRectBindings(Binder& binder);
}  // namespace detail

}  // namespace bridge
