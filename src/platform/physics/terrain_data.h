#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json/json_value_fwd.h"
#include "platform/math/vector3.h"

namespace vel {

// A height grid and grass (detail) layers over a rectangle of `size` (x width, y height,
// z length). Heights are normalised 0..1 of size.y, stored row by row: index z * resolution + x.
// Between grid points the surface is linear over the two triangles of each cell, split along
// the diagonal from (x+1, z) to (x, z+1), the same surface the terrain collider has.
class TerrainData {
public:
  // Far above any real ground (a 4097 grid is 67 MB of heights), and what bounds a grid that
  // scene data asks for.
  static constexpr int kMaxResolution = 4097;
  static constexpr int kMaxDetailResolution = 4096;

  TerrainData() = default;
  // A flat grid at height 0; the resolution is clamped to 2..kMaxResolution.
  TerrainData(int heightmapResolution, Vector3 size);

  int heightmapResolution() const { return resolution_; }
  const Vector3& size() const { return size_; }
  void SetSize(const Vector3& size);

  const std::vector<float>& heights() const { return heights_; }
  // Normalised height of a grid point; out-of-range indexes are clamped.
  float GetNormalizedHeight(int x, int z) const;
  // Height of a grid point in world units above the base.
  float GetHeight(int x, int z) const { return GetNormalizedHeight(x, z) * size_.y; }
  // Replaces the grid; false (and no change) when the count is not resolution².
  bool SetHeights(std::vector<float> normalised);
  void SetHeight(int x, int z, float normalised);

  // u along x, v along z, each 0..1 over the area (clamped). Height in world units above the base.
  float GetInterpolatedHeight(float u, float v) const;
  // Unit normal from the grid slopes, blended between the four surrounding grid points.
  Vector3 GetInterpolatedNormal(float u, float v) const;

  // Grass: layers of integer densities on a detailResolution² grid (index y * resolution + x).
  int detailResolution() const { return detailResolution_; }
  int detailLayerCount() const { return static_cast<int>(details_.size()); }
  // Drops the layers and makes `layers` empty ones of the new resolution.
  void SetDetailResolution(int resolution, int layers);
  // False when the layer does not exist or the count is not detailResolution².
  bool SetDetailLayer(int layer, std::vector<int> densities);
  void SetDetailDensity(int layer, int x, int y, int density);
  // 0 for any layer or cell outside the grid.
  int DetailDensity(int layer, int x, int y) const;
  // The block of densities starting at (xBase, yBase), row by row; cells outside the grid give 0.
  std::vector<int> GetDetailLayer(int xBase, int yBase, int width, int height, int layer) const;

  // Bumped by every change of heights or size; the collider rebuilds on a new revision.
  std::uint64_t revision() const { return revision_; }

  // { "resolution": N, "heights": [N*N numbers 0..1],
  //   "detailResolution": M, "details": [[M*M ints], ...] }   (details optional)
  static std::optional<TerrainData> FromJson(const JsonValue& json, Vector3 size, std::string* error);
  // N*N little-endian unsigned 16-bit heights (0..65535 -> 0..1), N taken from the byte count.
  static std::optional<TerrainData> FromRaw16(std::string_view bytes, Vector3 size, std::string* error);

private:
  int resolution_ = 2;
  Vector3 size_{1, 1, 1};
  std::vector<float> heights_ = std::vector<float>(4, 0.0f);
  int detailResolution_ = 0;
  std::vector<std::vector<int>> details_;
  std::uint64_t revision_ = 1;
};

}  // namespace vel
