#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/math/vector3.h"

namespace vel {

class Creature;

// An optional add-on of a creature template: it fixes the creature's role when it starts and
// settles bites at the first touch of two creatures, in both directions, with a lighter damage
// rule than the core's and a longer immunity (50 steps), so that the core's contact handling
// does not bite again for the same touch. Without a Creature on its object it switches itself
// off.
class CreatureOfflinePatch : public Component {
public:
  static constexpr float kImmunity = 50;

  Ref<Creature> creature;
  // Off by default: a template asks for the player's role explicitly, and even then only one
  // creature holds it (a second becomes autonomous).
  bool isPlayerControlled = false;
  bool debugMode = false;

  void Awake() override;
  void Start() override;
  void OnCollisionEnter(const Collision& col) override;

  // One bite on `victim` by `attacker`: `hitCollider` names the attacker's touching collider.
  void ApplyOfflineDamage(Creature& victim, Creature& attacker, const std::string& hitCollider, Vector3 hitPoint);
  void PlayDamageSound(Creature& victim, const std::string& hitCollider);
  void ApplyDamageToCreature(Creature& victim, float damage);

  void Visit(FieldVisitor& v) override {
    v("creature", creature);
    v("isPlayerControlled", isPlayerControlled);
    v("debugMode", debugMode);
  }
};

}  // namespace vel
