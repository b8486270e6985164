/*
 * Scales a capsule's fields into geometry whose radius follows the larger of the two scales across
 * its axis.
 */
#include "platform/physics/capsule_collider.h"

#include <algorithm>
#include <cmath>

namespace vel {

ColliderGeometry CapsuleCollider::GeometryAt(const Vector3& s) const {
  const int axis = Mathf::Clamp(direction, 0, 2);
  const float across = axis == 0   ? std::max(std::fabs(s.y), std::fabs(s.z))
                       : axis == 1 ? std::max(std::fabs(s.x), std::fabs(s.z))
                                   : std::max(std::fabs(s.x), std::fabs(s.y));
  ColliderGeometry g;
  g.type = ColliderGeometry::Type::Capsule;
  g.center = Vector3::Scale(center, s);
  g.direction = axis;
  g.radius = std::fabs(radius) * across;
  // Radius 0.5 and height 2 along y at scale (3, 1, 1) give radius 1.5 and a height raised from 2
  // to 3, which is a sphere.
  g.height = std::max(std::fabs(height) * std::fabs(s[axis]), 2.0f * g.radius);
  return g;
}

void CapsuleCollider::Visit(FieldVisitor& v) {
  Collider::Visit(v);
  v("center", center);
  v("radius", radius);
  v("height", height);
  v("direction", direction);
}

}  // namespace vel
