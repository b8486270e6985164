#pragma once

#include "platform/physics/collider.h"

namespace vel {

// A box of `size` around `center`, in the object's frame.
class BoxCollider final : public Collider {
public:
  Vector3 center;
  Vector3 size = Vector3::one;

  ColliderGeometry GeometryAt(const Vector3& lossyScale) const override;
  void Visit(FieldVisitor& v) override;
};

}  // namespace vel
