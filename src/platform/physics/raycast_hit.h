#pragma once

#include <string>

#include "platform/math/vector3.h"

namespace vel {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

// Whether a query reports trigger colliders. UseGlobal follows PhysicsWorld::queriesHitTriggers.
enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

// One hit of a ray or sweep query. The pointers name live components at the time of the query;
// keep a Ref to hold on to them across frames.
struct RaycastHit {
  Vector3 point;       // on the hit surface, world space
  Vector3 normal;      // unit surface normal at the point
  float distance = 0;  // along the query direction from its origin
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;  // the body the collider belongs to, or null for static colliders
  Transform* transform = nullptr;  // the body's transform, or the collider's for static colliders

  // The hit collider's own object, its name and layer.
  GameObject& gameObject() const;
  const std::string& name() const;
  int layer() const;
};

}  // namespace vel
