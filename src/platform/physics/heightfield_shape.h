#pragma once

#include <vector>

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

namespace vel {

// A Bullet height field that owns the heights it reads (so later edits of the terrain data
// cannot leave it pointing at freed memory) and that passes over, before visiting any cell, a
// box lying wholly above or below the terrain under it. Bullet visits every cell under a box and
// drops each triangle whose height range misses the box's; a body box riding above the ground
// costs it dozens of cells per step. The lowest and highest vertex of each block of cells are
// kept, so the same triangles are dropped, without visiting them.
struct HeightStore {
  std::vector<float> heights;
};
class HeightfieldShape final : private HeightStore, public btHeightfieldTerrainShape {
public:
  HeightfieldShape(int resolution, std::vector<float> vertexHeights);

  void processAllTriangles(btTriangleCallback* callback, const btVector3& aabbMin,
                           const btVector3& aabbMax) const override;
  void setLocalScaling(const btVector3& scaling) override;

private:
  // Whether no triangle of the cells under the box reaches into the box's height range.
  bool MissesEveryTriangle(const btVector3& aabbMin, const btVector3& aabbMax) const;
  void BuildBlocks() const;

  mutable std::vector<Range> blocks_;  // [blockZ * blocksX + blockX], vertex heights as Bullet makes them
  mutable int blocksX_ = 0, blocksZ_ = 0;
  mutable btVector3 first_, step_;  // vertex (0, 0) and the offset to vertex (1, 1)
};

}  // namespace vel
