// Behaviour execution: the geometry toward the target, the fresh picks, the rules of each
// behaviour (what it switches to, when it is done, which gait it asks for) and the timer.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "behavior_world.h"
#include "platform/animation/animator.h"
#include "platform/core/game_object.h"
#include "platform/log/log.h"
#include "platform/math/mathf.h"

namespace vel::test {
namespace {

constexpr Vector3 kHome{100, 60, 100};
// Two hundred units away on both x and z, so creatures and markers placed here only have to exist
// and do not stand near the tested target.
constexpr Vector3 kFarAway{300, 60, 300};
constexpr int kKept = 7;         // a "Move" or "Idle" value no rule writes
constexpr int kUnchecked = -99;  // in a table: not looked at
constexpr int kI1 = 11, kI2 = 12, kI3 = 13, kI4 = 14;
constexpr int kEat = 21, kDrink = 22, kSleep = 23;

// Eating, drinking and sleeping get values of their own, so "Idle" shows which animator a rule
// called. Tests that need fewer idle variants call ExecuteBehavior directly.
void Execute(Creature& c) { c.ExecuteBehavior(kI1, kI2, kI3, kI4, kEat, kDrink, kSleep); }

// The goal `behavior` toward the point `distance` reaches straight ahead (creatures made at
// yaw 0 face +z), with `object` as the target object; "Move" and "Idle" hold kKept.
void Goal(Creature& c, const std::string& behavior, float distance, GameObject* object = nullptr) {
  // Leaves the timer alone: checks that read 99 after one step count from the 100 a new creature
  // starts with. Tests that need another value set it after this call.
  c.behavior = behavior;
  // A negative distance puts the point behind the creature. Tests that pass 0 replace the point
  // afterwards, because a goal on the creature's own spot has no direction.
  c.posTGT = c.transform().position() + Vector3(0, 0, distance * kReach);
  c.objTGT = object;
  c.anm->SetInteger("Move", kKept);
  c.anm->SetInteger("Idle", kKept);
}

// The step must leave before anything else happens. The timer stays 100 and distTGT stays 77, and
// since loop 0 would otherwise draw new picks, the 42 shows that the way out comes before the
// draw.
TEST(Behavior, WithoutTargetNothingHappens) {
  BehaviorWorld w;
  Creature& c = w.Make(kHome);
  Goal(c, "ToPath", 3);
  c.posTGT = Vector3(1e-6f, 0, 0);  // the zero vector as far as targets go
  c.behaviorCount = 100;
  c.distTGT = 77;
  c.loop = 0;
  c.rndMove = 42;
  Execute(c);
  EXPECT_FLOAT_EQ(c.behaviorCount, 100);
  EXPECT_FLOAT_EQ(c.distTGT, 77);
  EXPECT_EQ(c.rndMove, 42);
  EXPECT_EQ(Move(c), kKept);
}

TEST(Behavior, TimerNRunsAtMostNPlusOneSteps) {
  // The timer is checked before it is lowered. With n = 1 the first step takes it to 0 and keeps
  // the target; the second finds 0, runs the rule once more and clears the target. With n = 0 the
  // loop is skipped and the very first step is the last.
  for (int n : {0, 1, 5, 4000}) {
    SCOPED_TRACE(n);
    BehaviorWorld w;
    Creature& c = w.Make(kHome);
    Goal(c, "ToPath", 10);  // never reached: it walks on
    c.behaviorCount = static_cast<float>(n);
    for (int i = 0; i < n; ++i) {
      Execute(c);
      // Asserts instead of expecting, so that a goal lost early ends the test and does not repeat
      // the failure for thousands of steps.
      ASSERT_TRUE(c.HasTarget()) << "step " << i + 1;
    }
    EXPECT_FLOAT_EQ(c.behaviorCount, 0);
    // Earlier steps have left a 1 here; without the reset the check below could not tell that the
    // last step ran its rule.
    c.anm->SetInteger("Move", kKept);
    Execute(c);
    EXPECT_FALSE(c.HasTarget());
    EXPECT_EQ(c.behavior, "ToPath");  // the name stays until the next goal choice
    EXPECT_EQ(Move(c), 1);            // the rule still ran on the last step
  }
}

TEST(Behavior, DoneClearsTheTargetAndKeepsTheName) {
  BehaviorWorld w;
  Creature& c = w.Make(kHome);
  GameObject& marker = w.Marker(kHome + Vector3(0, 0, 2 * kReach));
  Goal(c, "ToTarget", 2, &marker);
  // Two reaches is exactly the arrival limit for a target object. The step that finishes the goal
  // is still counted, which takes the timer from 100 to 99.
  Execute(c);
  EXPECT_FALSE(c.HasTarget());
  EXPECT_EQ(c.objTGT, nullptr);
  EXPECT_EQ(c.behavior, "ToTarget");
  EXPECT_FLOAT_EQ(c.behaviorCount, 99);
}

// The error is yaw minus bearing, wrapped to half a turn: 0 - 270 = -270 becomes 90, 350 - 10 =
// 340 becomes -20, and 200 - 10 = 190 becomes -170. The pairs around 0 and 360 cover the wrap.
TEST(Behavior, HeadingErrorIsPositiveForATargetOnTheLeft) {
  struct Case {
    float yaw, bearing, delta;
  };
  const std::vector<Case> cases = {
      {0, 270, 90}, {0, 90, -90},    {350, 10, -20}, {10, 350, 20},
      {0, 0, 0},    {200, 10, -170}, {10, 200, 170}, {90, 0, 90},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << "yaw " << k.yaw << " bearing " << k.bearing);
    BehaviorWorld w;
    Creature& c = w.Make(kHome, k.yaw);
    Goal(c, "ToPath", 0);
    c.posTGT = At(c, k.bearing, 10);
    Execute(c);
    EXPECT_NEAR(c.delta, k.delta, 1e-3f);
    EXPECT_NEAR(c.distTGT, 10, 1e-4f);
    EXPECT_NEAR(c.actionDist, kReach, 1e-4f);
    // Compares through the wrapped difference, because angles such as 359.999 and 0 are nearly
    // equal as headings but far apart as numbers.
    EXPECT_NEAR(Mathf::DeltaAngle(c.angTGT.eulerAngles().y, k.bearing), 0, 1e-3f);
  }
  // Straight behind is half a turn either way.
  BehaviorWorld w;
  Creature& c = w.Make(kHome);
  Goal(c, "ToPath", -5);
  Execute(c);
  EXPECT_NEAR(std::fabs(c.delta), 180, 1e-3f);
  // Straight behind may come out with either sign within the tolerance, but -180 itself is outside
  // the range of the error.
  EXPECT_GT(c.delta, -180);
}

TEST(Behavior, CreatureTargetsAreFollowedExceptWhileFleeing) {
  BehaviorWorld w;
  Creature& c = w.Make(kHome);
  Creature& prey = w.Make(kHome + Vector3(0, 0, 20), 0, "Prey");
  GameObject& marker = w.Marker(kHome + Vector3(10, 0, 0));

  // The point lies short of the prey, which stands 20 away. The step moves it to the prey's centre
  // of mass before it measures, so distTGT is 20 and not the distance to the old point.
  Goal(c, "ToHunt", 5, &prey.gameObject());  // a stale point
  Execute(c);
  EXPECT_EQ(c.posTGT, prey.CentreOfMass());
  EXPECT_NEAR(c.distTGT, 20, 1e-4f);

  const Vector3 flightPoint = kHome + Vector3(0, 0, -30);
  // While fleeing, the target object is the attacker and the point is where to run. Following the
  // object here would send the creature toward what it flees from.
  Goal(c, "ToFlee", 0, &prey.gameObject());
  c.posTGT = flightPoint;
  Execute(c);
  EXPECT_EQ(c.posTGT, flightPoint);

  // A plain object has no centre of mass to follow, so the chosen point stands even though the
  // marker is somewhere else.
  Goal(c, "ToTarget", 0, &marker);
  c.posTGT = kHome + Vector3(0, 0, 30);  // where the object stood when the goal was chosen
  Execute(c);
  EXPECT_EQ(c.posTGT, kHome + Vector3(0, 0, 30));
}

// The side has the same sign as the heading error: a contact at bearing 330 is 30 degrees to the
// left and gives 30, one at 80 gives -80. A contact behind the creature writes 0, while no contact
// at all writes nothing.
TEST(Behavior, ObstacleSideFromTheContactPoint) {
  struct Case {
    const char* name;
    bool contact;
    float bearing;  // of the contact point
    float avoidDelta;
  };
  const std::vector<Case> cases = {
      {"30 degrees to the left", true, 330, 30},
      {"80 to the right", true, 80, -80},
      {"behind on the right is ignored", true, 100, 0},
      {"no contact keeps the old value", false, 330, 12},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    BehaviorWorld w;
    Creature& c = w.Make(kHome);
    GameObject& rock = w.Marker(kHome + Vector3(3, 0, 3), "Rock");
    Goal(c, "ToPath", 10);
    // Tells the two zero-like outcomes apart: 12 survives only if nothing was written, and a
    // contact behind must replace it with 0.
    c.avoidDelta = 12;
    // Set in every case, so the one without contact shows that it is objCOL that makes the point
    // count.
    c.posCOL = At(c, k.bearing, 1.5f);
    if (k.contact) c.objCOL = &rock;
    Execute(c);
    EXPECT_NEAR(c.avoidDelta, k.avoidDelta, 1e-3f);
  }
}

TEST(Behavior, PicksAreRenewedOncePerVitalsCycle) {
  BehaviorWorld w;
  Creature& c = w.Make(kHome);
  std::set<int> moves, idles;
  // Enough draws for the checks below: 300 even draws from 100 values show about 95 different
  // ones, well above the 80 asked for, and missing one of three idle picks is practically
  // impossible.
  for (int i = 0; i < 300; ++i) {
    // Renews the goal in each pass with a point too far to reach, so that no step ends early for
    // want of a target.
    Goal(c, "ToPath", 10);
    c.behaviorCount = 100;
    c.loop = 0;
    // Only the non-zero arguments count as variants. Two of them, 5 and 7, allow the picks 0, 1
    // and 2, whatever slots they are in.
    c.ExecuteBehavior(5, 0, 7, 0, 0, 0, 0);  // two idle variants
    moves.insert(c.rndMove);
    idles.insert(c.rndIdle);
  }
  EXPECT_EQ(idles, (std::set<int>{0, 1, 2}));
  EXPECT_GE(*moves.begin(), 0);
  EXPECT_LE(*moves.rbegin(), 99);
  EXPECT_GT(moves.size(), 80u);

  // Off the cycle's first step, and without idle variants, the picks stay.
  c.rndMove = 42;
  c.rndIdle = 3;
  // Only loop 0 draws new picks, so with 1 the 42 must survive.
  c.loop = 1;
  Goal(c, "ToPath", 10);
  c.ExecuteBehavior(5, 0, 7, 0, 0, 0, 0);
  EXPECT_EQ(c.rndMove, 42);
  c.loop = 0;
  Goal(c, "ToPath", 10);
  // Without a single variant there is nothing to draw for rndIdle, even at loop 0. Only that pick
  // is checked, as rndMove may change in this step.
  c.ExecuteBehavior(0, 0, 0, 0, kEat, kDrink, kSleep);
  EXPECT_EQ(c.rndIdle, 3);
}

// ---- The rules ----

enum class Tgt { Point, Beast, Object };  // the goal's target: a point, a creature, a plain object
// Either leaves the target unchecked, for a switch whose new goal may or may not find a point to
// go to in the same step.
enum class Result { Continues, Done, Either };

using Setup = std::function<void(Creature& self, Creature& other)>;

void Herbivore(Creature& c, Creature&) { c.herbivorous = true; }
// Acts on the target creature, not on the one under test; health 0 is what turns a beast from prey
// into food.
void Carcass(Creature&, Creature& o) { o.health = 0; }
// The shallows mean both at once: on the water and standing on the ground. With isOnWater alone
// the creature is afloat, and the drinking rules treat that differently.
void Shallows(Creature& c, Creature&) {
  c.isOnWater = true;
  c.isOnGround = true;
}
void Flier(Creature& c, Creature&) { c.canFly = true; }
void InWater(Creature& c, Creature&) { c.isInWater = true; }
void Sated(Creature& c, Creature&) { c.food = 100; }
void TouchesIt(Creature& c, Creature& o) { c.objCOL = &o.gameObject(); }
// On the ground and unable to walk, a state in which hunts and fights have to be given up.
void Stranded(Creature& c, Creature&) {
  c.canWalk = false;
  c.isOnGround = true;
}
// The steps are captured by value, because the vector passed in is gone by the time the returned
// function runs. They are applied in the given order, so a later step can override an earlier one.
Setup All(std::vector<Setup> steps) {
  return [steps](Creature& c, Creature& o) {
    for (const Setup& s : steps) s(c, o);
  };
}

// The defaults let a table entry name only what differs from a plain goal 3 reaches ahead.
// Designated initializers must follow the order of these members, so moving one here breaks the
// tables.
struct Case {
  const char* name;
  const char* behavior;
  float distance = 3;  // reaches, straight ahead
  Tgt target = Tgt::Point;
  Setup setup = {};
  const char* after = nullptr;  // the behaviour afterwards; null: unchanged
  Result result = Result::Continues;
  // Because of this default, an entry that names no gait asserts that none was written. That fits
  // the switches that leave the animation to the next step, such as ToHunt becoming Hunt.
  int move = kKept;  // kKept: no animator call; kUnchecked: not looked at
  int idle = kUnchecked;
  float count = -1;  // the timer afterwards (it starts at 100); -1 unchecked
};

// Each case gets a fresh world, one goal and exactly one step. The order counts: vitals and picks
// first, then the goal, then the setup, which may overrule both, then the step and the checks.
void RunCases(const std::vector<Case>& cases) {
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    BehaviorWorld w;
    Creature& c = w.Make(kHome);
    const Vector3 point = kHome + Vector3(0, 0, k.distance * kReach);
    // Parked far away unless it is the target, so that a creature beside the point does not
    // influence cases about points and plain objects.
    Creature& other = w.Make(k.target == Tgt::Beast ? point : kFarAway, 0, "Other");
    GameObject& marker = w.Marker(point);
    // Halfway up, so that no goal counts as fulfilled; a case about a full stomach or a rested
    // creature raises its own vital to 100 in its setup.
    c.food = c.water = c.stamina = 50;
    // A quiet pick: above 50, so eating shows its animation and does not pause, below the
    // flourishes of walking and running, and above the 10 that starts a herd contest.
    c.rndMove = 60;
    // The rules measure some limits in b, taken from the body's size. Making it equal to a lets
    // every table distance be read in reaches.
    c.boxscale = Vector3(1, 1, kReach);  // b == a
    GameObject* object = k.target == Tgt::Beast ? &other.gameObject() : k.target == Tgt::Object ? &marker : nullptr;
    Goal(c, k.behavior, k.distance, object);
    // Has to follow Goal and the values above: Sated, for example, replaces the 50 with 100, and
    // an attacker is moved after the flight point is set.
    if (k.setup) k.setup(c, other);

    Execute(c);

    EXPECT_EQ(c.behavior, k.after ? k.after : k.behavior);
    if (k.result == Result::Continues) {
      EXPECT_TRUE(c.HasTarget()) << "continues";
    }
    if (k.result == Result::Done) {
      EXPECT_FALSE(c.HasTarget()) << "done";
      EXPECT_EQ(c.objTGT, nullptr);
    }
    if (k.move != kUnchecked) {
      EXPECT_EQ(Move(c), k.move);
    }
    if (k.idle != kUnchecked) {
      EXPECT_EQ(Idle(c), k.idle);
    }
    if (k.count >= 0) {
      EXPECT_FLOAT_EQ(c.behaviorCount, k.count);
    }
  }
}

