/*
 * Registers the engine's small value types, two vectors and a color, with constructors, fields,
 * text forms and, for the vectors, arithmetic. The text forms all go through one formatter, so the
 * types print alike: ToString gives the bare tuple, and the __tostring operator puts the type's
 * name in front. The operators are Lua metamethods that return new values and leave their operands
 * unchanged.
 */
#include <string>

#include "bridge/binder.h"
#include "bridge/engine_bindings.h"
#include "engine/core/math.h"

namespace bridge::detail {

namespace {
// Joins the numbers with commas inside parentheses: 1 and 2.5 give "(1, 2.5)".
std::string Format(std::initializer_list<float> values) {
  std::string out = "(";
  bool first = true;
  for (float v : values) {
    if (!first) out += ", ";
    first = false;
    // Wide enough for %g on a float: six significant digits with sign, point and exponent, as in
    // "-1.17549e-38", take 12 characters and the terminator.
    char buffer[32];
    // %g drops trailing zeros and keeps six significant digits, so 1234567 prints as 1.23457e+06.
    // The text is for reading, not for restoring the exact value.
    std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(v));
    out += buffer;
  }
  return out + ")";
}
}  // namespace

void RegisterEngineValueBindings(Binder& binder) {
  using engine::Color;
  using engine::Vector2;
  using engine::Vector3;

  // __mul takes the vector first and the number second. Lua passes the operand of a unary minus
  // twice, which is why __unm has an unused second parameter.
  binder.Class<Vector2>("Engine.Vector2")
      .Constructor<>()
      .Constructor<float, float>()
      .Field("x", &Vector2::x)
      .Field("y", &Vector2::y)
      .Method("ToString",
              [](const Vector2& v) {
                return Format({v.x, v.y});
              })
      .Operator("__tostring",
                [](const Vector2& v) {
                  return "Vector2" + Format({v.x, v.y});
                })
      .Operator("__add", [](const Vector2& a, const Vector2& b) { return a + b; })
      .Operator("__sub", [](const Vector2& a, const Vector2& b) { return a - b; })
      .Operator("__mul", [](const Vector2& a, float s) { return a * s; })
      .Operator("__unm", [](const Vector2& a, const Vector2&) { return -a; });

  // Magnitude is computed on each read and has no setter. Add, Sub and Scale do the same
  // arithmetic as the operators, in the form of plain functions.
  binder.Class<Vector3>("Engine.Vector3")
      .Constructor<>()
      .Constructor<float, float>()
      .Constructor<float, float, float>()
      .Field("x", &Vector3::x)
      .Field("y", &Vector3::y)
      .Field("z", &Vector3::z)
      .Property("magnitude", [](const Vector3& v) { return v.Length(); })
      .Method("ToString",
              [](const Vector3& v) {
                return Format({v.x, v.y, v.z});
              })
      .Operator("__tostring",
                [](const Vector3& v) {
                  return "Vector3" + Format({v.x, v.y, v.z});
                })
      .Operator("__add", [](const Vector3& a, const Vector3& b) { return a + b; })
      .Operator("__sub", [](const Vector3& a, const Vector3& b) { return a - b; })
      .Operator("__mul", [](const Vector3& a, float s) { return a * s; })
      .Operator("__unm", [](const Vector3& a, const Vector3&) { return -a; })
      .Function("Add", [](const Vector3& a, const Vector3& b) { return a + b; })
      .Function("Sub", [](const Vector3& a, const Vector3& b) { return a - b; })
      .Function("Scale", [](const Vector3& a, float s) { return a * s; })
      .Function("Lerp", [](const Vector3& a, const Vector3& b, float t) { return Vector3::Lerp(a, b, t); });

  // Both text forms print all four channels, alpha included, even for a color built from three
  // numbers.
  binder.Class<Color>("Engine.Color")
      .Constructor<>()
      .Constructor<float, float, float>()
      .Constructor<float, float, float, float>()
      .Field("r", &Color::r)
      .Field("g", &Color::g)
      .Field("b", &Color::b)
      .Field("a", &Color::a)
      .Method("ToString",
              [](const Color& c) {
                return Format({c.r, c.g, c.b, c.a});
              })
      .Operator("__tostring", [](const Color& c) {
        return "Color" + Format({c.r, c.g, c.b, c.a});
      });
}

}  // namespace bridge::detail
