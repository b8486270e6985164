// Designer targets and threats, scanned once per vitals cycle while a creature has a goal.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "ai_world.h"

namespace vel::test {
namespace {

// The creature under test stands here in each test below, and others are placed by offsets from
// it, mostly along x, so a case's distance is simply the difference in x.
constexpr Vector3 kHere{200, 60, 150};
using TT = Creature::TargetType;

// ------------------------------------------------------------------ designer targets

struct DesignerCase {
  const char* label;
  TT type;
  bool canAttack;
  float distance;  // along +x
  // 0 means no limit: an enemy at 400 is still taken. A negative range is a limit that nothing
  // meets, so 30 against -5 is refused.
  int maxRange;
  // The expected return value; false also requires that the creature's goal is left as it was.
  bool handled;
  const char* behavior;  // "" for unchanged
};

// The edges differ by role. An attacker fights up to and including 50 and walks to its enemy
// beyond that, a non-attacker flees at 49 but not at 50, and a friend object counts from 10 on, so
// 9.9 is refused.
TEST(FindCustomTarget, EnemiesAndPlainFriendsByDistance) {
  const DesignerCase cases[] = {
      {"attacker, enemy at 50", TT::Enemy, true, 50, 0, true, "Battle"},
      {"attacker, enemy beyond 50", TT::Enemy, true, 50.5f, 0, true, "ToTarget"},
      {"attacker, enemy far, unlimited", TT::Enemy, true, 400, 0, true, "ToTarget"},
      {"attacker, enemy at its range", TT::Enemy, true, 30, 30, true, "Battle"},
      {"attacker, enemy out of range", TT::Enemy, true, 30, 20, false, ""},
      {"attacker, negative range", TT::Enemy, true, 30, -5, false, ""},
      {"non-attacker, enemy at 50", TT::Enemy, false, 50, 0, false, ""},
      {"non-attacker, enemy at 49", TT::Enemy, false, 49, 0, true, "ToFlee"},
      {"friend object", TT::Friend, false, 30, 0, true, "ToFriend"},
      {"friend object at 10", TT::Friend, false, 10, 0, true, "ToFriend"},
      {"friend object too near", TT::Friend, false, 9.9f, 0, false, ""},
  };
  for (const DesignerCase& k : cases) {
    SCOPED_TRACE(k.label);
    // A new world per case, so no creature, target or goal carries over from the case before.
    AiWorld w;
    AiLP& c = w.Make(kHere);
    const Vector3 at = kHere + Vector3(k.distance, 0, 0);
    GameObject& target = w.Marker("Target", at, 0);
    c.targetEditor = {{&target, k.type, k.maxRange}};
    c.canAttack = k.canAttack;
    // The list is read at loop 0. At loop 7 the call returns true without a scan, as the last
    // designer test shows, so a wrong loop could pass for a handled target.
    c.loop = 0;
    c.behavior = "ToPath";
    // 10 m from the creature on the side away from the target, so a posTGT left alone cannot be
    // mistaken for one that was written.
    const Vector3 before{190, 60, 150};
    c.posTGT = before;
    EXPECT_EQ(c.FindCustomTarget(), k.handled);
    if (!k.handled) {
      EXPECT_EQ(c.behavior, "ToPath");
      EXPECT_EQ(c.posTGT, before);
      EXPECT_FALSE(c.objTGT);
      continue;
    }
    EXPECT_EQ(c.behavior, k.behavior);
    EXPECT_EQ(c.objTGT.get(), &target);
    if (c.behavior == std::string("ToFlee")) {
      // A flight point along the enemy's heading (yaw 0): 4 to 10 m out within 15 degrees.
      const float bearing = BearingTo(c, c.posTGT);
      // Bearings just left of north come out near 360, so they are folded first: 350 becomes -10
      // and passes, where the raw value would fail the limit of 15.
      EXPECT_LE(std::fabs(bearing > 180 ? bearing - 360 : bearing), 15 + 1e-2f);
      const float d = Vector3::Distance(c.posTGT, kHere);
      EXPECT_GE(d, 4 - 1e-3f);
      EXPECT_LE(d, 10 + 1e-3f);
    } else {
      // A plain object has no centre of mass to aim at, so posTGT is its exact position; the
      // friend creatures in the next test give theirs instead.
      EXPECT_EQ(c.posTGT, at);
      if (k.type == TT::Friend) {
        EXPECT_EQ(c.lookTGT, at);
      }
    }
  }
}

// Like the herd mate cases, but the friend comes from the designer's list and a herbivore's answer
// to a hunt differs from a carnivore's.
struct FriendCopyCase {
  const char* label;
  bool herbivore;
  const char* friendBehavior;
  bool friendTargetsMe;
  float food, water;
  const char* behavior;
  bool copiesObject;  // objTGT and posTGT from the friend (else: the friend itself, or water)
};

// A hunt is joined as "ToHunt" by a carnivore and as "Battle" by a herbivore. Food and drink are
// shared only when needed: food 50 follows the friend, 80 does not. The resting friend shows that
// need alone sets no goal, since food and water are both 0 there.
TEST(FindCustomTarget, FriendCreatureSharesItsGoal) {
  const FriendCopyCase cases[] = {
      {"carnivore, friend hunting", false, "ToHunt", false, 100, 100, "ToHunt", true},
      {"herbivore, friend hunting", true, "Hunt", false, 100, 100, "Battle", true},
      {"friend hunting this one", false, "Hunt", true, 100, 100, "ToFriend", false},
      {"friend fighting", true, "Battle", false, 100, 100, "Battle", true},
      {"friend eating, hungry", true, "Food", false, 50, 100, "ToFood", true},
      {"friend eating, fed", true, "Food", false, 80, 100, "ToFriend", false},
      {"friend drinking, thirsty", true, "Water", false, 100, 50, "ToWater", false},
      {"friend resting", true, "Repose", false, 0, 0, "ToFriend", false},
  };
  for (const FriendCopyCase& k : cases) {
    SCOPED_TRACE(k.label);
    AiWorld w;
    AiLP& c = w.Make(kHere);
    AiLP& f = w.Make(kHere + Vector3(30, 0, 0), 0, "Friend");
    AiLP& old = w.Make(kHere + Vector3(-30, 0, 0), 0, "OldTarget");
    GameObject& quarry = w.Marker("Quarry", {260, 60, 170});
    f.behavior = k.friendBehavior;
    f.objTGT = k.friendTargetsMe ? &c.gameObject() : &quarry;
    // One metre above the quarry itself, so the check on posTGT proves that the friend's point was
    // copied and not worked out again from the quarry.
    f.posTGT = {260, 61, 170};
    c.targetEditor = {{&f.gameObject(), TT::Friend, 0}};
    c.herbivorous = k.herbivore;
    c.food = k.food;
    c.water = k.water;
    c.loop = 0;
    c.objTGT = &old.gameObject();  // the goal it has now
    c.posTGT = old.CentreOfMass();
    ASSERT_TRUE(c.FindCustomTarget());
    EXPECT_EQ(c.behavior, k.behavior);
    // When the friend itself is the goal, the creature walks to its centre of mass but looks at
    // its transform position.
    if (c.behavior == std::string("ToFriend")) {
      EXPECT_EQ(c.objTGT.get(), &f.gameObject());
      EXPECT_EQ(c.posTGT, f.CentreOfMass());
      EXPECT_EQ(c.lookTGT, f.transform().position());
    } else {
      EXPECT_EQ(c.posTGT, f.posTGT);
      // The water point alone: the old target creature would pull the posTGT back to itself.
      EXPECT_EQ(c.objTGT.get(), k.copiesObject ? &quarry : nullptr);
    }
  }
}

// The two gone entries are neighbours at the front, so a removal that skipped the next entry would
// leave B in the list. Enemy and Later both qualify, at 30 and 40 m, which also shows that the
// first live entry wins.
TEST(FindCustomTarget, GoneEntriesAreDroppedDuringTheScan) {
  AiWorld w;
  AiLP& c = w.Make(kHere);
  GameObject& a = w.Marker("A", kHere + Vector3(10, 0, 0));
  GameObject& b = w.Marker("B", kHere + Vector3(20, 0, 0));
  GameObject& enemy = w.Marker("Enemy", kHere + Vector3(30, 0, 0));
  GameObject& later = w.Marker("Later", kHere + Vector3(40, 0, 0));
  c.targetEditor = {{&a, TT::Enemy, 0}, {&b, TT::Friend, 0}, {&enemy, TT::Enemy, 0}, {&later, TT::Enemy, 0}};
  c.canAttack = true;
  w.engine.DestroyImmediate(&a);
  w.engine.DestroyImmediate(&b);

  c.loop = 7;  // between scans: nothing is read
  // True here does not mean that a target was found: objTGT stays empty, and the gone entries are
  // still in the list.
  EXPECT_TRUE(c.FindCustomTarget());
  EXPECT_EQ(c.targetEditor.size(), 4u);
  EXPECT_FALSE(c.objTGT);

  c.loop = 0;
  EXPECT_TRUE(c.FindCustomTarget());
  EXPECT_EQ(c.objTGT.get(), &enemy);
  EXPECT_EQ(c.behavior, "Battle");
  // The scan stops at Enemy, yet Later must survive behind it in its old order.
  ASSERT_EQ(c.targetEditor.size(), 2u);
  EXPECT_EQ(c.targetEditor[0]._Target.get(), &enemy);
  EXPECT_EQ(c.targetEditor[1]._Target.get(), &later);
}

// ------------------------------------------------------------------ threats

struct ThreatCase {
  const char* label;
  // This creature.
  bool herbivore, canAttack;
  float health, size;  // size: bounds half-length
  const char* behavior;
  int loop;
  // The other creature, 30 m away along +x unless said.
  bool otherHerbivore;
  const char* otherBehavior;
  bool otherTargetsMe;
  float otherSize;
  bool sameSpecies = false;
  // Rows are filled by position, so one that expects a reaction has to spell out species, distance
  // and death first. Rows that end earlier expect none.
  float distance = 30;
  bool otherDead = false;
  // Reaction.
  const char* reaction = "";                  // "" for none
  std::optional<float> count = std::nullopt;  // timer afterwards (unset: unchanged, 77)
};

// For a herbivore, a fighter counts only if it targets this creature, and may be fought back; a
// hunter counts whatever it targets, and is fled from. A carnivore weighs its size against a
// hunter of another kind: 1 against 1 fights, 0.6 against 1 flees.
TEST(FindEnemy, ReactsToHuntersAndFighters) {
  const ThreatCase cases[] = {
      // A herbivore facing carnivores.
      {"fights back above 25", true, true, 25.1f, 1, "ToPath", 0, false, "Battle", true, 1, false, 30, false, "Battle",
       1000},
      {"flees at 25", true, true, 25, 1, "ToPath", 0, false, "Battle", true, 1, false, 30, false, "ToFlee", 1000},
      {"cannot attack: flees", true, false, 100, 1, "ToPath", 0, false, "Battle", true, 1, false, 30, false, "ToFlee",
       1000},
      {"too small to fight", true, true, 100, 0.3f, "ToPath", 0, false, "Battle", true, 1, false, 30, false, "ToFlee",
       1000},
      {"flees any hunter", true, true, 100, 1, "ToPath", 0, false, "ToHunt", false, 1, false, 30, false, "ToFlee",
       1000},
      {"ignores a fight of others", true, true, 100, 1, "ToPath", 0, false, "Battle", false, 1},
      {"ignores a walker", true, true, 100, 1, "ToPath", 0, false, "ToPath", true, 1},
      {"ignores a hunting herbivore", true, true, 100, 1, "ToPath", 0, true, "Hunt", true, 1},
      {"hunter at 50", true, true, 100, 1, "ToPath", 0, false, "Hunt", false, 1, false, 50, false, "ToFlee", 1000},
      {"hunter beyond 50", true, true, 100, 1, "ToPath", 0, false, "Hunt", false, 1, false, 50.5f},
      {"dead hunter", true, true, 100, 1, "ToPath", 0, false, "Hunt", false, 1, false, 30, true},
      {"between scans", true, true, 100, 1, "ToPath", 5, false, "Hunt", true, 1},
      {"already fleeing", true, true, 100, 1, "ToFlee", 0, false, "Hunt", true, 1},
      {"already in a fight", true, true, 100, 1, "Battle", 0, false, "Hunt", true, 1},
      {"itself hunting", true, true, 100, 1, "Hunt", 0, false, "Hunt", true, 1},
      {"going for a designer enemy", true, true, 100, 1, "ToTarget", 0, false, "Hunt", true, 1},
      // A carnivore facing carnivores: the timer is left alone.
      {"larger: fights a hunter", false, true, 100, 1, "ToPath", 0, false, "ToHunt", false, 1, false, 30, false,
       "Battle"},
      {"smaller: flees a hunter", false, true, 100, 0.6f, "ToPath", 0, false, "ToHunt", false, 1, false, 30, false,
       "ToFlee"},
      {"own kind hunting others", false, true, 100, 1, "ToPath", 0, false, "ToHunt", false, 1, true},
      {"own kind fighting it", false, true, 100, 1, "ToPath", 0, false, "Battle", true, 1, true, 30, false, "Battle"},
      // A carnivore facing a herbivore that fights it: the larger one turns away.
      {"fighting herbivore, larger", false, true, 100, 1, "ToPath", 0, true, "Battle", true, 1, false, 30, false,
       "ToFlee", 1000},
      {"fighting herbivore, a third of it", false, true, 100, 0.3f, "ToPath", 0, true, "Battle", true, 1},
      {"herbivore fighting others", false, true, 100, 1, "ToPath", 0, true, "Battle", false, 1},
  };
  for (const ThreatCase& k : cases) {
    SCOPED_TRACE(k.label);
    AiWorld w;
    AiLP& c = w.Make(kHere);
    AiLP& o = w.Make(kHere + Vector3(k.distance, 0, 0), 0, "Other");
    // Stands in as the target when the other creature is after someone else, so objTGT is set in
    // both cases and only its identity decides.
    GameObject& someone = w.Marker("Someone", {300, 60, 300});
    c.herbivorous = k.herbivore;
    c.canAttack = k.canAttack;
    c.health = k.health;
    c.boxscale.z = k.size;
    c.behavior = k.behavior;
    c.loop = k.loop;
    // A marker value unlike the 1000 a reaction may set, so an untouched timer can be told from a
    // written one.
    c.behaviorCount = 77;
    const Vector3 goal{190, 60, 150};
    c.posTGT = goal;
    o.herbivorous = k.otherHerbivore;
    o.behavior = k.otherBehavior;
    o.objTGT = k.otherTargetsMe ? &c.gameObject() : &someone;
    o.boxscale.z = k.otherSize;
    // Creatures made here share one species unless it is changed, and a carnivore ignores its own
    // kind hunting others.
    if (!k.sameSpecies) o.specie = "Other";
    o.isDead = k.otherDead;

    const bool reacted = c.FindEnemy();
    // Tests the first character: an empty reaction string means that false is expected.
    EXPECT_EQ(reacted, *k.reaction != 0);
    if (!reacted) {
      EXPECT_EQ(c.behavior, k.behavior);
      EXPECT_EQ(c.behaviorCount, 77);
      EXPECT_EQ(c.posTGT, goal);
      EXPECT_FALSE(c.objTGT);
      continue;
    }
    EXPECT_EQ(c.behavior, k.reaction);
    // The threat becomes objTGT even when the creature flees from it; only posTGT then points
    // elsewhere.
    EXPECT_EQ(c.objTGT.get(), &o.gameObject());
    EXPECT_EQ(c.behaviorCount, k.count.value_or(77));
    // A herbivore fighting back aims at the centre of mass, a carnivore at the transform position.
    // For a flight only the move off the old goal is checked, not its direction.
    if (c.behavior == std::string("Battle"))
      EXPECT_EQ(c.posTGT, k.herbivore ? o.CentreOfMass() : o.transform().position());
    else
      EXPECT_GT(Vector3::Distance(c.posTGT, goal), 1e-3f) << "a flight point of its own";
  }
}

// Walker is nearest but no threat, and FarHunter at 40 m was made before NearHunter at 10 m. Both
// hunters are within 50, so picking FarHunter proves that order decides and not distance.
TEST(FindEnemy, FirstThreatInStartOrderWins) {
  AiWorld w;
  AiLP& c = w.Make(kHere);
  AiLP& walker = w.Make(kHere + Vector3(5, 0, 0), 0, "Walker");
  AiLP& far = w.Make(kHere + Vector3(40, 0, 0), 0, "FarHunter");
  AiLP& near = w.Make(kHere + Vector3(10, 0, 0), 0, "NearHunter");
  walker.behavior = "ToPath";
  far.behavior = near.behavior = "ToHunt";
  // Needed because the hunters are of its own species and do not target it: a carnivore would pass
  // them over, as the case "own kind hunting others" shows.
  c.herbivorous = true;
  // Between scans FindEnemy returns false, unlike FindCustomTarget, so the assertion below depends
  // on this.
  c.loop = 0;
  ASSERT_TRUE(c.FindEnemy());
  EXPECT_EQ(c.objTGT.get(), &far.gameObject());
}

}  // namespace
}  // namespace vel::test
