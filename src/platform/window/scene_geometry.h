#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/core/object.h"
#include "platform/math/bounds.h"
#include "platform/math/color.h"
#include "platform/math/vector3.h"

namespace vel {

class LineRenderer;
class Transform;

// Triangles ready for the GPU: one colour per vertex.
struct MeshData {
  std::vector<Vector3> positions;
  std::vector<Vector3> normals;
  std::vector<Color> colors;
  std::vector<std::uint32_t> indices;
};

// A height grid as the ground is drawn: `heights` are 0..1 of size.y, row by row
// (index z * resolution + x), the grid spans size.x by size.z from `origin`. Grids finer than
// `maxResolution` points a side are sampled down. Colours: grass on gentle slopes, rock on
// steep ones, sand just above the water line when there is one.
MeshData BuildTerrainMesh(const std::vector<float>& heights, int resolution, Vector3 size, Vector3 origin,
                          std::optional<float> waterHeight = std::nullopt, int maxResolution = 257);

// A limb of a skeleton drawn as a capsule from `from` to `to` (a ball where they are equal).
struct BoneSegment {
  Vector3 from;
  Vector3 to;
  float radius = 0;
};
// One segment from each listed bone's nearest listed ancestor to it, thicker for bones that
// carry more of the skeleton and never thicker than the creature's bounds allow; plus a ball
// where two or more limbs leave one bone.
std::vector<BoneSegment> BoneSegments(const std::vector<Ref<Transform>>& bones, const Bounds& worldBounds);

// A camera-facing ribbon along the line's points, widths and colours as the line sets them.
MeshData BuildLineRibbon(const LineRenderer& line, Vector3 cameraPosition);

}  // namespace vel
