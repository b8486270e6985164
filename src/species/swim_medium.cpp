// The swimming medium, shared by every swimmer: submerged a living swimmer steers itself along
// its body axis and tilts its body by "Pitch"; on the ground it is held like a walker; at the
// surface and in the air it is drawn down, so the surface works as a ceiling.
#include "creature/creature_params.h"
#include "platform/physics/rigidbody.h"
#include "species/species_controller.h"

namespace vel {

namespace {

void SetDrag(Rigidbody* body, float d) {
  if (!body) return;
  body->drag = d;
  body->angularDrag = d;
}

}  // namespace

bool SpeciesController::Holding() const {
  const std::string& name = OnAnm.name;
  const std::string_view prefix = table_->prefix;
  if (name.size() <= prefix.size() + 1 || name.compare(0, prefix.size(), prefix) != 0) return false;
  const std::string_view state = std::string_view(name).substr(prefix.size() + 1);
  for (std::string_view s : table_->swimming.holdStates)
    if (s == state) return true;
  return false;
}

// The push for "Move" under water, already reversed for an inverted swimmer.
Vector3 SpeciesController::SwimPush(int move) const {
  const SwimConstants& k = table_->swimming;
  const float s = k.inverts && onInvert ? -1.0f : 1.0f;
  Vector3 side;
  if (move == 10 || move == -10) {
    if (Head) {
      const Vector3 r = Head->right();
      side = r.magnitude() > 0.00001f ? r.normalized() : Vector3::zero;
    }
  }
  switch (move) {
    case 0: return Vector3::zero;
    case -1: return s * axis_ * k.back;
    case 1: return -s * axis_ * k.forward;
    case 10: return s * side * k.side;
    case -10: return -s * side * k.side;
    default: return -s * axis_ * k.fast;
  }
}

void SpeciesController::SwimMedium() {
  const SwimConstants& k = table_->swimming;
  const bool alive = health > 0;
  const float ease = Mathf::Clamp01(ang_T);
  const float wanted = anm ? anm->GetFloat(CreatureParam::Pitch) : 0.0f;
  if (isInWater) {
    SetDrag(body.get(), 1);
    if (alive && !Holding()) {
      if (!k.alwaysLeavesGround && anm) anm->SetBool(CreatureParam::OnGround, false);
      const float s = k.inverts && onInvert ? -1.0f : 1.0f;
      // The shelled swimmers turn toward their target orientation once more before Move does.
      if (k.inverts) transform().SetRotation(Quaternion::Lerp(transform().rotation(), normAng, ease));
      pitch += (s * 90 * wanted - pitch) * ease;
      const int move = anm ? anm->GetInteger(CreatureParam::Move) : 0;
      const Vector3 push = SwimPush(move);
      const float force = push.magnitude();
      Move(force > 0 ? push / force : Vector3::zero, force, false);
      isOnLevitation = true;
    }
    if (k.alwaysLeavesGround && anm) anm->SetBool(CreatureParam::OnGround, false);
    return;
  }
  if (isOnGround) {
    SetDrag(body.get(), 4);
    if (anm) anm->SetBool(CreatureParam::OnGround, true);
    ApplyYPos();
    return;
  }
  if (alive) {
    Move(Vector3::zero, 0, false);
    pitch += (90 * wanted - pitch) * ease;
  }
  if (k.alwaysLeavesGround && anm) anm->SetBool(CreatureParam::OnGround, false);
  onJump = true;
  SetDrag(body.get(), k.airDrag);
  ApplyGravity(1);
}

}  // namespace vel