TEST(BehaviorRules, FoodAndEating) {
  // Taking up Food starts a new timer of 5000, and the same step counts it down to 4999; a goal
  // that merely continues shows 99. The reach depends on the diet: a plant eater needs 1a, a meat
  // eater 1.25a, both limits included on arrival. Touching the carcass makes up for distance, so
  // even at 3a the meal goes on.
  RunCases({
      {.name = "a plant eater reaches its plant at a",
       .behavior = "ToFood",
       .distance = 1,
       .setup = Herbivore,
       .after = "Food",
       .move = 0,
       .count = 4999},
      {.name = "just beyond a it walks",
       .behavior = "ToFood",
       .distance = 1.01f,
       .setup = Herbivore,
       .move = 1,
       .count = 99},
      {.name = "a meat eater reaches the carcass at 1.25a",
       .behavior = "ToFood",
       .distance = 1.25f,
       .target = Tgt::Beast,
       .setup = Carcass,
       .after = "Food",
       .move = 0,
       .count = 4999},
      {.name = "a meat eater just beyond 1.25a walks",
       .behavior = "ToFood",
       .distance = 1.26f,
       .target = Tgt::Beast,
       .setup = Carcass,
       .move = 1},
      {.name = "a flier far off flies to its food",
       .behavior = "ToFood",
       .distance = 4.01f,
       .target = Tgt::Beast,
       .setup = All({Carcass, Flier}),
       .move = 2},
      {.name = "a living creature is no food",
       .behavior = "ToFood",
       .distance = 1,
       .target = Tgt::Beast,
       .result = Result::Done,
       .move = 0},
      {.name = "a full stomach",
       .behavior = "ToFood",
       .setup = All({Herbivore, Sated}),
       .result = Result::Done,
       .move = 0},
      {.name = "a meat eater without a target object", .behavior = "ToFood", .result = Result::Done, .move = 0},
      {.name = "a non-swimmer in water",
       .behavior = "ToFood",
       .setup = All({Herbivore, InWater}),
       .result = Result::Done,
       .move = 0},
      {.name = "a plant out of reach: back to the way there",
       .behavior = "Food",
       .distance = 1.01f,
       .setup = Herbivore,
       .after = "ToFood"},
      {.name = "a plant within reach is eaten",
       .behavior = "Food",
       .distance = 0.99f,
       .setup = Herbivore,
       .move = 0,
       .idle = kEat},
      {.name = "a meat eater keeps eating while it touches the carcass",
       .behavior = "Food",
       .distance = 3,
       .target = Tgt::Beast,
       .setup = All({Carcass, TouchesIt}),
       .move = 0,
       .idle = kEat},
      {.name = "a carcass out of reach and not touched",
       .behavior = "Food",
       .distance = 3,
       .target = Tgt::Beast,
       .setup = Carcass,
       .after = "ToFood"},
      {.name = "a meat eater within 1.25a eats",
       .behavior = "Food",
       .distance = 1.2f,
       .target = Tgt::Beast,
       .setup = Carcass,
       .move = 0,
       .idle = kEat},
  });
}

