// Small value types shared by the whole engine layer: vectors, rotations and colours.
#pragma once

#include <cmath>

namespace engine {

// A plain pair of floats, zero by default. Equality compares the components exactly, without
// tolerance, so results of rounding arithmetic may differ from the value expected.
struct Vector2 {
  float x = 0, y = 0;
  constexpr Vector2() = default;
  constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
  constexpr Vector2 operator-() const { return {-x, -y}; }
  Vector2& operator+=(Vector2 o) { return *this = *this + o; }
  Vector2& operator-=(Vector2 o) { return *this = *this - o; }
  constexpr bool operator==(const Vector2&) const = default;
  float Length() const { return std::sqrt(x * x + y * y); }
  static constexpr float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
};

struct Vector3 {
  float x = 0, y = 0, z = 0;
  constexpr Vector3() = default;
  // z may be left out, so flat positions can be written with two numbers.
  constexpr Vector3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
  // Explicit, so a Vector2 turns into a Vector3 only where the code asks for it.
  constexpr explicit Vector3(Vector2 v) : x(v.x), y(v.y), z(0) {}
  constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
  constexpr Vector3 operator-() const { return {-x, -y, -z}; }
  Vector3& operator+=(Vector3 o) { return *this = *this + o; }
  Vector3& operator-=(Vector3 o) { return *this = *this - o; }
  constexpr bool operator==(const Vector3&) const = default;
  constexpr Vector2 XY() const { return {x, y}; }
  float Length() const { return std::sqrt(x * x + y * y + z * z); }
  // A vector of almost no length gives zero instead of dividing by it, so callers can't assume the
  // result has length 1. (0, 3, 4) has length 5 and gives (0, 0.6, 0.8).
  Vector3 Normalized() const {
    float l = Length();
    return l > 1e-12f ? *this / l : Vector3{};
  }
  static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  // The order of the arguments matters: X cross Y is (0, 0, 1), and swapping them flips the sign.
  static constexpr Vector3 Cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static float Distance(Vector3 a, Vector3 b) { return (a - b).Length(); }
  // t is not clamped, so values outside 0 to 1 extrapolate: from 0 to 10, a t of 1.5 gives 15.
  static constexpr Vector3 Lerp(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
};

// Unit quaternion. Euler angles are in degrees and apply Z, then X, then Y (roll, pitch, yaw), the usual
// order for a Y-up world, so a rotation about Z alone (the common case in 2D UI) round-trips exactly.
struct Quaternion {
  // w starts at 1, so a default quaternion is the identity and leaves vectors unrotated.
  float x = 0, y = 0, z = 0, w = 1;
  constexpr Quaternion() = default;
  constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  static constexpr Quaternion Identity() { return {}; }
  static Quaternion FromEuler(Vector3 degrees);
  static Quaternion AngleAxis(float degrees, Vector3 axis);
  Vector3 ToEuler() const;  // degrees, each in [0, 360)
  // Negating the vector part inverts the rotation only at unit length; normalize first if the
  // length may have drifted.
  constexpr Quaternion Inverse() const { return {-x, -y, -z, w}; }
  // Applied to a vector, a * b rotates by b first and then by a, so swapping the operands
  // generally changes the result. FromEuler relies on this order.
  constexpr Quaternion operator*(Quaternion o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
  }
  Vector3 operator*(Vector3 v) const;  // rotates v
  // Compares components, not rotations: q and its negation rotate alike but are unequal here.
  constexpr bool operator==(const Quaternion&) const = default;
  Quaternion Normalized() const;
};

// Four float channels, opaque black by default. No operation clamps, so sums and scaled values can
// leave the range 0 to 1.
struct Color {
  float r = 0, g = 0, b = 0, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }
  // Multiplies alpha as well: white leaves a colour unchanged, and two alphas of 0.5 give 0.25.
  constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  // Alpha is scaled too, so halving an opaque colour also makes it half transparent.
  constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
  constexpr Color operator+(Color o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
  constexpr bool operator==(const Color&) const = default;
  // Multiplying by -1 stands in for subtraction, which works because negative channels are kept.
  // Clear to White at 0.25 gives 0.25 in each channel.
  static constexpr Color Lerp(Color a, Color b, float t) { return a + (b + a * -1) * t; }
};

}  // namespace engine
