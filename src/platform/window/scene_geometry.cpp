/*
 * Builds drawable geometry on the CPU for three kinds of scene content: ground from a height grid,
 * limbs from a skeleton and ribbons from line points. The functions share no state: they read
 * their arguments and return a new result, which is empty when the input is too small to draw.
 * Terrain and ribbons fill the parallel arrays of MeshData, so one index selects a vertex's
 * position, normal and colour, and triangles refer to that index. The skeleton function returns
 * segments with radii instead and leaves their shape to the caller.
 */
#include "platform/window/scene_geometry.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/render/line_renderer.h"

namespace vel {

MeshData BuildTerrainMesh(const std::vector<float>& heights, int resolution, Vector3 size, Vector3 origin,
                          std::optional<float> waterHeight, int maxResolution) {
  MeshData m;
  // The lookups below rely on this size check. Resolution is tested first, so a negative value is
  // not cast, and the product is taken in size_t to avoid int overflow.
  if (resolution < 2 || heights.size() != static_cast<size_t>(resolution) * static_cast<size_t>(resolution)) return m;
  // At least 2, so the divisions by n - 1 are valid, and at most the source resolution. With 513
  // source points and a limit of 257, n is 257 and the mesh takes every second source point.
  const int n = std::clamp(maxResolution, 2, resolution);
  auto sample = [&](int gx, int gz) {
    // Grid point of the drawn mesh in source coordinates (bilinear between source points).
    const float fx = static_cast<float>(gx) * static_cast<float>(resolution - 1) / static_cast<float>(n - 1);
    const float fz = static_cast<float>(gz) * static_cast<float>(resolution - 1) / static_cast<float>(n - 1);
    // Stops one short of the last point so that x0 + 1 and z0 + 1 exist. At the far edge tx or tz
    // becomes 1, which yields the last source value.
    const int x0 = std::min(static_cast<int>(fx), resolution - 2), z0 = std::min(static_cast<int>(fz), resolution - 2);
    const float tx = fx - static_cast<float>(x0), tz = fz - static_cast<float>(z0);
    auto h = [&](int x, int z) {
      return heights[static_cast<size_t>(z) * static_cast<size_t>(resolution) + static_cast<size_t>(x)];
    };
    const float a = h(x0, z0) + (h(x0 + 1, z0) - h(x0, z0)) * tx;
    const float b = h(x0, z0 + 1) + (h(x0 + 1, z0 + 1) - h(x0, z0 + 1)) * tx;
    return (a + (b - a) * tz) * size.y;
  };
  const float dx = size.x / static_cast<float>(n - 1), dz = size.z / static_cast<float>(n - 1);
  std::vector<float> grid(static_cast<size_t>(n) * static_cast<size_t>(n));
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x) grid[static_cast<size_t>(z * n + x)] = sample(x, z);
  auto at = [&](int x, int z) {
    // Clamping lets the slope code ask for neighbours outside the grid; it gets the edge point
    // back.
    return grid[static_cast<size_t>(std::clamp(z, 0, n - 1) * n + std::clamp(x, 0, n - 1))];
  };
  const Color grass{0.33f, 0.52f, 0.22f, 1}, dryGrass{0.52f, 0.55f, 0.28f, 1}, rock{0.47f, 0.44f, 0.40f, 1},
      sand{0.78f, 0.72f, 0.52f, 1};
  m.positions.reserve(grid.size());
  m.normals.reserve(grid.size());
  m.colors.reserve(grid.size());
  for (int z = 0; z < n; ++z) {
    for (int x = 0; x < n; ++x) {
      const float y = at(x, z);
      m.positions.push_back(origin + Vector3(static_cast<float>(x) * dx, y, static_cast<float>(z) * dz));
      // Central differences (one-sided at the edges).
      const float sx =
          (at(x + 1, z) - at(x - 1, z)) / (dx * static_cast<float>(std::min(x + 1, n - 1) - std::max(x - 1, 0)));
      // The divisor counts the steps really spanned: two inside the grid, one at an edge where
      // at() clamped a neighbour. A fixed two would halve the edge slopes.
      const float sz =
          (at(x, z + 1) - at(x, z - 1)) / (dz * static_cast<float>(std::min(z + 1, n - 1) - std::max(z - 1, 0)));
      // For a surface y = f(x, z) the upward normal is (-df/dx, 1, -df/dz).
      const Vector3 normal = Vector3(-sx, 1, -sz).normalized();
      m.normals.push_back(normal);
      const float height01 = size.y > 0 ? y / size.y : 0;
      // The weight reaches 1 at two thirds of the full height (0.667 * 1.5).
      Color c = Color::Lerp(grass, dryGrass, height01 * 1.5f);
      // The weight is 0 at normal.y 0.85 and 1 at 0.65, a slope of about 49 degrees.
      c = Color::Lerp(c, rock, (0.85f - normal.y) * 5);  // steeper than about 30 degrees turns to rock
      // Full sand up to 0.2 above the water and none from 1.0 above it. It comes last, so it
      // covers grass and rock alike.
      if (waterHeight) c = Color::Lerp(sand, c, (origin.y + y - *waterHeight - 0.2f) / 0.8f);
      m.colors.push_back(c);
    }
  }
  m.indices.reserve(static_cast<size_t>(n - 1) * static_cast<size_t>(n - 1) * 6);
  for (int z = 0; z + 1 < n; ++z) {
    for (int x = 0; x + 1 < n; ++x) {
      // Split along the diagonal from (x+1, z) to (x, z+1), as the height field is.
      const auto i = static_cast<std::uint32_t>(z * n + x);
      const auto right = i + 1, up = i + static_cast<std::uint32_t>(n), upRight = up + 1;
      // Both triangles wind so that their right-hand normal points up. With n = 3 the first cell
      // gives 0, 3, 1 and 1, 3, 4.
      m.indices.insert(m.indices.end(), {i, up, right, right, up, upRight});
    }
  }
  return m;
}

