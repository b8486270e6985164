/*
 * Answers point, box and ray queries by comparing coordinates axis by axis with the box's min and
 * max corners, which are worked out again from centre and extents on each call.
 */
#include "platform/math/bounds.h"

#include <utility>

namespace vel {

bool Bounds::Contains(Vector3 p) const {
  const Vector3 lo = min(), hi = max();
  return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}

bool Bounds::Intersects(const Bounds& b) const {
  const Vector3 lo = min(), hi = max(), bLo = b.min(), bHi = b.max();
  return lo.x <= bHi.x && hi.x >= bLo.x && lo.y <= bHi.y && hi.y >= bLo.y && lo.z <= bHi.z && hi.z >= bLo.z;
}

Vector3 Bounds::ClosestPoint(Vector3 p) const {
  const Vector3 lo = min(), hi = max();
  return {Mathf::Clamp(p.x, lo.x, hi.x), Mathf::Clamp(p.y, lo.y, hi.y), Mathf::Clamp(p.z, lo.z, hi.z)};
}

bool Bounds::IntersectRay(Vector3 origin, Vector3 direction, float* distance) const {
  const Vector3 dir = direction.normalized();
  const Vector3 lo = min(), hi = max();
  // Starting at 0 rejects boxes behind the origin and gives distance 0 from inside.
  float tNear = 0.0f;
  float tFar = Mathf::Infinity;
  for (int axis = 0; axis < 3; ++axis) {
    const float o = origin[axis], d = dir[axis];
    // Handled apart because an origin exactly on a face would give 0 / 0, a NaN, below.
    if (d == 0.0f) {
      // Parallel to this slab: inside it or never.
      if (o < lo[axis] || o > hi[axis]) return false;
      continue;
    }
    float t0 = (lo[axis] - o) / d;
    float t1 = (hi[axis] - o) / d;
    // A negative direction meets the high face first: slab 1..3, origin 5, d = -1 gives t0 = 4, t1
    // = 2.
    if (t0 > t1) std::swap(t0, t1);
    tNear = Mathf::Max(tNear, t0);
    tFar = Mathf::Min(tFar, t1);
    if (tNear > tFar) return false;
  }
  if (distance) *distance = tNear;
  return true;
}

}  // namespace vel
