/*
 * Holds the calls that game code makes on a body until the physics world steps. Velocities go
 * straight to the Bullet body, while forces, mass, centre of mass and move targets wait in
 * BodyState as sums, values or dirty flags. Position and rotation live in the Transform, so
 * reading them here needs nothing from Bullet. The Bullet body is built in the constructor, joins
 * the world in OnEnable and leaves it in OnDisable or, at the latest, in the destructor.
 */
#include "platform/physics/rigidbody.h"

#include <cmath>

#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/physics/bullet_bridge.h"

namespace vel {

// Looks at the sums, not at the calls: forces of (1, 0, 0) and (-1, 0, 0) in the same mode cancel
// and count as nothing pending.
bool BodyState::HasPendingForces() const {
  const Vector3 z = Vector3::zero;
  return !(force == z && acceleration == z && impulse == z && velocityChange == z && torque == z &&
           angularAcceleration == z && angularImpulse == z && angularVelocityChange == z);
}

void BodyState::ClearForces() {
  force = acceleration = impulse = velocityChange = Vector3::zero;
  torque = angularAcceleration = angularImpulse = angularVelocityChange = Vector3::zero;
}

Rigidbody::Rigidbody() : state_(std::make_unique<BodyState>()) {
  BodyState& s = *state_;
  // Made before the construction info, which takes a raw pointer to it; BodyState owns both the
  // shape and the body.
  s.solid = std::make_unique<CompoundShape>();
  btRigidBody::btRigidBodyConstructionInfo info(s.mass, nullptr, s.solid.get(), btVector3(0.1f, 0.1f, 0.1f));
  info.m_friction = 0.6f;
  info.m_linearDamping = 0;  // drag is applied by the world with its own formula
  info.m_angularDamping = 0;
  s.body = std::make_unique<btRigidBody>(info);
  s.body->setUserIndex(static_cast<int>(ObjectKind::Body));
  // With the user index giving the kind, this lets code that holds a Bullet object get back to its
  // Rigidbody.
  s.body->setUserPointer(this);
  s.body->setGravity(btVector3(0, 0, 0));  // gravity too is integrated by the world
  // Without this flag Bullet replaces the zero gravity above with the world's own when the body is
  // added.
  s.body->setFlags(s.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
}

Rigidbody::~Rigidbody() {
  // The world must let go of the Bullet body before state_ frees it.
  if (state_->world) state_->world->RemoveBody(*this);
  Debug::ForgetOnce(this);  // a later body at this address may warn again
}

float Rigidbody::mass() const { return state_->mass; }

void Rigidbody::SetMass(float value) {
  // The negated test also refuses NaN, which fails every comparison; isfinite then refuses
  // infinity.
  if (!(value > 0) || !std::isfinite(value)) {
    Debug::LogWarning("Rigidbody on \"{0}\": mass must be above 0, {1} ignored", gameObject().name(), value);
    return;
  }
  if (value == state_->mass) return;
  state_->mass = value;
  // Bullet is not told here; the flag marks its mass as out of date.
  state_->massDirty = true;
}

Vector3 Rigidbody::velocity() const { return FromBt(state_->body->getLinearVelocity()); }

void Rigidbody::SetVelocity(const Vector3& v) {
  state_->body->setLinearVelocity(ToBt(v));
  // Bullet does not move a sleeping body, so the new velocity would have no effect without this.
  // The true wakes a kinematic body as well.
  state_->body->activate(true);
}

Vector3 Rigidbody::angularVelocity() const { return FromBt(state_->body->getAngularVelocity()); }

void Rigidbody::SetAngularVelocity(const Vector3& w) {
  state_->body->setAngularVelocity(ToBt(w));
  state_->body->activate(true);
}

Vector3 Rigidbody::GetPointVelocity(const Vector3& worldPoint) const {
  // Adds the spin's share, w x r. With w = (0, 2, 0) and a point (1, 0, 0) from the centre of
  // mass, that is (0, 0, -2).
  return velocity() + Vector3::Cross(angularVelocity(), worldPoint - worldCenterOfMass());
}

Vector3 Rigidbody::centerOfMass() const { return state_->centerOfMass(); }

void Rigidbody::SetCenterOfMass(const Vector3& local) {
  state_->customCenterOfMass = local;
  // Bullet keeps a body's origin at its centre of mass, so the shape has to be placed again around
  // the new one.
  state_->shapeDirty = true;
}

void Rigidbody::ResetCenterOfMass() {
  state_->customCenterOfMass.reset();
  state_->shapeDirty = true;
}

Vector3 Rigidbody::worldCenterOfMass() const {
  return transform().position() + transform().rotation() * centerOfMass();
}

Vector3 Rigidbody::position() const { return transform().position(); }
void Rigidbody::SetPosition(const Vector3& p) { transform().SetPosition(p); }
Quaternion Rigidbody::rotation() const { return transform().rotation(); }
void Rigidbody::SetRotation(const Quaternion& q) { transform().SetRotation(q); }

void Rigidbody::MovePosition(const Vector3& p) {
  // Only the target is stored, so of several calls before a step the last one counts.
  state_->movePosition = p;
  state_->body->activate(true);
}

void Rigidbody::MoveRotation(const Quaternion& q) {
  state_->moveRotation = q.normalized();
  state_->body->activate(true);
}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
  BodyState& s = *state_;
  // The modes need separate sums because each becomes velocity by its own formula. At mass 2 and a
  // 0.02 s step, 10 as Force adds 0.1 to the speed, and 10 as Impulse adds 5.
  switch (mode) {
    case ForceMode::Force: s.force += force; break;
    case ForceMode::Acceleration: s.acceleration += force; break;
    case ForceMode::Impulse: s.impulse += force; break;
    case ForceMode::VelocityChange: s.velocityChange += force; break;
  }
  // A zero force does not wake the body, so code that adds one every frame still lets it sleep.
  if (force != Vector3::zero) s.body->activate(true);
}

void Rigidbody::AddRelativeForce(const Vector3& force, ForceMode mode) { AddForce(rotation() * force, mode); }

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
  BodyState& s = *state_;
  switch (mode) {
    case ForceMode::Force: s.torque += torque; break;
    case ForceMode::Acceleration: s.angularAcceleration += torque; break;
    case ForceMode::Impulse: s.angularImpulse += torque; break;
    case ForceMode::VelocityChange: s.angularVelocityChange += torque; break;
  }
  if (torque != Vector3::zero) s.body->activate(true);
}

