#pragma once

#include "platform/physics/collider.h"

namespace vel {

// A capsule along the object's x (0), y (1) or z (2) axis; `height` runs end to end including
// the caps and is never less than the diameter.
class CapsuleCollider final : public Collider {
public:
  Vector3 center;
  float radius = 0.5f;
  float height = 2.0f;
  int direction = 1;

  ColliderGeometry GeometryAt(const Vector3& lossyScale) const override;
  void Visit(FieldVisitor& v) override;
};

}  // namespace vel