std::vector<BoneSegment> BoneSegments(const std::vector<Ref<Transform>>& bones, const Bounds& worldBounds) {
  std::vector<BoneSegment> out;
  std::vector<const Transform*> list;
  // Null and repeated bones are dropped; a repeat would be counted twice and drawn twice.
  for (const Ref<Transform>& b : bones)
    if (b && std::find(list.begin(), list.end(), b.get()) == list.end()) list.push_back(b.get());
  auto listed = [&](const Transform* t) { return std::find(list.begin(), list.end(), t) != list.end(); };
  // The nearest listed ancestor: skeletons often hold helper transforms between bones.
  auto parentOf = [&](const Transform* t) {
    const Transform* p = t->parent();
    while (p && !listed(p)) p = p->parent();
    return p;
  };
  std::unordered_map<const Transform*, int> below;     // listed bones under each bone
  std::unordered_map<const Transform*, int> children;  // listed bones right under it
  // Each bone adds one to all its listed ancestors but counts as a child of the nearest alone. In
  // a chain A, B, C, A has two bones below it and one child.
  for (const Transform* t : list) {
    const Transform* p = parentOf(t);
    if (p) ++children[p];
    for (; p; p = parentOf(p)) ++below[p];
  }
  // Bones without a listed parent are left out because they get no segment; counting a root would
  // make every limb thinner.
  int most = 0;  // over the bones that end a limb
  for (const Transform* t : list)
    if (parentOf(t)) most = std::max(most, below[t]);

  const Vector3 size = worldBounds.size();
  const float smallest = std::min({size.x, size.y, size.z});
  for (const Transform* bone : list) {
    const Transform* parent = parentOf(bone);
    if (!parent) continue;
    const Vector3 from = parent->position(), to = bone->position();
    const float length = Vector3::Distance(from, to);
    // Joints at the same place give no direction for a limb.
    if (length < 1e-4f) continue;
    // Limbs taper toward the ends of the skeleton: a bone carrying more bones is thicker.
    const float weight = static_cast<float>(1 + below[bone]) / static_cast<float>(1 + most);
    float radius = length * 0.3f;
    // Capped by both the limb's length and the creature's thinnest side. With a thinnest side of 1
    // and length 0.5, weight 1 gives 0.22 and weight 0.2 gives about 0.106.
    if (smallest > 0) radius = std::min(length * 0.45f, smallest * 0.22f * (0.35f + 0.65f * weight));
    out.push_back({from, to, std::max(radius, 0.02f)});
  }
  // A bone where several limbs meet (hips, shoulders) gets a ball a little thicker than them.
  for (const Transform* bone : list) {
    if (children[bone] < 2) continue;
    float thickest = 0;
    // The exact comparison works because `from` was read from this same bone's position in the
    // loop above. If its limbs were all skipped as too short, thickest stays 0 and no ball is
    // added.
    for (const BoneSegment& s : out)
      if (s.from == bone->position()) thickest = std::max(thickest, s.radius);
    if (thickest > 0) out.push_back({bone->position(), bone->position(), thickest * 1.4f});
  }
  return out;
}