void Rigidbody::AddForceAtPosition(const Vector3& force, const Vector3& position, ForceMode mode) {
  AddForce(force, mode);
  // An arm of (1, 0, 0) and a force of (0, 10, 0) give a torque of (0, 0, 10). A force through the
  // centre of mass gives none.
  AddTorque(Vector3::Cross(position - worldCenterOfMass(), force), mode);
}

void Rigidbody::Sleep() {
  btRigidBody& b = *state_->body;
  b.setLinearVelocity(btVector3(0, 0, 0));
  b.setAngularVelocity(btVector3(0, 0, 0));
  // Forces queued before this call would otherwise still act on the body after it was put to rest.
  state_->ClearForces();
  // A body that may never deactivate is stopped but keeps its state, so IsSleeping stays false for
  // it.
  if (b.getActivationState() != DISABLE_DEACTIVATION) b.setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() { state_->body->activate(true); }

bool Rigidbody::IsSleeping() const { return state_->body->getActivationState() == ISLAND_SLEEPING; }

void Rigidbody::Visit(FieldVisitor& v) {
  // The visitor works on a copy so that a written mass passes through SetMass, with its range
  // check and dirty flag.
  float m = state_->mass;
  v("mass", m);
  if (m != state_->mass) SetMass(m);
  v("drag", drag);
  v("angularDrag", angularDrag);
  v("useGravity", useGravity);
  v("isKinematic", isKinematic);
  v("constraints", constraints);
  v("maxDepenetrationVelocity", maxDepenetrationVelocity);
  v("maxAngularVelocity", maxAngularVelocity);
  v("sleepThreshold", sleepThreshold);
  // A centre written by data is used as given; otherwise the flag chooses.
  bool automatic = !state_->customCenterOfMass;
  // Kept to tell whether the visitor wrote a new centre. If it did, that centre is fixed even when
  // the flag says automatic. If only the flag changed, turning it on drops the custom centre, and
  // turning it off freezes the current one.
  const Vector3 before = centerOfMass();
  Vector3 com = before;
  v("automaticCenterOfMass", automatic);
  v("centerOfMass", com);
  if (!(com == before))
    SetCenterOfMass(com);
  else if (automatic && state_->customCenterOfMass)
    ResetCenterOfMass();
  else if (!automatic && !state_->customCenterOfMass)
    SetCenterOfMass(com);
}

void Rigidbody::OnEnable() {
  if (auto* world = engine().GetModule<PhysicsWorld>())
    world->AddBody(*this);
  else
    Debug::LogWarningOnce(&engine(), "physics.noworld",
                          "Rigidbodies need the physics world (RegisterPhysics); none found");
}

void Rigidbody::OnDisable() {
  if (state_->world) state_->world->RemoveBody(*this);
}

}  // namespace vel
