/*
 * Makes groups of lobby elements drift as the device tilts. OnCreate turns the fixed layer table
 * into uiConfigs and resolves each path to a handle once, so no lookup happens per frame.
 * OnLateUpdate does nothing until OnStart sets start; then it eases twice, first the acceleration
 * into each layer's tempPos, then its elements' local positions towards the uiPos derived from it.
 */
#include "framework/ui/hall_input_ctrl.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>

#include "engine/core/console.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"

namespace CorvaneFramework {

namespace {

struct LayerSpec {
  std::initializer_list<const char*> paths;
  float speedX, speedY, rate;
  engine::Vector3 dir;
};

// The negative dir.y makes the first layer move sideways against the others; vertically all go the
// same way.
const LayerSpec kLayers[] = {
    {{"HallBg/1/Image"}, 25, 25, 1, {1, -1, 1}},
    {{"HallBg/2/Image", "HallItem/Dungeon/Panel", "HallItem/Pvp/Panel"}, 25, 25, 1.25f, {1, 1, 1}},
    {{"HallBg/3/Image"}, 25, 14.28f, 1.75f, {1, 1, 1}},
    {{"HallBg/4/Image", "HallItem/Pub/Panel", "HallItem/Market/Panel", "HallItem/SkyRealm/Panel",
      "HallItem/EquipCompose/Panel", "HallItem/Union/Panel"},
     25,
     15,
     2.5f,
     {1, 1, 1}},
};

float Lerp(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }

}  // namespace

void HallInputCtrl::OnCreate() {
  uiConfigs.clear();
  for (const LayerSpec& spec : kLayers) {
    UIConfig config;
    config.speedX = spec.speedX;
    config.speedY = spec.speedY;
    config.rate = spec.rate;
    config.dir = spec.dir;
    for (const char* path : spec.paths) {
      engine::Transform* found = GetTransform().Find(path);
      // A missing element is skipped, so the rest of its layer still moves.
      if (!found) {
        GetEngine().GetConsole().Warning(std::string("HallInputCtrl: no element at ") + path);
        continue;
      }
      config.uis.emplace_back(found);
    }
    uiConfigs.push_back(std::move(config));
  }
}

void HallInputCtrl::OnLateUpdate() {
  if (!start) return;
  engine::Engine& engine = GetEngine();
  const engine::Vector3 a = engine::Input::Of(engine).Acceleration();
  // A broken sensor sample would stick every layer at NaN for good.
  if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(a.z)) return;
  // At 60 frames a second the default sensitivity gives 15 / 60 = 0.25; the clamp below keeps a
  // frame longer than 1/15 s from overshooting the target.
  const float step = engine.GetTime().Delta() * sensitivity;
  for (UIConfig& layer : uiConfigs) {
    layer.tempPos.y = Lerp(layer.tempPos.y, -(a.x * layer.speedX * layer.dir.y), kTiltSmoothing);
    layer.tempPos.x = Lerp(layer.tempPos.x, a.y * layer.speedY * layer.dir.x, kTiltSmoothing);
    // The axes cross here: tempPos.y becomes x, and tempPos.x, negated, becomes y. A steady a.x of
    // 0.1 settles the second layer at x = -(0.1 * 25) * 1.25 = -3.125.
    layer.uiPos = engine::Vector3{layer.tempPos.y, -layer.tempPos.x, 0} * layer.rate;
    for (const auto& handle : layer.uis) {
      engine::Transform* t = handle.Get();
      if (!t) continue;
      const engine::Vector3 p = t->LocalPosition();
      const float k = std::clamp(step, 0.0f, 1.0f);
      t->SetLocalPosition(engine::Vector3::Lerp(p, layer.uiPos, k));
    }
  }
}

}  // namespace CorvaneFramework