MeshData BuildLineRibbon(const LineRenderer& line, Vector3 cameraPosition) {
  MeshData m;
  const std::vector<Vector3>& local = line.GetPositions();
  // A single point has no direction, and count - 1 below would be zero.
  if (local.size() < 2) return m;
  const Matrix4x4 toWorld = line.transform().localToWorldMatrix();
  std::vector<Vector3> p;
  p.reserve(local.size() + 1);
  for (const Vector3& v : local) p.push_back(line.useWorldSpace ? v : toWorld.MultiplyPoint3x4(v));
  // Repeating the first point closes the loop with an ordinary last section, where width and
  // colour reach their end values.
  if (line.loop) p.push_back(p.front());
  const size_t count = p.size();
  for (size_t i = 0; i < count; ++i) {
    // Progress goes by point number, not by distance: five points give 0, 0.25, 0.5, 0.75 and 1
    // however they are spaced.
    const float t = static_cast<float>(i) / static_cast<float>(count - 1);
    const Vector3 prev = p[i == 0 ? 0 : i - 1], next = p[i + 1 < count ? i + 1 : count - 1];
    Vector3 tangent = (next - prev).normalized();
    if (tangent == Vector3::zero) tangent = Vector3::right;
    // Perpendicular to both the line and the view direction, which turns the ribbon's flat side to
    // the camera.
    Vector3 side = Vector3::Cross(tangent, (cameraPosition - p[i]).normalized());
    // The cross product vanishes where the line points at the camera. Up is tried next, then
    // right, since a tangent cannot be parallel to both.
    if (side.sqrMagnitude() < 1e-8f) side = Vector3::Cross(tangent, Vector3::up);
    if (side.sqrMagnitude() < 1e-8f) side = Vector3::Cross(tangent, Vector3::right);
    side = side.normalized() * (line.WidthAt(t) * 0.5f);
    const Color c = Color::Lerp(line.startColor, line.endColor, t);
    const Vector3 normal = (cameraPosition - p[i]).normalized();
    for (const Vector3& v : {p[i] - side, p[i] + side}) {
      m.positions.push_back(v);
      m.normals.push_back(normal);
      m.colors.push_back(c);
    }
    if (i + 1 < count) {
      // Point i owns vertices 2i and 2i + 1, so the section after point 1 uses 2, 3, 4 and 3, 5,
      // 4.
      const auto k = static_cast<std::uint32_t>(i * 2);
      m.indices.insert(m.indices.end(), {k, k + 1, k + 2, k + 1, k + 3, k + 2});
    }
  }
  return m;
}

}  // namespace vel
