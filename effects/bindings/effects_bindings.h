// The effects layer's script surface and its component types for scenes and templates. The effects sit
// above the framework, so they add themselves: a program that wants them (the player, a test) calls
// RegisterEffects() once before the Lua manager builds its state.
#pragma once

namespace bridge {
class Binder;
}

namespace effects {

// Image effects, camera fitting, the scroll-view clip area, the drawing benchmark and the camera cut.
void RegisterEffectsBindings(bridge::Binder& binder);

// Adds the bindings to every Lua state built afterwards and offers the effects' components to the
// bundle loader (and so the scene switch's camera fitting) by type name. Idempotent.
void RegisterEffects();

}  // namespace effects
