/*
 * Takes a manager out of the facade's map when it ends, and passes view message lists to the
 * controller.
 */
#include "framework/core/corvane_manager.h"

namespace CorvaneFramework {

// Covers a manager that ends without DestroyNow; after DestroyNow, no entry tracks this object any
// more and the call changes nothing.
CorvaneManager::~CorvaneManager() {
  Facade::ForgetManagerObject(this);
}

void CorvaneManager::DestroyNow() {
  Facade::ForgetManagerObject(this);
  engine::Component::DestroyNow();
}

void CorvaneManager::RegisterMessage(IView* view, const std::vector<std::string>& messages) {
  if (view == nullptr || messages.empty()) return;
  Controller::Instance()->RegisterViewCommand(view, messages);
}

void CorvaneManager::RemoveMessage(IView* view, const std::vector<std::string>& messages) {
  if (view == nullptr || messages.empty()) return;
  Controller::Instance()->RemoveViewCommand(view, messages);
}

}  // namespace CorvaneFramework
