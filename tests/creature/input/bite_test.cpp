// Bites between creatures: the damage rule, knock-back, blood, immunity, the answer to an
// attack, feeding on carcasses, the species' hit sounds and the contact bookkeeping, on the
// physics test world.
#include <gtest/gtest.h>

#include "input_fixture.h"
#include "platform/audio/audio_module.h"
#include "platform/log/format.h"
#include "platform/physics/sphere_collider.h"

namespace vel::test {
namespace {

// The spaces on both sides keep the match to the line that reports a bite taken and away from
// other lines that name the victim.
const std::string kBitten = " recibió ";

// Counts lines, not occurrences: a line that holds the fragment twice adds 1.
int CountContaining(const LogCapture& log, std::string_view fragment) {
  int n = 0;
  for (const LogLine& l : log.lines()) n += l.text.find(fragment) != std::string::npos ? 1 : 0;
  return n;
}

// Skips objects that are already marked for destruction but still listed, so a null result means
// that the object is gone or about to go. Of several with the name, the first in the engine's list
// is returned.
GameObject* FindNamed(Engine& engine, std::string_view name) {
  for (GameObject* g : engine.AllGameObjects())
    if (g->name() == name && !g->destroyRequested()) return g;
  return nullptr;
}

// ---------------------------------------------------------------- the damage rule

struct DamageCase {
  // The defaults describe two equal creatures and a jaw, the base case of 5 damage; a case names
  // only its differences. d and dealt are separate because the part that bites can lessen the loss
  // after d has been logged.
  const char* name;
  float massA = 1, massV = 1, kA = 1, kV = 1, sizeA = 1, sizeV = 1;
  std::string collider = "jaw";
  bool herbivore = false;
  bool withAttacker = true;
  bool victimBody = true;
  float d;      // the bite's damage, as logged
  float dealt;  // what the victim loses
};

TEST(BiteDamage, MassesMultipliersAndSizes) {
  // On a plant eater a part other than a jaw deals a tenth: d 5 becomes 0.5. A bite without an
  // attacker is a flat 10. Zero or negative armour gives the maximum of 100, unless the attacker's
  // side is zero as well, when the minimum of 0.5 holds. A victim of size 0 counts as size ratio
  // 1, and one without a body as mass ratio 1.
  const std::vector<DamageCase> cases = {
      {.name = "equal creatures, jaw", .d = 5, .dealt = 5},
      {.name = "equal, head on a meat eater", .collider = "head", .d = 5, .dealt = 5},
      {.name = "equal, tail on a plant eater", .collider = "tail", .herbivore = true, .d = 5, .dealt = 0.5f},
      {.name = "equal, a jaw on a plant eater", .collider = "jaw_lower", .herbivore = true, .d = 5, .dealt = 5},
      {.name = "heavy attacker is cut at 100", .massA = 1000, .massV = 10, .d = 100, .dealt = 100},
      {.name = "light attacker is raised to 0.5", .massA = 1, .massV = 1000, .d = 0.5f, .dealt = 0.5f},
      {.name = "twice the size", .sizeA = 2, .d = 10, .dealt = 10},
      {.name = "half the size", .sizeA = 0.5f, .d = 2.5f, .dealt = 2.5f},
      {.name = "damage multiplier", .kA = 3, .d = 15, .dealt = 15},
      {.name = "armour", .kV = 2, .d = 2.5f, .dealt = 2.5f},
      {.name = "all together",
       .massA = 4,
       .massV = 2,
       .kA = 1.5f,
       .kV = 3,
       .sizeA = 1.2f,
       .sizeV = 0.8f,
       .d = 7.5f,
       .dealt = 7.5f},
      {.name = "no attacker", .withAttacker = false, .d = 10, .dealt = 10},
      {.name = "no attacker, plant eater's side",
       .collider = "body",
       .herbivore = true,
       .withAttacker = false,
       .d = 10,
       .dealt = 1},
      // A victim without armour or mass resists nothing.
      {.name = "zero armour", .kV = 0, .d = 100, .dealt = 100},
      {.name = "zero armour, zero damage", .kA = 0, .kV = 0, .d = 0.5f, .dealt = 0.5f},
      {.name = "negative armour counts as none", .kV = -2, .d = 100, .dealt = 100},
      {.name = "zero damage", .kA = 0, .d = 0.5f, .dealt = 0.5f},
      {.name = "a victim not yet sized", .sizeV = 0, .d = 5, .dealt = 5},
      {.name = "a victim without a body", .massA = 10, .victimBody = false, .d = 5, .dealt = 5},
  };
  PlayerWorld w;
  PlayerLP& attacker = w.Make({.name = "Attacker", .position = {200, 62, 150}, .frozen = true});
  PlayerLP& victim = w.Make({.name = "Victim", .position = {205, 62, 150}, .frozen = true});
  // Shares the name "Victim" so that the expected log line is the same whichever of the two is
  // bitten.
  PlayerLP& bodiless = w.Make({.name = "Victim", .position = {210, 62, 150}, .withBody = false});
  w.Start();
  for (const DamageCase& k : cases) {
    SCOPED_TRACE(k.name);
    PlayerLP& v = k.victimBody ? victim : bodiless;
    // The creatures are shared by all cases, so everything a case can vary is written anew each
    // time, defaults included.
    attacker.body->SetMass(k.massA);
    if (v.body) v.body->SetMass(k.massV);
    attacker.damageMultiplier = k.kA;
    v.armorMultiplier = k.kV;
    attacker.size = k.sizeA;
    v.size = k.sizeV;
    v.herbivorous = k.herbivore;
    v.health = 100;
    // The bite before left lastHit at 10, and a value above 0 would refuse this one.
    v.lastHit = 0;

    LogCapture log(false);
    v.TakeDamage(v.transform().position(), k.collider, k.withAttacker ? &attacker : nullptr);
    EXPECT_NEAR(v.health, 100 - k.dealt, 1e-4f);
    EXPECT_EQ(v.lastHit, 10);
    // The line shows d but the life left after dealt. For the tail on a plant eater it reads 5.0
    // damage and 99.5 left.
    EXPECT_TRUE(log.Contains(Format("Victim recibió {0:F1} de daño. Vida restante: {1:F1}", k.d, 100 - k.dealt)));
    // The calculation lines describe both sides and are written only when there is an attacker.
    EXPECT_EQ(log.ContainsSubstring("CÁLCULO DE DAÑO"), k.withAttacker);
  }
}

TEST(BiteDamage, TheThreeCalculationLines) {
  PlayerWorld w;
  PlayerLP& attacker = w.Make({.name = "Attacker", .baseMass = 1000, .frozen = true});
  PlayerLP& victim = w.Make({.name = "Victim", .position = {205, 62, 150}, .baseMass = 10, .frozen = true});
  w.Start();
  // The ratio is 1000 / 10 * 1.25 = 125, so the damage would be 625 and is cut to 100, the
  // victim's whole life.
  attacker.damageMultiplier = 1.25f;
  LogCapture log(false);
  victim.TakeDamage(victim.transform().position(), "jaw", &attacker);
  for (const char* line :
       {"CÁLCULO DE DAÑO: Atacante=Attacker (Masa:1000.0, DmgMult:1.25, Tamaño:1.00)",
        "VÍCTIMA: Victim (Masa:10.0, ArmorMult:1.00, Tamaño:1.00)", "RATIO DE TAMAÑO: 1.00 | DAÑO FINAL: 100.0",
        "Victim recibió 100.0 de daño. Vida restante: 0.0"})
    EXPECT_TRUE(log.Contains(line)) << line;
}

TEST(BiteDamage, RefusedOnTheImmuneAndTheDead) {
  PlayerWorld w;
  PlayerLP& attacker = w.Make({.name = "Attacker", .frozen = true});
  PlayerLP& victim = w.Make({.name = "Victim", .position = {205, 62, 150}, .frozen = true});
  w.Start();
  // Any count above zero means that the last bite is too recent. The refused bite must not renew
  // it either, so it stays at 10.
  victim.lastHit = 10;
  {
    LogCapture log(false);
    victim.TakeDamage(victim.transform().position(), "jaw", &attacker);
    EXPECT_TRUE(log.Contains("Daño rechazado en Victim: isDead=False, lastHit=10"));
    EXPECT_EQ(victim.health, 100);
    EXPECT_EQ(victim.lastHit, 10);
  }
  victim.health = 0;
  victim.lastHit = 0;
  // The status update of this step turns health 0 into isDead. lastHit was cleared just before, so
  // death alone is the reason for the refusal.
  w.Step();
  ASSERT_TRUE(victim.isDead);
  LogCapture log(false);
  victim.TakeDamage(victim.transform().position(), "jaw", &attacker);
  EXPECT_TRUE(log.Contains("Daño rechazado en Victim: isDead=True, lastHit=0"));
  EXPECT_EQ(victim.lastHit, 0);
}

TEST(BiteDamage, GoesThroughTheGrowthComponent) {
  PlayerWorld w;
  PlayerLP& attacker = w.Make({.name = "Attacker", .frozen = true});
  PlayerLP& victim = w.Make({.name = "Victim", .position = {205, 62, 150}, .frozen = true});
  TestGrowth& g = victim.gameObject().AddComponent<TestGrowth>();
  // Links the component to its creature, without which the damage would go the direct route and
  // cut health to 100.
  g.creature = &victim;
  w.Start();
  victim.health = 250;  // above 100: only the growth component's maximum holds it
  victim.TakeDamage(victim.transform().position(), "jaw", &attacker);
  EXPECT_EQ(g.hurts, 1);
  EXPECT_FLOAT_EQ(g.hurt, 5);
  EXPECT_FLOAT_EQ(victim.health, 245);
}

// ---------------------------------------------------------------- knock-back and blood

TEST(BiteKnockBack, PushesTheVictimAwayFromTheBiterForOneStep) {
  struct Push {
    const char* name;
    Vector3 attackerOffset;  // from the victim
    bool attackerBody = true, withAttacker = true, inWater = false;
    Vector3 velocity;  // of the victim after the step
  };
  // 0.05 m/s. The victim's mass of 2 does not divide it, because the push is an acceleration and
  // not a force.
  const float dv = 10 * 0.25f * 0.02f;  // attacker mass 10, as an acceleration over one step
  // The direction runs from the biter to the victim at unit length. For the offset (0, 3, -4), of
  // length 5, that is (0, -0.6, 0.8), so the victim gains -0.03 down and 0.04 forward. Two
  // creatures in the same place have no direction between them, and there is no push.
  const std::vector<Push> cases = {
      {.name = "from the west", .attackerOffset = {-3, 0, 0}, .velocity = {dv, 0, 0}},
      {.name = "from above and behind", .attackerOffset = {0, 3, -4}, .velocity = {0, -0.6f * dv, 0.8f * dv}},
      {.name = "in water", .attackerOffset = {-3, 0, 0}, .inWater = true, .velocity = {0, 0, 0}},
      {.name = "no attacker", .attackerOffset = {-3, 0, 0}, .withAttacker = false, .velocity = {0, 0, 0}},
      {.name = "in the same place", .attackerOffset = {0, 0, 0}, .velocity = {0, 0, 0}},
      // Without the biter's body, the victim's own mass (2) sets the push.
      {.name = "a biter without a body",
       .attackerOffset = {-3, 0, 0},
       .attackerBody = false,
       .velocity = {2 * 0.25f * 0.02f, 0, 0}},
  };
  for (const Push& k : cases) {
    SCOPED_TRACE(k.name);
    PlayerWorld w;
    const Vector3 at{200, 62, 150};
    PlayerLP& victim = w.Make({.name = "Victim", .position = at, .baseMass = 2, .collider = ""});
    PlayerLP& attacker = w.Make({.name = "Attacker",
                                 .position = at + k.attackerOffset,
                                 .baseMass = 10,
                                 .withBody = k.attackerBody,
                                 .collider = "",
                                 .frozen = true});
    w.Start();
    victim.isInWater = k.inWater;
    // Drops whatever velocity the start steps may have left, so the value read afterwards is the
    // push alone.
    victim.body->SetVelocity(Vector3::zero);
    victim.TakeDamage(at, "jaw", k.withAttacker ? &attacker : nullptr);
    w.Step();
    EXPECT_LT(Vector3::Distance(victim.body->velocity(), k.velocity), 1e-5f) << victim.body->velocity();
    // A push that was applied again would double the velocity here; unchanged velocity shows that
    // it acted for one step only.
    w.Step();
    EXPECT_LT(Vector3::Distance(victim.body->velocity(), k.velocity), 1e-5f) << "no further push";
  }
}

TEST(BiteBlood, ACopyOfTheEffectPointingUpForOneSecond) {
  PlayerWorld w;
  PlayerLP& victim = w.Make({.name = "Victim"});
  PlayerLP& plain = w.Make({.name = "Plain", .position = {205, 62, 150}});
  GameObject& effect = w.engine.CreateGameObject("Blood");
  effect.SetActive(false);
  victim.bloodParticle = &effect;
  w.Start();
  // The copy's scale of 0.3 on each axis is a tenth of the 3 given here, not of the 1 on the other
  // axes.
  victim.boxscale = {1, 1, 3};

  const Vector3 point{200.5f, 62.5f, 150.25f};
  victim.TakeDamage(point, "jaw", nullptr);
  GameObject* blood = FindNamed(w.engine, "Blood(Clone)");
  ASSERT_NE(blood, nullptr);
  EXPECT_EQ(blood->transform().position(), point);
  EXPECT_LT(Vector3::Distance(blood->transform().forward(), Vector3::up), 1e-5f) << "forward points up";
  EXPECT_EQ(blood->transform().localScale(), Vector3(0.3f, 0.3f, 0.3f));

  // At 0.02 s a step, 45 steps are 0.9 s and the ten more below make 1.1 s, one check on each side
  // of the one-second life.
  w.Steps(45);
  EXPECT_NE(FindNamed(w.engine, "Blood(Clone)"), nullptr);
  w.Steps(10);
  EXPECT_EQ(FindNamed(w.engine, "Blood(Clone)"), nullptr) << "gone a second later";

  // Counting all objects catches a stray copy under any name, which a search for the blood's name
  // would miss.
  const size_t objects = w.engine.AllGameObjects().size();
  plain.TakeDamage(point, "jaw", nullptr);
  EXPECT_EQ(w.engine.AllGameObjects().size(), objects) << "no effect, no blood";
}

// ---------------------------------------------------------------- bites through contacts

// A player's biter with only a jaw collider, touching an autonomous victim; neither moves.
struct ContactBite {
  void Build(const std::string& victimSpecie = "Rex", bool victimCanAttack = true) {
    attacker = &w.Make({.name = "Attacker", .collider = "jaw_front", .frozen = true});
    victim = &w.Make(
        {.name = "Victim", .specie = victimSpecie, .position = {200, 62, 150.9f}, .useAI = true, .frozen = true});
    w.Start();
    // Set after the start, on the running creature, so that the choice of each test is what holds
    // when the first bite lands.
    victim->canAttack = victimCanAttack;
  }
  // The two pointers refer to creatures in this world and stay null until Build has run.
  PlayerWorld w;
  PlayerLP* attacker = nullptr;
  PlayerLP* victim = nullptr;
};

TEST(BiteContact, AnAttackingPlayerBitesOnceEveryTenSteps) {
  ContactBite s;
  s.Build();
  PlayerWorld& w = s.w;
  PlayerLP* attacker = s.attacker;
  PlayerLP* victim = s.victim;
  // Guards the premise: without a contact there would be no bites at all, and the checks for no
  // bite would pass for nothing.
  ASSERT_GT(victim->contactSteps, 0) << "the two touch";
  LogCapture log(false);
  attacker->AttackButtonDown();
  std::vector<int> bites;
  for (int i = 0; i < 25; ++i) {
    // Remembers how far the log had grown, so the new lines can be assigned to the step that wrote
    // them.
    const size_t before = log.lines().size();
    w.Step();
    for (size_t l = before; l < log.lines().size(); ++l)
      if (log.lines()[l].text.find(kBitten) != std::string::npos) bites.push_back(i);
  }
  // A bite sets lastHit to 10 and refuses others until that has run out, hence one at step 0 and
  // the next at 10 and 20. Three bites of 5 take 100 to 85.
  EXPECT_EQ(bites, (std::vector<int>{0, 10, 20}));
  EXPECT_FLOAT_EQ(victim->health, 85);
  for (const char* line :
       {"PROCESANDO DAÑO: Victim recibe ataque de Attacker",
        "CÁLCULO DE DAÑO: Atacante=Attacker (Masa:1.0, DmgMult:1.00, Tamaño:1.00)",
        "VÍCTIMA: Victim (Masa:1.0, ArmorMult:1.00, Tamaño:1.00)", "RATIO DE TAMAÑO: 1.00 | DAÑO FINAL: 5.0",
        "Victim recibió 5.0 de daño. Vida restante: 95.0", "Victim recibió 5.0 de daño. Vida restante: 85.0"})
    EXPECT_TRUE(log.Contains(line)) << line;
  EXPECT_EQ(CountContaining(log, "PROCESANDO DAÑO: Attacker"), 0) << "the victim does not bite back unasked";

  attacker->AttackButtonUp();
  // Longer than the ten steps of immunity, so the victim could have been bitten again; what stops
  // it is the end of the attack phase.
  w.Steps(30);
  EXPECT_FLOAT_EQ(victim->health, 85) << "no bite without the attack phase";
}

struct Answer {
  const char* name;
  const char* victimSpecie;
  bool victimCanAttack;
  const char* victimBehavior;
  const char* attackerBehavior;
};

TEST(BiteContact, TheBittenAnswerTheAttack) {
  // The species is compared first: two of a kind contest. Otherwise the bitten one fights back if
  // it can attack and flees if it cannot, while the attacker goes to Battle in both cases.
  const std::vector<Answer> cases = {
      {"same species", "Rex", true, "Contest", "Contest"},
      {"another species that fights", "Trike", true, "Battle", "Battle"},
      {"another species that cannot", "Trike", false, "ToFlee", "Battle"},
  };
  for (const Answer& k : cases) {
    SCOPED_TRACE(k.name);
    ContactBite t;
    t.Build(k.victimSpecie, k.victimCanAttack);
    t.attacker->AttackButtonDown();
    // One step is enough for the contact to deliver the bite and for both sides to take up their
    // behaviour, target and a count of 500.
    t.w.Step();
    EXPECT_EQ(t.victim->behavior, k.victimBehavior);
    EXPECT_EQ(t.victim->behaviorCount, 500);
    EXPECT_EQ(t.victim->objTGT.get(), &t.attacker->gameObject());
    EXPECT_EQ(t.attacker->behavior, k.attackerBehavior);
    EXPECT_EQ(t.attacker->objTGT.get(), &t.victim->gameObject());
    EXPECT_EQ(t.attacker->behaviorCount, 500);
  }
}

TEST(BiteAnswer, SetBehaviorFromAttack) {
  struct Case {
    const char* name;
    const char* attackerSpecie;
    bool canAttack, dead, withAttacker;
    const char* behavior;
  };
  // "same species" has canAttack false and still gives Contest, not ToFlee: the species is tested
  // before the ability to fight.
  const std::vector<Case> cases = {
      {"same species", "Rex", false, false, true, "Contest"},
      {"a fighter", "Raptor", true, false, true, "Battle"},
      {"a grazer", "Raptor", false, false, true, "ToFlee"},
      {"no attacker", "Rex", true, false, false, "Player"},
      {"a carcass does not answer", "Raptor", true, true, true, "Dead"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    PlayerWorld w(false);
    PlayerLP& attacker = w.Make({.name = "Attacker"});
    PlayerLP& c = w.Make({.name = "Victim", .position = {205, 62, 150}, .useAI = true});
    w.Start();
    c.canAttack = k.canAttack;
    // A starting value that none of the answers uses, so the case without an attacker shows that
    // the behaviour was left as it was.
    c.behavior = "Player";
    if (k.dead) {
      c.health = 0;
      // Lets the status update notice the death and set "Dead" before the call is made.
      w.Steps(3);
    }
    // Read after the steps above, since a dead creature's count is already running down; the call
    // itself must not change it.
    const float count = c.behaviorCount;
    // The species is passed as text, apart from the attacker, so one attacker serves all cases
    // whatever its own species is.
    c.SetBehaviorFromAttack(k.withAttacker ? &attacker : nullptr, k.attackerSpecie);
    EXPECT_EQ(c.behavior, k.behavior);
    const bool answers = k.withAttacker && !k.dead;
    EXPECT_EQ(c.behaviorCount, answers ? 500 : count);
    EXPECT_EQ(c.objTGT.get(), answers ? &attacker.gameObject() : nullptr);
  }
}

// ---------------------------------------------------------------- carcasses

class CarcassTest : public testing::Test {
protected:
  CarcassTest() {
    // The carcass touches the eater's body, its root 1.5 m from the eater's head.
    eater = &w.Make({.name = "Eater", .frozen = true});
    carcass = &w.Make(
        {.name = "Carcass", .position = {200, 62.5f, 150.9f}, .colliderRadius = 0.6f, .useAI = true, .frozen = true});
    GameObject& effect = w.engine.CreateGameObject("Blood");
    effect.SetActive(false);
    carcass->bloodParticle = &effect;
    voice = std::make_shared<AudioClip>();
    voice->name = "Chew";
    voice->length = 0.5f;
    eater->source[0]->clip = Asset<AudioClip>(voice, "Chew");
    w.Start();
    // Keeps the eater from attacking, so what pins it in the feeding test is the eat button alone.
    eater->canAttack = false;
    eater->food = 50;
    // Below 25, the limit past which feeding gives no more water, so that the gain can be seen.
    eater->water = 20;
    carcass->health = 0;
    // The carcass becomes dead in the status update of this step; every test of the fixture starts
    // from a finished death.
    w.Step();
  }
  PlayerWorld w;
  PlayerLP* eater = nullptr;
  PlayerLP* carcass = nullptr;
  std::shared_ptr<AudioClip> voice;
};

TEST_F(CarcassTest, APinnedMeatEaterFeedsOnEveryContactStep) {
  ASSERT_TRUE(carcass->isDead);
  ASSERT_GT(eater->contactSteps, 0);
  // Forgets sounds played during the setup, so that the single record checked below belongs to the
  // feeding step.
  w.engine.GetModule<AudioModule>()->ClearPlayed();
  eater->EatButtonDown();
  LogCapture log(false);
  w.Step();
  // Eating adds 0.05 and the contact with the carcass 0.05 more.
  EXPECT_NEAR(eater->food, 50.1f, 1e-4f);
  EXPECT_NEAR(eater->water, 20.1f, 1e-4f);
  EXPECT_TRUE(log.Contains("Comiendo cadáver: Carcass"));
  EXPECT_TRUE(log.Contains(Format("Cadáver comido. Vida del cadáver: 0, Mi comida: {0}", eater->food)));
  EXPECT_EQ(carcass->health, 0);
  // Feeding sets 50, not the 10 of an ordinary bite.
  EXPECT_EQ(carcass->lastHit, 50);
  EXPECT_NE(FindNamed(w.engine, "Blood(Clone)"), nullptr) << "the carcass bleeds";
  const std::vector<AudioPlayRecord>& played = w.engine.GetModule<AudioModule>()->played();
  ASSERT_EQ(played.size(), 1u);
  EXPECT_EQ(played[0].clip, "Chew");
  EXPECT_GE(played[0].pitch, 0.8f);
  EXPECT_LE(played[0].pitch, 1.2f);

  // With the step above this makes ten, at 0.1 food each: 50 + 10 * 0.1 = 51.
  w.Steps(9);
  EXPECT_NEAR(eater->food, 51, 1e-3f);
  EXPECT_EQ(carcass->lastHit, 50) << "renewed on every contact step";
  // The same contact goes on feeding; only the water stops, and it must stay at exactly 30.
  eater->water = 30;
  w.Step();
  EXPECT_EQ(eater->water, 30) << "no water once past 25";
}

TEST_F(CarcassTest, OnlyAPinnedMeatEaterFeeds) {
  struct Case {
    const char* name;
    bool herbivorous, pinned;
  };
  // A plant eater is pinned by its attack here: it has no carcass to eat.
  for (const Case& k : std::vector<Case>{{"not pinned", false, false}, {"a pinned plant eater", true, true}}) {
    SCOPED_TRACE(k.name);
    eater->herbivorous = k.herbivorous;
    // Attack ability and a pressed attack together pin the plant eater, so its diet is the only
    // thing that keeps it from the carcass.
    eater->canAttack = k.pinned;
    eater->isAttackPressed = k.pinned;
    eater->food = 50;
    LogCapture log(false);
    w.Steps(3);
    EXPECT_FALSE(log.ContainsSubstring("Comiendo cadáver"));
    EXPECT_NEAR(eater->food, 50, 1e-4f);
  }
}

TEST_F(CarcassTest, ThroughTheCarcassGrowthComponent) {
  TestGrowth& g = carcass->gameObject().AddComponent<TestGrowth>();
  g.creature = carcass;
  w.Step();
  eater->EatButtonDown();
  w.Steps(2);
  // One hurt for each of the two feeding steps: the component is told although the carcass has no
  // health left to lose.
  EXPECT_EQ(g.hurts, 2);
  EXPECT_EQ(carcass->health, 0);
}

TEST_F(CarcassTest, AttackingACarcassDoesNotHoldOffItsRemoval) {
  eater->canAttack = true;
  eater->AttackButtonDown();  // attacking pins the eater too
  w.Steps(20);
  EXPECT_EQ(eater->behavior, "Contest") << "the player still fights it";
  EXPECT_EQ(carcass->behavior, "Dead");
  // If the bites had made the carcass answer like a living victim, its count would have been set
  // to 500. Instead it has gone down by about one a step.
  EXPECT_LE(carcass->behaviorCount, -19) << "the removal countdown runs on";
  EXPECT_GT(eater->food, 50) << "biting a carcass feeds";
}

// ---------------------------------------------------------------- hit sounds

class RapLP : public PlayerLP {
public:
  Asset<AudioClip> Rap1, Rap2, Rap3, Rap6, Hit_jaw, Hit_head, Hit_tail;
  // The base class goes first, so the fields it visits are kept and these are added to them.
  void Visit(FieldVisitor& v) override {
    PlayerLP::Visit(v);
    v("Rap1", Rap1);
    v("Rap2", Rap2);
    v("Rap3", Rap3);
    v("Rap6", Rap6);
    v("Hit_jaw", Hit_jaw);
    v("Hit_head", Hit_head);
    v("Hit_tail", Hit_tail);
  }
};

Asset<AudioClip> Clip(const std::string& name) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = name;
  clip->length = 1;
  return Asset<AudioClip>(clip, name);
}

TEST(BiteSounds, ARaptorCriesAndTakesTheHitOfThePartThatBit) {
  struct Case {
    const char* name;
    std::string collider;
    bool voices;
    int sources;
    // Prefixes, not full names: which of the four voice clips plays is drawn at random, and "Rap"
    // fits them all.
    std::vector<std::string> clips;  // what plays, voice first
  };
  // "headbutt" shows that the head is matched by its whole name, while "jaw_upper" passes as a jaw
  // by its beginning. The voice takes the first source and the hit the second, so with one source
  // the hit is dropped.
  const std::vector<Case> cases = {
      {"jaw", "jaw_upper", true, 2, {"Rap", "Hit_jaw"}},
      {"head", "head", true, 2, {"Rap", "Hit_head"}},
      {"a head-like name is a tail", "headbutt", true, 2, {"Rap", "Hit_tail"}},
      {"no voice clips", "jaw", false, 2, {"Hit_jaw"}},
      {"one source: voice only", "jaw", true, 1, {"Rap"}},
      {"no sources", "jaw", true, 0, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    PlayerWorld w;
    // Registering the type under this name is what makes the creature count as the raptor; the
    // next test leaves it out and hears no clips.
    w.engine.components().Register<RapLP>("RapLP");
    RapLP& rap = w.Make<RapLP>({.name = "Raptor", .audioSources = k.sources});
    if (k.voices) {
      rap.Rap1 = Clip("Rap1");
      rap.Rap2 = Clip("Rap2");
      rap.Rap3 = Clip("Rap3");
      rap.Rap6 = Clip("Rap6");
    }
    rap.Hit_jaw = Clip("Hit_jaw");
    rap.Hit_head = Clip("Hit_head");
    rap.Hit_tail = Clip("Hit_tail");
    w.Start();
    AudioModule& audio = *w.engine.GetModule<AudioModule>();
    audio.ClearPlayed();
    rap.TakeDamage(rap.transform().position(), k.collider, nullptr);
    const std::vector<AudioPlayRecord>& played = audio.played();
    // Stops the case on a wrong count, so the loop below does not index past the expected clips.
    ASSERT_EQ(played.size(), k.clips.size());
    for (size_t i = 0; i < played.size(); ++i) {
      // rfind with position 0 can match only at the start, so this tests for a prefix.
      EXPECT_EQ(played[i].clip.rfind(k.clips[i], 0), 0u) << played[i].clip;
      EXPECT_TRUE(played[i].oneShot);
      EXPECT_GE(played[i].pitch, 1.0f);
      EXPECT_LE(played[i].pitch, 1.5f);
      if (k.clips[i].rfind("Hit", 0) == 0) {
        EXPECT_GE(played[i].volume, 0.1f);
        EXPECT_LE(played[i].volume, 0.4f);
      } else {
        EXPECT_FLOAT_EQ(played[i].volume, 1);
      }
    }
  }
}

TEST(BiteSounds, OtherSpeciesOnlyRaiseTheirVoice) {
  PlayerWorld w;
  RapLP& other = w.Make<RapLP>({.name = "Other"});  // clips, but not registered as the raptor
  other.Hit_jaw = Clip("Hit_jaw");
  other.Rap1 = other.Rap2 = other.Rap3 = other.Rap6 = Clip("Rap");
  w.Start();
  AudioModule& audio = *w.engine.GetModule<AudioModule>();
  audio.ClearPlayed();
  // Below the range of 1.0 to 1.5, so the pitch found afterwards must have been set by the hit,
  // even though nothing played.
  other.source[0]->pitch = 0.5f;
  other.TakeDamage(other.transform().position(), "jaw", nullptr);
  EXPECT_TRUE(audio.played().empty());
  EXPECT_GE(other.source[0]->pitch, 1.0f) << "the voice is raised all the same";
  EXPECT_LE(other.source[0]->pitch, 1.5f);
}

// ---------------------------------------------------------------- contact bookkeeping

TEST(BiteContacts, ObstaclesAreRememberedUntilTheContactEnds) {
  PlayerWorld w;
  // Overlapping the wall's south face (z 299.5) a little: it is pushed out and the contact ends.
  PlayerLP& c = w.Make({.position = {256, 62, 299.0f}, .colliderRadius = 0.6f});
  w.Start();
  ASSERT_GT(c.contactSteps, 0);
  EXPECT_EQ(c.objCOL.get(), w.world->wall);
  // The contact point lies on the wall's face, at the height of x where the creature stands, and
  // not at the wall's centre.
  EXPECT_NEAR(c.posCOL.z, 299.5f, 0.1f);
  EXPECT_NEAR(c.posCOL.x, 256, 0.1f);
  w.Steps(30);
  EXPECT_EQ(c.objCOL.get(), nullptr) << "cleared when the contact ends";

  PlayerWorld w2;
  // Autonomous: the player's input would drop the target at once.
  PlayerLP& d = w2.Make({.position = {256, 62, 299.0f}, .colliderRadius = 0.6f, .useAI = true, .frozen = true});
  w2.Start();
  // The wall is now the creature's own target. Frozen, the creature stays in contact for all three
  // steps, so the untouched values below are not due to a contact that ended.
  d.objTGT = w2.world->wall;
  d.objCOL = nullptr;
  d.posCOL = {1, 2, 3};
  w2.Steps(3);
  EXPECT_EQ(d.posCOL, Vector3(1, 2, 3)) << "touching the target records nothing";
  EXPECT_EQ(d.objCOL.get(), nullptr);
}

TEST(BiteContacts, TouchingACreatureLooksAtItsHead) {
  for (bool head : {true, false}) {
    SCOPED_TRACE(head ? "with a head" : "without a head");
    PlayerWorld w;
    // Opened before the start because the warning can come with the first contact. It is expected
    // once, although the contact lasts for many steps.
    LogCapture log(false);
    PlayerLP& a = w.Make({.name = "Walker", .useAI = true, .frozen = true});
    PlayerLP& b =
        w.Make({.name = "Other", .position = {200, 62, 150.9f}, .withHead = head, .useAI = true, .frozen = true});
    w.Start();
    // A recognisable value that must survive when the other creature has no head to look at.
    a.lookTGT = {1, 2, 3};
    w.Steps(5);
    EXPECT_EQ(a.objCOL.get(), &b.gameObject());
    // 150.45 is half way between 150 and 150.9, where the two touch.
    EXPECT_NEAR(a.posCOL.z, 150.45f, 0.1f);
    if (head) {
      EXPECT_EQ(a.lookTGT, b.Head->position());
    } else {
      EXPECT_EQ(a.lookTGT, Vector3(1, 2, 3));
      EXPECT_EQ(CountContaining(log, "[Creature] Walker: Other has no head bone; not looked at"), 1);
    }
  }
}

TEST(BiteContacts, ATaggedObjectWithoutACreatureIsIgnored) {
  PlayerWorld w;
  PlayerLP& c = w.Make({.frozen = true});
  GameObject& statue = w.engine.CreateGameObject("Statue");
  // Carries the tag but no Creature component, so the tag alone must not lead the contact code to
  // a creature.
  statue.SetTag("Creature");
  statue.transform().SetPosition({200, 62, 150.9f});
  statue.AddComponent<SphereCollider>().radius = 0.5f;
  w.Start();
  c.posCOL = {1, 2, 3};
  w.Steps(3);
  // Shows that the contact really reached the creature; otherwise the unchanged fields would prove
  // nothing.
  ASSERT_GT(c.contactSteps, 0);
  EXPECT_EQ(c.objCOL.get(), nullptr);
  EXPECT_EQ(c.posCOL, Vector3(1, 2, 3));
}

}  // namespace
}  // namespace vel::test
