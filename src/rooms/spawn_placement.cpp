/*
 * Helpers that keep no state of their own: each works from its arguments alone, and random draws
 * come from the caller's generator. The ground probe and the creature check can come back empty or
 * null, so a caller tests the result first.
 */
#include "rooms/spawn_placement.h"

#include "creature/creature.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/math/random.h"
#include "platform/physics/physics_world.h"

namespace vel {

// The drawn y goes to z: centre (10, 3, 20), radius 4 and a draw of (0.5, -0.25) give (12, 3, 19).
Vector3 RandomPointInCircle(Random& random, const Vector3& centre, float radius) {
  const Vector2 offset = random.insideUnitCircle() * radius;
  return {centre.x + offset.x, centre.y, centre.z + offset.y};
}

std::optional<float> GroundHeightBelow(const Engine& engine, float x, float z, float fromY, float length,
                                       int layerMask) {
  const PhysicsWorld* physics = engine.GetModule<PhysicsWorld>();
  if (!physics) return std::nullopt;
  const std::optional<RaycastHit> hit = physics->Raycast({x, fromY, z}, Vector3::down, length, layerMask);
  if (!hit) return std::nullopt;
  return hit->point.y;
}

Creature* LiveCreature(const Ref<GameObject>& spawned) {
  if (!spawned) return nullptr;
  Creature* c = spawned->GetComponent<Creature>();
  return c && !c->isDead ? c : nullptr;
}

std::string NumberedName(Random& random, const std::string& base, const std::string& separator) {
  return base + separator + std::to_string(random.Range(1000, 9999));
}

}  // namespace vel
