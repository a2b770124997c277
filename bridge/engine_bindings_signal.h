#pragma once

// Signals for scripts. A script reaches a component's signal through a small reference value that names
// the component and the signal, so a reference held past the component's end is an error
// ("object was destroyed"), never a dangling pointer; `Engine.UI.Signal()` makes a signal of its own.
// Lua functions added as listeners are owned by the signal and released when removed or when it goes.

#include <memory>
#include <string_view>
#include <utility>

#include "bridge/binder.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/ui/signal.h"

namespace bridge::detail {

template <class... Args>
struct SignalRef {
  using SignalType = engine::Signal<Args...>;
  using Access = SignalType& (*)(engine::Component&);

  engine::Handle<engine::Component> owner;
  Access access = nullptr;
  std::shared_ptr<SignalType> own;

  SignalType& Get() const {
    if (own) return *own;
    return access(*owner);  // throws when the component died
  }
};

// A reference to `member` of component C, for a property getter.
template <class C, class... Args>
SignalRef<Args...> RefTo(C& component, engine::Signal<Args...>& (*access)(engine::Component&)) {
  SignalRef<Args...> ref;
  ref.owner = engine::Handle<engine::Component>(&component);
  ref.access = access;
  return ref;
}

template <class... Args>
void BindSignal(Binder& binder, std::string_view name) {
  using Ref = SignalRef<Args...>;
  binder.Class<Ref>(name)
      .Method("AddListener",
              [](const Ref& r, std::function<void(Args...)> fn) { return r.Get().AddListener(std::move(fn)); })
      .Method("RemoveListener", [](const Ref& r, engine::ListenerId id) { return r.Get().RemoveListener(id); })
      .Method("RemoveAllListeners", [](const Ref& r) { r.Get().RemoveAllListeners(); })
      .Method("Raise", [](const Ref& r, Args... args) { r.Get().Raise(args...); })
      .Property("listenerCount", [](const Ref& r) { return static_cast<int>(r.Get().ListenerCount()); });
}

}  // namespace bridge::detail
