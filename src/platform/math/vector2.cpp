/*
 * Steps, clamps and measures 2D vectors, and turns them into text. Lengths are compared in squared
 * form first, so a square root is taken only when a vector has to be rescaled. The stream operator
 * and the plain ToString both end in the overload that takes a format.
 */
#include "platform/math/vector2.h"

#include <ostream>

#include "platform/math/format.h"

namespace vel {

Vector2 Vector2::MoveTowards(Vector2 current, Vector2 target, float maxDistanceDelta) {
  const Vector2 delta = target - current;
  const float sqr = delta.sqrMagnitude();
  // The zero test keeps the division below from 0/0. A negative step skips the reach test and
  // moves current away from target.
  if (sqr == 0.0f || (maxDistanceDelta >= 0.0f && sqr <= maxDistanceDelta * maxDistanceDelta)) {
    return target;
  }
  return current + delta / std::sqrt(sqr) * maxDistanceDelta;
}

Vector2 Vector2::ClampMagnitude(Vector2 v, float maxLength) {
  const float sqr = v.sqrMagnitude();
  if (sqr > maxLength * maxLength) return v / std::sqrt(sqr) * maxLength;
  return v;
}

float Vector2::Angle(Vector2 from, Vector2 to) {
  const float denominator = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
  if (denominator < 1E-15f) return 0.0f;
  // Rounding can push the ratio just past 1, where acos would give NaN.
  const float cosine = Mathf::Clamp(Dot(from, to) / denominator, -1.0f, 1.0f);
  return std::acos(cosine) * Mathf::Rad2Deg;
}

float Vector2::SignedAngle(Vector2 from, Vector2 to) {
  return Angle(from, to) * Mathf::Sign(from.x * to.y - from.y * to.x);
}

std::string ToString(const Vector2& v) { return ToString(v, "F2"); }
std::string ToString(const Vector2& v, std::string_view format) {
  const float values[] = {v.x, v.y};
  return math_format::Tuple(values, 2, math_format::DecimalsFromFormat(format));
}
std::ostream& operator<<(std::ostream& os, const Vector2& v) { return os << ToString(v); }

}  // namespace vel
