#pragma once

#include <gtest/gtest.h>

#include "platform/math/quaternion.h"
#include "platform/math/vector3.h"

namespace vel::testing {

inline ::testing::AssertionResult Near(Vector3 a, Vector3 b, float tolerance = 1e-5f) {
  if (std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << ToString(a, "F6") << " vs " << ToString(b, "F6");
}

// Same rotation (q or -q) to within tolerance degrees.
inline ::testing::AssertionResult SameRotation(Quaternion a, Quaternion b, float toleranceDegrees = 0.01f) {
  // The chord between unit quaternions is 2 sin(angle / 4): precise for small differences,
  // where acos of a dot product near 1 is not.
  const double sign = Quaternion::Dot(a, b) < 0.0f ? -1.0 : 1.0;
  const double dx = a.x - sign * b.x, dy = a.y - sign * b.y, dz = a.z - sign * b.z, dw = a.w - sign * b.w;
  const double chord = std::sqrt(dx * dx + dy * dy + dz * dz + dw * dw);
  const double angle = 4.0 * std::asin(chord / 2.0 > 1.0 ? 1.0 : chord / 2.0) * 57.29577951308232;
  if (angle <= toleranceDegrees) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << ToString(a, "F6") << " vs " << ToString(b, "F6") << " differ by " << angle
                                       << " degrees";
}

}  // namespace vel::testing
