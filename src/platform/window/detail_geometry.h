#pragma once

#include <optional>
#include <vector>

#include "platform/math/bounds.h"
#include "platform/math/vector3.h"
#include "platform/render/quality_settings.h"
#include "platform/window/scene_geometry.h"

namespace vel {

// Grass blades on a height grid (laid out as for BuildTerrainMesh) within `distance` metres of
// `eye`, one candidate per square metre thinned to `density` (0..1) and, past 60 m, thinned
// further with distance so that far grass costs little. Nothing with a distance or density of
// 0; no blades under the water line. Blades stand on the same spots for the same grid.
MeshData BuildGrassMesh(const std::vector<float>& heights, int resolution, Vector3 size, Vector3 origin, Vector3 eye,
                        float distance, float density, std::optional<float> waterHeight = std::nullopt);

// A dark patch under an object, drawn see-through on the ground.
struct ShadowBlob {
  Vector3 center;
  Vector3 size;  // x and z across; y thin
  float alpha = 0;
};
// The shadow patches of `casters` (world bounds) as the quality settings ask: none when shadows
// are off; a hard patch under each caster whose centre lies within the shadow distance of
// `eye`; with soft shadows also a wider, fainter one around it. Casters wider than 30 m (whole
// landscapes) cast none.
std::vector<ShadowBlob> ShadowBlobs(const QualitySettings& quality, Vector3 eye, const std::vector<Bounds>& casters);

}  // namespace vel
