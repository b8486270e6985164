/*
 * Holds the longer 3D vector operations: stepping, turning, projecting, damping and text output.
 * RotateTowards and SlerpUnclamped split a vector into unit direction and length, turn the
 * direction about the axis from TurnAxis, and scale the result back. When either length is too
 * small to give a direction, both fall back to straight-line movement. The functions keep no
 * state; SmoothDamp carries its velocity through a reference that the caller holds between calls.
 */
#include "platform/math/vector3.h"

#include <cfloat>
#include <ostream>

#include "platform/math/format.h"

namespace vel {
namespace {

// Rodrigues' rotation of v about the unit axis by angle radians.
Vector3 RotateAbout(Vector3 v, Vector3 axis, float angle) {
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  // The part of v across the axis turns through cos and sin; the last term restores the part along
  // the axis, which the cos factor shrank. The axis must be unit length or the result is scaled.
  return v * c + Vector3::Cross(axis, v) * s + axis * (Vector3::Dot(axis, v) * (1.0f - c));
}

// Axis that turns unit a toward unit b (any perpendicular when they are opposite or equal).
Vector3 TurnAxis(Vector3 a, Vector3 b) {
  const Vector3 axis = Vector3::Cross(a, b);
  const float m = axis.magnitude();
  // For nearly parallel inputs the cross product is mostly rounding noise, so its direction is not
  // used.
  if (m > 1E-06f) return axis / m;
  return Vector3::Perpendicular(a);
}

}  // namespace

Vector3 Vector3::MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta) {
  const Vector3 delta = target - current;
  const float sqr = delta.sqrMagnitude();
  if (sqr == 0.0f || (maxDistanceDelta >= 0.0f && sqr <= maxDistanceDelta * maxDistanceDelta)) {
    return target;
  }
  return current + delta / std::sqrt(sqr) * maxDistanceDelta;
}

Vector3 Vector3::RotateTowards(Vector3 current, Vector3 target, float maxRadiansDelta, float maxMagnitudeDelta) {
  const float fromLength = current.magnitude();
  const float toLength = target.magnitude();
  if (fromLength <= 1E-05f || toLength <= 1E-05f) {
    return MoveTowards(current, target, maxMagnitudeDelta);
  }
  const Vector3 from = current / fromLength;
  const Vector3 to = target / toLength;
  const float angle = std::acos(Mathf::Clamp(Dot(from, to), -1.0f, 1.0f));
  const float length = Mathf::MoveTowards(fromLength, toLength, maxMagnitudeDelta);
  // Within reach, the target direction is returned exactly instead of a rotated approximation.
  if (angle <= maxRadiansDelta) return to * length;
  // A negative step turns away, but no further than the opposite direction.
  const float step = Mathf::Max(maxRadiansDelta, angle - Mathf::PI);
  // With 90 degrees between the two and a step of -180, the limit is 90 - 180 = -90, which ends
  // exactly opposite target. Normalising removes rounding drift before the length is applied.
  return RotateAbout(from, TurnAxis(from, to), step).normalized() * length;
}

Vector3 Vector3::SlerpUnclamped(Vector3 a, Vector3 b, float t) {
  const float aLength = a.magnitude();
  const float bLength = b.magnitude();
  if (aLength <= 1E-05f || bLength <= 1E-05f) return LerpUnclamped(a, b, t);
  const Vector3 from = a / aLength;
  const Vector3 to = b / bLength;
  const float angle = std::acos(Mathf::Clamp(Dot(from, to), -1.0f, 1.0f));
  const float length = aLength + (bLength - aLength) * t;
  if (angle < 1E-06f) return LerpUnclamped(from, to, t).normalized() * length;
  // Opposite vectors have no unique arc, so TurnAxis picks one: halfway from forward to back turns
  // about up and passes through right.
  return RotateAbout(from, TurnAxis(from, to), angle * t).normalized() * length;
}

