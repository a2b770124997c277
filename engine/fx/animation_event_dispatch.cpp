/*
 * Delivers one clip event to a scene object by one of two routes: the default function name
 * reaches the object's handlers through their interface, while another name goes out as a message
 * that needs no receiver. An inactive or destroyed target gets nothing and gives 0.
 */
#include "engine/fx/animation_event_dispatch.h"

#include <exception>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/fx/animation_event_handler.h"

namespace engine {

int FireAnimationEvent(SceneObject& target, const AnimationClipEvent& event) {
  if (target.IsDestroyed() || !target.IsActiveInHierarchy()) return 0;
  if (event.functionName != "OnEvent") {
    return target.SendMessage(event.functionName, event.parameter, MessageMode::kDontRequireReceiver) ? 1 : 0;
  }
  // Receivers are gathered before the first call, since a handler may add, remove or destroy
  // components. Each handle is looked up again at its turn, so a component lost or disabled
  // meanwhile is skipped.
  std::vector<Handle<Component>> receivers;
  for (std::size_t i = 0; i < target.ComponentCount(); ++i) {
    Component* c = target.ComponentAt(i);
    if (c && c->IsActiveAndEnabled() && dynamic_cast<AnimationEventHandler*>(c)) receivers.emplace_back(c);
  }
  int delivered = 0;
  for (const auto& handle : receivers) {
    Component* c = handle.Get();
    if (!c || !c->IsActiveAndEnabled()) continue;
    // Counted before the call, so a receiver that throws still counts.
    ++delivered;
    // One failing receiver must not keep the event from the others, as in the rest of the loop.
    try {
      dynamic_cast<AnimationEventHandler*>(c)->OnEvent(event.parameter);
    } catch (...) {
      target.GetEngine().GetConsole().ReportException(std::current_exception(),
                                                      "OnEvent of " + c->DebugName());
    }
  }
  return delivered;
}

}  // namespace engine
