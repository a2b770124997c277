// Refusing non-finite numbers at setters, so one NaN cannot spread through a hierarchy or a clock.
#pragma once

#include <cmath>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/core/math.h"

namespace engine {

// Throws std::invalid_argument "<operation> failed for '<thing>': not a finite number".
[[noreturn]] inline void ThrowNotFinite(std::string_view operation, std::string_view thing) {
  throw std::invalid_argument(std::string(operation) + " failed for '" + std::string(thing) +
                              "': not a finite number");
}
inline float CheckFinite(float v, std::string_view operation, std::string_view thing) {
  if (!std::isfinite(v)) ThrowNotFinite(operation, thing);
  return v;
}
inline Vector2 CheckFinite(Vector2 v, std::string_view operation, std::string_view thing) {
  if (!std::isfinite(v.x) || !std::isfinite(v.y)) ThrowNotFinite(operation, thing);
  return v;
}
inline Vector3 CheckFinite(Vector3 v, std::string_view operation, std::string_view thing) {
  if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) ThrowNotFinite(operation, thing);
  return v;
}

}  // namespace engine