// Hunters look at the prey's "Move" value, not at its behaviour; 2 is a running prey.
void PreyRuns(Creature&, Creature& o) { o.anm->SetInteger("Move", 2); }

TEST(BehaviorRules, HuntingAndFighting) {
  // Changes the other creature's behaviour name after it has been made. That name is all the rules
  // need to see whether prey fights back or a foe runs away.
  auto preyDoes = [](const char* behavior) { return [behavior](Creature&, Creature& o) { o.behavior = behavior; }; };
  // At exactly 1.5a the two hunting goals hand over to each other, ToHunt to Hunt and Hunt to
  // ToHunt, so both limits include the edge. The prey's own goal matters differently: ToHunt turns
  // an approach into a fight, but during the attack only Battle does. A chase after a fleeing foe
  // keeps the old timer, hence 99 and not a new value.
  RunCases({
      {.name = "ToHunt at exactly 1.5a becomes Hunt",
       .behavior = "ToHunt",
       .distance = 1.5f,
       .target = Tgt::Beast,
       .after = "Hunt"},
      {.name = "Hunt at exactly 1.5a becomes ToHunt",
       .behavior = "Hunt",
       .distance = 1.5f,
       .target = Tgt::Beast,
       .after = "ToHunt"},
      {.name = "ToHunt beyond 1.5a runs", .behavior = "ToHunt", .distance = 1.6f, .target = Tgt::Beast, .move = 2},
      {.name = "Hunt within 1.5a goes for the running prey",
       .behavior = "Hunt",
       .distance = 1.4f,
       .target = Tgt::Beast,
       .setup = PreyRuns,
       .move = 2},
      {.name = "dead prey is food",
       .behavior = "ToHunt",
       .target = Tgt::Beast,
       .setup = Carcass,
       .after = "ToFood",
       .move = 0},
      {.name = "prey that hunts back means a fight",
       .behavior = "ToHunt",
       .target = Tgt::Beast,
       .setup = preyDoes("ToHunt"),
       .after = "Battle",
       .move = 0},
      {.name = "prey fighting back during the attack",
       .behavior = "Hunt",
       .distance = 1.4f,
       .target = Tgt::Beast,
       .setup = preyDoes("Battle"),
       .after = "Battle",
       .move = 0},
      {.name = "prey only running in does not stop the attack",
       .behavior = "Hunt",
       .distance = 1.4f,
       .target = Tgt::Beast,
       .setup = All({PreyRuns, preyDoes("ToHunt")}),
       .move = 2},
      {.name = "prey hunting back beyond 50 is chased on",
       .behavior = "ToHunt",
       .distance = 25.5f,
       .target = Tgt::Beast,
       .setup = preyDoes("ToHunt"),
       .move = 2},
      {.name = "a non-swimmer in water gives up",
       .behavior = "ToHunt",
       .target = Tgt::Beast,
       .setup = InWater,
       .result = Result::Done,
       .move = 0},
      {.name = "a stranded creature gives up",
       .behavior = "Hunt",
       .target = Tgt::Beast,
       .setup = Stranded,
       .result = Result::Done,
       .move = 0},
      {.name = "a plant eater lets a fleeing foe go",
       .behavior = "Battle",
       .distance = 1.5f,
       .target = Tgt::Beast,
       .setup = All({Herbivore, preyDoes("ToFlee")}),
       .result = Result::Done,
       .move = 0},
      {.name = "a meat eater chases a fleeing foe",
       .behavior = "Battle",
       .distance = 1.5f,
       .target = Tgt::Beast,
       .setup = preyDoes("ToFlee"),
       .after = "ToHunt",
       .move = 0,
       .count = 99},
      {.name = "a meat eater eats the fallen foe",
       .behavior = "Battle",
       .distance = 1.5f,
       .target = Tgt::Beast,
       .setup = Carcass,
       .after = "ToFood",
       .move = 0},
      {.name = "a plant eater leaves the fallen foe",
       .behavior = "Battle",
       .distance = 1.5f,
       .target = Tgt::Beast,
       .setup = All({Herbivore, Carcass}),
       .result = Result::Done,
       .move = 0},
      {.name = "a foe beyond 50",
       .behavior = "Battle",
       .distance = 25.5f,
       .target = Tgt::Beast,
       .result = Result::Done,
       .move = 0},
      {.name = "a fight at 1.5a", .behavior = "Battle", .distance = 1.5f, .target = Tgt::Beast, .move = 2},
      {.name = "a stranded fighter",
       .behavior = "Battle",
       .distance = 1.5f,
       .target = Tgt::Beast,
       .setup = Stranded,
       .result = Result::Done,
       .move = 0},
      {.name = "a contest ends in water",
       .behavior = "Contest",
       .distance = 1.5f,
       .target = Tgt::Beast,
       .setup =
           [](Creature& c, Creature&) {
             // The creature can swim, so it is the water that ends the contest and not an
             // inability to stay in it.
             c.canSwim = true;
             c.isInWater = true;
           },
       .result = Result::Done,
       .move = 0},
      {.name = "a contest is a fight", .behavior = "Contest", .distance = 1.5f, .target = Tgt::Beast, .move = 2},
  });
}

