/*
 * Turns activity and enabled flags into component hook calls. Sync compares what the flags ask for
 * with what has already run and calls the hooks that close the gap; RefreshActivation recomputes
 * activity over a subtree and passes the affected components to it, while TearDown is the one-way
 * exit. Hooks can destroy the objects being walked, so handles are held across the calls and
 * checked afterwards.
 */
#include "engine/core/component_lifecycle.h"

#include <vector>

#include "engine/core/engine.h"
#include "engine/core/handle.h"

namespace engine {

void ComponentLifecycle::Report(Component* c, const char* hook, std::exception_ptr e) {
  // A component without an owner falls back to the current engine; if there is none either, the
  // exception is dropped.
  Engine* engine = c && c->owner_ ? &c->owner_->GetEngine() : Engine::CurrentOrNull();
  if (!engine) return;
  std::string where = std::string(hook) + " of " + (c ? c->DebugName() : std::string("component"));
  engine->GetConsole().ReportException(e, std::move(where));
}

void ComponentLifecycle::Sync(Component* c) {
  if (!c || c->tornDown_ || !c->owner_) return;
  Handle<Component> alive(c);
  SceneObject& owner = *c->owner_;
  Loop& loop = owner.GetEngine().GetLoop();
  if (owner.activeInHierarchy_ && !c->created_ && !owner.tornDown_) {
    // Set ahead of the hook, so a Sync re-entered from OnCreate doesn't create the component
    // twice.
    c->created_ = true;
    loop.Register(c);
    CallCreate(c);
    if (!alive || c->tornDown_) return;
  }
  // Computed after OnCreate, which may itself have changed the enabled flag or the object's
  // activity.
  bool target = c->created_ && c->enabled_ && owner.activeInHierarchy_ && !owner.tornDown_;
  if (target && !c->enabledState_) {
    c->enabledState_ = true;
    if (!c->started_) loop.QueueStart(c);
    CallEnable(c);
  } else if (!target && c->enabledState_) {
    c->enabledState_ = false;
    CallDisable(c);
  }
  if (!alive) return;
  // Disabling the component alone leaves its routines running; only an inactive object ends them.
  if (!owner.activeInHierarchy_ && c->routineCount_ > 0) loop.Routines().StopOwner(c);
}

namespace {
void CollectChanged(SceneObject* obj, bool parentActive, std::vector<Handle<SceneObject>>& changed) {
  bool now = obj->IsActiveSelf() && parentActive;
  // Switching off a parent with one active child and one self-inactive child records the parent
  // and the active child; the other was already inactive in the hierarchy.
  if (now != obj->IsActiveInHierarchy()) changed.emplace_back(obj);
  Transform& t = obj->GetTransform();
  for (int i = 0; i < t.ChildCount(); ++i) CollectChanged(&t.GetChild(i)->Owner(), now, changed);
}
}  // namespace

void ComponentLifecycle::RefreshActivation(SceneObject* root) {
  if (!root) return;
  bool parentActive = root->parent_ ? root->parent_->activeInHierarchy_
                                    : !(root->scene_ && root->scene_->IsDormant());
  std::vector<Handle<SceneObject>> changed;
  CollectChanged(root, parentActive, changed);
  // Flags first, for the whole subtree, so hooks see a consistent hierarchy.
  for (auto& h : changed) {
    SceneObject* o = h.Get();
    // Only objects whose stored flag differs from the new value were collected, so flipping it
    // yields that value.
    o->activeInHierarchy_ = !o->activeInHierarchy_;
  }
  for (auto& h : changed) {
    SceneObject* o = h.Get();
    if (!o) continue;
    std::vector<Handle<Component>> comps;
    comps.reserve(o->components_.size());
    for (auto& c : o->components_) comps.emplace_back(c.get());
    for (auto& c : comps) Sync(c.Get());
  }
}

void ComponentLifecycle::TearDown(Component* c) {
  if (!c || c->tornDown_) return;
  Handle<Component> alive(c);
  // Marked first, so hooks that reach TearDown or Sync again return at once.
  c->tornDown_ = true;
  if (c->enabledState_) {
    c->enabledState_ = false;
    CallDisable(c);
  }
  // A component that never got OnCreate gets no OnDestroy.
  if (alive && c->created_) CallDestroy(c);
  if (!alive || !c->owner_) return;
  Engine& engine = c->owner_->GetEngine();
  Loop& loop = engine.GetLoop();
  if (c->routineCount_ > 0) loop.Routines().StopOwner(c);
  loop.Calls().CancelOwner(c);
  loop.Unregister(c);
}

namespace {
void CollectPostOrder(SceneObject* obj, std::vector<Handle<SceneObject>>& out) {
  Transform& t = obj->GetTransform();
  for (int i = 0; i < t.ChildCount(); ++i) CollectPostOrder(&t.GetChild(i)->Owner(), out);
  out.emplace_back(obj);
}
}  // namespace

void ComponentLifecycle::TearDownTree(SceneObject* root) {
  // Hooks may add children or components to objects being torn down; go round until none is left.
  for (int pass = 0; pass < 16; ++pass) {
    std::vector<Handle<SceneObject>> order;
    CollectPostOrder(root, order);
    // Flagged first: nothing in a dying subtree is created or enabled by the hooks that follow.
    for (auto& h : order) h->tornDown_ = true;
    bool any = false;
    for (auto& h : order) {
      SceneObject* o = h.Get();
      if (!o) continue;
      std::vector<Handle<Component>> comps;
      for (auto& c : o->components_) {
        if (!c->tornDown_) comps.emplace_back(c.get());
      }
      if (comps.empty()) continue;
      any = true;
      for (auto& c : comps) TearDown(c.Get());
    }
    if (!any) return;
  }
}

bool ComponentLifecycle::CallMessage(Component* c, std::string_view name, const MessageArg& arg) {
  // Stays false when OnMessage throws, so a failed handler counts as not handled.
  bool handled = false;
  Guard(c, "OnMessage", [&] { handled = c->OnMessage(name, arg); });
  return handled;
}

}  // namespace engine
