/*
 * Hands the collider code the height grid of the Terrain on the same object, or default geometry
 * and a single logged error when there is no grid.
 */
#include "platform/physics/terrain_collider.h"

#include "platform/core/game_object.h"
#include "platform/log/log.h"
#include "platform/physics/bullet_bridge.h"
#include "platform/physics/terrain.h"

namespace vel {

ColliderGeometry TerrainCollider::GeometryAt(const Vector3&) const {
  ColliderGeometry g;
  const Terrain* terrain = gameObject().GetComponent<Terrain>();
  if (!terrain || !terrain->terrainData()) {
    if (!state().warnedNoTerrain) {
      state().warnedNoTerrain = true;
      Debug::LogError("TerrainCollider on \"{0}\" has no Terrain on its object", gameObject().name());
    }
    return g;
  }
  const std::shared_ptr<TerrainData>& data = terrain->terrainData();
  g.type = ColliderGeometry::Type::Terrain;
  g.terrain = data;
  // An edit in place leaves the pointer unchanged; the revision is what shows it.
  g.terrainRevision = data->revision();
  // The middle of the box: size (512, 60, 512) gives (256, 30, 256).
  g.center = data->size() * 0.5f;
  g.upright = true;
  return g;
}

}  // namespace vel