Vector3 Vector3::Slerp(Vector3 a, Vector3 b, float t) { return SlerpUnclamped(a, b, Mathf::Clamp01(t)); }

float Vector3::Angle(Vector3 from, Vector3 to) {
  const float denominator = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
  if (denominator < 1E-15f) return 0.0f;
  const float cosine = Mathf::Clamp(Dot(from, to) / denominator, -1.0f, 1.0f);
  return std::acos(cosine) * Mathf::Rad2Deg;
}

float Vector3::SignedAngle(Vector3 from, Vector3 to, Vector3 axis) {
  // Only the side on which axis lies matters, not its length; reversing axis flips the sign.
  return Angle(from, to) * Mathf::Sign(Dot(axis, Cross(from, to)));
}

Vector3 Vector3::Project(Vector3 v, Vector3 onNormal) {
  const float sqr = Dot(onNormal, onNormal);
  // A normal this short would divide by zero or nearly so. The zero result makes ProjectOnPlane
  // return v unchanged.
  if (sqr < FLT_MIN) return zero;
  // Dividing by the squared length means onNormal need not be unit: (3, 4, 0) onto (2, 0, 0) gives
  // 6 / 4 = 1.5, hence (3, 0, 0).
  return onNormal * (Dot(v, onNormal) / sqr);
}

Vector3 Vector3::ProjectOnPlane(Vector3 v, Vector3 planeNormal) { return v - Project(v, planeNormal); }

Vector3 Vector3::Perpendicular(Vector3 v) {
  const Vector3 unit = v.normalized();
  if (unit == zero) return zero;
  // Close to vertical, up is almost parallel to unit and the subtraction below would leave next to
  // nothing to normalise.
  const Vector3 helper = std::fabs(unit.y) < 0.99f ? up : right;
  return (helper - unit * Dot(unit, helper)).normalized();
}

Vector3 Vector3::ClampMagnitude(Vector3 v, float maxLength) {
  const float sqr = v.sqrMagnitude();
  if (sqr > maxLength * maxLength) return v / std::sqrt(sqr) * maxLength;
  return v;
}

Vector3 Vector3::SmoothDamp(Vector3 current, Vector3 target, Vector3& currentVelocity, float smoothTime, float maxSpeed,
                            float deltaTime) {
  // Written as a negated test so that a NaN deltaTime also returns here, with the velocity
  // untouched.
  if (!(deltaTime > 0.0f)) return current;
  smoothTime = Mathf::Max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * deltaTime;
  // Polynomial approximation of exp(-x), the decay of a critically damped spring.
  const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const Vector3 originalTarget = target;
  // Limits how far the spring appears stretched, which limits the speed; target is then moved to
  // match the shortened stretch.
  const Vector3 change = ClampMagnitude(current - target, maxSpeed * smoothTime);
  target = current - change;
  const Vector3 temp = (currentVelocity + omega * change) * deltaTime;
  currentVelocity = (currentVelocity - omega * temp) * decay;
  // From 0 to 10 at rest, with smoothTime 1 and deltaTime 0.5: x = 1, decay is about 0.368, change
  // and temp are both -10, so output is about 2.63 and the velocity 7.37.
  Vector3 output = target + (change + temp) * decay;
  // Positive when output has gone past the real target. Snapping there and clearing the velocity
  // prevents oscillation.
  if (Dot(originalTarget - current, output - originalTarget) > 0.0f) {
    output = originalTarget;
    currentVelocity = zero;
  }
  return output;
}

std::string ToString(const Vector3& v) { return ToString(v, "F2"); }
std::string ToString(const Vector3& v, std::string_view format) {
  const float values[] = {v.x, v.y, v.z};
  return math_format::Tuple(values, 3, math_format::DecimalsFromFormat(format));
}
std::ostream& operator<<(std::ostream& os, const Vector3& v) { return os << ToString(v); }

}  // namespace vel
