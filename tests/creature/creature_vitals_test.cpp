// The status update (culling, frame counter, death and removal, the vitals tick), stamina by
// the second and the food test.
#include <gtest/gtest.h>

#include <climits>

#include "creature_fixture.h"
#include "platform/log/log.h"
#include "platform/physics/sphere_collider.h"
#include "platform/physics/terrain.h"

namespace vel::test {
namespace {

// Keeps the 102-step vitals tick away from tests of other things.
constexpr int kNoTick = INT_MIN / 2;

// ---------------------------------------------------------------- the vitals tick

struct TickCase {
  const char* name;
  // The defaults describe a land walker standing still on the ground with every vital at 50, so a
  // case names only what differs from that.
  bool canSwim = false, canWalk = true, canFly = false;
  int move = 0;
  bool onGround = true, inWater = false, onWater = false;
  float stamina = 50, food = 50, water = 50, health = 50;
  bool growth = false;  // a growth component (maximum 300) manages health
  // Expected changes, not final values. A field left out means that the vital must stay where it
  // was.
  float dStamina = 0, dFood = 0, dWater = 0, dHealth = 0;
};

TEST(CreatureVitals, TickEffects) {
  // Several effects add up within one tick. Standing still under water costs a land creature 1
  // health and the small heal returns 0.05, giving -0.95; with water empty the heal becomes a loss
  // of 0.1, giving -1.1. A swimmer resting in water gains 1 + 0.05 = 1.05, and through growth 2 +
  // 0.05 = 2.05. The caps cut a change short: health 99.98 can rise by only 0.02, and water 99.5
  // by only 0.5.
  const std::vector<TickCase> cases = {
      {.name = "resting on land", .dHealth = 0.05f},
      {.name = "resting, food empty", .food = 0, .dHealth = -0.1f},
      {.name = "running", .move = 2, .dStamina = -0.02f, .dFood = -0.45f, .dWater = -0.6375f, .dHealth = 0.05f},
      {.name = "walking", .move = 1, .dStamina = -0.01f, .dFood = -0.2325f, .dWater = -0.305f, .dHealth = 0.05f},
      {.name = "turning in place",
       .move = 10,
       .dStamina = -0.01f,
       .dFood = -0.2325f,
       .dWater = -0.305f,
       .dHealth = 0.05f},
      {.name = "still under water", .inWater = true, .dStamina = -1, .dHealth = -0.95f},
      {.name = "floating on water", .onWater = true, .dHealth = 0.05f},
      {.name = "still under water, water empty", .inWater = true, .water = 0, .dStamina = -1, .dHealth = -1.1f},
      {.name = "under water through growth",
       .inWater = true,
       .health = 250,
       .growth = true,
       .dStamina = -1,
       .dHealth = -0.95f},
      {.name = "flier moving in the air",
       .canFly = true,
       .move = 1,
       .onGround = false,
       .dStamina = -0.01f,
       .dFood = -0.45f,
       .dWater = -0.6375f,
       .dHealth = 0.05f},
      {.name = "flier gliding still", .canFly = true, .move = 0, .onGround = false, .dHealth = 0.05f},
      {.name = "swimmer resting in water",
       .canSwim = true,
       .canWalk = false,
       .inWater = true,
       .dStamina = 1,
       .dWater = 1,
       .dHealth = 1.05f},
      {.name = "swimmer resting on water, growth",
       .canSwim = true,
       .canWalk = false,
       .onWater = true,
       .growth = true,
       .dStamina = 1,
       .dWater = 1,
       .dHealth = 2.05f},
      {.name = "swimmer swimming",
       .canSwim = true,
       .canWalk = false,
       .move = 1,
       .inWater = true,
       .dStamina = 1,
       .dFood = -0.155f,
       .dWater = 1,
       .dHealth = 0.05f},
      {.name = "stranded swimmer",
       .canSwim = true,
       .canWalk = false,
       .dStamina = -0.3f,
       .dWater = -0.3f,
       .dHealth = 0.55f},
      {.name = "amphibian walking ashore",
       .canSwim = true,
       .move = 1,
       .dStamina = -0.01f,
       .dFood = -0.155f,
       .dWater = -0.122f,
       .dHealth = 0.05f},
      {.name = "amphibian running ashore",
       .canSwim = true,
       .move = 2,
       .dStamina = -0.02f,
       .dFood = -0.3f,
       .dWater = -0.255f,
       .dHealth = 0.05f},
      {.name = "health capped at 100", .health = 99.98f, .dHealth = 0.02f},
      {.name = "health above 100 through growth", .health = 150, .growth = true, .dHealth = 0.05f},
      {.name = "stamina floored at 0",
       .move = 2,
       .stamina = 0.01f,
       .dStamina = -0.01f,
       .dFood = -0.45f,
       .dWater = -0.6375f,
       .dHealth = -0.1f},
      {.name = "water capped at 100",
       .canSwim = true,
       .canWalk = false,
       .inWater = true,
       .water = 99.5f,
       .dStamina = 1,
       .dWater = 0.5f,
       .dHealth = 1.05f},
  };
  for (const TickCase& k : cases) {
    SCOPED_TRACE(k.name);
    // A new world for each case, so that no vital, animator parameter or growth component carries
    // over.
    CreatureWorld w;
    TestLP& c = w.Make();
    // The first step gives loop its random start phase (see StartPhaseIsSeeded), so loop and the
    // vitals are set only after it.
    w.Step();
    c.canSwim = k.canSwim;
    c.canWalk = k.canWalk;
    c.canFly = k.canFly;
    c.isOnGround = k.onGround;
    c.isInWater = k.inWater;
    c.isOnWater = k.onWater;
    c.stamina = k.stamina;
    c.food = k.food;
    c.water = k.water;
    c.health = k.health;
    TestGrowth* g = nullptr;
    if (k.growth) {
      g = &c.gameObject().AddComponent<TestGrowth>();
      // Growth manages health only once it knows its creature. Without this line the case with
      // health 250 would be clamped to 100 by the direct route.
      g->creature = &c;
    }
    c.anm->SetInteger("Move", k.move);
    // With loop at 101 the next status update is the 102nd, the one that runs the tick and sets
    // loop back to 0.
    c.loop = 101;
    // Called directly instead of through w.Step(), so that only the status update acts on the
    // vitals and the stamina change by the second does not mix in.
    c.StatusUpdate();
    EXPECT_EQ(c.loop, 0);
    EXPECT_NEAR(c.stamina - k.stamina, k.dStamina, 1e-4f);
    EXPECT_NEAR(c.food - k.food, k.dFood, 1e-4f);
    EXPECT_NEAR(c.water - k.water, k.dWater, 1e-4f);
    // "stamina floored at 0" also shows the order within the tick: stamina falls from 0.01 to 0
    // first, and the empty vital then turns the heal of 0.05 into a loss of 0.1.
    EXPECT_NEAR(c.health - k.health, k.dHealth, 1e-4f);
    if (g) {
      // An update under water both hurts and heals, so the check asks for at least one call
      // instead of exactly one.
      EXPECT_GE(g->heals + g->hurts, 1) << "health changed through growth";
    }
  }
}

TEST(CreatureVitals, TickRunsEvery102Steps) {
  CreatureWorld w;
  TestLP& c = w.Make();
  w.Step();
  // Overrides the seeded start phase, so that each cycle is a full 102 steps long.
  c.loop = 0;
  c.health = 50;
  for (int cycle = 1; cycle <= 3; ++cycle) {
    // These steps raise loop from 0 to 101 without a tick. The step after them ticks and wraps to
    // 0, so health goes 50, 50.05, 50.10, 50.15 over the three cycles.
    w.Steps(101);
    EXPECT_EQ(c.loop, 101);
    EXPECT_NEAR(c.health, 50 + 0.05f * (cycle - 1), 1e-4f) << "no tick before the 102nd step";
    w.Step();
    EXPECT_EQ(c.loop, 0);
    EXPECT_NEAR(c.health, 50 + 0.05f * cycle, 1e-4f);
  }
}

TEST(CreatureVitals, StartPhaseIsSeeded) {
  // Creatures that start together get their own phase from the engine's generator.
  CreatureWorld w(31);
  TestLP& a = w.Make({.name = "A"});
  TestLP& b = w.Make({.name = "B"});
  w.Step();
  // A second generator with the world's seed repeats its draws. This holds only while nothing else
  // draws from the engine's generator before the two creatures start.
  Random expected(31);
  // The 1 is the first step's own count on top of the drawn phase. The draws are taken in creation
  // order, A before B, so these two checks must keep their order.
  EXPECT_EQ(a.loop, expected.Range(0, 100) + 1);
  EXPECT_EQ(b.loop, expected.Range(0, 100) + 1);
}

// ---------------------------------------------------------------- death and removal

TEST(CreatureDeath, RemovedAfterTimeAfterDeadSteps) {
  CreatureWorld w;
  TestLP& c = w.Make();
  c.timeAfterDead = 5;
  w.Step();
  // The reference reads as null once the object is destroyed, so the test can ask about the body
  // after its removal without touching the dead object.
  Ref<GameObject> body(&c.gameObject());
  // A count left over from a goal must not delay the removal: the death step sets it to 0, and the
  // countdown runs below zero from there.
  c.behaviorCount = 300;  // a goal under way
  c.health = 0;
  w.Step();  // zeroes the timer
  EXPECT_TRUE(c.isDead);
  EXPECT_EQ(c.behavior, "Dead");
  EXPECT_FLOAT_EQ(c.food, 0);
  EXPECT_FLOAT_EQ(c.stamina, 0);
  EXPECT_FLOAT_EQ(c.water, 0);
  EXPECT_FLOAT_EQ(c.behaviorCount, 0);
  EXPECT_EQ(c.anm->GetInteger("Idle"), -1) << "the controller poses the dead";
  // The timer goes from 0 to -5, one a step. Reaching -timeAfterDead is not enough for removal;
  // the body is still registered here and goes with the next step.
  w.Steps(5);
  ASSERT_TRUE(body);
  EXPECT_FLOAT_EQ(c.behaviorCount, -5);
  EXPECT_TRUE(w.registry().Contains(c));
  w.Step();  // timeAfterDead + 1 steps after the zeroing step
  EXPECT_FALSE(body);
  EXPECT_EQ(w.registry().count(), 0u);
}

TEST(CreatureDeath, ZeroKeepsTheBodyForEver) {
  CreatureWorld w;
  TestLP& c = w.Make();
  // Zero does not mean removal at once: it switches the countdown off. The timer is still exactly
  // 0 after 500 steps.
  c.timeAfterDead = 0;
  w.Step();
  c.health = -3;  // below zero counts as dead too
  w.Steps(500);
  EXPECT_TRUE(c.isDead);
  EXPECT_TRUE(w.registry().Contains(c));
  EXPECT_FLOAT_EQ(c.behaviorCount, 0);
}

TEST(CreatureDeath, CountdownEndsFromAnyTimerValue) {
  // A timer left fractional or below the threshold still ends in removal.
  for (float start : {-2.5f, -40.0f, 0.75f}) {
    SCOPED_TRACE(start);
    CreatureWorld w;
    TestLP& c = w.Make();
    c.timeAfterDead = 5;
    w.Step();
    Ref<GameObject> body(&c.gameObject());
    c.behaviorCount = start;
    c.health = 0;
    // An ordinary death with timeAfterDead 5 takes 7 steps: one that zeroes the timer, five that
    // count, one that removes. Eight leave one to spare for the odd starting values.
    w.Steps(8);
    EXPECT_FALSE(body);
  }
}

TEST(CreatureDeath, CulledBodyDoesNotCountDown) {
  CreatureWorld w;
  w.MakeCamera({0, 0, -500}, {0, 0, -1000});  // far off, looking away
  TestLP& c = w.Make();
  c.timeAfterDead = 3;
  w.Step();
  ASSERT_FALSE(c.isActive);
  c.health = 0;
  // Far more steps than timeAfterDead asks for, so a countdown that ran while culled would have
  // removed the body by now.
  w.Steps(50);
  Ref<GameObject> body(&c.gameObject());
  EXPECT_TRUE(body);
  EXPECT_FALSE(c.isDead) << "nothing of the status update past culling runs";
  // A real-time game switches culling off, and the death that was pending is handled from its
  // start: one zeroing step, three counting steps and the removal make 5, within the 6 steps run
  // here.
  c.realtimeGame = true;
  w.Steps(6);
  EXPECT_FALSE(body);
}

// ---------------------------------------------------------------- culling

TEST(CreatureCulling, ByDistanceAndVisibility) {
  // cameraAt and lookAt are read only when camera is true; without a camera nothing is culled.
  struct Case {
    const char* name;
    bool camera;
    Vector3 cameraAt, lookAt;
    bool realtime;
    bool active;
  };
  // Only being far, out of view and outside a real-time game together culls. Each of the other
  // rows lifts one of these conditions, so a row that fails points at the condition that broke.
  const Case cases[] = {
      {"no camera", false, {}, {}, false, true},
      {"near, looking away", true, {0, 1, -50}, {0, 1, -100}, false, true},
      {"far, looking at it", true, {0, 1, -150}, {0, 1, 0}, false, true},
      {"far, looking away", true, {0, 1, -150}, {0, 1, -300}, false, false},
      {"far, looking away, real-time game", true, {0, 1, -150}, {0, 1, -300}, true, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    CreatureWorld w;
    if (k.camera) w.MakeCamera(k.cameraAt, k.lookAt);
    TestLP& c = w.Make();
    c.realtimeGame = k.realtime;
    c.animSpeed = 0.5f;
    w.Steps(3);  // visibility comes from the frame before
    // Far enough from 101 that the two steps below reach only 52 and no vitals tick touches
    // health, which must read 50 whether the creature is culled or not.
    c.loop = 50;
    const float health = c.health = 50;
    const int steps = c.steps;
    w.Steps(2);
    EXPECT_EQ(c.isActive, k.active);
    // steps counts the runs of the test controller. Reading it just before the two steps makes the
    // check independent of how often it ran during the warm-up.
    EXPECT_EQ(c.steps, k.active ? steps + 2 : steps) << "the controller stops at culling";
    EXPECT_EQ(c.anm->cullingMode, k.active ? AnimatorCullingMode::AlwaysAnimate : AnimatorCullingMode::CullCompletely);
    if (k.active) {
      EXPECT_FLOAT_EQ(c.anm->speed, 0.5f);
    }
    EXPECT_EQ(c.loop, k.active ? 52 : 50) << "a culled creature does not age";
    EXPECT_FLOAT_EQ(c.health, health);
    // Only this row is active because of visibility alone, so the flag behind that decision is
    // checked here.
    if (k.name == std::string("far, looking at it")) {
      EXPECT_TRUE(c.isVisible);
    }
  }
}

// ---------------------------------------------------------------- animation bookkeeping

TEST(CreatureStatus, FrameCounter) {
  // The frame is the fraction of the current cycle times 15, rounded. Whole cycles are dropped:
  // 3.5 leaves 0.5, 7.5 frames, and goes to 8. 2.98 leaves 0.98, 14.7 frames, and goes to 15. 0.64
  // gives 9.6 and goes to 10. A time of 0.5 / 15 is half a frame and goes to the even 0.
  struct Case {
    float normalizedTime;
    float frame;
  };
  // Halves go to the even neighbour: 0.3 of a cycle is 4.5 frames, 0.1 is 1.5.
  const Case cases[] = {{0, 0}, {3.5f, 8}, {0.3f, 4}, {0.1f, 2}, {2.98f, 15}, {0.5f / 15, 0}, {0.64f, 10}};
  CreatureWorld w;
  TestLP& c = w.Make();
  w.Step();
  c.loop = kNoTick;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.normalizedTime);
    // A value that none of the cases expects, so an update that left currframe alone could not
    // pass, not even in the cases that expect 0.
    c.currframe = 3;
    c.anm->Play("Rex|Walk", 0, k.normalizedTime);
    c.StatusUpdate();
    EXPECT_TRUE(c.OnAnm.IsName("Rex|Walk"));
    EXPECT_FLOAT_EQ(c.currframe, k.frame);
  }
  // After frame 15 the next step starts the cycle again, whatever the time says.
  c.anm->Play("Rex|Walk", 0, 0.98f);
  c.StatusUpdate();
  ASSERT_FLOAT_EQ(c.currframe, 15);
  // Time still stands at 0.98, which alone would give frame 15 again. With lastframe also at 15
  // the update restarts the count, setting currframe to 0 and lastframe to -1.
  c.lastframe = 15;
  c.StatusUpdate();
  EXPECT_FLOAT_EQ(c.currframe, 0);
  EXPECT_FLOAT_EQ(c.lastframe, -1);
}

TEST(CreatureStatus, StateRecordFollowsTheNextStateDuringATransition) {
  CreatureWorld w;
  TestLP& c = w.Make();
  w.Step();
  c.loop = kNoTick;
  c.anm->Play("Rex|Walk", 0, 0.2f);
  c.anm->CrossFadeInFixedTime("Rex|Run", 1.0f);
  // The cross-fade lasts 1 second, so 0.3 s is 30 percent of it. The record already names Run, the
  // state being entered, but the frame counter still runs.
  c.anm->Evaluate(0.3f);
  c.StatusUpdate();
  EXPECT_TRUE(c.OnAnm.IsName("Rex|Run"));
  EXPECT_NE(c.currframe, 0) << "transition not past half way";
  // Brings the transition to 60 percent. Past half way the frame counter is held at 0.
  c.anm->Evaluate(0.3f);
  // Any value other than -1 would do; it shows that the update really resets lastframe.
  c.lastframe = 7;
  c.StatusUpdate();
  EXPECT_FLOAT_EQ(c.currframe, 0) << "transition past half way";
  EXPECT_FLOAT_EQ(c.lastframe, -1);
}

TEST(CreatureStatus, AttackPhaseTracksTheParameterOnlyForBiters) {
  CreatureWorld w;
  TestLP& c = w.Make();
  w.Step();
  c.loop = kNoTick;
  c.anm->SetBool("Attack", true);
  c.StatusUpdate();
  // The parameter is already true, so only canAttack keeps the phase off; setting it changes the
  // answer with nothing else touched.
  EXPECT_FALSE(c.onAttack);
  c.canAttack = true;
  c.StatusUpdate();
  EXPECT_TRUE(c.onAttack);
}

// ---------------------------------------------------------------- stamina by the second

struct StaminaCase {
  // perSecond is signed: negative drains, positive regains. It has no default and every case
  // states it.
  const char* name;
  bool canFly = false;
  int move = 0;
  bool onGround = true;
  bool dashing = false;
  const char* state = "Rex|Idle";
  float perSecond;
};

TEST(CreatureStamina, DrainAndRegainRates) {
  const std::vector<StaminaCase> cases = {
      {.name = "hovering flier", .canFly = true, .move = 0, .onGround = false, .perSecond = -1.2f},
      {.name = "flying flier", .canFly = true, .move = 1, .onGround = false, .perSecond = -2.25f},
      {.name = "flier fast forward", .canFly = true, .move = 2, .onGround = false, .perSecond = -2.25f},
      {.name = "running", .move = 2, .perSecond = -1},
      {.name = "resting on ground", .move = 0, .perSecond = 0.75f},
      {.name = "resting off the ground", .move = 0, .onGround = false, .perSecond = 0.5f},
      {.name = "walking", .move = 1, .perSecond = 0.6f},
      {.name = "jumping", .move = 3, .perSecond = 0},
      {.name = "backing", .move = -1, .perSecond = 0},
      {.name = "running during a dash", .move = 2, .dashing = true, .perSecond = 0},
      {.name = "flier on the ground walking", .canFly = true, .move = 1, .perSecond = 0.6f},
      {.name = "sleeping", .move = 2, .state = "Rex|Sleep", .perSecond = 4},
      {.name = "sitting", .move = 0, .state = "Rex|SitIdle", .perSecond = 4},
  };
  for (const StaminaCase& k : cases) {
    SCOPED_TRACE(k.name);
    CreatureWorld w;
    TestLP& c = w.Make();
    w.Step();
    // A loop counter this far below 101 keeps the vitals tick, which changes stamina too, out of
    // the measured second.
    c.loop = kNoTick;
    c.canFly = k.canFly;
    c.isOnGround = k.onGround;
    c.isDashing = k.dashing;
    // Long enough that the dash of the dashing case does not run out within the second, and a
    // known value for the sleeping case to compare with.
    c.dashTimer = 100;
    c.stamina = 50;
    c.anm->SetInteger("Move", k.move);
    // The state outranks the Move parameter: the sleeping case has Move at 2, which would cost a
    // runner 1 a second, and still regains 4.
    c.anm->Play(k.state);
    // Eight frames of 0.125 s make exactly one second, as 0.125 is exact in binary. A hovering
    // flier thus ends at 50 - 1.2 = 48.8.
    for (int i = 0; i < 8; ++i) w.engine.Step(0.125f);
    EXPECT_NEAR(c.stamina, 50 + k.perSecond, 1e-3f);
    if (std::string(k.state) == "Rex|Sleep") {
      EXPECT_FLOAT_EQ(c.dashTimer, 100) << "dash clocks stop in sleep";
    }
  }
}

TEST(CreatureStamina, EmptyStaminaGrounds) {
  {
    SCOPED_TRACE("runner");
    CreatureWorld w;
    TestLP& c = w.Make();
    w.Step();
    c.loop = kNoTick;
    // A runner loses 1 a second, so this frame of 0.1 s would take 0.05 down to -0.05. Stamina
    // stops at 0 and the creature falls back from running to walking.
    c.stamina = 0.05f;
    c.anm->SetInteger("Move", 2);
    w.engine.Step(0.1f);
    EXPECT_FLOAT_EQ(c.stamina, 0);
    EXPECT_EQ(c.anm->GetInteger("Move"), 1) << "back to walking";
  }
  {
    SCOPED_TRACE("flier");
    CreatureWorld w;
    TestLP& c = w.Make();
    w.Step();
    c.loop = kNoTick;
    c.canFly = true;
    c.isOnGround = false;
    c.stamina = 0.05f;
    c.anm->SetInteger("Move", 1);
    // Set to true by hand, against isOnGround, so that the false found afterwards can only have
    // been written by the stamina code.
    c.anm->SetBool("OnGround", true);
    // At -2.25 a second the frame asks for 0.225, more than the 0.05 left, so stamina is clamped
    // and the flight ends.
    w.engine.Step(0.1f);
    EXPECT_FLOAT_EQ(c.stamina, 0);
    EXPECT_EQ(c.anm->GetInteger("Move"), 0);
    EXPECT_FALSE(c.anm->GetBool("OnGround")) << "the flier drops";
  }
}

TEST(CreatureStamina, DashAndCooldownTiming) {
  CreatureWorld w;
  TestLP& c = w.Make();
  w.Step();
  c.loop = kNoTick;
  c.canSwim = true;
  c.isInWater = true;
  c.isDashing = true;
  // Four frames of 0.125 s. After the three below, 0.125 is left and the dash still runs; the
  // fourth brings it to 0.
  c.dashTimer = 0.5f;
  LogCapture log(false);
  for (int i = 0; i < 3; ++i) w.engine.Step(0.125f);
  EXPECT_TRUE(c.isDashing);
  EXPECT_FALSE(log.Contains("DASH TERMINADO"));
  w.engine.Step(0.125f);
  EXPECT_FALSE(c.isDashing);
  EXPECT_TRUE(log.Contains(LogLevel::Info, "DASH TERMINADO"));
  // 1.875 is a cooldown of 2 less one frame of 0.125: the frame that ends the dash already counts
  // against the cooldown.
  EXPECT_FLOAT_EQ(c.dashCooldownTimer, 1.875f) << "the cooldown starts running in the same frame";
  // Fourteen frames take 1.75 off 1.875 and leave one frame to go. The next reaches 0 and the one
  // after that must not pass it.
  for (int i = 0; i < 14; ++i) w.engine.Step(0.125f);
  EXPECT_FLOAT_EQ(c.dashCooldownTimer, 0.125f);
  w.engine.Step(0.125f);
  EXPECT_FLOAT_EQ(c.dashCooldownTimer, 0);
  w.engine.Step(0.125f);
  EXPECT_FLOAT_EQ(c.dashCooldownTimer, 0) << "not lowered below zero";
  // Contains would also be satisfied by a message repeated every frame, so the lines are counted
  // over the whole run.
  size_t lines = 0;
  for (const LogLine& l : log.lines()) lines += l.text == "DASH TERMINADO";
  EXPECT_EQ(lines, 1u);
}

TEST(CreatureStamina, DeadCreatureIsSkipped) {
  CreatureWorld w;
  TestLP& c = w.Make();
  w.Step();
  c.loop = kNoTick;
  c.isDead = true;
  c.stamina = 40;
  c.isDashing = true;
  c.dashTimer = 0.1f;
  // A single frame of 0.5 s would be long enough to change stamina visibly and to end the 0.1 s
  // dash, if the dead were still handled.
  w.engine.Step(0.5f);
  EXPECT_FLOAT_EQ(c.stamina, 40);
  EXPECT_TRUE(c.isDashing);
}

// ---------------------------------------------------------------- health routing

TEST(CreatureHealth, DamageAndMaximumThroughGrowth) {
  CreatureWorld w;
  TestLP& c = w.Make();
  EXPECT_FLOAT_EQ(c.GetMaxHealthValue(), 100);
  // 5 - 8 would give -3; health stops at 0.
  c.health = 5;
  c.ApplyDamageWithGrowthSystem(8);
  EXPECT_FLOAT_EQ(c.health, 0) << "clamped at 0 without growth";

  TestGrowth& g = c.gameObject().AddComponent<TestGrowth>();
  EXPECT_FLOAT_EQ(c.GetMaxHealthValue(), 100) << "growth without its creature does not manage health";
  // 250 - 20 is 230, above the direct route's limit of 100. The unconnected growth component is
  // neither asked nor counted, so hurts stays 0.
  c.health = 250;
  c.ApplyDamageWithGrowthSystem(20);
  EXPECT_FLOAT_EQ(c.health, 100) << "the direct route clamps to 100";
  EXPECT_EQ(g.hurts, 0);

  g.creature = &c;
  g.currentStage = GrowthStage::SubAdult;
  EXPECT_FLOAT_EQ(c.GetMaxHealthValue(), 200) << "the stage's maximum";
  // 150 - 20 = 130 stays above 100, which only the growth route allows: the direct route would
  // have cut it to 100.
  c.health = 150;
  c.ApplyDamageWithGrowthSystem(20);
  EXPECT_FLOAT_EQ(c.health, 130);
  EXPECT_EQ(g.hurts, 1);
  // Switching the growth system off returns the maximum to 100 although the component still knows
  // its creature.
  g.enableGrowthSystem = false;
  EXPECT_FLOAT_EQ(c.GetMaxHealthValue(), 100);
}

// Which damage and heals of the vitals tick go to growth; the real growth component's own
// handling of them (and its log lines) is tested with growth itself.
TEST(CreatureHealth, VitalsTickTalksToGrowth) {
  CreatureWorld w;
  TestLP& c = w.Make();
  w.Step();
  TestGrowth& g = c.gameObject().AddComponent<TestGrowth>();
  g.creature = &c;

  // A land creature standing under water: one point of damage, then the small heal.
  c.isInWater = true;
  // 151 - 1 for being under water + 0.05 for the small heal = 150.05.
  c.health = 151;
  c.loop = 101;
  c.StatusUpdate();
  EXPECT_EQ(g.hurts, 1);
  EXPECT_EQ(g.heals, 1);
  EXPECT_FLOAT_EQ(c.health, 150.05f);

  // A swimmer resting in water heals 2 through growth; with a vital empty it takes 0.1.
  c.canSwim = true;
  // 148 + 2 for resting - 0.1 for the empty food = 149.9. The counters run on from the first tick,
  // so one more hurt and one more heal bring both to 2.
  c.health = 148;
  c.food = 0;
  c.loop = 101;
  c.StatusUpdate();
  EXPECT_EQ(g.hurts, 2);
  EXPECT_EQ(g.heals, 2);
  EXPECT_FLOAT_EQ(c.health, 149.9f);
}

// ---------------------------------------------------------------- food within reach

TEST(CreatureFood, MeatEaterFindsACarcassAtItsHead) {
  struct Case {
    const char* name;
    Vector3 carcassOffset;  // from the eater's head
    bool dead;
    bool canEat;
  };
  // The eater's bounds are 4 deep: half-depth 2.
  const Case cases[] = {{"carcass at the head", {0, 0, 1.9f}, true, true},
                        {"carcass just too far", {0, 0, 2.1f}, true, false},
                        {"living creature", {0, 0, 1}, false, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    CreatureWorld w;
    TestLP& eater = w.Make({.name = "Eater", .boundsSize = {2, 2, 4}});
    // Runs before the second creature is made, as that one is placed relative to the eater's head.
    w.Step();
    TestLP& other = w.Make({.name = "Other", .position = eater.Head->position() + k.carcassOffset});
    w.Step();
    // Set after the last step, so no status update comes between the flag and CanEat.
    other.isDead = k.dead;
    EXPECT_EQ(eater.CanEat(), k.canEat);
  }
  // A world with the eater alone: the only carcass near its head is its own, which must not count
  // as food.
  CreatureWorld w;
  TestLP& eater = w.Make();
  w.Step();
  eater.isDead = true;
  EXPECT_FALSE(eater.CanEat()) << "its own body is skipped";
}

TEST(CreatureFood, PlantEaterGrazesGrassCells) {
  CreatureWorld w;
  GameObject& ground = w.engine.CreateGameObject("Terrain");
  Terrain& terrain = ground.AddComponent<Terrain>();
  // The detail map lays 33 cells over 64 m, about 1.94 m each. World x and z of 32 fall in cell
  // 16, and x 0.5 falls in cell 0.
  auto data = std::make_shared<TerrainData>(33, Vector3(64, 10, 64));
  data->SetDetailResolution(33, 2);
  data->SetDetailDensity(1, 16, 16, 3);  // grass of the second layer
  data->SetDetailDensity(0, 0, 16, 1);   // a tuft on the western edge
  terrain.SetTerrainData(data);

  // The case just off the terrain guards the sign. -0.5 m is about -0.26 of a cell, which a plain
  // cut to int would turn into cell 0, where the tuft grows.
  struct Case {
    const char* name;
    Vector3 at;
    bool canEat;
  };
  const Case cases[] = {{"grass cell", {32, 0, 32}, true},
                        {"bare cell", {10, 0, 10}, false},
                        {"edge cell", {0.5f, 0, 32}, true},
                        {"just off the terrain", {-0.5f, 0, 32}, false},
                        {"far off", {500, 0, 32}, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TestLP& c = w.Make({.position = k.at});
    c.herbivorous = true;
    w.Step();
    EXPECT_FLOAT_EQ(c.tres, 33);
    EXPECT_EQ(c.CanEat(), k.canEat);
    // Removes the creature before the next case, so that only one stands on the shared terrain at
    // a time.
    w.engine.DestroyImmediate(&c.gameObject());
  }
}

TEST(CreatureFood, PlantEaterNeedsATerrain) {
  CreatureWorld w;
  TestLP& c = w.Make();
  c.herbivorous = true;
  w.Step();
  // No terrain exists in this world, so there is no grass to ask about; the answer is no instead
  // of a failure.
  EXPECT_FALSE(c.CanEat());
}

TEST(CreatureFood, TallBrowserEatsFromTreesNearItsHead) {
  struct Case {
    const char* name;
    Vector3 treeOffset;  // from the head
    int treeLayer;
    bool canEat;
  };
  const Case cases[] = {{"tree in reach", {0, 0, 8}, 9, true},
                        {"tree out of reach", {0, 0, 12}, 9, false},
                        {"in reach on another layer", {0, 0, 8}, 3, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    CreatureWorld w;
    // This terrain is given no grass, so a yes can come only from the tree.
    w.engine.CreateGameObject("Terrain").AddComponent<Terrain>();
    TestLP& c = w.Make({.bonePosition = {0, 10, 0}});
    c.herbivorous = true;
    c.treeLayer = 9;
    w.Step();
    // Checks the premise that the raised bone made the creature tall. A short one would not
    // browse, and the negative cases would pass for the wrong reason.
    ASSERT_GT(c.withersSize, 8);
    GameObject& tree = w.engine.CreateGameObject("Tree");
    tree.SetLayer(k.treeLayer);
    tree.transform().SetPosition(c.Head->position() + k.treeOffset);
    // The collider has a surface 1 m around its centre, so the tree 8 m off begins at 7 m and the
    // one 12 m off at 11 m.
    tree.AddComponent<SphereCollider>().radius = 1;
    w.Step();
    EXPECT_EQ(c.CanEat(), k.canEat);
  }
}

}  // namespace
}  // namespace vel::test
