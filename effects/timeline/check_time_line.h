// A start-up check of the animators under a timeline object: an animator with an avatar that is culled
// in a way that stops its transforms off screen would leave the timeline's objects frozen, so each such
// animator is named on the engine log.
#pragma once

#include <memory>

#include "engine/core/component.h"

class CheckTimeLine : public engine::Component {
 public:
  CheckTimeLine() = default;
  CheckTimeLine(const CheckTimeLine&) = default;

 protected:
  void OnStart() override;
  std::unique_ptr<engine::Component> Clone() const override { return CloneAs<CheckTimeLine>(); }
};
