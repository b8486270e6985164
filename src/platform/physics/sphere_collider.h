#pragma once

#include "platform/physics/collider.h"

namespace vel {

// A ball; a non-uniform scale uses its largest axis.
class SphereCollider final : public Collider {
public:
  Vector3 center;
  float radius = 0.5f;

  ColliderGeometry GeometryAt(const Vector3& lossyScale) const override;
  void Visit(FieldVisitor& v) override;
};

}  // namespace vel
