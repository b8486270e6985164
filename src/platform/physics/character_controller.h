#pragma once

#include "platform/core/event.h"
#include "platform/physics/collider.h"

namespace vel {

// Bits of CharacterController::collisionFlags: which sides touched something during the last Move.
struct CollisionFlags {
  static constexpr int None = 0;
  static constexpr int Sides = 1;
  static constexpr int Above = 2;
  static constexpr int Below = 4;
};

// A surface the controller ran into during Move.
struct ControllerColliderHit {
  Collider* collider = nullptr;
  Vector3 point;
  Vector3 normal;
  Vector3 moveDirection;  // unit direction of the move that hit
  float moveLength = 0;   // distance of that move still to go
};

// A walking capsule moved by code: Move sweeps it through the world and slides it along what
// it meets, climbs steps up to stepOffset and walkable slopes up to slopeLimit degrees, and
// treats steeper slopes as walls. It is a collider itself (y axis), so rays and bodies meet it.
// It ignores triggers and its own object's colliders.
class CharacterController final : public Collider {
public:
  Vector3 center;
  float radius = 0.5f;
  float height = 2.0f;
  float slopeLimit = 45.0f;
  float stepOffset = 0.3f;
  float skinWidth = 0.08f;
  float minMoveDistance = 0.001f;

  // Moves by `motion` (world space) and returns the collision flags of the move.
  int Move(const Vector3& motion);
  bool isGrounded() const { return (collisionFlags_ & CollisionFlags::Below) != 0; }
  int collisionFlags() const { return collisionFlags_; }
  // Distance actually moved by the last Move over the frame time.
  const Vector3& velocity() const { return velocity_; }

  // Raised for each surface met during a Move.
  Event<const ControllerColliderHit&> onColliderHit;

  ColliderGeometry GeometryAt(const Vector3& lossyScale) const override;
  void Visit(FieldVisitor& v) override;

private:
  int collisionFlags_ = CollisionFlags::None;
  Vector3 velocity_;
};

}  // namespace vel
