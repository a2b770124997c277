/*
 * Measures the device screen and applies its shape to two things: the scale of particle objects,
 * and the normalised screen rectangle of a scroll view. Both components get their size from
 * DeviceScreenSize and stop before dividing when a size they divide by is zero. ScaleParticles
 * works once, in OnStart; the clip area is computed anew on each SetCameraAndCalcArea call.
 */
#include "effects/camera/screen_fit.h"

#include <fmt/format.h>

#include "engine/core/engine.h"
#include "engine/render/camera.h"

namespace {
// The design screen's width over height (640 / 1136).
constexpr float kDesignRatio = 0.5633803f;
}  // namespace

namespace effects {
void DeviceScreenSize(engine::Engine& engine, float& width, float& height) {
  const engine::Screen& screen = engine.GetScreen();
  const auto& list = screen.SupportedResolutions();
  if (!list.empty()) {
    width = static_cast<float>(list.back().width);
    height = static_cast<float>(list.back().height);
  } else {
    width = static_cast<float>(screen.Width());
    height = static_cast<float>(screen.Height());
  }
}
}  // namespace effects

void ScaleParticles::OnStart() {
  effects::DeviceScreenSize(GetEngine(), screenW, screenH);
  if (screenH == 0) return;  // no screen yet: nothing to fit to
  const float r = screenW / screenH;
  auto scale = [&](engine::Transform& t) {
    engine::Vector3 s = t.LocalScale();
    // At 720 x 1600, r is 0.45: the reversed case multiplies all three axes by about 0.8, the
    // other only y, by about 1.25.
    if (calcFactorReversal) {
      s = s * (r / kDesignRatio);
    } else {
      s.y *= kDesignRatio / r;
    }
    t.SetLocalScale(s);
  };
  engine::Transform& own = Owner().GetTransform();
  // Scaling the object itself carries over to its children through the hierarchy, so they are not
  // scaled a second time.
  if (isSupportParentScale) {
    scale(own);
    return;
  }
  for (int i = 0; i < own.ChildCount(); ++i) scale(*own.GetChild(i));
}

void ScrollViewModelAndEffectsClip::SetCameraAndCalcArea(engine::Camera* cam) {
  camera = engine::Handle<engine::Camera>(cam);
  effects::DeviceScreenSize(GetEngine(), screenWidth, screenHeight);
  // The camera handle is already stored by now, but minX to maxY keep their previous values.
  if (!cam || screenWidth == 0 || screenHeight == 0) return;
  auto screenPoint = [&](const engine::Handle<engine::SceneObject>& marker) {
    engine::SceneObject* m = marker.Get();
    // A marker that is unset or gone counts as the screen origin, so its edge becomes 0. A marker
    // at x = 72 on a 720 wide screen gives 0.1.
    return m ? cam->WorldToScreenPoint(m->GetTransform().Position()) : engine::Vector3{};
  };
  const engine::Vector3 lt = screenPoint(leftTop), rt = screenPoint(rightTop), lb = screenPoint(leftBot);
  minX = lt.x / screenWidth;
  maxX = rt.x / screenWidth;
  minY = lb.y / screenHeight;
  maxY = lt.y / screenHeight;
  engine::Console& console = GetEngine().GetConsole();
  console.Log(fmt::format("minX:{} maxX:{} minY:{} maxY:{}", minX, maxX, minY, maxY));
  console.Log(fmt::format("screenWidth:{} screenHeight:{}", screenWidth, screenHeight));
}
