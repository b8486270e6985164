#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/engine_module.h"
#include "platform/math/ray.h"
#include "platform/math/vector3.h"
#include "platform/physics/collision.h"
#include "platform/physics/layer_mask.h"
#include "platform/physics/raycast_hit.h"
#include "platform/physics/terrain.h"

namespace vel {

class Collider;
class Engine;
class Rigidbody;

// The rigid-body world of an engine. Each fixed step it takes in what game code moved,
// applies the accumulated forces, advances one step, writes the poses back to the Transforms
// and then raises the contact and trigger callbacks (enter, stay, exit) of that step.
//
// Queries never report a collider that contains the query's start (for a sweep: that overlaps
// the sphere at its start); terrain counts as containing every point below its surface.
// Queries see objects added or removed at once and poses as of the last step or SyncTransforms.
class PhysicsWorld final : public EngineModule {
public:
  PhysicsWorld();
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  Vector3 gravity() const;
  void SetGravity(const Vector3& g);
  // What QueryTriggerInteraction::UseGlobal means; true by default.
  bool queriesHitTriggers = true;

  // Layer collision matrix (symmetric); every pair collides at first.
  void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
  bool GetIgnoreLayerCollision(int layer1, int layer2) const;

  // ---- queries (maxDistance may be infinite; directions need not be unit length)
  std::optional<RaycastHit> Raycast(const Vector3& origin, const Vector3& direction,
                                    float maxDistance = Mathf::Infinity,
                                    int layerMask = LayerMask::DefaultRaycastLayers,
                                    QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) const;
  std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance = Mathf::Infinity,
                                    int layerMask = LayerMask::DefaultRaycastLayers,
                                    QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) const {
    return Raycast(ray.origin, ray.direction, maxDistance, layerMask, triggers);
  }
  // Every collider the ray meets (its nearest point on each), nearest first.
  std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction,
                                     float maxDistance = Mathf::Infinity,
                                     int layerMask = LayerMask::DefaultRaycastLayers,
                                     QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) const;
  // The first hit going from start to end.
  std::optional<RaycastHit> Linecast(const Vector3& start, const Vector3& end,
                                     int layerMask = LayerMask::DefaultRaycastLayers,
                                     QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) const;
  // A sphere swept from origin along direction; distance is how far its centre travelled.
  std::optional<RaycastHit> SphereCast(const Vector3& origin, float radius, const Vector3& direction,
                                       float maxDistance = Mathf::Infinity,
                                       int layerMask = LayerMask::DefaultRaycastLayers,
                                       QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) const;
  // Every collider met along the sweep (first contact with each), nearest first.
  std::vector<RaycastHit> SphereCastAll(const Vector3& origin, float radius, const Vector3& direction,
                                        float maxDistance = Mathf::Infinity,
                                        int layerMask = LayerMask::DefaultRaycastLayers,
                                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) const;
  // Whether any collider touches or lies inside the sphere.
  bool CheckSphere(const Vector3& center, float radius, int layerMask = LayerMask::DefaultRaycastLayers,
                   QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) const;
  // Every collider touching or inside the sphere, in no particular order.
  std::vector<Collider*> OverlapSphere(const Vector3& center, float radius, int layerMask = LayerMask::AllLayers,
                                       QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) const;
  // Pushes every Transform pose into the world now (queries otherwise see the last step's).
  void SyncTransforms();

  // ---- terrain
  // The first enabled terrain, or null.
  Terrain* activeTerrain() const;
  const std::vector<Terrain*>& terrains() const;
  void RegisterTerrainGenerator(std::string name, TerrainGenerator generator);
  const TerrainGenerator* FindTerrainGenerator(const std::string& name) const;

  // ---- bookkeeping for the components
  void AddCollider(Collider& c);
  void RemoveCollider(Collider& c);
  void AddBody(Rigidbody& b);
  void RemoveBody(Rigidbody& b);
  void AddTerrain(Terrain& t);
  void RemoveTerrain(Terrain& t);
  size_t bodyCount() const;
  size_t colliderCount() const;

  // EngineModule
  void FixedStep(Engine& engine, float dt) override;
  void OnObjectDestroyed(Engine& engine, Object& object) override;

  struct Impl;
  Impl& impl() const { return *impl_; }

private:
  std::unique_ptr<Impl> impl_;
};

// Adds the physics world to the engine (once) and registers the physics components by name:
// Rigidbody, BoxCollider, SphereCollider, CapsuleCollider, MeshCollider, TerrainCollider,
// Terrain, CharacterController. Registers the terrain generator "flat".
PhysicsWorld& RegisterPhysics(Engine& engine);

}  // namespace vel
