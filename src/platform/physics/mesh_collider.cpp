/*
 * Turns the vertex list into convex hull geometry, scaling each point per axis; the centre is left
 * unset because the points carry any offset.
 */
#include "platform/physics/mesh_collider.h"

namespace vel {

ColliderGeometry MeshCollider::GeometryAt(const Vector3& s) const {
  ColliderGeometry g;
  g.type = ColliderGeometry::Type::ConvexMesh;
  g.points.reserve(vertices.size());
  for (const Vector3& p : vertices) g.points.push_back(Vector3::Scale(p, s));
  return g;
}

void MeshCollider::Visit(FieldVisitor& v) {
  Collider::Visit(v);
  v("vertices", vertices);
}

}  // namespace vel