TEST(BehaviorRules, FleeingWaterAndWandering) {
  auto attackerAt = [](float distance) {
    // Puts the attacker behind the creature while the flight point stays 10 reaches ahead. Escape
    // is thus seen to go by the distance to the attacker: 99 keeps running, 100 is far enough.
    return [distance](Creature&, Creature& o) { o.transform().SetPosition(kHome + Vector3(0, 0, -distance)); };
  };
  // Arriving in the shallows starts a drinking timer of 5000, counted down once to 4999, but only
  // for a creature that cannot swim; a swimmer moves on to ToPath. Near a path point a flier on
  // the ground stops, while one in the air finishes the goal without any gait being written, so
  // "Move" keeps 7.
  RunCases({
      {.name = "the attacker 99 away: it keeps running",
       .behavior = "ToFlee",
       .distance = 10,
       .target = Tgt::Beast,
       .setup = attackerAt(99),
       .move = 2},
      {.name = "the attacker 100 away: escaped",
       .behavior = "ToFlee",
       .distance = 10,
       .target = Tgt::Beast,
       .setup = attackerAt(100),
       .result = Result::Done,
       .move = 0},
      {.name = "the attacker gone", .behavior = "ToFlee", .distance = 10, .result = Result::Done, .move = 0},
      {.name = "a swimmer in the shallows wanders off",
       .behavior = "ToWater",
       .setup = All({Shallows, [](Creature& c, Creature&) { c.canSwim = true; }}),
       .after = "ToPath",
       .result = Result::Either,
       .move = kUnchecked},
      {.name = "a non-swimmer in the shallows will drink",
       .behavior = "ToWater",
       .setup = Shallows,
       .after = "Water",
       .move = 0,
       .count = 4999},
      {.name = "in water the goal is over", .behavior = "ToWater", .setup = InWater, .result = Result::Done, .move = 0},
      {.name = "on the way to water", .behavior = "ToWater", .move = 1},
      {.name = "drinking in the shallows", .behavior = "Water", .setup = Shallows, .move = 0, .idle = kDrink},
      {.name = "out of the shallows: back to the way there", .behavior = "Water", .after = "ToWater"},
      {.name = "afloat, not standing: back to the way there",
       .behavior = "Water",
       .setup = [](Creature& c, Creature&) { c.isOnWater = true; },
       .after = "ToWater"},
      {.name = "a swimmer does not drink in the shallows",
       .behavior = "Water",
       .setup = All({Shallows, [](Creature& c, Creature&) { c.canSwim = true; }}),
       .after = "ToWater"},
      {.name = "thirst quenched",
       .behavior = "Water",
       .setup = [](Creature& c, Creature&) { c.water = 100; },
       .result = Result::Done,
       .move = 0},
      {.name = "a flier in the air near its point keeps flying",
       .behavior = "ToPath",
       .setup = Flier,
       .result = Result::Done},
      {.name = "a flier on the ground near its point stops",
       .behavior = "ToPath",
       .setup = All({Flier, [](Creature& c, Creature&) { c.isOnGround = true; }}),
       .result = Result::Done,
       .move = 0},
      {.name = "a flier beyond 4b flies on", .behavior = "ToPath", .distance = 4.01f, .setup = Flier, .move = 2},
      {.name = "a walker within 2a has arrived",
       .behavior = "ToPath",
       .distance = 2,
       .result = Result::Done,
       .move = 0},
      {.name = "a walker beyond 2a walks", .behavior = "ToPath", .distance = 2.01f, .move = 1},
      {.name = "a non-swimmer afloat runs for it",
       .behavior = "ToPath",
       .setup = [](Creature& c, Creature&) { c.isOnWater = true; },
       .move = 2},
  });
}

