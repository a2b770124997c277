/*
 * Turns linear progress into eased progress with one formula per curve, and maps curves to and
 * from their names. Both ends are pinned before a formula runs, so curves that merely come close
 * there still start and finish exactly. The name table and the enum are tied by position alone: a
 * lookup casts the index it finds to an Ease, and the reverse uses the enumerator as the index.
 */
#include "engine/tween/ease.h"

#include <array>
#include <cmath>

namespace engine {

namespace {
constexpr float kPi = 3.14159265358979f;
// A new curve needs its name at the same position as its enumerator, and the array size raised
// with it.
constexpr std::array<std::string_view, 24> kNames = {
    "Linear",   "InSine",   "OutSine",   "InOutSine", "InQuad",    "OutQuad",    "InOutQuad", "InCubic",
    "OutCubic", "InOutCubic", "InQuart", "OutQuart",  "InOutQuart", "InExpo",    "OutExpo",   "InOutExpo",
    "InBack",   "OutBack",  "InOutBack", "InElastic", "OutElastic", "InBounce",  "OutBounce", "InOutBounce"};

// Four parabolas of the same steepness, the later ones shifted along t and lifted. As n is d
// squared, the first reaches 1 at t = 1/d. For t = 0.5 the second applies: 0.5 - 1.5/2.75 is about
// -0.045, and n times its square plus 0.75 gives about 0.766.
float OutBounce(float t) {
  constexpr float n = 7.5625f, d = 2.75f;
  if (t < 1 / d) return n * t * t;
  if (t < 2 / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}
}  // namespace

float Evaluate(Ease ease, float t) {
  // Without this, kInExpo at 0 would give 2^-10, about 0.001, and the tweened value would start
  // with a small step.
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  constexpr float c1 = 1.70158f, c2 = c1 * 1.525f, c3 = c1 + 1;
  switch (ease) {
    case Ease::kLinear:
      return t;
    case Ease::kInSine:
      return 1 - std::cos(t * kPi / 2);
    case Ease::kOutSine:
      return std::sin(t * kPi / 2);
    case Ease::kInOutSine:
      return -(std::cos(kPi * t) - 1) / 2;
    case Ease::kInQuad:
      return t * t;
    case Ease::kOutQuad:
      return 1 - (1 - t) * (1 - t);
    case Ease::kInOutQuad:
      return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2;
    case Ease::kInCubic:
      return t * t * t;
    case Ease::kOutCubic:
      return 1 - std::pow(1 - t, 3.0f);
    case Ease::kInOutCubic:
      return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2;
    case Ease::kInQuart:
      return t * t * t * t;
    case Ease::kOutQuart:
      return 1 - std::pow(1 - t, 4.0f);
    case Ease::kInOutQuart:
      return t < 0.5f ? 8 * t * t * t * t : 1 - std::pow(-2 * t + 2, 4.0f) / 2;
    case Ease::kInExpo:
      return std::pow(2.0f, 10 * t - 10);
    case Ease::kOutExpo:
      return 1 - std::pow(2.0f, -10 * t);
    case Ease::kInOutExpo:
      return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2 : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
    case Ease::kInBack:
      // Runs below 0 until t is about 0.63: at 0.5 it gives about -0.088.
      return c3 * t * t * t - c1 * t * t;
    case Ease::kOutBack:
      return 1 + c3 * std::pow(t - 1, 3.0f) + c1 * std::pow(t - 1, 2.0f);
    case Ease::kInOutBack:
      return t < 0.5f ? (std::pow(2 * t, 2.0f) * ((c2 + 1) * 2 * t - c2)) / 2
                      : (std::pow(2 * t - 2, 2.0f) * ((c2 + 1) * (t * 2 - 2) + c2) + 2) / 2;
    case Ease::kInElastic:
      return -std::pow(2.0f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * (2 * kPi / 3));
    case Ease::kOutElastic:
      return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * (2 * kPi / 3)) + 1;
    case Ease::kInBounce:
      // The out curve turned round in both time and value; the in-out case below squeezes one of
      // each into half the time and half the height.
      return 1 - OutBounce(1 - t);
    case Ease::kOutBounce:
      return OutBounce(t);
    case Ease::kInOutBounce:
      return t < 0.5f ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
  }
  return t;
}

std::optional<Ease> EaseFromName(std::string_view name) {
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    // The match is exact, case included.
    if (kNames[i] == name) return static_cast<Ease>(i);
  }
  return std::nullopt;
}

std::string_view EaseName(Ease ease) {
  return kNames[static_cast<std::size_t>(ease)];
}

}  // namespace engine
