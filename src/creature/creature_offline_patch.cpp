/*
 * Decides whether a creature is played or autonomous, and turns collisions between two creatures
 * into bites. Awake finds the creature and Start settles its role. OnCollisionEnter then tests
 * both directions and passes each valid bite to ApplyOfflineDamage, which adds blood, a push, the
 * immunity, a sound and finally the damage. The victim's lastHit links these steps: a bite lands
 * only while it is zero, and sets it.
 */
#include "creature/creature_offline_patch.h"

#include "creature/creature.h"
#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/collision.h"

namespace vel {

namespace {

// Matches only at the very start: "jaw0" passes for the prefix "jaw", "lower_jaw" does not.
bool StartsWith(const std::string& text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }

// A missing collider yields an empty name, which the jaw rule treats as no jaw.
std::string NameOf(const Collider* c) { return c ? c->name() : std::string(); }

// Another creature than `self` that already is the local player.
bool AnotherLocalPlayer(const Engine& engine, const Creature& self) {
  for (const Creature* c : engine.FindObjectsOfType<Creature>())
    if (c != &self && c->isLocalPlayer) return true;
  return false;
}

}  // namespace

void CreatureOfflinePatch::Awake() {
  creature = GetComponent<Creature>();
  if (!creature) {
    Debug::LogError("[CreatureOfflinePatch] No se encontró componente Creature!");
    SetEnabled(false);
  }
}

void CreatureOfflinePatch::Start() {
  if (!creature) return;
  Creature& c = *creature;
  bool player = isPlayerControlled;
  // When two creatures ask for the role, the one whose Start runs first gets it, because its flag
  // is already set when the second one looks.
  if (player && AnotherLocalPlayer(engine(), c)) {
    Debug::LogWarning("[OfflinePatch] " + gameObject().name() +
                      ": another creature is the local player already; this one stays autonomous");
    player = false;
  }
  c.isLocalPlayer = player;
  c.useAI = !player;
  if (debugMode)
    Debug::Log("[OfflinePatch] " + gameObject().name() +
               (player ? " configurado como JUGADOR local" : " configurado como IA"));
}

void CreatureOfflinePatch::OnCollisionEnter(const Collision& col) {
  if (!creature || !col.gameObject) return;
  // The tag is read at the root of the hierarchy, but the Creature below is taken from the touched
  // object itself.
  if (!col.gameObject->transform().root().gameObject().CompareTag("Creature")) return;
  Creature* other = col.gameObject->GetComponent<Creature>();
  Creature& self = *creature;
  if (!other || other == &self) return;
  const Vector3 point = col.contacts.empty() ? col.gameObject->transform().position() : col.contacts.front().point;

  // The jaw rule looks at the biter's collider: ours when we bite, the other's when it does.
  if (self.onAttack && !other->isDead && other->lastHit == 0) {
    ApplyOfflineDamage(*other, self, NameOf(col.thisCollider), point);
    if (debugMode) Debug::Log("[OfflinePatch] " + gameObject().name() + " atacó a " + other->gameObject().name());
  }
  // Not an else: if both are attacking, one touch can hurt both, as each direction checks its own
  // victim's immunity.
  if (other->onAttack && !self.isDead && self.lastHit == 0) {
    ApplyOfflineDamage(self, *other, NameOf(col.collider), point);
    if (debugMode) Debug::Log("[OfflinePatch] " + other->gameObject().name() + " atacó a " + gameObject().name());
  }
}

void CreatureOfflinePatch::ApplyOfflineDamage(Creature& victim, Creature& attacker, const std::string& hitCollider,
                                              Vector3 hitPoint) {
  // Repeats the caller's checks because this method is public and can be called directly.
  if (victim.isDead || victim.lastHit > 0) return;

  const BiteStrength b = BiteStrength::Of(attacker, victim, 1);
  const float d = b.damage;
  const float mA = b.attackerMass, mV = b.victimMass, r = b.sizeRatio;
  if (debugMode)
    Debug::Log("[OfflinePatch] Daño calculado: {0:F1} (Atacante masa:{1:F1}, Víctima masa:{2:F1}, Ratio tamaño:{3:F2})",
               d, mA, mV, r);

  victim.SpawnBlood(hitPoint);

  if (!victim.isInWater && victim.body) {
    const Vector3 u = victim.transform().position() - attacker.transform().position();
    // Two creatures at almost the same spot have no usable direction between them, so the push
    // becomes zero.
    const Vector3 away = u.magnitude() < 0.00001f ? Vector3::zero : u.normalized();
    // Acceleration mode ignores the mass of the victim's body, so the push grows with mA alone: an
    // mA of 8 gives 2.
    victim.body->AddForce(away * mA * 0.25f, ForceMode::Acceleration);
  }

  victim.lastHit = kImmunity;
  PlayDamageSound(victim, hitCollider);

  // Only a herbivorous victim hit by something other than a jaw gets the reduced damage: a d of 30
  // becomes 3.
  const float dealt = StartsWith(hitCollider, "jaw") || !victim.herbivorous ? d : d / 10;
  ApplyDamageToCreature(victim, dealt);
}

void CreatureOfflinePatch::PlayDamageSound(Creature& victim, const std::string& hitCollider) {
  if (victim.source.empty()) return;
  AudioSource* voice = victim.source[0].get();
  // The pitch is set before the type is checked, so it also changes on the first source of a
  // RapLP, whose sounds are played by PlayRapHitSounds.
  if (voice) voice->pitch = engine().random().Range(1.0f, 1.5f);
  if (victim.typeName() != "RapLP") {
    if (voice) voice->Play();
    return;
  }
  victim.PlayRapHitSounds(hitCollider);
}

void CreatureOfflinePatch::ApplyDamageToCreature(Creature& victim, float damage) {
  // Must come before the log, which reports the health left after the hit.
  victim.Hurt(damage);
  if (debugMode)
    Debug::Log("[OfflinePatch] {0} recibió {1:F1} de daño. Vida restante: {2:F1}", victim.gameObject().name(), damage,
               victim.health);
}

}  // namespace vel
