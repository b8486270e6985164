/*
 * Defines a four-component float value type with inline arithmetic, interpolation and tolerant
 * comparison. All operations treat w like the other components, including length, dot product and
 * normalisation, so nothing here performs a perspective divide. Only the text functions are
 * defined elsewhere.
 */
#pragma once

#include <iosfwd>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/math/vector3.h"

namespace vel {

// Homogeneous coordinates and matrix columns.
struct Vector4 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 0.0f;

  constexpr Vector4() = default;
  // Leaving out w gives 0, so three numbers make a direction, not a point.
  constexpr Vector4(float x_, float y_, float z_, float w_ = 0.0f) : x(x_), y(y_), z(z_), w(w_) {}
  // A point is (v, 1), a direction (v, 0).
  constexpr Vector4(Vector3 v, float w_) : x(v.x), y(v.y), z(v.z), w(w_) {}

  static const Vector4 zero;
  static const Vector4 one;

  // Drops w without dividing by it.
  constexpr Vector3 xyz() const { return {x, y, z}; }
  constexpr float sqrMagnitude() const { return x * x + y * y + z * z + w * w; }
  float magnitude() const { return std::sqrt(sqrMagnitude()); }
  Vector4 normalized() const;

  // The reference allows writing by index, 0 to 3 for x, y, z, w; other values throw.
  float& operator[](int i) {
    switch (i) {
      case 0: return x;
      case 1: return y;
      case 2: return z;
      case 3: return w;
      default: throw std::out_of_range("Vector4 index out of range");
    }
  }
  // Reuses the checked lookup above and returns a copy of the component.
  float operator[](int i) const { return const_cast<Vector4&>(*this)[i]; }

  static constexpr float Dot(Vector4 a, Vector4 b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
  static constexpr Vector4 LerpUnclamped(Vector4 a, Vector4 b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
  }
  // Clamping t keeps the result between a and b; LerpUnclamped continues past them.
  static constexpr Vector4 Lerp(Vector4 a, Vector4 b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
  static constexpr Vector4 Scale(Vector4 a, Vector4 b) { return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w}; }
};

inline constexpr Vector4 Vector4::zero{0.0f, 0.0f, 0.0f, 0.0f};
inline constexpr Vector4 Vector4::one{1.0f, 1.0f, 1.0f, 1.0f};

inline constexpr Vector4 operator+(Vector4 a, Vector4 b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
inline constexpr Vector4 operator-(Vector4 a, Vector4 b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
inline constexpr Vector4 operator-(Vector4 a) { return {-a.x, -a.y, -a.z, -a.w}; }
inline constexpr Vector4 operator*(Vector4 a, float s) { return {a.x * s, a.y * s, a.z * s, a.w * s}; }
inline constexpr Vector4 operator*(float s, Vector4 a) { return a * s; }
inline constexpr Vector4 operator/(Vector4 a, float s) { return {a.x / s, a.y / s, a.z / s, a.w / s}; }
// Equal when closer than about 1e-5 over all four components, so a point and a direction with the
// same x, y, z differ. Such closeness does not chain: a == b and b == c do not imply a == c.
inline constexpr bool operator==(Vector4 a, Vector4 b) { return (a - b).sqrMagnitude() < 9.99999944E-11f; }
inline constexpr bool operator!=(Vector4 a, Vector4 b) { return !(a == b); }

// The length includes w: (0, 0, 3, 4) has length 5 and becomes (0, 0, 0.6, 0.8). A length of 1e-5
// or less gives zero. The body stands after operator/ because it uses it.
inline Vector4 Vector4::normalized() const {
  const float m = magnitude();
  return m > 1E-05f ? *this / m : Vector4{};
}

std::string ToString(const Vector4& v);
std::string ToString(const Vector4& v, std::string_view format);
std::ostream& operator<<(std::ostream& os, const Vector4& v);

}  // namespace vel
