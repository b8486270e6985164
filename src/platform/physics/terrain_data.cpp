/*
 * Stores a square grid of normalised heights with optional grass layers, samples it between grid
 * points, and reads it from JSON or raw 16-bit data. The height vector has resolution² entries, a
 * rule the constructor sets up and SetHeights guards, and the index arithmetic everywhere relies
 * on it. Both loaders check their input first, then build a flat grid and fill it through the same
 * setters other code uses. Changes to heights or size raise the revision; changes to grass do not.
 */
#include "platform/physics/terrain_data.h"

#include <algorithm>
#include <cmath>

#include "platform/json/json_value.h"
#include "platform/log/format.h"

namespace vel {

// heights_ is sized from the clamped resolution_, not from the argument, so resolution_ must stay
// declared before it.
TerrainData::TerrainData(int heightmapResolution, Vector3 size)
    : resolution_(std::clamp(heightmapResolution, 2, kMaxResolution)),
      size_(size),
      heights_(static_cast<size_t>(resolution_) * static_cast<size_t>(resolution_), 0.0f) {}

void TerrainData::SetSize(const Vector3& size) {
  // The samples are shares of size.y, so they need no change: 0.5 is 30 high at a height of 60 and
  // 50 at 100.
  size_ = size;
  ++revision_;
}

float TerrainData::GetNormalizedHeight(int x, int z) const {
  // Clamping makes a point past the border repeat the border height. At resolution 257, (3, 2) is
  // then index 2 * 257 + 3 = 517.
  x = Mathf::Clamp(x, 0, resolution_ - 1);
  z = Mathf::Clamp(z, 0, resolution_ - 1);
  return heights_[static_cast<size_t>(z) * static_cast<size_t>(resolution_) + static_cast<size_t>(x)];
}

bool TerrainData::SetHeights(std::vector<float> normalised) {
  // Another count would break the indexing. The values themselves are not checked here; FromJson
  // tests their range before calling.
  if (normalised.size() != heights_.size()) return false;
  heights_ = std::move(normalised);
  ++revision_;
  return true;
}

void TerrainData::SetHeight(int x, int z, float normalised) {
  // Reads clamp but writes do not: a clamped write would change a border point the caller never
  // named.
  if (x < 0 || z < 0 || x >= resolution_ || z >= resolution_) return;
  heights_[static_cast<size_t>(z) * static_cast<size_t>(resolution_) + static_cast<size_t>(x)] = normalised;
  // One step per point, so SetHeights is the cheaper way to change many points for anyone who
  // rebuilds on a new revision.
  ++revision_;
}

float TerrainData::GetInterpolatedHeight(float u, float v) const {
  const float cells = static_cast<float>(resolution_ - 1);
  const float gx = Mathf::Clamp01(u) * cells;
  const float gz = Mathf::Clamp01(v) * cells;
  // Capped so that the far edge belongs to the last cell and x0 + 1 stays on the grid. At
  // resolution 257, u = 1 gives gx = 256, x0 = 255 and fx = 1.
  const int x0 = std::min(static_cast<int>(gx), resolution_ - 2);
  const int z0 = std::min(static_cast<int>(gz), resolution_ - 2);
  const float fx = gx - static_cast<float>(x0);
  const float fz = gz - static_cast<float>(z0);
  // The side of the diagonal decides which three corners count. With h11 = 1, the others 0 and fx
  // = fz = 0.75, the second triangle gives 1 - 0.25 - 0.25 = 0.5, where a bilinear blend would
  // give 0.5625 and leave the collider's surface.
  const float h00 = GetNormalizedHeight(x0, z0);
  const float h10 = GetNormalizedHeight(x0 + 1, z0);
  const float h01 = GetNormalizedHeight(x0, z0 + 1);
  const float h11 = GetNormalizedHeight(x0 + 1, z0 + 1);
  // The two triangles of the cell meet on the diagonal from (x0+1, z0) to (x0, z0+1).
  const float h = fx + fz <= 1.0f ? h00 + fx * (h10 - h00) + fz * (h01 - h00)
                                  : h11 + (1.0f - fx) * (h01 - h11) + (1.0f - fz) * (h10 - h11);
  return h * size_.y;
}

Vector3 TerrainData::GetInterpolatedNormal(float u, float v) const {
  const float cells = static_cast<float>(resolution_ - 1);
  const float cellX = size_.x / cells;
  const float cellZ = size_.z / cells;
  // Takes the slope across both neighbours, or across one at the border, where the divisor drops
  // from two cells to one. The resolution is at least 2, so xh - xl and zh - zl are never 0. A
  // rise of 2 over two cells of width 1 is a slope of 1 and gives about (-0.71, 0.71, 0).
  auto vertexNormal = [&](int x, int z) {
    const int xl = std::max(x - 1, 0), xh = std::min(x + 1, resolution_ - 1);
    const int zl = std::max(z - 1, 0), zh = std::min(z + 1, resolution_ - 1);
    const float dx = (GetHeight(xh, z) - GetHeight(xl, z)) / (static_cast<float>(xh - xl) * cellX);
    const float dz = (GetHeight(x, zh) - GetHeight(x, zl)) / (static_cast<float>(zh - zl) * cellZ);
    return Vector3(-dx, 1.0f, -dz).normalized();
  };
  const float gx = Mathf::Clamp01(u) * cells;
  const float gz = Mathf::Clamp01(v) * cells;
  const int x0 = std::min(static_cast<int>(gx), resolution_ - 2);
  const int z0 = std::min(static_cast<int>(gz), resolution_ - 2);
  const float fx = gx - static_cast<float>(x0);
  const float fz = gz - static_cast<float>(z0);
  // The four weights add up to 1. Unlike the height, the normal is blended over the whole cell, so
  // shading does not show the diagonal.
  const Vector3 n = vertexNormal(x0, z0) * ((1 - fx) * (1 - fz)) + vertexNormal(x0 + 1, z0) * (fx * (1 - fz)) +
                    vertexNormal(x0, z0 + 1) * ((1 - fx) * fz) + vertexNormal(x0 + 1, z0 + 1) * (fx * fz);
  const Vector3 unit = n.normalized();
  // Callers never get a zero vector; up stands in for it.
  return unit == Vector3::zero ? Vector3::up : unit;
}

void TerrainData::SetDetailResolution(int resolution, int layers) {
  detailResolution_ = std::clamp(resolution, 0, kMaxDetailResolution);
  // Existing densities are lost even if the resolution stays the same. (64, 2) makes two layers of
  // 4096 zeros, and a negative layer count makes none.
  details_.assign(static_cast<size_t>(std::max(0, layers)),
                  std::vector<int>(static_cast<size_t>(detailResolution_) * static_cast<size_t>(detailResolution_), 0));
}

bool TerrainData::SetDetailLayer(int layer, std::vector<int> densities) {
  if (layer < 0 || layer >= detailLayerCount()) return false;
  // Keeps each layer at detailResolution² cells, which the unchecked indexing in DetailDensity
  // depends on.
  if (densities.size() != static_cast<size_t>(detailResolution_) * static_cast<size_t>(detailResolution_)) return false;
  details_[static_cast<size_t>(layer)] = std::move(densities);
  return true;
}

void TerrainData::SetDetailDensity(int layer, int x, int y, int density) {
  if (layer < 0 || layer >= detailLayerCount() || x < 0 || y < 0 || x >= detailResolution_ || y >= detailResolution_)
    return;
  details_[static_cast<size_t>(layer)]
          [static_cast<size_t>(y) * static_cast<size_t>(detailResolution_) + static_cast<size_t>(x)] = density;
}

int TerrainData::DetailDensity(int layer, int x, int y) const {
  if (layer < 0 || layer >= detailLayerCount() || x < 0 || y < 0 || x >= detailResolution_ || y >= detailResolution_)
    return 0;
  return details_[static_cast<size_t>(layer)]
                 [static_cast<size_t>(y) * static_cast<size_t>(detailResolution_) + static_cast<size_t>(x)];
}

std::vector<int> TerrainData::GetDetailLayer(int xBase, int yBase, int width, int height, int layer) const {
  std::vector<int> out;
  // Returns early also because a negative size cast to size_t would ask reserve for a huge block.
  if (width <= 0 || height <= 0) return out;
  out.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
  // The block may hang over the border: with xBase = -1 and a width of 3, the first value of each
  // row is 0, then come cells 0 and 1.
  for (int y = yBase; y < yBase + height; ++y)
    for (int x = xBase; x < xBase + width; ++x) out.push_back(DetailDensity(layer, x, y));
  return out;
}

std::optional<TerrainData> TerrainData::FromJson(const nlohmann::json& json, Vector3 size, std::string* error) {
  // error may be null here; the reason is then dropped and only the empty result tells of the
  // failure.
  auto fail = [&](std::string text) -> std::optional<TerrainData> {
    if (error) *error = std::move(text);
    return std::nullopt;
  };
  if (!json.is_object()) return fail("terrain data must be an object");
  if (!json.contains("resolution") || !json["resolution"].is_number_integer())
    return fail("'resolution' must be an integer");
  // Read as 64 bits so that the range test sees the real value; cut to 32 bits, 4294967298 would
  // pass as 2.
  const std::int64_t wide = json["resolution"].get<std::int64_t>();
  if (wide < 2 || wide > kMaxResolution)
    return fail(Format("'resolution' {0} is outside 2..{1}", wide, kMaxResolution));
  const int res = static_cast<int>(wide);
  const size_t count = static_cast<size_t>(res) * static_cast<size_t>(res);
  if (!json.contains("heights") || !json["heights"].is_array() || json["heights"].size() != count)
    return fail(Format("'heights' must hold {0} numbers", count));
  std::vector<float> heights;
  heights.reserve(count);
  for (const auto& h : json["heights"]) {
    if (!h.is_number()) return fail("'heights' must hold numbers");
    const double f = h.get<double>();
    // Written as a negated range so that NaN is refused too.
    if (!(f >= 0.0 && f <= 1.0)) return fail(Format("height {0} is outside 0..1", f));
    heights.push_back(static_cast<float>(f));
  }
  TerrainData data(res, size);
  data.SetHeights(std::move(heights));
  if (json.contains("details")) {
    const auto& layers = json["details"];
    if (!layers.is_array()) return fail("'details' must be a list of layers");
    // Without its own resolution the grass uses that of the heights. The grass limit is one lower,
    // so a 4097 grid with details has to name a detailResolution.
    const nlohmann::json& detailValue =
        json.contains("detailResolution") ? json["detailResolution"] : json["resolution"];
    if (!detailValue.is_number_integer()) return fail("'detailResolution' must be an integer");
    const std::int64_t detailRes = detailValue.get<std::int64_t>();
    if (detailRes < 1 || detailRes > kMaxDetailResolution)
      return fail(Format("'detailResolution' {0} is outside 1..{1}", detailRes, kMaxDetailResolution));
    const size_t cells = static_cast<size_t>(detailRes) * static_cast<size_t>(detailRes);
    // Every layer is checked before the grid is made: a few empty layers must not make
    // gigabytes of cells.
    for (size_t l = 0; l < layers.size(); ++l)
      if (!layers[l].is_array() || layers[l].size() != cells)
        return fail(Format("detail layer {0} must hold {1} integers", l, cells));
    data.SetDetailResolution(static_cast<int>(detailRes), static_cast<int>(layers.size()));
    for (size_t l = 0; l < layers.size(); ++l) {
      std::vector<int> densities;
      densities.reserve(cells);
      for (const auto& d : layers[l]) {
        // The range is tested on the 64-bit value, so the get<int> below cannot overflow.
        if (!d.is_number_integer() || d.get<std::int64_t>() < 0 || d.get<std::int64_t>() > 1000000)
          return fail(Format("detail layer {0} must hold integers of 0 to 1000000", l));
        densities.push_back(d.get<int>());
      }
      data.SetDetailLayer(static_cast<int>(l), std::move(densities));
    }
  }
  return data;
}

std::optional<TerrainData> TerrainData::FromRaw16(std::string_view bytes, Vector3 size, std::string* error) {
  const size_t samples = bytes.size() / 2;
  // Rounding hides inexact roots, so the test below squares the result again. 132098 bytes are
  // 66049 samples, which is 257². 10 bytes are 5 samples: the root rounds to 2, 2 * 2 is not 5,
  // and the data is refused.
  const auto res = static_cast<size_t>(std::llround(std::sqrt(static_cast<double>(samples))));
  if (bytes.size() % 2 != 0 || res < 2 || res * res != samples) {
    if (error) *error = Format("{0} bytes are not a square grid of 16-bit heights", bytes.size());
    return std::nullopt;
  }
  std::vector<float> heights(samples);
  for (size_t i = 0; i < samples; ++i) {
    // Plain char may be signed, and a byte of 128 or more would then turn negative. With the low
    // byte first, 0x00 0x80 is 32768, or about 0.5 after the division.
    const auto lo = static_cast<unsigned char>(bytes[2 * i]);
    const auto hi = static_cast<unsigned char>(bytes[2 * i + 1]);
    heights[i] = static_cast<float>(lo | (hi << 8)) / 65535.0f;
  }
  TerrainData data(static_cast<int>(res), size);
  data.SetHeights(std::move(heights));
  return data;
}

}  // namespace vel
