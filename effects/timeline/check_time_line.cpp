/*
 * Walks the object and its descendants once at start and logs the owner of each animator that has
 * an avatar and a culling mode other than kCullUpdateTransforms. It reports only and changes no
 * animator.
 */
#include "effects/timeline/check_time_line.h"

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/fx/animator.h"

namespace {
// Visits a parent before its children; an object with two such animators is logged twice.
void Check(engine::SceneObject& object, engine::Console& console) {
  for (engine::Animator* animator : object.GetComponents<engine::Animator>()) {
    if (!animator->Avatar().empty() && animator->CullingMode() != engine::AnimatorCulling::kCullUpdateTransforms) {
      console.Log("TimelineWarning:Animator设置出错:\n" + object.Name());
    }
  }
  engine::Transform& t = object.GetTransform();
  for (int i = 0; i < t.ChildCount(); ++i) Check(t.GetChild(i)->Owner(), console);
}
}  // namespace

void CheckTimeLine::OnStart() {
  engine::Console& console = GetEngine().GetConsole();
  Check(Owner(), console);
  console.Log("Timeline检查完毕。");
}
