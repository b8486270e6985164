// The offline collision patch: the role it imposes at start, the bites of the first touch in
// both directions with the lighter rule and the longer immunity, and the victim's sounds.
#include <gtest/gtest.h>

#include "creature/creature_offline_patch.h"
#include "input_fixture.h"
#include "platform/physics/collision.h"
#include "platform/physics/sphere_collider.h"

namespace vel::test {
namespace {

// The creature must have a sphere collider on itself or a child, as the search result is
// dereferenced without a check.
Collider& ColliderOf(Creature& c) { return *c.gameObject().GetComponentInChildren<SphereCollider>(); }

// The contact as `self` hears it: the other's body, both colliders, one point between them.
Collision Touch(Creature& self, Creature& other) {
  Collision col;
  col.gameObject = &other.gameObject();
  col.transform = &other.transform();
  col.rigidbody = other.body.get();
  col.collider = &ColliderOf(other);
  col.thisCollider = &ColliderOf(self);
  const Vector3 mid = (self.transform().position() + other.transform().position()) * 0.5f;
  // The vector `up` has no sideways part, so a push along x cannot come from it alone; the
  // positions of the two bodies have to supply it.
  col.contacts.push_back(ContactPoint{mid, Vector3::up, 0, col.thisCollider, col.collider});
  return col;
}

TEST(OfflinePatch, ImposesTheRoleWhenItStarts) {
  struct Case {
    const char* name;
    std::optional<bool> isPlayerControlled;  // none: the component's default
    bool anotherLocalPlayer;
    bool local;
  };
  const std::vector<Case> cases = {
      {"the default is autonomous", std::nullopt, false, false},
      {"asked to be the player", true, false, true},
      {"asked to be autonomous, whatever a spawner set", false, false, false},
      {"a second player stays autonomous", true, true, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    PlayerWorld w;
    PlayerLP& c = w.Make({.name = "Patched"});
    // Both flags start as those of a player, the opposite of what three of the four cases expect,
    // so a patch that did nothing would fail them.
    c.isLocalPlayer = true;  // what a spawner may have set before the start
    c.useAI = false;
    if (k.anotherLocalPlayer) w.Make({.name = "Player", .position = {220, 62, 150}}).isLocalPlayer = true;
    CreatureOfflinePatch& patch = c.gameObject().AddComponent<CreatureOfflinePatch>();
    patch.debugMode = true;
    // Left alone in the first case, so that the component's own default is what gets tested.
    if (k.isPlayerControlled) patch.isPlayerControlled = *k.isPlayerControlled;
    LogCapture log(false);
    w.Start();
    EXPECT_EQ(c.isLocalPlayer, k.local);
    EXPECT_EQ(c.useAI, !k.local);
    EXPECT_TRUE(log.Contains(k.local ? "[OfflinePatch] Patched configurado como JUGADOR local"
                                     : "[OfflinePatch] Patched configurado como IA"));
    // Checked both ways: the warning has to appear when another local player exists and has to be
    // absent otherwise.
    EXPECT_EQ(log.ContainsSubstring(LogLevel::Warning, "another creature is the local player"), k.anotherLocalPlayer);
  }
}

TEST(OfflinePatch, WithoutACreatureItSwitchesItselfOff) {
  PlayerWorld w;
  GameObject& lone = w.engine.CreateGameObject("Lone");
  LogCapture log(false);
  // The capture is already open because the check runs while the component is being added; no
  // Start follows in this test.
  CreatureOfflinePatch& patch = lone.AddComponent<CreatureOfflinePatch>();
  EXPECT_TRUE(log.Contains(LogLevel::Error, "[CreatureOfflinePatch] No se encontró componente Creature!"));
  EXPECT_FALSE(patch.enabled());
  EXPECT_EQ(log.Count(LogLevel::Error), 1u);
}

// The second case puts the jaw on the victim and a tail on the attacker. The loss is still a
// tenth, which shows that the biter's collider decides and not the one that was hit.
TEST(OfflinePatch, TheFirstTouchBitesWithTheBitersCollider) {
  struct Case {
    const char* name;
    std::string attackerCollider, victimCollider;
    bool herbivore;
    float lost;
  };
  // Equal creatures: d = 1 (no factor 5); a plant eater takes a tenth unless a jaw bit it.
  const std::vector<Case> cases = {
      {"a jaw on a plant eater's flank", "jaw_lower", "flank", true, 1},
      {"a tail on a plant eater's jaw", "tail", "jaw", true, 0.1f},
      {"a tail on a meat eater", "tail", "flank", false, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    PlayerWorld w;
    PlayerLP& attacker = w.Make({.name = "Attacker", .collider = k.attackerCollider, .frozen = true});
    PlayerLP& victim =
        w.Make({.name = "Victim", .position = {203, 62, 150}, .collider = k.victimCollider, .frozen = true});
    CreatureOfflinePatch& patch = attacker.gameObject().AddComponent<CreatureOfflinePatch>();
    patch.isPlayerControlled = true;
    patch.debugMode = true;
    w.Start();
    victim.herbivorous = k.herbivore;
    attacker.onAttack = true;
    LogCapture log(false);
    // The handler is called directly with a contact built by hand, so the test has exactly one
    // touch and needs no physics step to produce it.
    patch.OnCollisionEnter(Touch(attacker, victim));
    // With equal masses the damage is 1, leaving 99. The plant eater hit by a tail takes 1 * 0.1
    // and keeps 99.9.
    EXPECT_NEAR(victim.health, 100 - k.lost, 1e-4f);
    EXPECT_EQ(victim.lastHit, CreatureOfflinePatch::kImmunity);
    EXPECT_EQ(attacker.health, 100) << "the victim did not attack";
    // The message gives the damage before the plant eater's reduction, so it reads 1.0 even in the
    // case that loses 0.1.
    EXPECT_TRUE(
        log.Contains("[OfflinePatch] Daño calculado: 1.0 (Atacante masa:1.0, Víctima masa:1.0, Ratio tamaño:1.00)"));
    EXPECT_TRUE(log.Contains("[OfflinePatch] Attacker atacó a Victim"));
    // The core's contact handling cannot bite again for the same touch.
    victim.TakeDamage(victim.transform().position(), "jaw", &attacker);
    // The second bite comes while `lastHit` still holds the immunity set by the first, so the
    // health must not change.
    EXPECT_NEAR(victim.health, 100 - k.lost, 1e-4f);
  }
}

TEST(OfflinePatch, BothAttackingBothAreBittenAndPushedApart) {
  PlayerWorld w;
  PlayerLP& a = w.Make({.name = "A", .position = {200, 62, 150}, .collider = "jaw"});
  PlayerLP& b = w.Make({.name = "B", .position = {203, 62, 150}, .collider = "jaw"});
  // The patch sits on A alone, so both bites and both pushes have to come from the single call
  // below.
  CreatureOfflinePatch& patch = a.gameObject().AddComponent<CreatureOfflinePatch>();
  w.Start();
  a.onAttack = b.onAttack = true;
  // Both bodies are stopped first, so the sign of each velocity after the step comes from the
  // push. They are not frozen here, as they must be free to move.
  a.body->SetVelocity(Vector3::zero);
  b.body->SetVelocity(Vector3::zero);
  patch.OnCollisionEnter(Touch(a, b));
  EXPECT_FLOAT_EQ(a.health, 99);
  EXPECT_FLOAT_EQ(b.health, 99);
  // The push shows in the velocities once the physics has stepped.
  w.Step();
  EXPECT_LT(a.body->velocity().x, 0) << "A is pushed west, away from B";
  EXPECT_GT(b.body->velocity().x, 0) << "B is pushed east, away from A";
}

TEST(OfflinePatch, IgnoresItselfUntaggedBodiesAndTheImmune) {
  PlayerWorld w;
  PlayerLP& a = w.Make({.name = "A", .collider = "jaw", .frozen = true});
  PlayerLP& b = w.Make({.name = "B", .position = {203, 62, 150}, .collider = "jaw", .frozen = true});
  CreatureOfflinePatch& patch = a.gameObject().AddComponent<CreatureOfflinePatch>();
  w.Start();
  a.onAttack = true;
  // The setup stays that of a valid jaw bite throughout, and each call breaks one condition: the
  // other body is the creature itself, then it lacks the tag, then it is still immune.
  patch.OnCollisionEnter(Touch(a, a));
  EXPECT_EQ(a.health, 100);
  b.gameObject().SetTag("Untagged");
  patch.OnCollisionEnter(Touch(a, b));
  EXPECT_EQ(b.health, 100);
  // The tag is put back before the immunity is set, so that the last call can be refused for the
  // immunity alone.
  b.gameObject().SetTag("Creature");
  b.lastHit = 3;
  patch.OnCollisionEnter(Touch(a, b));
  EXPECT_EQ(b.health, 100);
}

TEST(OfflinePatch, AVictimOfAnotherSpeciesRaisesItsOwnVoice) {
  PlayerWorld w;
  PlayerLP& a = w.Make({.name = "A", .collider = "jaw", .frozen = true});
  PlayerLP& b = w.Make({.name = "B", .position = {203, 62, 150}, .collider = "flank", .frozen = true});
  CreatureOfflinePatch& patch = a.gameObject().AddComponent<CreatureOfflinePatch>();
  w.Start();
  // The clip lasts 1 s, so the source is still playing when the test looks at it right after the
  // touch.
  b.source[0]->clip = Asset<AudioClip>(std::make_shared<AudioClip>(
      AudioClip{.name = "pain", .length = 1, .frequency = 44100, .channels = 1, .samples = {}}));
  a.onAttack = true;
  patch.OnCollisionEnter(Touch(a, b));
  EXPECT_TRUE(b.source[0]->isPlaying());
  // The pitch is checked as a range from 1 to 1.5, so the test does not depend on one exact value.
  EXPECT_GE(b.source[0]->pitch, 1.0f);
  EXPECT_LE(b.source[0]->pitch, 1.5f);
}

}  // namespace
}  // namespace vel::test
