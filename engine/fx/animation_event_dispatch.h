// Raising one clip event on a scene object (see animation_event_handler.h for who receives it). An
// exception escaping a receiver is reported on the console and the next receiver still gets the event.
#pragma once

#include "engine/core/scene_object.h"
#include "engine/fx/animation_clip.h"

namespace engine {

// The number of receivers called (for a message by name: 1 when a component took it).
int FireAnimationEvent(SceneObject& target, const AnimationClipEvent& event);

}  // namespace engine
