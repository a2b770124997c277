/*
 * Shows or hides a card's face by its local z angle, copies the main camera's local angles, moves
 * objects at a steady speed, and looks up shaders by name at start. The first three act in
 * OnUpdate; of these the card remembers its last side, to act only on a change.
 */
#include "effects/objects/scene_helpers.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "engine/render/render_context.h"

namespace {
constexpr float kDegToRad = 0.017453292f;
}  // namespace

void CardCtrl::OnUpdate() {
  engine::Transform& t = Owner().GetTransform();
  // The sign of the cosine decides, so angles need no wrapping: 60 gives 0.5 and the face, while
  // 120 and 240 both give -0.5 and the back.
  const Side now = std::cos(t.LocalEulerAngles().z * kDegToRad) >= 0 ? Side::kForward : Side::kBack;
  if (now == side_) return;
  side_ = now;
  if (engine::Transform* face = t.GetChild(1)) face->Owner().SetActive(now == Side::kForward);
}

void LookAtCamera::OnUpdate() {
  if (engine::Camera* camera = engine::Camera::Main(GetEngine())) {
    Owner().GetTransform().SetLocalEulerAngles(camera->Owner().GetTransform().LocalEulerAngles());
  }
}

void Movement::OnUpdate() {
  engine::Transform& t = Owner().GetTransform();
  // The vector is a speed per second of scene time: x = 2 over a 0.5 s frame moves the object 1
  // unit.
  t.SetPosition(t.Position() + movementVector * GetEngine().GetTime().Delta());
}

void ShaderWarmUp::WarmUp(const engine::assets::ShaderVariantCollection& collection) {
  const engine::ShaderLibrary& library = engine::RenderContext::Of(GetEngine()).Shaders();
  for (const std::string& name : collection.Shaders()) {
    if (library.Find(name)) {
      ++warmed_;
    } else {
      GetEngine().GetConsole().Warning("warm-up failed for '" + name + "': no such shader");
    }
  }
}

void ShaderWarmUp::OnStart() {
  // A usable svc takes precedence, and the list in shaders is then not read.
  if (svc && !svc->IsDestroyed()) {
    WarmUp(*svc);
    return;
  }
  for (const auto& collection : shaders) {
    if (collection && !collection->IsDestroyed()) WarmUp(*collection);
  }
}
