/*
 * Builds scenery data around the eye: a mesh of single-triangle grass blades standing on a height
 * field, and flat shadow blobs at the feet of objects. Grass is decided cell by cell on a one-unit
 * world grid, with each choice hashed from the cell, so a rebuild for a moved eye finds the same
 * blades in the same spots. Both builders return fresh data and keep no state.
 */
#include "platform/window/detail_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vel {

namespace {

// A stable pseudo-random 0..1 per grid cell and salt.
float Hash01(int x, int z, std::uint32_t salt) {
  // Unsigned arithmetic lets negative cells wrap in a defined way. Different salts give one cell
  // separate values for place, survival, angle and height.
  std::uint32_t h = static_cast<std::uint32_t>(x) * 73856093u ^ static_cast<std::uint32_t>(z) * 19349663u ^ salt;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  // 24 bits fit a float exactly, so the result stays below 1.
  return static_cast<float>(h & 0xffffffu) / static_cast<float>(0x1000000);
}

float HeightAt(const std::vector<float>& heights, int resolution, Vector3 size, float u, float v) {
  const float fx = std::clamp(u, 0.0f, 1.0f) * static_cast<float>(resolution - 1);
  const float fz = std::clamp(v, 0.0f, 1.0f) * static_cast<float>(resolution - 1);
  // Stopping at resolution - 2 keeps the x0 + 1 neighbour inside the grid: with 5 samples and u =
  // 1, x0 is 3 and tx is 1, which yields the last sample. This needs a resolution of at least 2,
  // which the caller checks.
  const int x0 = std::min(static_cast<int>(fx), resolution - 2), z0 = std::min(static_cast<int>(fz), resolution - 2);
  const float tx = fx - static_cast<float>(x0), tz = fz - static_cast<float>(z0);
  auto at = [&](int x, int z) { return heights[static_cast<size_t>(z * resolution + x)]; };
  const float a = at(x0, z0) + (at(x0 + 1, z0) - at(x0, z0)) * tx;
  const float b = at(x0, z0 + 1) + (at(x0 + 1, z0 + 1) - at(x0, z0 + 1)) * tx;
  return (a + (b - a) * tz) * size.y;
}

constexpr float kNearGrass = 60;  // metres of full density

}  // namespace

MeshData BuildGrassMesh(const std::vector<float>& heights, int resolution, Vector3 size, Vector3 origin, Vector3 eye,
                        float distance, float density, std::optional<float> waterHeight) {
  MeshData m;
  density = std::clamp(density, 0.0f, 1.0f);
  if (distance <= 0 || density <= 0 || resolution < 2 ||
      heights.size() < static_cast<size_t>(resolution * resolution) || size.x <= 0 || size.z <= 0)
    return m;
  // The range is where the square around the eye overlaps the terrain. When they are apart the
  // bounds cross, and the loops run zero times.
  const int x0 = static_cast<int>(std::floor(std::max(origin.x, eye.x - distance)));
  const int x1 = static_cast<int>(std::ceil(std::min(origin.x + size.x, eye.x + distance)));
  const int z0 = static_cast<int>(std::floor(std::max(origin.z, eye.z - distance)));
  const int z1 = static_cast<int>(std::ceil(std::min(origin.z + size.z, eye.z + distance)));
  const Color root{0.16f, 0.34f, 0.10f, 1}, tip{0.45f, 0.68f, 0.24f, 1};
  for (int z = z0; z < z1; ++z) {
    for (int x = x0; x < x1; ++x) {
      const float px = static_cast<float>(x) + Hash01(x, z, 1u);
      const float pz = static_cast<float>(z) + Hash01(x, z, 2u);
      const float dx = px - eye.x, dz = pz - eye.z;
      const float d = std::sqrt(dx * dx + dz * dz);
      if (d > distance) continue;
      float keep = density;
      // Beyond the near range density falls with the square of the distance: at 120 a quarter
      // remains.
      if (d > kNearGrass) keep *= (kNearGrass / d) * (kNearGrass / d);
      // A cell's hash is fixed, so coming closer only adds blades and never swaps them.
      if (Hash01(x, z, 3u) >= keep) continue;
      const float u = (px - origin.x) / size.x, v = (pz - origin.z) / size.z;
      // The random offset can push a blade in a border cell off the terrain.
      if (u < 0 || u > 1 || v < 0 || v > 1) continue;
      const float y = origin.y + HeightAt(heights, resolution, size, u, v);
      if (waterHeight && y < *waterHeight + 0.3f) continue;
      // A thin upright triangle turned at random, taller the farther it stands so it still shows.
      const float angle = Hash01(x, z, 4u) * 6.2831853f;
      // At 120 away a blade is twice as wide and tall as at 60 or nearer.
      const float half = 0.05f * std::max(1.0f, d / 60.0f);
      const float height = (0.22f + 0.2f * Hash01(x, z, 5u)) * std::max(1.0f, d / 60.0f);
      const Vector3 side{std::cos(angle) * half, 0, std::sin(angle) * half};
      const Vector3 base{px, y, pz};
      // Horizontal and at right angles to the blade's width. The tip leans the opposite way and
      // takes an upward normal instead.
      const Vector3 normal = Vector3(-side.z, 0, side.x).normalized();
      // Taken before the insert, so the three indices point at this blade's own vertices.
      const auto first = static_cast<std::uint32_t>(m.positions.size());
      m.positions.insert(m.positions.end(), {base - side, base + side, base + Vector3{side.z, height, -side.x}});
      m.normals.insert(m.normals.end(), {normal, normal, Vector3::up});
      m.colors.insert(m.colors.end(), {root, root, tip});
      m.indices.insert(m.indices.end(), {first, first + 1, first + 2});
    }
  }
  return m;
}

std::vector<ShadowBlob> ShadowBlobs(const QualitySettings& quality, Vector3 eye, const std::vector<Bounds>& casters) {
  std::vector<ShadowBlob> out;
  if (quality.shadows == ShadowQuality::Disable || quality.shadowDistance <= 0) return out;
  const bool soft = quality.shadows == ShadowQuality::All;
  for (const Bounds& b : casters) {
    const Vector3 s = b.size();
    // Skips casters over 30 wide or deep and those without a footprint; one that is flat along a
    // single axis still counts.
    if (s.x > 30 || s.z > 30 || (s.x <= 0 && s.z <= 0)) continue;
    if (Vector3::Distance(eye, b.center) > quality.shadowDistance) continue;
    const Vector3 foot{b.center.x, b.min().y + 0.03f, b.center.z};
    if (soft) out.push_back({foot, {s.x * 1.5f, 0.02f, s.z * 1.5f}, 0.18f});
    // Raised another 0.01 above the soft blob, so the two do not share a plane. A caster 2 wide
    // gets a core of 2.1 and a soft blob of 3.
    out.push_back({foot + Vector3{0, 0.01f, 0}, {s.x * 1.05f, 0.02f, s.z * 1.05f}, 0.5f});
  }
  return out;
}

}  // namespace vel
