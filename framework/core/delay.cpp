/*
 * Stops particle systems and freezes animators when the component is enabled, then sets them going
 * again through a delayed call. OnCreate gathers the handles once, and OnEnable and Resume work
 * through those same lists, so effects added to the tree later are left alone.
 */
#include "framework/core/delay.h"

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"

namespace CorvaneFramework {

namespace {

// Components of type T on `obj` and all its descendants, inactive ones included, depth first.
template <class T>
void CollectInTree(const engine::SceneObject& obj, std::vector<engine::Handle<T>>& out) {
  for (T* c : obj.GetComponents<T>()) out.emplace_back(c);
  const engine::Transform& t = obj.GetTransform();
  for (int i = 0; i < t.ChildCount(); ++i) CollectInTree(t.GetChild(i)->Owner(), out);
}

}  // namespace

// The effect handles start out empty here; copied ones would refer to the effects of the source
// object.
Delay::Delay(const Delay& other) : Component(other), delayTime(other.delayTime) {}

std::unique_ptr<engine::Component> Delay::Clone() const {
  return CloneAs<Delay>();
}

void Delay::OnCreate() {
  ps = GetComponent<engine::ParticleSystem>();
  animator = GetComponent<engine::Animator>();
  // The walk starts at the owner itself, so its own effects are in the lists too, which is why
  // Resume needs only the lists.
  CollectInTree(Owner(), childrenPSArray);
  CollectInTree(Owner(), childrenAnimatorArray);
}

void Delay::OnEnable() {
  if (auto* p = ps.Get()) p->Stop();
  for (auto& h : childrenPSArray) {
    if (auto* p = h.Get()) p->Stop();
  }
  if (auto* a = animator.Get()) a->SetSpeed(0);
  for (auto& h : childrenAnimatorArray) {
    if (auto* a = h.Get()) a->SetSpeed(0);
  }
  ScheduleCall(delayTime, [this] { Resume(); });
}

void Delay::Resume() {
  for (auto& h : childrenPSArray) {
    if (auto* p = h.Get()) p->Play();
  }
  for (auto& h : childrenAnimatorArray) {
    if (auto* a = h.Get()) a->SetSpeed(1);
  }
}

}  // namespace CorvaneFramework