TEST(BehaviorRules, RestTargetsAndHerds) {
  auto stamina = [](float s) { return [s](Creature& c, Creature&) { c.stamina = s; }; };
  auto mateDoes = [](const char* behavior) { return [behavior](Creature&, Creature& o) { o.behavior = behavior; }; };
  // Each goal has its own limits. Rest starts within b and gets a timer of 5000, read here as
  // 4999. A target object counts as reached at 2a, is walked to beyond that and run to beyond 4a;
  // a flier flies from 2a on. A herd mate is reached within 3a, and what the mate is doing decides
  // the rest: a contest sends the newcomer away, other behaviour ends the goal.
  RunCases({
      {.name = "within b the rest begins",
       .behavior = "ToRepose",
       .distance = 1,
       .after = "Repose",
       .move = 0,
       .count = 4999},
      {.name = "beyond b it walks", .behavior = "ToRepose", .distance = 1.01f, .move = 1},
      {.name = "a flier beyond 5b flies", .behavior = "ToRepose", .distance = 5.01f, .setup = Flier, .move = 2},
      {.name = "rested on the way", .behavior = "ToRepose", .setup = stamina(100), .result = Result::Done, .move = 0},
      {.name = "resting sleeps", .behavior = "Repose", .distance = 0.5f, .move = 0, .idle = kSleep},
      {.name = "rested",
       .behavior = "Repose",
       .distance = 0.5f,
       .setup = stamina(100),
       .result = Result::Done,
       .move = 0},
      {.name = "a designer target gone", .behavior = "ToTarget", .result = Result::Done, .move = 0},
      {.name = "beyond 4a it runs to the target",
       .behavior = "ToTarget",
       .distance = 4.01f,
       .target = Tgt::Object,
       .move = 2},
      {.name = "beyond 2a it walks to the friend", .behavior = "ToFriend", .target = Tgt::Object, .move = 1},
      {.name = "a flier beyond 2a flies to the friend",
       .behavior = "ToFriend",
       .target = Tgt::Object,
       .setup = Flier,
       .move = 2},
      {.name = "at 2a it has arrived",
       .behavior = "ToTarget",
       .distance = 2,
       .target = Tgt::Object,
       .result = Result::Done,
       .move = 0},
      {.name = "a dead mate",
       .behavior = "ToHerd",
       .distance = 5,
       .target = Tgt::Beast,
       .setup = Carcass,
       .result = Result::Done,
       .move = 0},
      {.name = "a swimmer that cannot walk leaves a mate on land",
       .behavior = "ToHerd",
       .distance = 5,
       .target = Tgt::Beast,
       .setup =
           [](Creature& c, Creature&) {
             c.canSwim = true;
             c.canWalk = false;
           },
       .result = Result::Done,
       .move = 0},
      {.name = "a flier beyond 10a flies to the herd",
       .behavior = "ToHerd",
       .distance = 10.5f,
       .target = Tgt::Beast,
       .setup = Flier,
       .move = 2},
      {.name = "beyond 3a it walks to the herd",
       .behavior = "ToHerd",
       .distance = 3.5f,
       .target = Tgt::Beast,
       .move = 1},
      {.name = "a mate in a contest: out of the way",
       .behavior = "ToHerd",
       .distance = 2,
       .target = Tgt::Beast,
       .setup = mateDoes("Contest"),
       .after = "ToFlee",
       .move = kUnchecked},  // the flight search may stand it
      {.name = "arrived at the herd",
       .behavior = "ToHerd",
       .distance = 2,
       .target = Tgt::Beast,
       .setup = mateDoes("ToFood"),
       .result = Result::Done,
       .move = 0},
      {.name = "near a herd marker that is no creature",
       .behavior = "ToHerd",
       .distance = 2,
       .target = Tgt::Object,
       .result = Result::Done,
       .move = 0},
  });
}

