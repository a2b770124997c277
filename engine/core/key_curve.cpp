/*
 * Builds a curve by inserting keys one at a time into a vector that stays sorted, so Evaluate can
 * find the surrounding pair by binary search.
 */
#include "engine/core/key_curve.h"

#include <algorithm>
#include <cmath>

namespace engine {

KeyCurve::KeyCurve(std::vector<CurveKey> keys) {
  for (const CurveKey& k : keys) AddKey(k.time, k.value);
}

void KeyCurve::AddKey(float time, float value) {
  auto it = std::lower_bound(keys_.begin(), keys_.end(), time,
                             [](const CurveKey& k, float t) { return k.time < t; });
  if (it != keys_.end() && it->time == time) {
    it->value = value;
  } else {
    keys_.insert(it, CurveKey{time, value});
  }
}

float KeyCurve::Evaluate(float time) const {
  if (keys_.empty()) return 0;
  if (std::isnan(time) || time <= keys_.front().time) return keys_.front().value;
  if (time >= keys_.back().time) return keys_.back().value;
  // The returns above leave only times between two keys, so lo is valid. Keys (0, 10) and (2, 20)
  // at 0.5 give f = 0.25 and the value 12.5.
  auto hi = std::upper_bound(keys_.begin(), keys_.end(), time,
                             [](float t, const CurveKey& k) { return t < k.time; });
  auto lo = hi - 1;
  const float span = hi->time - lo->time;
  const float f = span > 0 ? (time - lo->time) / span : 0;
  return lo->value + (hi->value - lo->value) * f;
}

}  // namespace engine
