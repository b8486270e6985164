// The behaviour animators: which animation parameters each member writes for the geometry and
// picks it is given, the vitals it raises and the nudges of swimmers and fliers.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "behavior_world.h"
#include "platform/animation/animator.h"
#include "platform/core/game_object.h"
#include "platform/log/log.h"
#include "platform/physics/rigidbody.h"

namespace vel::test {
namespace {

// Every creature under test in these cases is made here, so its position minus kHome after a call
// is exactly the nudge the animator gave it.
constexpr Vector3 kHome{100, 60, 100};
// "Turn" is compared with this bearing plus an offset: 30 + 15 = 45 for forward with avoidance, 30
// + 90 = 120 or 30 - 90 = -60 for a strafe. As it is not zero, a member that wrote the offset
// alone would show.
constexpr float kBearing = 30;
constexpr int kKept = 7;  // a "Move" or "Idle" value no member writes
// Species idle values: idle1 to idle4.
constexpr int kI1 = 11, kI2 = 12, kI3 = 13, kI4 = 14;
// These differ from the four idle variants and from kKept, so the value found in "Idle" tells
// which argument the member wrote.
constexpr int kEat = 21, kDrink = 22, kSleep = 23;

// The geometry as the behaviour execution leaves it: the target `distance` reaches away at
// bearing kBearing, with heading error `delta`; "Move" and "Idle" hold kKept.
void Aim(Creature& c, float distance, float delta = 0) {
  // With actionDist set to one reach, a table distance of 1.25 means 1.25a in the rules. The
  // fields are written by hand, so an animator can be called without a behaviour step to work them
  // out first.
  c.actionDist = kReach;
  c.distTGT = distance * kReach;
  c.delta = delta;
  c.angTGT = Quaternion::Euler(0, kBearing, 0);
  // Reads distTGT, so it has to follow that assignment. Point, distance and angle then describe
  // the same target; tests that move posTGT afterwards change the point alone.
  c.posTGT = At(c, kBearing, c.distTGT);
  // Writes through the animator, so a test that takes the animator away must call Aim first.
  c.anm->SetInteger("Move", kKept);
  c.anm->SetInteger("Idle", kKept);
}

// The pick only matters near its top end. A walker adds the flourish from 97 and stops at 99; a
// walking flier already stops at 96; a runner never stops and adds the flourish at 99. A walker
// with 98 therefore gives "Move" 1 and "Idle" 1, while 99 gives "Move" 0 and "Idle" 12.
TEST(Animators, RunAndWalkByRndMove) {
  struct Case {
    const char* name;
    bool flier, walk;
    int rndMove;
    int move, idle;
  };
  // rndIdle 2 makes an idle pause show as idle2.
  const std::vector<Case> cases = {
      {"run 98: no flourish", false, false, 98, 2, 0},
      {"run 99: flourish while running", false, false, 99, 2, 1},
      {"walk 96", false, true, 96, 1, 0},
      {"walk 97: flourish", false, true, 97, 1, 1},
      {"walk 98: flourish", false, true, 98, 1, 1},
      {"walk 99: stops for an idle", false, true, 99, 0, kI2},
      {"flier walk 95", true, true, 95, 1, 0},
      {"flier walk 96: stops for an idle", true, true, 96, 0, kI2},
      {"flier run 99", true, false, 99, 2, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    BehaviorWorld w;
    Creature& c = w.Make(kHome);
    c.canFly = k.flier;
    c.isOnGround = true;
    c.avoidAdd = 15;
    Aim(c, 10);
    // Starting from true, the check for false below passes only if the member itself cleared
    // "Attack".
    c.anm->SetBool("Attack", true);
    if (k.walk)
      c.AnmWalk(k.rndMove, 2, kI1, kI2, kI3, kI4);
    else
      c.AnmRun(k.rndMove);
    EXPECT_EQ(Move(c), k.move);
    EXPECT_EQ(Idle(c), k.idle);
    EXPECT_FALSE(Attack(c));
    EXPECT_FLOAT_EQ(Turn(c), kBearing + 15);  // forward turning, with the avoidance angle
  }
}

// Pitch runs from 1 straight down to -1 straight up and goes by the angle: 45 degrees below gives
// 0.5, half a dive, not the sine's 0.71. A flier on the ground ignores the target and takes a
// fixed value, -0.75 when running and 0.25 when walking, and this wins over swimming when a
// creature can do both.
TEST(Animators, PitchOfSwimmersAndFliers) {
  struct Case {
    const char* name;
    bool swimmer, flier, onGround, walk;
    Vector3 target;  // from the centre of mass
    float pitch;
  };
  // None of the other cases expects 0.3, so finding it again proves that no pitch was written. It
  // also makes the level swimmer's 0 a value that had to be written.
  const float kUntouched = 0.3f;
  const std::vector<Case> cases = {
      {"swimmer, target straight below: dive", true, false, false, false, {0, -5, 0}, 1},
      {"swimmer, target straight above: climb", true, false, false, false, {0, 5, 0}, -1},
      {"swimmer, level target", true, false, false, true, {0, 0, 5}, 0},
      {"swimmer walking, 45 degrees below", true, false, false, true, {0, -3, 3}, 0.5f},
      {"flier running on the ground takes off", false, true, true, false, {0, -5, 0}, -0.75f},
      {"flier walking on the ground", false, true, true, true, {0, -5, 0}, 0.25f},
      {"flier in the air follows the target", false, true, false, false, {0, 5, 0}, -1},
      {"swimming flier on the ground: the flier's pitch", true, true, true, false, {0, -5, 0}, -0.75f},
      {"land walker leaves the pitch", false, false, true, false, {0, -5, 0}, kUntouched},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    BehaviorWorld w;
    Creature& c = w.Make(kHome);
    c.canSwim = k.swimmer;
    c.canFly = k.flier;
    c.isOnGround = k.onGround;
    Aim(c, 10);
    // Replaces the point Aim chose, because pitch is judged from the centre of mass. The distance
    // and bearing fields keep Aim's values, so the gait is that of a target 10 reaches off.
    c.posTGT = c.CentreOfMass() + k.target;
    c.anm->SetFloat("Pitch", kUntouched);
    if (k.walk)
      c.AnmWalk(50, 0, 0, 0, 0, 0);
    else
      c.AnmRun(50);
    EXPECT_NEAR(Pitch(c), k.pitch, 1e-4f);
  }
}

// The angle limits are strict: 45 and 135 still belong to the milder reaction, 45.1 turns and
// 135.1 steps back. A positive error gives "Move" 10 and a negative one -10. With the target ahead
// the distance decides, and the limit depends on the body: a swimmer steps back inside 0.9a, a
// walker inside 0.4a.
TEST(Animators, ZeroTurnTurnsOnTheSpotOrStepsBack) {
  struct Case {
    const char* name;
    float delta, distance;  // distance in reaches
    // Set one at a time in the distance cases, so that the 0.9a limit is tested without the
    // walker's 0.4a and the other way round; with both off, closeness has no effect.
    bool swim, walk;
    int move;
  };
  const std::vector<Case> cases = {
      {"45 exactly keeps the gait", 45, 3, false, true, kKept},
      {"45.1 turns left", 45.1f, 3, false, true, 10},
      {"-45 exactly keeps the gait", -45, 3, false, true, kKept},
      {"-45.1 turns right", -45.1f, 3, false, true, -10},
      {"135 still turns", 135, 3, false, true, 10},
      {"135.1 is behind: back", 135.1f, 3, false, true, -1},
      {"-135.1 is behind: back", -135.1f, 3, false, true, -1},
      {"swimmer just inside 0.9a", 0, 0.89f, true, false, -1},
      {"swimmer at 0.9a", 0, 0.9f, true, false, kKept},
      {"walker just inside 0.4a", 0, 0.39f, false, true, -1},
      {"walker at 0.4a", 0, 0.4f, false, true, kKept},
      {"neither swims nor walks: close is fine", 0, 0.1f, false, false, kKept},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    BehaviorWorld w;
    Creature& c = w.Make(kHome);
    c.canSwim = k.swim;
    c.canWalk = k.walk;
    // Would turn the expected 30 into 45 if the zero mode added the avoidance angle as the forward
    // mode does.
    c.avoidAdd = 15;
    Aim(c, k.distance, k.delta);
    c.AnmTurn(Creature::Vect::zero);
    EXPECT_EQ(Move(c), k.move);
    EXPECT_FLOAT_EQ(Turn(c), kBearing);  // no avoidance on the spot
  }
}

// An error of exactly 0 counts as the negative side, so strafing then gives 30 - 90 = -60.
// Backward yields 210 or -150, the same heading one full turn apart; the raw numbers are compared,
// so the side the creature turns through is tested too.
TEST(Animators, TurningModesFollowTheSideOfTheTarget) {
  using V = Creature::Vect;
  struct Case {
    V mode;
    float delta;
    float turn;
  };
  const std::vector<Case> cases = {
      {V::forward, 10, kBearing + 15}, {V::strafe, 10, kBearing + 90},    {V::strafe, -10, kBearing - 90},
      {V::strafe, 0, kBearing - 90},   {V::backward, 10, kBearing + 180}, {V::backward, -10, kBearing - 180},
  };
  // One world serves all the cases because Aim rewrites the error, the target and "Move" before
  // each call, and avoidAdd is meant to stay 15 throughout.
  BehaviorWorld w;
  Creature& c = w.Make(kHome);
  c.avoidAdd = 15;
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << static_cast<int>(k.mode) << " delta " << k.delta);
    Aim(c, 3, k.delta);
    c.AnmTurn(k.mode);
    EXPECT_FLOAT_EQ(Turn(c), k.turn);
    // These modes write only "Turn"; the gait is left to the member that calls them. Only the zero
    // mode may change "Move".
    EXPECT_EQ(Move(c), kKept);
  }
}

// A step feeds the creature only if "Idle" already held the eating value when the call began. The
// steps below depend on each other: the first call sets that value and the second is the first to
// gain.
TEST(Animators, EatingGainsOnlyOnceTheAnimationIsOn) {
  BehaviorWorld w;
  Creature& c = w.Make(kHome);
  c.herbivorous = true;
  c.food = 50;
  // Just under the thirst limit of 25, so that one gain of 0.1 carries it to 25.05 and the next
  // step finds the creature no longer thirsty.
  c.water = 24.95f;
  Aim(c, 0.5f);
  c.anm->SetInteger("Idle", 0);

  c.AnmEat(60, kEat, 0, kI1, kI2, kI3, kI4);  // first step: the animation starts
  EXPECT_FLOAT_EQ(c.food, 50);
  EXPECT_FLOAT_EQ(c.water, 24.95f);
  EXPECT_EQ(Idle(c), kEat);
  EXPECT_EQ(Move(c), 0);

  c.AnmEat(60, kEat, 0, kI1, kI2, kI3, kI4);
  EXPECT_FLOAT_EQ(c.food, 50.05f);
  EXPECT_NEAR(c.water, 25.05f, 1e-5f);  // thirsty: +0.1, past 25 without clamping

  c.AnmEat(60, kEat, 0, kI1, kI2, kI3, kI4);
  EXPECT_NEAR(c.food, 50.1f, 1e-5f);
  EXPECT_NEAR(c.water, 25.05f, 1e-5f);  // no longer below 25

  // 0.05 below the ceiling would not be enough to test it: from 99.98 the gain reaches 100.03,
  // which has to come back as 100.
  c.food = 99.98f;
  c.AnmEat(60, kEat, 0, kI1, kI2, kI3, kI4);
  EXPECT_FLOAT_EQ(c.food, 100);  // clamped
}

// The pick decides what is shown, not whether this step feeds: above 50 the eating value stays, 26
// to 50 writes 0 and 25 or less plays an idle variant, yet all of them gain 0.05. Facing is
// strict, so 44.9 degrees eats while 45 on either side stops the animation and gains nothing.
TEST(Animators, EatingPicksAndFacing) {
  struct Case {
    const char* name;
    int rndMove;
    float delta;
    bool flierInAir;
    int idle;
    bool gains;
  };
  // "Idle" starts at kEat, so a facing eater gains this step.
  const std::vector<Case> cases = {
      {"51 keeps eating", 51, 0, false, kEat, true},
      {"50 pauses", 50, 0, false, 0, true},
      {"26 pauses", 26, 0, false, 0, true},
      {"25 plays an idle variant", 25, 0, false, kI1, true},
      {"44.9 off still faces", 60, 44.9f, false, kEat, true},
      {"45 off does not face", 60, 45, false, 0, false},
      {"-45 off does not face", 60, -45, false, 0, false},
      {"flier in the air only pitches", 60, 0, true, kEat, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    BehaviorWorld w;
    Creature& c = w.Make(kHome);
    c.food = 50;
    c.canFly = k.flierInAir;
    // Both conditions are needed for the early way out: a creature that can fly and is not on the
    // ground. It levels its pitch to 0.25 and gets no food, even with "Idle" already at the eating
    // value.
    c.isOnGround = !k.flierInAir;
    Aim(c, 0.5f, k.delta);
    c.anm->SetInteger("Idle", kEat);
    c.anm->SetFloat("Pitch", 0);
    c.AnmEat(k.rndMove, kEat, 1, kI1, kI2, kI3, kI4);
    EXPECT_EQ(Idle(c), k.idle);
    EXPECT_FLOAT_EQ(c.food, k.gains ? 50.05f : 50);
    EXPECT_FLOAT_EQ(Pitch(c), k.flierInAir ? 0.25f : 0);
    EXPECT_EQ(Move(c), 0);  // it stands; within 45 degrees the zero turn keeps that
  }
}

// An error of 60 is too far to face the food and falls between the zero mode's limits of 45 and
// 135, so the "Move" 0 of eating is replaced by 10. The bearing stays 30 because no strafe offset
// is added.
TEST(Animators, EatingTurnsOnTheSpotTowardFoodOffToTheSide) {
  BehaviorWorld w;
  Creature& c = w.Make(kHome);
  Aim(c, 0.5f, 60);
  c.AnmEat(60, kEat, 0, kI1, kI2, kI3, kI4);
  EXPECT_EQ(Move(c), 10);
  EXPECT_EQ(Idle(c), 0);
  EXPECT_FLOAT_EQ(Turn(c), kBearing);
}

TEST(Animators, SwimmerEatingBringsItsSnoutToTheFood) {
  BehaviorWorld w;
  Creature& c = w.Make(kHome);
  c.canSwim = true;
  Aim(c, 0.5f);
  // The three offsets differ in size and sign, so a swapped or dropped axis in the nudge cannot
  // give the expected result.
  c.posTGT = kHome + Vector3(1, -2, 3);
  // The snout sits two child steps below the head. It has to be read before the call, since the
  // nudge moves the whole creature and the snout with it; the expected shift is a hundredth of the
  // gap as it was.
  const Vector3 snout = c.Head->GetChild(0)->GetChild(0)->position();
  c.AnmEat(60, kEat, 0, 0, 0, 0, 0);
  const Vector3 moved = c.transform().position() - kHome;
  const Vector3 expected = (c.posTGT - snout) * 0.01f;
  EXPECT_NEAR(moved.x, expected.x, 1e-5f);
  EXPECT_NEAR(moved.y, expected.y, 1e-5f);
  EXPECT_NEAR(moved.z, expected.z, 1e-5f);
}

// The stages share one creature and build on each other, so Aim is repeated wherever "Move" and
// "Idle" must hold kKept again for the next check.
TEST(Animators, SleepAndDrink) {
  BehaviorWorld w;
  Creature& c = w.Make(kHome);
  Aim(c, 0.5f);
  c.water = 50;

  c.AnmSleep(kSleep);
  EXPECT_EQ(Idle(c), kSleep);
  EXPECT_EQ(Move(c), 0);

  // While the sit-idle state plays the idle value is left alone.
  Aim(c, 0.5f);
  c.OnAnm.name = "Rig|SitIdle";
  c.AnmSleep(kSleep);
  EXPECT_EQ(Idle(c), kKept);
  EXPECT_EQ(Move(c), 0);
  // Put back so that the last stage tests the air alone: had the sit-idle state stayed on, it
  // would also leave "Idle" untouched.
  c.OnAnm.name = "Rig|Idle";

  // Unlike eating, drinking gains on its very first call although "Idle" still held another value:
  // 50 + 0.025. The second call shows the ceiling, as 99.99 + 0.025 would pass 100.
  c.AnmDrink(kDrink);
  EXPECT_EQ(Idle(c), kDrink);
  EXPECT_EQ(Move(c), 0);
  EXPECT_FLOAT_EQ(c.water, 50.025f);
  c.water = 99.99f;
  c.AnmDrink(kDrink);
  EXPECT_FLOAT_EQ(c.water, 100);

  // A flier in the air levels out and does nothing further.
  c.canFly = true;
  c.isOnGround = false;
  c.water = 50;
  Aim(c, 0.5f);
  c.AnmDrink(kDrink);
  EXPECT_FLOAT_EQ(Pitch(c), 0.25f);
  EXPECT_EQ(Move(c), kKept);
  EXPECT_EQ(Idle(c), kKept);
  EXPECT_FLOAT_EQ(c.water, 50);
  // Cleared so that the 0.25 after the call comes from sleeping and not from the drink before it.
  // In the air the two differ in one point: sleeping still sets "Move" to 0, drinking leaves it
  // alone.
  c.anm->SetFloat("Pitch", 0);
  c.AnmSleep(kSleep);
  EXPECT_FLOAT_EQ(Pitch(c), 0.25f);
  EXPECT_EQ(Move(c), 0);
  EXPECT_EQ(Idle(c), kKept);
}

// Pick 0 writes a plain 0 and 1 to 4 select the matching argument. A pick past the last variant
// leaves "Idle" as it was but still stops the creature, so Aim must restore kKept before each
// call.
TEST(Animators, IdleVariantsByRndIdle) {
  const std::vector<std::pair<int, int>> cases = {{0, 0}, {1, kI1}, {2, kI2}, {3, kI3}, {4, kI4}, {5, kKept}};
  BehaviorWorld w;
  Creature& c = w.Make(kHome);
  for (const auto& [rndIdle, idle] : cases) {
    SCOPED_TRACE(rndIdle);
    Aim(c, 1);
    c.AnmIdles(rndIdle, kI1, kI2, kI3, kI4);
    EXPECT_EQ(Idle(c), idle);
    EXPECT_EQ(Move(c), 0);
  }
}

TEST(Animators, CreatureThatCannotAttackKeepsAttack) {
  struct Member {
    const char* name;
    // Wraps members with different parameters behind one signature, so that a single loop can run
    // each of them with and without the ability to attack.
    std::function<void(Creature&)> call;
  };
  const std::vector<Member> members = {
      {"stop", [](Creature& c) { c.AnmStop(); }},
      {"run", [](Creature& c) { c.AnmRun(50); }},
      {"walk", [](Creature& c) { c.AnmWalk(50, 0, 0, 0, 0, 0); }},
      {"sleep", [](Creature& c) { c.AnmSleep(kSleep); }},
      {"eat", [](Creature& c) { c.AnmEat(60, kEat, 0, 0, 0, 0, 0); }},
      {"drink", [](Creature& c) { c.AnmDrink(kDrink); }},
      {"idles", [](Creature& c) { c.AnmIdles(1, kI1, 0, 0, 0); }},
      {"battle backing off", [](Creature& c) { c.AnmBattle(30, 0, 0, 0, 0, nullptr); }},
      {"hunt too close", [](Creature& c) { c.AnmHunt(30, nullptr); }},
  };
  for (const Member& m : members)
    for (bool canAttack : {false, true}) {
      SCOPED_TRACE(::testing::Message() << m.name << (canAttack ? ", can attack" : ", cannot attack"));
      BehaviorWorld w;
      Creature& c = w.Make(kHome);
      c.canAttack = canAttack;
      Aim(c, 0.5f);
      c.anm->SetBool("Attack", true);
      m.call(c);
      // "Attack" starts true. A creature that can attack has it cleared by each of these moves,
      // none of which bites; one that cannot is never written to and keeps the true.
      EXPECT_EQ(Attack(c), !canAttack);
    }
}

// ---- Fighting ----

enum class Turning { Forward, Strafe, Zero };

// Forward and Zero give the same 30, so "Turn" cannot tell them apart; the expected "Move" has to.
// A strafe with error 10 gives 120, and 0 falls on the negative side as in AnmTurn.
float ExpectedTurn(Turning t, float delta) {
  if (t == Turning::Strafe) return delta > 0 ? kBearing + 90 : kBearing - 90;
  return kBearing;  // forward without avoidance, or zero
}

// Below a it backs off whatever the pick. For a bite the gait grows by one for r 25 or more and by
// one at 1.25a or beyond: r 24 at 1.2a stands, r 30 at a walks, r 25 at 1.25a runs. Farther out
// both picks count: 40 against 40 charges, 40 against 60 circles, and 80 against 80 backs off at
// 1.5a but displays at 3a.
TEST(Animators, LandBattle) {
  struct Case {
    const char* name;
    float distance;  // reaches
    int r;
    bool foe;  // a target creature, with its own pick rFoe
    int rFoe;
    bool swims;
    int move;
    bool attack;
    Turning turning;
  };
  const std::vector<Case> cases = {
      {"at exactly a: steps in and bites", 1, 30, true, 10, false, 1, true, Turning::Forward},
      {"just below a: backs off", 0.999f, 30, true, 10, false, -1, false, Turning::Forward},
      {"at 1.25a with r 25: runs in", 1.25f, 25, true, 10, false, 2, true, Turning::Forward},
      {"at 1.25a with r 24: walks in", 1.25f, 24, true, 10, false, 1, true, Turning::Forward},
      {"just below 1.25a with r 24: stands and bites", 1.2f, 24, true, 10, false, 0, true, Turning::Forward},
      {"both hold back, close: backs off", 1.5f, 80, true, 80, false, -1, false, Turning::Forward},
      {"both hold back at 3a: display", 3, 80, true, 80, false, 0, false, Turning::Forward},
      {"r 60 at 3a: circles", 3, 60, true, 10, false, 1, false, Turning::Strafe},
      {"both low at 3a: charge", 3, 40, true, 40, false, 2, false, Turning::Forward},
      {"low against a foe that holds back: circles", 3, 40, true, 60, false, 1, false, Turning::Strafe},
      {"r 50 at 3a: circles", 3, 50, true, 10, false, 1, false, Turning::Strafe},
      {"5a away: closes in", 5, 80, true, 80, false, 2, false, Turning::Forward},
      {"no foe creature, close, r 74: bites", 1.5f, 74, false, 0, false, 2, true, Turning::Forward},
      {"no foe creature, close, r 75: backs off", 1.5f, 75, false, 0, false, -1, false, Turning::Forward},
      {"an amphibian on land displays", 3, 60, true, 10, true, 0, false, Turning::Forward},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    BehaviorWorld w;
    Creature& c = w.Make(kHome);
    // Stands at the same spot in every case. The distance that decides comes from Aim, and the foe
    // adds only its own pick.
    Creature& foe = w.Make(kHome + Vector3(20, 0, 0), 0, "Foe");
    foe.rndMove = k.rFoe;
    c.canSwim = k.swims;
    c.rndIdle = 2;
    Aim(c, k.distance, 10);
    // Starts at the opposite of the expected value, so true and false must both be written by the
    // call.
    c.anm->SetBool("Attack", !k.attack);
    c.AnmBattle(k.r, kI1, kI2, kI3, kI4, k.foe ? &foe : nullptr);
    EXPECT_EQ(Move(c), k.move);
    EXPECT_EQ(Attack(c), k.attack);
    EXPECT_FLOAT_EQ(Turn(c), ExpectedTurn(k.turning, 10));
    if (k.move == 0 && !k.attack) {
      EXPECT_EQ(Idle(c), kI2);  // the display is an idle variant
    }
  }
}

TEST(Animators, FlierBattle) {
  struct Case {
    const char* name;
    int r;
    float delta, distance;
    int move;
    bool attack;
  };
  // "Attack" starts true: a flier keeping its distance far off leaves it so.
  const std::vector<Case> cases = {
      {"holding back far off", 80, 0, 5, 2, true},
      {"r 97, facing at 25", 97, 25, 2, 1, false},
      {"r 97, not facing at 25.1", 97, 25.1f, 2, 0, false},
      {"r 92 facing", 92, -25, 2, -1, false},
      {"r 88 facing", 88, 0, 2, 10, false},
      {"r 83 facing", 83, 0, 2, -10, false},
      {"r 77 hovers", 77, 0, 2, 0, false},
      {"attack pass, bites within 1.25a", 50, 0, 1.2f, 1, true},
      {"attack pass, no bite at 1.3a", 50, 0, 1.3f, 1, false},
      {"attack pass, not facing", 50, 30, 1.2f, 0, true},
      {"r 35 backs", 35, 0, 2, -1, false},
      {"r 25 turns left", 25, 0, 2, 10, false},
      {"r 15 turns right", 15, 0, 2, -10, false},
      {"r 5 hovers", 5, 0, 2, 0, false},
      // The edges of each band.
      {"r 96 forward", 96, 0, 2, 1, false},
      {"r 95 backs", 95, 0, 2, -1, false},
      {"r 90 turns left", 90, 0, 2, 10, false},
      {"r 85 turns right", 85, 0, 2, -10, false},
      {"r 80 hovers", 80, 0, 2, 0, false},
      {"r 74 is an attack pass", 74, 0, 2, 1, false},
      {"r 41 forward", 41, 0, 2, 1, false},
      {"r 40 backs", 40, 0, 2, -1, false},
      {"r 30 turns left", 30, 0, 2, 10, false},
      {"r 20 turns right", 20, 0, 2, -10, false},
      {"r 10 hovers", 10, 0, 2, 0, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    BehaviorWorld w;
    Creature& c = w.Make(kHome);
    Creature& foe = w.Make(kHome + Vector3(20, 0, 0), 0, "Foe");
    c.canFly = true;
    c.isOnGround = true;
    Aim(c, k.distance, k.delta);
    c.anm->SetBool("Attack", true);
    // The ground state is held twice, as a field and as an animation parameter. Both start true so
    // that the checks below see the battle clear both.
    c.anm->SetBool("OnGround", true);
    c.AnmBattle(k.r, kI1, kI2, kI3, kI4, &foe);
    EXPECT_EQ(Move(c), k.move);
    EXPECT_EQ(Attack(c), k.attack);
    EXPECT_FALSE(OnGround(c));  // it takes off
    EXPECT_FALSE(c.isOnGround);
  }
}

TEST(Animators, FighterAndHunterFliersAreDrawnTowardTheFoe) {
  struct Case {
    const char* name;
    bool hunt;
    float k;
  };
  // Pick 50 is an attack pass, and pick 10 lies under the 25 at which a hunting flier starts to
  // wheel. The hunter closes a tenth of the gap in a step, the fighter a fortieth.
  for (const Case& k : {Case{"attack pass", false, 0.025f}, Case{"hunt", true, 0.1f}}) {
    SCOPED_TRACE(k.name);
    BehaviorWorld w;
    Creature& c = w.Make(kHome);
    Creature& foe = w.Make(kHome + Vector3(4, 2, 6), 0, "Foe");
    c.canFly = true;
    foe.body->SetVelocity(Vector3(5, 0, 1));
    Aim(c, 2);
    // The jaw is one child step below the head, where the eating nudge uses two. It is read before
    // the call because the draw moves it as well.
    const Vector3 jaw = c.Head->GetChild(0)->position();
    // Adding the creature's up vector puts the goal of the draw one unit above the foe's centre of
    // mass, not on it.
    const Vector3 expected = (foe.CentreOfMass() - jaw + c.transform().up()) * k.k;
    if (k.hunt)
      c.AnmHunt(10, &foe);
    else
      c.AnmBattle(50, 0, 0, 0, 0, &foe);
    const Vector3 moved = c.transform().position() - kHome;
    EXPECT_NEAR(moved.x, expected.x, 1e-5f);
    EXPECT_NEAR(moved.y, expected.y, 1e-5f);
    EXPECT_NEAR(moved.z, expected.z, 1e-5f);
    if (k.hunt) {
      const Vector3 v = c.body->velocity();  // the hunter flies with its prey
      EXPECT_FLOAT_EQ(v.x, 5);
      EXPECT_FLOAT_EQ(v.z, 1);
    }
  }
}

// Within 3a a foe that is faced gets bitten: 2.5a bites, exactly 3a does not. Off to the side the
// pick chooses between circling and going fast. At 60 degrees with r 66 the zero turning takes
// over, and since 60 is past its limit of 45 it writes "Move" 10.
TEST(Animators, SwimmerBattle) {
  struct Case {
    const char* name;
    int r;
    float delta, distance;
    int move;
    bool attack;  // "Attack" starts false
    Turning turning;
  };
  const std::vector<Case> cases = {
      {"facing, close, r 50: swims in biting", 50, 0, 1.5f, 1, true, Turning::Forward},
      {"facing, close, r 49: holds biting", 49, 0, 1.5f, 0, true, Turning::Forward},
      {"facing at 2.5a: fast, biting", 60, 0, 2.5f, 2, true, Turning::Forward},
      {"facing at 3a: fast", 60, 0, 3, 2, false, Turning::Forward},
      {"off by 25: r 32 circles", 32, 25, 3, 1, false, Turning::Strafe},
      {"off by 25: r 65 goes fast", 65, 25, 3, 2, false, Turning::Forward},
      {"off by 60: r 66 turns on the spot", 66, 60, 3, 10, false, Turning::Zero},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    BehaviorWorld w;
    Creature& c = w.Make(kHome);
    Creature& foe = w.Make(kHome + Vector3(20, 0, 0), 0, "Foe");
    c.canSwim = true;
    // Being able to swim does not select this way of fighting by itself; a swimmer out of the
    // water fights as in the land battle above.
    c.isInWater = true;
    Aim(c, k.distance, k.delta);
    // Moves only the target point, so that the pitch becomes a full dive while distance and
    // heading error stay as the case sets them.
    c.posTGT = c.CentreOfMass() + Vector3(0, -5, 0);
    c.anm->SetBool("Attack", false);
    c.AnmBattle(k.r, 0, 0, 0, 0, &foe);
    EXPECT_EQ(Move(c), k.move);
    EXPECT_EQ(Attack(c), k.attack);
    EXPECT_FLOAT_EQ(Turn(c), ExpectedTurn(k.turning, k.delta));
    EXPECT_NEAR(Pitch(c), 1, 1e-4f);  // the foe straight below
  }
}

// The checks have an order. Touching the prey bites even with distTGT at 3a, inside a the hunter
// stands, and below 1.25a it bites with the gait set by r 50. Beyond that it runs only at a prey
// that is itself running and is faced; 25.5 degrees off is already too far. Without a prey
// creature it runs on.
TEST(Animators, LandHunt) {
  struct Case {
    const char* name;
    bool touching;
    float distance;
    int r;
    bool prey;
    int preyMove;
    float delta;
    int move;
    bool attack;
    Turning turning;
  };
  const std::vector<Case> cases = {
      {"touching: bites where it stands", true, 3, 60, true, 1, 0, kKept, true, Turning::Zero},
      {"inside a: stands", false, 0.9f, 60, true, 2, 0, 0, false, Turning::Zero},
      {"below 1.25a, r 50: lunges", false, 1.2f, 50, true, 2, 0, 2, true, Turning::Forward},
      {"below 1.25a, r 49: steps in", false, 1.2f, 49, true, 2, 0, 1, true, Turning::Forward},
      // The hunter waits short of a prey that is not running.
      {"1.4a, walking prey: holds", false, 1.4f, 60, true, 1, 0, 0, false, Turning::Forward},
      {"1.4a, running prey: runs", false, 1.4f, 60, true, 2, 0, 2, false, Turning::Forward},
      {"1.4a, running prey not faced: holds", false, 1.4f, 60, true, 2, 25.5f, 0, false, Turning::Forward},
      {"1.4a, no prey creature: runs", false, 1.4f, 60, false, 0, 0, 2, false, Turning::Forward},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    BehaviorWorld w;
    Creature& c = w.Make(kHome);
    Creature& prey = w.Make(kHome + Vector3(20, 0, 0), 0, "Prey");
    prey.anm->SetInteger("Move", k.preyMove);
    Aim(c, k.distance, k.delta);
    c.objTGT = &prey.gameObject();
    // Touching means that the contact object and the target object are the same one. The zero turn
    // then finds the prey ahead at 3a and has no reason to write "Move", which is why kKept is
    // expected.
    if (k.touching) c.objCOL = &prey.gameObject();
    c.anm->SetBool("Attack", !k.attack);
    c.AnmHunt(k.r, k.prey ? &prey : nullptr);
    EXPECT_EQ(Move(c), k.move);
    EXPECT_EQ(Attack(c), k.attack);
    EXPECT_FLOAT_EQ(Turn(c), ExpectedTurn(k.turning, k.delta));
  }
}

TEST(Animators, FlierAndSwimmerHunt) {
  struct Case {
    const char* name;
    bool flier;
    int r;
    float distance;
    int move, idle;
    bool attack;
  };
  const std::vector<Case> cases = {
      {"flier r 24 strikes", true, 24, 2, 1, 0, true},
      {"flier r 25 wheels", true, 25, 2, -10, 0, true},
      {"flier r 75 pulls back", true, 75, 2, -1, 1, false},
      {"swimmer inside a", false, 60, 0.9f, 0, 0, false},
      {"swimmer below 1.25a", false, 50, 1.2f, 2, 0, true},
      {"swimmer beyond, prey not running", false, 60, 1.4f, 0, 0, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    BehaviorWorld w;
    Creature& c = w.Make(kHome);
    // Different offsets on each axis let the swimmer's draw be checked component by component; the
    // gait rules use Aim's distance and not this position.
    Creature& prey = w.Make(kHome + Vector3(3, -1, 2), 0, "Prey");
    c.canFly = k.flier;
    c.canSwim = !k.flier;
    c.isInWater = !k.flier;
    Aim(c, k.distance);
    c.anm->SetBool("Attack", !k.attack);
    const Vector3 jaw = c.Head->GetChild(0)->position();
    c.AnmHunt(k.r, &prey);
    EXPECT_EQ(Move(c), k.move);
    EXPECT_EQ(Idle(c), k.idle);
    EXPECT_EQ(Attack(c), k.attack);
    if (!k.flier) {
      // A swimmer is drawn a hundredth of the way, its jaw to the prey.
      const Vector3 moved = c.transform().position() - kHome;
      const Vector3 expected = (prey.CentreOfMass() - jaw) * 0.01f;
      EXPECT_NEAR(moved.x, expected.x, 1e-5f);
      EXPECT_NEAR(moved.y, expected.y, 1e-5f);
      EXPECT_NEAR(moved.z, expected.z, 1e-5f);
    }
  }
}

// ---- Templates missing parts ----

TEST(Animators, MissingHeadNodesSkipTheNudgeAndReportOnce) {
  BehaviorWorld w;
  Creature& c = w.Make(kHome);
  Creature& foe = w.Make(kHome + Vector3(3, 0, 3), 0, "Foe");
  LogCapture log(false);
  // Both nudges start from the head: eating looks two nodes down and hunting one, so a missing
  // head gives two separate reports.
  c.Head = nullptr;
  c.canSwim = true;
  c.isInWater = true;
  c.canWalk = false;
  // Outside a but inside 1.25a, so the hunt with r 60 lunges and leaves "Move" at 2 after the last
  // pass.
  Aim(c, 1.1f);
  for (int i = 0; i < 3; ++i) {
    c.AnmEat(60, kEat, 0, 0, 0, 0, 0);
    c.AnmHunt(60, &foe);
  }
  EXPECT_EQ(c.transform().position(), kHome);
  EXPECT_EQ(Move(c), 2);                        // the rest of the step still runs
  EXPECT_EQ(log.Count(LogLevel::Warning), 2u);  // one line per missing node
  EXPECT_TRUE(log.ContainsSubstring("no head node 2 deep"));
  EXPECT_TRUE(log.ContainsSubstring("no head node 1 deep"));
}

TEST(Animators, NoAnimatorWritesNothingAndReportsOnce) {
  BehaviorWorld w;
  Creature& c = w.Make(kHome);
  LogCapture log(false);
  Aim(c, 0.5f);
  c.anm = nullptr;
  c.food = 50;
  c.water = 50;
  for (int i = 0; i < 3; ++i) {
    // The eating value passed is 0, the same as an "Idle" read without an animator. If that
    // counted as a match, food would rise by 0.05 in each pass.
    c.AnmEat(60, 0, 0, 0, 0, 0, 0);  // an "Idle" read of 0 is no eating animation
    c.AnmDrink(kDrink);
    c.AnmBattle(60, 0, 0, 0, 0, nullptr);
  }
  EXPECT_FLOAT_EQ(c.food, 50);
  // Three passes at 0.025 each give 0.075, since drinking does not wait for its animation as
  // eating does.
  EXPECT_NEAR(c.water, 50.075f, 1e-4f);  // drinking needs no animation state
  EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
  EXPECT_TRUE(log.ContainsSubstring("no animator"));
}

}  // namespace
}  // namespace vel::test
