#pragma once

#include <memory>

#include "platform/core/component.h"
#include "platform/math/quaternion.h"
#include "platform/math/vector3.h"

namespace vel {

struct BodyState;

// How AddForce and AddTorque change the motion. All four accumulate and act at the next step.
enum class ForceMode {
  Force,           // mass-scaled, over the step: dv = F / m * dt
  Acceleration,    // over the step, mass ignored: dv = a * dt
  Impulse,         // mass-scaled, at once: dv = J / m
  VelocityChange,  // at once, mass ignored: dv = v
};

// Bits of Rigidbody::constraints (world axes).
struct RigidbodyConstraints {
  static constexpr int None = 0;
  static constexpr int FreezePositionX = 2;
  static constexpr int FreezePositionY = 4;
  static constexpr int FreezePositionZ = 8;
  static constexpr int FreezeRotationX = 16;
  static constexpr int FreezeRotationY = 32;
  static constexpr int FreezeRotationZ = 64;
  static constexpr int FreezePosition = 14;
  static constexpr int FreezeRotation = 112;
  static constexpr int FreezeAll = 126;
};

// A simulated body. Its shape is the colliders on its object and on descendants that have no
// body of their own. Each fixed step: forces and gravity change the velocity, drag divides it
// (v /= 1 + drag * dt, angular likewise), then contacts are solved and the pose is written to
// the Transform. Moving the Transform from code teleports the body at the next step.
// A step that leaves the body with a non-finite or runaway velocity or pose is undone: the body
// goes back to rest at its pose before that step (logged once per body).
class Rigidbody final : public Component {
public:
  Rigidbody();
  ~Rigidbody() override;

  // Read every step.
  float drag = 0;
  float angularDrag = 0.05f;
  bool useGravity = true;
  bool isKinematic = false;  // moved only by code (MovePosition or its Transform)
  int constraints = RigidbodyConstraints::None;
  float maxDepenetrationVelocity = 10;  // fastest separation out of an overlap, m/s
  float maxAngularVelocity = 7;         // radians per second; faster spin is cut to this after forces and contacts
  float sleepThreshold = 0.005f;        // kinetic energy per unit mass below which it may sleep

  float mass() const;
  // Refuses a value that is not above zero (one log line) and keeps the old mass.
  void SetMass(float value);

  Vector3 velocity() const;
  void SetVelocity(const Vector3& v);  // wakes the body
  Vector3 angularVelocity() const;     // radians per second
  void SetAngularVelocity(const Vector3& w);
  Vector3 GetPointVelocity(const Vector3& worldPoint) const;

  // Centre of mass in the body's frame (not scaled). Follows the colliders until set.
  Vector3 centerOfMass() const;
  void SetCenterOfMass(const Vector3& local);
  void ResetCenterOfMass();
  Vector3 worldCenterOfMass() const;

  // The pose is the Transform's; setting it teleports the body.
  Vector3 position() const;
  void SetPosition(const Vector3& p);
  Quaternion rotation() const;
  void SetRotation(const Quaternion& q);
  // Moves to the pose during the next step; a kinematic body pushes what is in the way.
  void MovePosition(const Vector3& p);
  void MoveRotation(const Quaternion& q);

  void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
  void AddRelativeForce(const Vector3& force, ForceMode mode = ForceMode::Force);
  void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(const Vector3& force, const Vector3& position, ForceMode mode = ForceMode::Force);

  // A sleeping body does not move until a force, a velocity, a teleport or a contact wakes it.
  void Sleep();
  void WakeUp();
  bool IsSleeping() const;

  void Visit(FieldVisitor& v) override;
  bool HearsPhysicsMessages() const override { return false; }
  void OnEnable() override;
  void OnDisable() override;

  BodyState& state() const { return *state_; }

private:
  std::unique_ptr<BodyState> state_;
};

}  // namespace vel
