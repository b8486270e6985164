/*
 * Intersects rays with planes, extracts frustum planes from a view-projection matrix and tests
 * boxes against them, the planes of the second step being the input of the third.
 */
#include "platform/math/plane.h"

#include <cmath>

namespace vel {

bool Plane::Raycast(const Ray& ray, float& enter) const {
  const float along = Vector3::Dot(ray.direction, normal);
  const float toPlane = -GetDistanceToPoint(ray.origin);
  if (Mathf::Approximately(along, 0.0f)) {
    enter = 0.0f;
    return false;
  }
  enter = toPlane / along;
  // An origin exactly on the plane gives enter 0 and counts as a miss.
  return enter > 0.0f;
}

std::array<Plane, 6> CalculateFrustumPlanes(const Matrix4x4& viewProjection) {
  // Inside means -w <= x, y, z <= w in clip space; each inequality is a plane in world space.
  const Vector4 r0 = viewProjection.GetRow(0), r1 = viewProjection.GetRow(1);
  const Vector4 r2 = viewProjection.GetRow(2), r3 = viewProjection.GetRow(3);
  const Vector4 rows[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
  std::array<Plane, 6> planes;
  for (int i = 0; i < 6; ++i) {
    const float length = rows[i].xyz().magnitude();
    // A row without a direction becomes the zero plane, which rejects no box in TestPlanesAABB.
    planes[i].normal = length > 0.0f ? rows[i].xyz() / length : Vector3::zero;
    planes[i].distance = length > 0.0f ? rows[i].w / length : 0.0f;
  }
  return planes;
}

bool TestPlanesAABB(const std::array<Plane, 6>& planes, const Bounds& bounds) {
  for (const Plane& plane : planes) {
    const Vector3 n = plane.normal;
    // Farthest distance from the centre to a corner along n: normal (0.6, 0.8, 0) with extents (1,
    // 1, 1) gives 1.4.
    const float reach =
        std::fabs(n.x) * bounds.extents.x + std::fabs(n.y) * bounds.extents.y + std::fabs(n.z) * bounds.extents.z;
    if (plane.GetDistanceToPoint(bounds.center) < -reach) return false;
  }
  return true;
}

}  // namespace vel
