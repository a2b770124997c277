// A curve of keys (time, value) evaluated by linear interpolation between neighbouring keys and clamped
// to the first and last key outside them. An empty curve is 0 everywhere; a NaN time reads the first key,
// so a caller dividing by a zero length still gets a usable value.
#pragma once

#include <vector>

namespace engine {

struct CurveKey {
  float time = 0;
  float value = 0;
};

class KeyCurve {
 public:
  KeyCurve() = default;
  // Keys are kept sorted by time; a key at a time already present replaces it.
  explicit KeyCurve(std::vector<CurveKey> keys);
  static KeyCurve Constant(float value) { return KeyCurve({{0, value}, {1, value}}); }
  static KeyCurve Linear(float from, float to) { return KeyCurve({{0, from}, {1, to}}); }

  void AddKey(float time, float value);
  const std::vector<CurveKey>& Keys() const { return keys_; }
  float Evaluate(float time) const;

 private:
  std::vector<CurveKey> keys_;
};

}  // namespace engine
