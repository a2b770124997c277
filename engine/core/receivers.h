// Handing a call to the components of an object that implement an interface, the way every event of the
// engine reaches its receivers.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/scene_object.h"

namespace engine {

// Calls `call` with every active-and-enabled component of `o` that implements H, in component order.
// The receivers are collected first: a call that adds a receiver gives it no call, and one that disables
// or destroys a later receiver keeps it from being called. Returns the number of calls made.
template <class H, class F>
int ForEachReceiver(SceneObject& o, F&& call) {
  std::vector<Handle<Component>> receivers;
  for (std::size_t i = 0; i < o.ComponentCount(); ++i) {
    Component* c = o.ComponentAt(i);
    if (c && c->IsActiveAndEnabled() && dynamic_cast<H*>(c)) receivers.emplace_back(c);
  }
  int delivered = 0;
  for (const auto& handle : receivers) {
    Component* c = handle.Get();
    if (!c || !c->IsActiveAndEnabled()) continue;
    call(*dynamic_cast<H*>(c));
    ++delivered;
  }
  return delivered;
}

}  // namespace engine
