/*
 * Turns a touch by the local player's creature into one unit of mission progress. The trigger
 * handler filters out other touches, then the pick-up marks the item, reports to the mission
 * system, makes the effect and asks the engine to destroy the item.
 */
#include "progression/mission_collectable.h"

#include "creature/creature.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "progression/mission_system.h"

namespace vel {

void MissionCollectable::Visit(FieldVisitor& v) {
  v("missionSystem", missionSystem);
  v("missionId", missionId);
  v("collectEffect", collectEffect);
}

void MissionCollectable::OnTriggerEnter(Collider& other) {
  if (collected_) return;
  // The creature may sit above the collider (colliders on child bones), or own its body.
  GameObject& touched = other.attachedRigidbody() ? other.attachedRigidbody()->gameObject() : other.gameObject();
  const Creature* creature = touched.GetComponentInParent<Creature>();
  if (!creature || !creature->isLocalPlayer) return;
  Collect();
}

void MissionCollectable::Collect() {
  if (collected_) return;
  // Set before the report, so a Collect reached again from a progress handler returns at once.
  collected_ = true;
  if (missionSystem) missionSystem->UpdateMissionProgress(missionId, 1);
  if (collectEffect) engine().Instantiate(*collectEffect.get(), transform().position(), Quaternion::identity);
  engine().Destroy(&gameObject());
}

}  // namespace vel
