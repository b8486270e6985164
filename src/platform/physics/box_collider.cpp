/*
 * Scales a box's centre and size into collision geometry: a negative scale mirrors the centre but
 * the half extents stay non-negative, so size 2 at scale -3 gives 3.
 */
#include "platform/physics/box_collider.h"

#include <cmath>

namespace vel {

namespace {
Vector3 Abs(const Vector3& v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
}  // namespace

ColliderGeometry BoxCollider::GeometryAt(const Vector3& s) const {
  ColliderGeometry g;
  g.type = ColliderGeometry::Type::Box;
  g.center = Vector3::Scale(center, s);
  g.halfExtents = Abs(Vector3::Scale(size, s)) * 0.5f;
  return g;
}

void BoxCollider::Visit(FieldVisitor& v) {
  Collider::Visit(v);
  v("center", center);
  v("size", size);
}

}  // namespace vel
