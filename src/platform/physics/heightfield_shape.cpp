/*
 * Gives Bullet a height field that owns its samples and can answer a triangle query early when the
 * query box cannot meet the ground. The first query after construction or rescaling fills a grid
 * of height ranges, one per block of cells, and later queries compare the box's height range with
 * the blocks beneath it. The base class walks the cells only if a range overlaps or the quick test
 * cannot decide. The grid is filled inside a const call without a lock, so that first query must
 * not run on two threads at once.
 */
#include "platform/physics/heightfield_shape.h"

#include <algorithm>
#include <cmath>

namespace vel {

namespace {

constexpr int kBlockCells = 8;

}  // namespace

// HeightStore is the first base so that the samples are already in place when the Bullet base
// takes their address.
HeightfieldShape::HeightfieldShape(int resolution, std::vector<float> vertexHeights)
    : HeightStore{std::move(vertexHeights)},
      btHeightfieldTerrainShape(resolution, resolution, HeightStore::heights.data(), btScalar(0), btScalar(1), 1,
                                false) {}

void HeightfieldShape::setLocalScaling(const btVector3& scaling) {
  btHeightfieldTerrainShape::setLocalScaling(scaling);
  // The ranges hold scaled heights, so a new scale voids them; an empty list makes the next query
  // rebuild.
  blocks_.clear();
}

void HeightfieldShape::BuildBlocks() const {
  // Vertices x = 0 .. width-1; block b holds vertices b*8 .. b*8+8, so neighbours share an edge.
  blocksX_ = std::max(1, (m_heightStickWidth - 2) / kBlockCells + 1);
  // With 17 vertices, 15 / 8 + 1 gives 2 blocks (0..8 and 8..16); with 18 a third block holds
  // 16..17.
  blocksZ_ = std::max(1, (m_heightStickLength - 2) / kBlockCells + 1);
  // Inverted ranges let the first vertex set both ends.
  blocks_.assign(static_cast<size_t>(blocksX_) * static_cast<size_t>(blocksZ_), Range(INFINITY, -INFINITY));
  btVector3 next;
  getVertex(0, 0, first_);
  getVertex(1, 1, next);
  step_ = next - first_;
  for (int bz = 0; bz < blocksZ_; ++bz)
    for (int bx = 0; bx < blocksX_; ++bx) {
      Range& r = blocks_[static_cast<size_t>(bz * blocksX_ + bx)];
      for (int z = bz * kBlockCells; z <= std::min(bz * kBlockCells + kBlockCells, m_heightStickLength - 1); ++z)
        for (int x = bx * kBlockCells; x <= std::min(bx * kBlockCells + kBlockCells, m_heightStickWidth - 1); ++x) {
          btVector3 v;
          getVertex(x, z, v);
          r.min = std::min(r.min, v.y());
          r.max = std::max(r.max, v.y());
        }
    }
}

// False means "not proven", so each doubtful case goes to Bullet's full walk.
bool HeightfieldShape::MissesEveryTriangle(const btVector3& aabbMin, const btVector3& aabbMax) const {
  if (m_upAxis != 1 || m_heightStickWidth < 2 || m_heightStickLength < 2) return false;
  for (int i = 0; i < 3; ++i)
    if (!std::isfinite(aabbMin[i]) || !std::isfinite(aabbMax[i])) return false;
  if (blocks_.empty()) BuildBlocks();
  if (!(step_.x() > 0) || !(step_.z() > 0)) return false;
  // The cells Bullet visits, widened by two on each side; grid positions as getVertex places them.
  auto cell = [](btScalar at, btScalar first, btScalar step, int last, int widen) {
    // Clamping happens in double because a far-off box could overflow the int conversion.
    const double c = std::floor(static_cast<double>((at - first) / step)) + widen;
    return static_cast<int>(std::clamp(c, 0.0, static_cast<double>(last)));
  };
  const int lastX = m_heightStickWidth - 1, lastZ = m_heightStickLength - 1;
  const int x0 = cell(aabbMin.x(), first_.x(), step_.x(), lastX, -2),
            x1 = cell(aabbMax.x(), first_.x(), step_.x(), lastX, 3);
  const int z0 = cell(aabbMin.z(), first_.z(), step_.z(), lastZ, -2),
            z1 = cell(aabbMax.z(), first_.z(), step_.z(), lastZ, 3);
  const Range box(aabbMin.y(), aabbMax.y());
  // The last vertex can divide to one block too many: 16 / 8 is 2 where only blocks 0 and 1 exist,
  // hence the min.
  for (int bz = std::min(z0 / kBlockCells, blocksZ_ - 1); bz <= std::min(z1 / kBlockCells, blocksZ_ - 1); ++bz)
    for (int bx = std::min(x0 / kBlockCells, blocksX_ - 1); bx <= std::min(x1 / kBlockCells, blocksX_ - 1); ++bx)
      if (blocks_[static_cast<size_t>(bz * blocksX_ + bx)].overlaps(box)) return false;
  return true;
}

void HeightfieldShape::processAllTriangles(btTriangleCallback* callback, const btVector3& aabbMin,
                                           const btVector3& aabbMax) const {
  if (MissesEveryTriangle(aabbMin, aabbMax)) return;
  btHeightfieldTerrainShape::processAllTriangles(callback, aabbMin, aabbMax);
}

}  // namespace vel
