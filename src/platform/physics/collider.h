#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/math/bounds.h"
#include "platform/math/vector3.h"

namespace vel {

class Rigidbody;
class TerrainData;
struct ColliderState;

// What a collider's shape is, in its object's frame with the object's scale already applied.
// The physics world rebuilds the shape whenever this changes.
struct ColliderGeometry {
  enum class Type { None, Box, Sphere, Capsule, ConvexMesh, Terrain };
  Type type = Type::None;
  Vector3 center;                              // offset of the shape from the object's origin (scaled)
  Vector3 halfExtents;                         // box
  float radius = 0;                            // sphere, capsule
  float height = 0;                            // capsule, end to end including the caps
  int direction = 1;                           // capsule axis: 0 x, 1 y, 2 z
  std::vector<Vector3> points;                 // convex mesh (scaled)
  std::shared_ptr<const TerrainData> terrain;  // terrain heights
  std::uint64_t terrainRevision = 0;
  bool upright = false;  // ignores the object's rotation (terrain, character capsule)

  bool operator==(const ColliderGeometry&) const = default;
  // Volume of the solid, for the automatic centre of mass and inertia.
  float volume() const;
};

// Base of every shape component. The shape follows the object: a collider under an object with
// a Rigidbody (itself or an ancestor) becomes part of that body; otherwise it is static.
// Its layer is its own object's layer.
class Collider : public Component {
public:
  ~Collider() override;

  // A trigger reports overlaps (OnTriggerEnter/Stay/Exit) and takes no part in collisions.
  bool isTrigger = false;

  // The nearest Rigidbody on this object or its ancestors, or null for a static collider.
  Rigidbody* attachedRigidbody() const;
  // World-space box around the shape.
  Bounds bounds() const;
  // The point of the collider nearest to `position` (the position itself when inside).
  Vector3 ClosestPoint(const Vector3& position) const;
  // Whether the point lies inside the solid (for a terrain: below its surface, over its area).
  bool Contains(const Vector3& position) const;

  int layer() const;
  const std::string& name() const;

  // The current shape, read by the physics world every step.
  ColliderGeometry geometry() const;
  // The shape for the object's world scale (`lossyScale`), which the world reads together with
  // the pose in one walk up the parents.
  virtual ColliderGeometry GeometryAt(const Vector3& lossyScale) const = 0;

  void Visit(FieldVisitor& v) override;
  bool HearsPhysicsMessages() const override { return false; }
  void OnEnable() override;
  void OnDisable() override;

  ColliderState& state() const { return *state_; }

protected:
  Collider();

private:
  std::unique_ptr<ColliderState> state_;
};

}  // namespace vel
