/*
 * Lists the scene's terrains as ground views that point at their height data instead of copying
 * it, so a view holds only while that data lives.
 */
#include "platform/core/engine.h"
#include "platform/physics/terrain.h"
#include "platform/window/gl_scene_renderer.h"

namespace vel {

std::vector<GroundView> CollectGround(Engine& engine) {
  std::vector<GroundView> out;
  for (Terrain* t : engine.FindObjectsOfType<Terrain>()) {
    const std::shared_ptr<TerrainData>& data = t->terrainData();
    // A terrain without data has no grid to point at.
    if (!data) continue;
    GroundView g;
    g.key = data.get();
    g.revision = data->revision();
    g.heights = &data->heights();
    g.resolution = data->heightmapResolution();
    g.size = data->size();
    g.origin = t->position();
    g.layer = t->gameObject().layer();
    g.detailDistance = t->detailObjectDistance;
    g.detailDensity = t->detailObjectDensity;
    out.push_back(g);
  }
  return out;
}

}  // namespace vel