TEST(BehaviorRules, OtherNamesEndAtOnce) {
  // Names must match exactly, including case and spaces. A name without a rule does not linger
  // until its timer runs out: the first step stands the creature still and clears the target.
  RunCases({
      {.name = "Player", .behavior = "Player", .result = Result::Done, .move = 0},
      {.name = "Dead", .behavior = "Dead", .result = Result::Done, .move = 0},
      {.name = "wrong case", .behavior = "tohunt", .target = Tgt::Beast, .result = Result::Done, .move = 0},
      {.name = "trailing space", .behavior = "ToHunt ", .target = Tgt::Beast, .result = Result::Done, .move = 0},
      {.name = "empty", .behavior = "", .result = Result::Done, .move = 0},
  });
}

// Needs four things together: the herd reached, a pick of 10 or less, no tail attack and a mate
// that is itself herding. Then one creature draws both into the contest.
TEST(BehaviorRules, HerdContestOnALowPick) {
  struct Case {
    const char* name;
    int rndMove;
    bool tailAttack;
    const char* mateBehavior;
    bool contest;
  };
  const std::vector<Case> cases = {
      {"10 starts a contest", 10, false, "ToHerd", true},
      {"11 does not", 11, false, "ToHerd", false},
      {"a tail attacker does not", 10, true, "ToHerd", false},
      {"nor with a mate that is not herding", 0, false, "ToWater", false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    BehaviorWorld w;
    Creature& c = w.Make(kHome);
    Creature& mate = w.Make(kHome + Vector3(0, 0, 2 * kReach), 0, "Mate");
    mate.behavior = k.mateBehavior;
    // Far from the 500 of a contest, so the check shows whether the mate's timer was replaced or
    // left alone.
    mate.behaviorCount = 3000;
    c.canTailAttack = k.tailAttack;
    c.rndMove = k.rndMove;
    Goal(c, "ToHerd", 2, &mate.gameObject());
    Execute(c);
    EXPECT_EQ(Move(c), 0);
    if (k.contest) {
      EXPECT_EQ(c.behavior, "Contest");
      // Both get a timer of 500, but only the creature that ran its step has counted it down. The
      // mate keeps the full 500 until its own step.
      EXPECT_FLOAT_EQ(c.behaviorCount, 499);
      EXPECT_TRUE(c.HasTarget());
      EXPECT_EQ(mate.behavior, "Contest");
      EXPECT_FLOAT_EQ(mate.behaviorCount, 500);
      // The contest has to be mutual: the mate gets the challenger as its target, or it would have
      // no one to fight.
      EXPECT_EQ(mate.objTGT, &c.gameObject());
    } else {
      EXPECT_FALSE(c.HasTarget());
      EXPECT_EQ(mate.behavior, k.mateBehavior);
      EXPECT_FLOAT_EQ(mate.behaviorCount, 3000);
      EXPECT_EQ(mate.objTGT, nullptr);
    }
  }
}

TEST(BehaviorRules, ATargetDestroyedEndsTheBehaviourThatNeedsIt) {
  for (const char* behavior :
       {"ToTarget", "ToFriend", "ToHerd", "ToFood", "Food", "ToHunt", "Hunt", "Battle", "Contest", "ToFlee"}) {
    SCOPED_TRACE(behavior);
    BehaviorWorld w;
    Creature& c = w.Make(kHome);
    Creature& prey = w.Make(kHome + Vector3(0, 0, 3 * kReach), 0, "Prey");
    prey.health = 0;  // a carcass, so the food rules would go on
    Goal(c, behavior, 3, &prey.gameObject());
    // Happens after the goal is set, so the point is still there and the step does not leave early
    // for want of a target. The rule itself has to notice that its object is gone.
    w.engine.DestroyImmediate(&prey.gameObject());
    Execute(c);
    EXPECT_FALSE(c.HasTarget());
    EXPECT_EQ(Move(c), 0);
  }
}

// Within 3a, the limit included, the waypoint's action decides. The creature stays as long as the
// matching vital is below 100, then clears its target and moves nextPath from 0 to 1. Beyond 3a
// only the path type counts, giving "Move" 1 or 2.
TEST(BehaviorRules, WaypointsAreFollowedInOrder) {
  using P = Creature::PathType;
  using A = Creature::TargetAction;
  struct Case {
    const char* name;
    P pathType;
    A action;
    float distance;
    float vital;  // stamina, food or water, whichever the action needs
    int move, idle;
    bool done;
  };
  const std::vector<Case> cases = {
      {"a running path far off", P::Run, A::None, 3.01f, 50, 2, kUnchecked, false},
      {"a walking path far off", P::Walk, A::None, 3.01f, 50, 1, kUnchecked, false},
      {"at 3a without action: next waypoint", P::Walk, A::None, 3, 50, 0, 0, true},
      {"sleeps there while tired", P::Walk, A::Sleep, 1, 50, 0, kSleep, false},
      {"rested: next waypoint", P::Walk, A::Sleep, 1, 100, 0, 0, true},
      {"eats there while hungry", P::Walk, A::Eat, 1, 50, 0, kEat, false},
      {"fed: next waypoint", P::Walk, A::Eat, 1, 100, 0, 0, true},
      {"drinks there while thirsty", P::Walk, A::Drink, 1, 50, 0, kDrink, false},
      {"quenched: next waypoint", P::Walk, A::Drink, 1, 100, 0, 0, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    BehaviorWorld w;
    Creature& c = w.Make(kHome);
    GameObject& first = w.Marker(kHome + Vector3(0, 0, k.distance * kReach), "WaypointA");
    GameObject& second = w.Marker(kFarAway, "WaypointB");
    c.pathEditor = {{&first, k.pathType, k.action, 100}, {&second, P::Walk, A::None, 100}};
    c.nextPath = 0;
    c.rndMove = 60;
    // One value goes into all three vitals, as the action picks the one it needs. At 50 each
    // action still has work to do, at 100 none has.
    c.stamina = c.food = c.water = k.vital;
    Goal(c, "ToWaypoint", k.distance, &first);
    Execute(c);
    EXPECT_EQ(Move(c), k.move);
    if (k.idle != kUnchecked) {
      EXPECT_EQ(Idle(c), k.idle);
    }
    EXPECT_EQ(c.HasTarget(), !k.done);
    EXPECT_EQ(c.nextPath, k.done ? 1 : 0);
  }
}

TEST(BehaviorRules, WaypointOutsideThePathEndsTheGoal) {
  BehaviorWorld w;
  Creature& c = w.Make(kHome);
  GameObject& only = w.Marker(kHome + Vector3(0, 0, 20));
  c.pathEditor = {{&only, Creature::PathType::Run, Creature::TargetAction::None, 100}};
  LogCapture log(false);
  // A path of one entry has only index 0, so these lie past the end and before the start. The
  // third pass repeats a bad index to show that the warning comes once and names the first index
  // found, 1.
  for (int index : {1, -1, 1}) {
    SCOPED_TRACE(index);
    c.nextPath = index;
    Goal(c, "ToWaypoint", 10, &only);
    Execute(c);
    EXPECT_FALSE(c.HasTarget());
    EXPECT_EQ(c.nextPath, index);  // the goal choice wraps it
    EXPECT_EQ(Move(c), 0);
  }
  EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
  EXPECT_TRUE(log.ContainsSubstring("waypoint 1 is not on its path of 1"));
}

// Unlike the goals above that end with their object, a waypoint is followed by its point and path
// entry. With the marker gone the creature still walks there, at the entry's gait.
TEST(BehaviorRules, ADestroyedWaypointIsStillWalkedTo) {
  BehaviorWorld w;
  Creature& c = w.Make(kHome);
  GameObject& wp = w.Marker(kHome + Vector3(0, 0, 20));
  c.pathEditor = {{&wp, Creature::PathType::Walk, Creature::TargetAction::None, 100}};
  Goal(c, "ToWaypoint", 10, &wp);
  w.engine.DestroyImmediate(&wp);
  Execute(c);
  EXPECT_TRUE(c.HasTarget());
  EXPECT_EQ(Move(c), 1);
}

TEST(BehaviorRules, WithoutAnimatorEveryRuleRunsQuietly) {
  BehaviorWorld w;
  Creature& c = w.Make(kHome);
  Creature& other = w.Make(kHome + Vector3(0, 0, 3), 0, "Other");
  c.pathEditor = {{&other.gameObject(), Creature::PathType::Run, Creature::TargetAction::Eat, 100}};
  c.food = c.water = c.stamina = 50;
  // From here on Goal cannot be used, since it writes to the animator; the loop below sets the
  // fields itself.
  c.anm = nullptr;
  LogCapture log(false);
  // Runs 17 behaviours at 3 distances, 51 steps on one creature. The distances fall inside a,
  // between a and 1.5a, and far off, so rules take their close and their distant branches without
  // an animator.
  for (const char* behavior : {"ToWaypoint", "ToPath", "ToTarget", "ToFriend", "ToHerd", "Repose", "ToRepose", "ToFood",
                               "Food", "ToWater", "Water", "ToHunt", "Hunt", "Battle", "Contest", "ToFlee", "Player"})
    for (float distance : {0.5f, 1.4f, 10.0f}) {
      c.behavior = behavior;
      c.behaviorCount = 100;
      c.posTGT = kHome + Vector3(0, 0, distance * kReach);
      c.objTGT = &other.gameObject();
      Execute(c);
    }
  // Counts only this message, because other rules may log lines of their own in the same run. One
  // report for all the steps keeps a creature without an animator from flooding the log.
  int reports = 0;
  for (const LogLine& line : log.lines())
    if (line.text.find("the autonomous behaviour sets no animation parameters") != std::string::npos) ++reports;
  EXPECT_EQ(reports, 1);
}

}  // namespace
}  // namespace vel::test
