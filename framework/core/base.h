#pragma once

#include "framework/core/manager_cache.h"
#include "framework/core/view_interface.h"

namespace CorvaneFramework {

// The managers' cache for components that are not managers: the same references and accessors as
// CorvaneManager's first eight.
class Base : public ManagerCache {};

// A Base with the engine's per-frame hooks left empty.
class Manager : public Base {};

// A Base that can listen to messages; it ignores them unless a derived view says otherwise.
class View : public Base, public IView {
 public:
  // The engine's message-by-name hook stays reachable beside the controller's message hook.
  using engine::Component::OnMessage;
  void OnMessage(IMessage&) override {}
};

}  // namespace CorvaneFramework
