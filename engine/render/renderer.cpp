/*
 * Computes a renderer's world-space box from its local bounds and enters it in the engine's
 * visibility system when enabled.
 */
#include "engine/render/renderer.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/render/visibility_system.h"

namespace engine {

Renderer::Renderer(const Renderer& other) : Component(other), center_(other.center_), size_(other.size_) {}

void Renderer::WorldBounds(Vector3& min, Vector3& max) const {
  const Transform& t = GetTransform();
  const Vector3 half = size_ * 0.5f;
  // The bits of i pick each corner's signs: i = 5 gives +x, -y, +z. All eight are needed, since
  // under rotation any corner may be an extreme.
  for (int i = 0; i < 8; ++i) {
    const Vector3 local{center_.x + ((i & 1) ? half.x : -half.x), center_.y + ((i & 2) ? half.y : -half.y),
                        center_.z + ((i & 4) ? half.z : -half.z)};
    const Vector3 p = t.TransformPoint(local);
    if (i == 0) {
      min = max = p;
      continue;
    }
    min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
    max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
  }
}

void Renderer::OnEnable() {
  VisibilitySystem::Of(GetEngine()).Add(*this);
}

}  // namespace engine
