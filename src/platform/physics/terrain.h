#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/component.h"
#include "platform/math/vector3.h"
#include "platform/physics/terrain_data.h"

namespace vel {

// What a terrain generator is asked to build.
struct TerrainRequest {
  Vector3 size;
  int heightmapResolution = 0;
  int detailResolution = 0;
  int seed = 0;
};
// Builds terrain data, or returns nothing and sets *error.
using TerrainGenerator = std::function<std::optional<TerrainData>(const TerrainRequest&, std::string* error)>;

// A height-field ground at its object's position (rotation and scale are not used). Its data
// comes from scene data when it wakes: a heights file under the asset root ("heights": a .json
// grid or a .raw of 16-bit values), or a generator registered with the physics world by name
// ("generator" and "seed"); with neither the ground is flat at the base.
class Terrain final : public Component {
public:
  // Scene data.
  Vector3 dataSize{512, 60, 512};   // "size"
  int dataResolution = 257;         // "heightmapResolution"
  int dataDetailResolution = 0;     // "detailResolution"
  std::string heightsFile;          // "heights"
  std::string generator;            // "generator"
  int seed = 0;                     // "seed"
  float detailObjectDistance = 80;  // how far grass is drawn
  float detailObjectDensity = 1;    // share of grass drawn, 0..1

  // The data (never null once awake).
  const std::shared_ptr<TerrainData>& terrainData() const { return data_; }
  void SetTerrainData(std::shared_ptr<TerrainData> data);
  // Builds the data again from the scene-data fields; false (with one error line) on failure,
  // which leaves a flat grid.
  bool Rebuild();

  Vector3 position() const;
  Vector3 size() const { return data_ ? data_->size() : dataSize; }
  int heightmapResolution() const { return data_ ? data_->heightmapResolution() : 0; }
  // Surface height under the world point, above the terrain's base y (clamped to the area).
  float SampleHeight(const Vector3& worldPosition) const;
  float GetInterpolatedHeight(float u, float v) const;
  Vector3 GetInterpolatedNormal(float u, float v) const;

  int detailResolution() const { return data_ ? data_->detailResolution() : 0; }
  int detailLayerCount() const { return data_ ? data_->detailLayerCount() : 0; }
  int DetailDensity(int layer, int x, int y) const { return data_ ? data_->DetailDensity(layer, x, y) : 0; }

  void Visit(FieldVisitor& v) override;
  bool HearsPhysicsMessages() const override { return false; }
  // Scene data: the ground is built (its heights file read) while the scene loads, so a missing
  // or broken file or an unreasonable resolution fails the load instead of leaving flat ground.
  bool LoadData(std::string* error) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

private:
  std::optional<TerrainData> Build(std::string* error) const;
  std::shared_ptr<TerrainData> data_;
};

}  // namespace vel
