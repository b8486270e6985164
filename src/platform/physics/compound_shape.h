#pragma once
// Internal to src/platform/physics (Bullet types).

#include <btBulletCollisionCommon.h>

namespace vel {

// A body's compound. Its local box is gathered from the boxes its child tree holds, which are
// exactly what each child shape gave for its pose when it was added or last moved, rather than
// asking every child shape again: the same values for less work after a sync moved the children.
class CompoundShape final : public btCompoundShape {
public:
  void recalculateLocalAabb() override;
};

}  // namespace vel
