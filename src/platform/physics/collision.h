#pragma once

#include <vector>

#include "platform/math/vector3.h"

namespace vel {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

// One point of a contact, seen from the receiving side.
struct ContactPoint {
  Vector3 point;         // world space, midway between the two surfaces
  Vector3 normal;        // unit, pointing from the other collider toward this one
  float separation = 0;  // negative while the shapes overlap
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
};

// A contact between one of our colliders and another, as given to OnCollisionEnter/Stay/Exit.
// The pointers are valid for the duration of the callback.
struct Collision {
  Collider* collider = nullptr;      // the other collider
  GameObject* gameObject = nullptr;  // the other body's object, or the other collider's own object when static
  Transform* transform = nullptr;    // that object's transform (its root() gives the tag of the whole)
  Rigidbody* rigidbody = nullptr;    // the other body, null for a static collider
  Collider* thisCollider = nullptr;  // our collider in this contact
  // The other side's velocity minus ours at the contact, as they approached (before this step solved it).
  Vector3 relativeVelocity;
  // Total impulse the contact applied to us during the step.
  Vector3 impulse;
  // At least one point for enter and stay; exit repeats the last points seen.
  std::vector<ContactPoint> contacts;

  int contactCount() const { return static_cast<int>(contacts.size()); }
  const ContactPoint& GetContact(int index) const { return contacts.at(static_cast<size_t>(index)); }
};

}  // namespace vel
