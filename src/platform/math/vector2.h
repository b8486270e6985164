/*
 * Defines a 2D float value type with its arithmetic, interpolation and comparison. Small
 * operations are inline and mostly constexpr, while the longer ones and text output are only
 * declared here. Directions come from normalized(), which falls back to zero for very short
 * vectors, so callers get no division by a tiny length. Equality has a tolerance instead of
 * comparing bits.
 */
#pragma once

#include <iosfwd>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/math/mathf.h"

namespace vel {

// 2D vector: screen and stick coordinates, x right, y up.
struct Vector2 {
  float x = 0.0f;
  float y = 0.0f;

  constexpr Vector2() = default;
  constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

  // Only declared here because Vector2 is still incomplete inside its own body; the constexpr
  // definitions follow the struct.
  static const Vector2 zero;
  static const Vector2 one;
  static const Vector2 up;
  static const Vector2 down;
  static const Vector2 left;
  static const Vector2 right;

  // Needs no square root; compare it with a squared limit, as ClampMagnitude does.
  constexpr float sqrMagnitude() const { return x * x + y * y; }
  float magnitude() const { return std::sqrt(sqrMagnitude()); }
  // Unit vector, or zero when the length is 1e-5 or less.
  Vector2 normalized() const;
  void Normalize() { *this = normalized(); }
  static Vector2 Normalize(Vector2 v) { return v.normalized(); }

  // Returns a reference, so v[0] = 3 writes x. An index other than 0 or 1 throws.
  float& operator[](int i) {
    if (i == 0) return x;
    if (i == 1) return y;
    throw std::out_of_range("Vector2 index out of range");
  }
  // Borrows the bounds check of the overload above. The cast is only used to read, and the
  // component is returned by value.
  float operator[](int i) const { return const_cast<Vector2&>(*this)[i]; }

  static constexpr float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
  // The difference is written out by component because the free operator- is declared after the
  // struct.
  static float Distance(Vector2 a, Vector2 b) { return Vector2{a.x - b.x, a.y - b.y}.magnitude(); }
  // A t outside 0..1 extrapolates: from (0, 0) to (10, 0), t = 1.5 gives (15, 0).
  static constexpr Vector2 LerpUnclamped(Vector2 a, Vector2 b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
  }
  static constexpr Vector2 Lerp(Vector2 a, Vector2 b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
  static Vector2 MoveTowards(Vector2 current, Vector2 target, float maxDistanceDelta);
  static Vector2 ClampMagnitude(Vector2 v, float maxLength);
  // Unsigned angle in degrees, 0..180; 0 when either vector is zero.
  static float Angle(Vector2 from, Vector2 to);
  // Angle in degrees, positive counter-clockwise (from x toward y).
  static float SignedAngle(Vector2 from, Vector2 to);
  static constexpr Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
  static constexpr Vector2 Min(Vector2 a, Vector2 b) { return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y)}; }
  static constexpr Vector2 Max(Vector2 a, Vector2 b) { return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y)}; }
  // Quarter turn counter-clockwise with the length kept: (1, 0) becomes (0, 1).
  static constexpr Vector2 Perpendicular(Vector2 v) { return {-v.y, v.x}; }

  constexpr Vector2& operator+=(Vector2 o) {
    x += o.x;
    y += o.y;
    return *this;
  }
  constexpr Vector2& operator-=(Vector2 o) {
    x -= o.x;
    y -= o.y;
    return *this;
  }
  constexpr Vector2& operator*=(float s) {
    x *= s;
    y *= s;
    return *this;
  }
  // There is no zero check: dividing by 0 leaves infinities or NaN in the components.
  constexpr Vector2& operator/=(float s) {
    x /= s;
    y /= s;
    return *this;
  }
};

inline constexpr Vector2 Vector2::zero{0.0f, 0.0f};
inline constexpr Vector2 Vector2::one{1.0f, 1.0f};
inline constexpr Vector2 Vector2::up{0.0f, 1.0f};
inline constexpr Vector2 Vector2::down{0.0f, -1.0f};
inline constexpr Vector2 Vector2::left{-1.0f, 0.0f};
inline constexpr Vector2 Vector2::right{1.0f, 0.0f};

inline constexpr Vector2 operator+(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
inline constexpr Vector2 operator-(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
inline constexpr Vector2 operator-(Vector2 a) { return {-a.x, -a.y}; }
inline constexpr Vector2 operator*(Vector2 a, float s) { return {a.x * s, a.y * s}; }
inline constexpr Vector2 operator*(float s, Vector2 a) { return {a.x * s, a.y * s}; }
inline constexpr Vector2 operator/(Vector2 a, float s) { return {a.x / s, a.y / s}; }
// Equal when closer than 1e-5 (squared distance below 9.99999944e-11).
inline constexpr bool operator==(Vector2 a, Vector2 b) { return (a - b).sqrMagnitude() < 9.99999944E-11f; }
// Shares the tolerance of ==. A NaN component makes the squared distance NaN, so == is false and
// this is true, even for a vector against itself.
inline constexpr bool operator!=(Vector2 a, Vector2 b) { return !(a == b); }

// For (3, 4) the length is 5 and the result (0.6, 0.8).
inline Vector2 Vector2::normalized() const {
  const float m = magnitude();
  return m > 1E-05f ? Vector2{x / m, y / m} : Vector2{};
}

// "(x, y)" with two decimals; format "F3" gives three.
std::string ToString(const Vector2& v);
std::string ToString(const Vector2& v, std::string_view format);
std::ostream& operator<<(std::ostream& os, const Vector2& v);

}  // namespace vel
