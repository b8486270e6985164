#pragma once

#include <vector>

#include "platform/physics/collider.h"

namespace vel {

// The convex hull of a vertex list (object space).
class MeshCollider final : public Collider {
public:
  std::vector<Vector3> vertices;

  ColliderGeometry GeometryAt(const Vector3& lossyScale) const override;
  void Visit(FieldVisitor& v) override;
};

}  // namespace vel
