/*
 * Ages the trail on its own clock, drops expired points, then records where the owner is if it
 * moved. Expiry runs even while not emitting, so the trail still fades.
 */
#include "engine/fx/trail_renderer.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/transform.h"

namespace engine {

Vector3 TrailRenderer::GetPosition(int index) const {
  if (index < 0 || index >= PositionCount()) return {};
  return points_[static_cast<std::size_t>(index)].position;
}

void TrailRenderer::OnUpdate() {
  age_ += GetEngine().GetTime().Delta();
  // With a time of 5 and an age of 12, a point born at 6.5 goes and one born at 7 stays.
  std::erase_if(points_, [this](const Point& p) { return age_ - p.born > time_; });
  if (!emitting_) return;
  const Vector3 at = Owner().GetTransform().Position();
  if (points_.empty() || !(points_.back().position == at)) points_.push_back({at, age_});
}

}  // namespace engine
