/*
 * Describes a ball to the collider code, scaling its centre per axis and its radius by the largest
 * axis.
 */
#include "platform/physics/sphere_collider.h"

#include <algorithm>
#include <cmath>

namespace vel {

ColliderGeometry SphereCollider::GeometryAt(const Vector3& s) const {
  ColliderGeometry g;
  g.type = ColliderGeometry::Type::Sphere;
  g.center = Vector3::Scale(center, s);
  // Radius 0.5 at scale (1, -3, 2) gives 1.5; the absolute values keep a mirrored scale from
  // making it negative.
  g.radius = std::fabs(radius) * std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
  return g;
}

void SphereCollider::Visit(FieldVisitor& v) {
  Collider::Visit(v);
  v("center", center);
  v("radius", radius);
}

}  // namespace vel
