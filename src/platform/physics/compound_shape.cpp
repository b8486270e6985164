#include "platform/physics/compound_shape.h"

namespace vel {

void CompoundShape::recalculateLocalAabb() {
  if (!m_dynamicAabbTree) {
    btCompoundShape::recalculateLocalAabb();
    return;
  }
  // The same comparisons, in the same order, as the base on the same boxes.
  m_localAabbMin = btVector3(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
  m_localAabbMax = btVector3(-BT_LARGE_FLOAT, -BT_LARGE_FLOAT, -BT_LARGE_FLOAT);
  for (int j = 0; j < m_children.size(); ++j) {
    const btDbvtVolume& box = m_children[j].m_node->volume;
    for (int i = 0; i < 3; ++i) {
      if (m_localAabbMin[i] > box.Mins()[i]) m_localAabbMin[i] = box.Mins()[i];
      if (m_localAabbMax[i] < box.Maxs()[i]) m_localAabbMax[i] = box.Maxs()[i];
    }
  }
}

}  // namespace vel
