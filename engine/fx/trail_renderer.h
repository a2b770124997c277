// A trail behind a moving object: the world positions it passed, each kept for `Time()` seconds. Not
// drawn; game code reads the points and clears them (after a jump, so no streak is left across the gap).
#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class TrailRenderer : public Component {
 public:
  TrailRenderer() = default;
  // Clones carry the settings, not the points.
  TrailRenderer(const TrailRenderer& other) : Component(other), time_(other.time_), emitting_(other.emitting_) {}

  float Time() const { return time_; }
  void SetTime(float seconds) { time_ = seconds < 0 ? 0 : seconds; }
  bool Emitting() const { return emitting_; }
  void SetEmitting(bool on) { emitting_ = on; }
  int PositionCount() const { return static_cast<int>(points_.size()); }
  Vector3 GetPosition(int index) const;
  void Clear() { points_.clear(); }

 protected:
  void OnUpdate() override;
  std::unique_ptr<Component> Clone() const override { return CloneAs<TrailRenderer>(); }

 private:
  struct Point {
    Vector3 position;
    double born = 0;
  };
  float time_ = 5;
  bool emitting_ = true;
  double age_ = 0;
  std::vector<Point> points_;
};

}  // namespace engine
