#pragma once

#include "platform/physics/collider.h"

namespace vel {

// The height field of the Terrain on the same object. Without one it has no shape (one error line).
class TerrainCollider final : public Collider {
public:
  ColliderGeometry GeometryAt(const Vector3& lossyScale) const override;
};

}  // namespace vel
