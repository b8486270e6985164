#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

#include "platform/math/vector3.h"

namespace vel {

// Rotation as a unit quaternion (x, y, z, w). Angles are degrees. In this left-handed world a
// positive angle about an axis turns clockwise as seen from the axis tip looking back at the
// origin: yaw 90 turns forward into right (clockwise seen from above), pitch 90 turns forward
// into down.
struct Quaternion {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 1.0f;

  constexpr Quaternion() = default;
  constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

  static const Quaternion identity;

  // Rotation by z degrees about z, then x about x, then y about y (fixed axes):
  // Euler(x, y, z) == AngleAxis(y, up) * AngleAxis(x, right) * AngleAxis(z, forward).
  static Quaternion Euler(float x, float y, float z);
  static Quaternion Euler(Vector3 euler) { return Euler(euler.x, euler.y, euler.z); }
  // A zero axis gives identity.
  static Quaternion AngleAxis(float angle, Vector3 axis);
  // Rotation whose forward is `forward` and whose up lies in the plane of forward and `up`.
  // A zero forward gives identity; a forward parallel to up (or a zero up) gives the shortest
  // turn from world forward onto it.
  static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::up);
  // Shortest turn carrying direction from onto direction to; identity for a zero input.
  static Quaternion FromToRotation(Vector3 from, Vector3 to);
  static Quaternion Slerp(Quaternion a, Quaternion b, float t);
  static Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t);
  // Normalised linear blend along the short way; t clamped.
  static Quaternion Lerp(Quaternion a, Quaternion b, float t);
  static Quaternion LerpUnclamped(Quaternion a, Quaternion b, float t);
  // Turns from toward to by at most maxDegreesDelta along the shortest arc. Gives `to` itself
  // once within reach or when the two are (nearly) the same rotation.
  static Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta);
  // Angle in degrees between two rotations, 0..180; 0 when |Dot| > 0.999999.
  static float Angle(Quaternion a, Quaternion b);
  static constexpr float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
  // Identity for a zero quaternion.
  static Quaternion Inverse(Quaternion q);
  // Unit length; identity for a (near) zero quaternion.
  static Quaternion Normalize(Quaternion q);

  Quaternion normalized() const { return Normalize(*this); }
  void Normalize() { *this = Normalize(*this); }
  // (pitch x, yaw y, roll z) in degrees, each in [0, 360), with Euler(eulerAngles()) giving this
  // rotation back. Pitch comes out in [0, 90] or [270, 360); at straight up or down the roll is
  // folded into the yaw and returned as 0.
  Vector3 eulerAngles() const;
  // Angle in degrees (0..180 for a rotation on the short side, up to 360 otherwise) and unit
  // axis; identity gives angle 0 about +x.
  void ToAngleAxis(float& angle, Vector3& axis) const;
};

inline constexpr Quaternion Quaternion::identity{0.0f, 0.0f, 0.0f, 1.0f};

// Composition: (a * b) * v == a * (b * v).
inline constexpr Quaternion operator*(Quaternion a, Quaternion b) {
  return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
          a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// Rotates v by the unit quaternion q.
inline constexpr Vector3 operator*(Quaternion q, Vector3 v) {
  const Vector3 u{q.x, q.y, q.z};
  const Vector3 t = 2.0f * Vector3::Cross(u, v);
  return v + q.w * t + Vector3::Cross(u, t);
}

// Same rotation (q and -q count as equal), to within about 0.16 degrees.
inline constexpr bool operator==(Quaternion a, Quaternion b) {
  const float d = Quaternion::Dot(a, b);
  return (d < 0.0f ? -d : d) > 0.999999f;
}
inline constexpr bool operator!=(Quaternion a, Quaternion b) { return !(a == b); }

// "(x, y, z, w)" with two decimals; format "F3" gives three.
std::string ToString(const Quaternion& q);
std::string ToString(const Quaternion& q, std::string_view format);
std::ostream& operator<<(std::ostream& os, const Quaternion& q);

}  // namespace vel
