// Contacts between creatures: a player's attack starts a fight, a pinned meat eater feeds on a
// carcass, and a touch by an attacking creature bites. Every contact is also remembered for the
// obstacle avoidance and head aim of the autonomous behaviour.
#include <array>
#include <cmath>

#include "creature/creature.h"
#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/collision.h"

namespace vel {

namespace {

// Steps of bite immunity after a bite, and after being eaten as a carcass.
constexpr float kBiteImmunity = 10;
constexpr float kCarcassImmunity = 50;
// Steps a fight or flight answer lasts.
constexpr float kFightSteps = 500;

float Clamp100(float v) { return Mathf::Clamp(v, 0.0f, 100.0f); }

bool StartsWith(const std::string& text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }

// The first contact point (a contact always brings one; the other body's position otherwise).
Vector3 FirstPoint(const Collision& col) {
  if (!col.contacts.empty()) return col.contacts.front().point;
  return col.transform ? col.transform->position() : Vector3::zero;
}

// An audio clip field of a species controller, by name; null when the species has none.
const Asset<AudioClip>* ClipField(Component& controller, std::string_view name) {
  FieldFinder<Asset<AudioClip>> finder(name);
  controller.Visit(finder);
  return finder.found;
}

}  // namespace

void Creature::ManageCollision(const Collision& col, const std::vector<Ref<AudioSource>>& source,
                               const Asset<AudioClip>&, const Asset<AudioClip>&, const Asset<AudioClip>&,
                               const Asset<AudioClip>&) {
  GameObject* o = col.gameObject;
  if (!o) return;

  if (o->transform().root().gameObject().CompareTag("Creature")) {
    Creature* other = ComponentOf(o, contactCreature_);
    if (!other) return;
    objCOL = o;

    // The player's attack starts a fight.
    if (!useAI && onAttack) {
      objTGT = o;
      behaviorCount = kFightSteps;
      other->SetBehaviorFromAttack(this, specie);
      behavior = other->specie == specie ? "Contest" : "Battle";
    }

    // A pinned meat eater feeds on a carcass.
    if (other->isDead && !herbivorous && isConstrained) {
      Debug::Log("Comiendo cadáver: " + o->name());
      other->Hurt(1);
      other->SpawnBlood(FirstPoint(col));
      other->lastHit = kCarcassImmunity;
      food = Clamp100(food + 0.05f);
      if (water < 25) water = Clamp100(water + 0.05f);
      if (!source.empty() && source[0]) {
        source[0]->pitch = engine().random().Range(0.8f, 1.2f);
        source[0]->Play();
      }
      Debug::Log("Cadáver comido. Vida del cadáver: {0}, Mi comida: {1}", other->health, food);
      return;
    }

    // A bite by an attacking creature.
    if (lastHit == 0 && other->onAttack) {
      Debug::Log("PROCESANDO DAÑO: " + gameObject().name() + " recibe ataque de " + o->name());
      TakeDamage(FirstPoint(col), col.collider ? col.collider->name() : std::string(), other);
    }

    if (objTGT.get() == o) return;
    if (other->Head) {
      lookTGT = other->Head->position();
    } else {
      Debug::LogWarningOnce(
          this, "other-head",
          Format("[Creature] {0}: {1} has no head bone; not looked at", gameObject().name(), o->name()));
    }
  } else {
    if (objTGT.get() == o) return;
    objCOL = o;
  }
  posCOL = FirstPoint(col);
}

BiteStrength BiteStrength::Of(const Creature& attacker, const Creature& victim, float factor) {
  BiteStrength b;
  // A missing body takes the other's mass, so the masses then cancel.
  b.attackerMass = attacker.body ? attacker.body->mass() : victim.body ? victim.body->mass() : 1.0f;
  b.victimMass = victim.body ? victim.body->mass() : b.attackerMass;
  // Sizes below zero never come from the size operations; a creature not yet started has none.
  b.sizeRatio = attacker.size > 0 && victim.size > 0 ? attacker.size / victim.size : 1.0f;
  const float strength = b.attackerMass * attacker.damageMultiplier * factor * b.sizeRatio;
  const float resistance = b.victimMass * victim.armorMultiplier;
  // No armour (or no mass) resists nothing: the cap, unless the attacker brings no strength.
  float d = resistance > 0 ? strength / resistance : (strength > 0 ? 100.0f : 0.0f);
  if (std::isnan(d)) d = 0;
  b.damage = Mathf::Clamp(d, 0.5f, 100.0f);
  return b;
}

void Creature::SetBehaviorFromAttack(Creature* attacker, const std::string& attackerSpecie) {
  if (!attacker) return;
  // A carcass does not answer: a fight timer written now would restart its removal countdown.
  if (isDead) return;
  objTGT = &attacker->gameObject();
  behaviorCount = kFightSteps;
  if (attackerSpecie == specie)
    behavior = "Contest";
  else
    behavior = canAttack ? "Battle" : "ToFlee";
}

void Creature::TakeDamage(Vector3 hitPoint, const std::string& hitCollider, Creature* attacker) {
  const std::string& name = gameObject().name();
  if (isDead || lastHit > 0) {
    Debug::Log("Daño rechazado en {0}: isDead={1}, lastHit={2}", name, isDead, lastHit);
    return;
  }

  float d = 10;
  if (attacker) {
    const BiteStrength b = BiteStrength::Of(*attacker, *this, 5);
    d = b.damage;
    Debug::Log("CÁLCULO DE DAÑO: Atacante={0} (Masa:{1:F1}, DmgMult:{2:F2}, Tamaño:{3:F2})",
               attacker->gameObject().name(), b.attackerMass, attacker->damageMultiplier, attacker->size);
    Debug::Log("VÍCTIMA: {0} (Masa:{1:F1}, ArmorMult:{2:F2}, Tamaño:{3:F2})", name, b.victimMass, armorMultiplier,
               size);
    Debug::Log("RATIO DE TAMAÑO: {0:F2} | DAÑO FINAL: {1:F1}", b.sizeRatio, d);
  }

  SpawnBlood(hitPoint);

  // Knock-back away from the biter, for this step.
  if (!isInWater && attacker && body) {
    const Vector3 u = (transform().position() - attacker->transform().position()).normalized();
    const float m = attacker->body ? attacker->body->mass() : body->mass();
    body->AddForce(u * m * 0.25f, ForceMode::Acceleration);
  }

  lastHit = kBiteImmunity;

  if (!source.empty()) {
    if (source[0]) source[0]->pitch = engine().random().Range(1.0f, 1.5f);
    if (typeName() == "RapLP") PlayRapHitSounds(hitCollider);
  }

  const float dealt = StartsWith(hitCollider, "jaw") || !herbivorous ? d : d / 10;
  ApplyDamageWithGrowthSystem(dealt);
  Debug::Log("{0} recibió {1:F1} de daño. Vida restante: {2:F1}", name, d, health);
}

void Creature::PlayRapHitSounds(const std::string& hitCollider) {
  if (source.empty()) return;
  Random& random = engine().random();
  static constexpr std::array<std::string_view, 4> kVoices{"Rap1", "Rap2", "Rap3", "Rap6"};
  const Asset<AudioClip>* voice = ClipField(*this, kVoices[static_cast<size_t>(random.Range(0, 4))]);
  if (voice && *voice && source[0]) source[0]->PlayOneShot(*voice, 1);
  if (source.size() >= 2 && source[1]) {
    const char* hit = StartsWith(hitCollider, "jaw") ? "Hit_jaw" : hitCollider == "head" ? "Hit_head" : "Hit_tail";
    if (const Asset<AudioClip>* clip = ClipField(*this, hit)) source[1]->PlayOneShot(*clip, random.Range(0.1f, 0.4f));
  }
}

void Creature::SpawnBlood(Vector3 position) {
  if (!bloodParticle) return;
  GameObject& blood = engine().Instantiate(*bloodParticle, position, Quaternion::Euler(-90, 0, 0));
  const float s = boxscale.z / 10;
  blood.transform().SetLocalScale(Vector3(s, s, s));
  engine().Destroy(&blood, 1);
}

}  // namespace vel
