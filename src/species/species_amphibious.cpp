// The medium of the sprawling swimmer: it walks on land like the other land species and, once
// submerged, swims by the "Move" parameter along its Root bone with a body pitch that follows
// "Pitch". Its table's `swim` gives the pushes.
#include <algorithm>

#include "creature/creature_params.h"
#include "platform/animation/animator.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/terrain.h"
#include "species/species_controller.h"

namespace vel {

void SpeciesController::AmphibiousMedium(const Vector3& rootRight) {
  const float ease = Mathf::Clamp01(ang_T);
  // Only the kit's camera reads the flag; it holds while submerged and no longer.
  isOnLevitation = isInWater;
  if (isInWater) {
    if (body) {
      body->drag = 1;
      body->angularDrag = 1;
    }
    if (health != 0 && anm) {
      const auto& swim = table_->swim;
      const std::string_view state = OnAnm.name;
      const bool keepsPitch = !swim.keepsPitchIn.empty() && state.size() > table_->prefix.size() &&
                              state.substr(table_->prefix.size() + 1) == swim.keepsPitchIn;
      if (!keepsPitch) pitch += (90 * anm->GetFloat(CreatureParam::Pitch) - pitch) * ease;
      const int move = anm->GetInteger(CreatureParam::Move);
      const SpeciesTable::SwimPush* chosen = &swim.otherwise;
      for (const auto& p : swim.byMove)
        if (p.move == move) chosen = &p;
      Vector3 along;
      switch (chosen->along) {
        case SpeciesTable::SwimPush::Along::Root: along = rootRight; break;
        case SpeciesTable::SwimPush::Along::HeadUp: along = Head ? Head->up() : transform().up(); break;
        case SpeciesTable::SwimPush::Along::None: break;
      }
      // A negative force pushes against the axis.
      const float force = chosen->force;
      Move(force < 0 ? -along : along, force < 0 ? -force : force, false);
    }
    if (anm) anm->SetBool(CreatureParam::OnGround, false);
    return;
  }
  if (body) {
    body->drag = 4;
    body->angularDrag = 4;
  }
  if (isOnGround) {
    ApplyYPos();
    if (anm) anm->SetBool(CreatureParam::OnGround, true);
    pitch += (0 - pitch) * ease;
  } else {
    ApplyGravity(table_->gravity);
  }
}

void SpeciesController::KeepOnTerrain() {
  if (!t || !body) return;
  // A chase or a flight point at the very edge of the world drives a walker on past it, where
  // nothing holds it up: it stops at the edge instead, a metre inside.
  constexpr float kMargin = 1;
  const Vector3 from = t->position(), to = from + t->size();
  Vector3 p = transform().position();
  Vector3 v = body->velocity();
  bool held = false;
  auto hold = [&](float& at, float& speed, float low, float high) {
    if (at < low + kMargin && speed < 0) speed = 0, held = true;
    if (at > high - kMargin && speed > 0) speed = 0, held = true;
    const float inside = std::clamp(at, low + kMargin, high - kMargin);
    if (inside != at && (at < low || at > high)) at = std::clamp(at, low, high), held = true;
  };
  hold(p.x, v.x, from.x, to.x);
  hold(p.z, v.z, from.z, to.z);
  if (!held) return;
  body->SetVelocity(v);
  if (p != transform().position()) transform().SetPosition(p);
}

}  // namespace vel
