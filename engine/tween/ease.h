// Easing curves: progress 0..1 in, eased progress out (0 at 0 and exactly 1 at 1; back and elastic
// curves overshoot in between).
#pragma once

#include <optional>
#include <string_view>

namespace engine {

enum class Ease {
  kLinear,
  kInSine,
  kOutSine,
  kInOutSine,
  kInQuad,
  kOutQuad,
  kInOutQuad,
  kInCubic,
  kOutCubic,
  kInOutCubic,
  kInQuart,
  kOutQuart,
  kInOutQuart,
  kInExpo,
  kOutExpo,
  kInOutExpo,
  kInBack,
  kOutBack,
  kInOutBack,
  kInElastic,
  kOutElastic,
  kInBounce,
  kOutBounce,
  kInOutBounce
};

float Evaluate(Ease ease, float t);
// "Linear", "OutQuad", ... (the enumerator without its k); nullopt for an unknown name.
std::optional<Ease> EaseFromName(std::string_view name);
std::string_view EaseName(Ease ease);

}  // namespace engine
