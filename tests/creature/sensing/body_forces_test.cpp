// Body forces: the creature's own gravity, the slide down steep ground, the surface hold and the
// turn and push of movement, one step at a time and over seconds on the test world.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/log/log.h"
#include "platform/physics/rigidbody.h"
#include "sensing_world.h"

namespace vel::test {
namespace {

using T = Creature::IkType;
constexpr float kDt = 0.02f;
constexpr float kGravity = 9.81f;
// Where the hold settles a root: the hold's velocity change per step balances gravity's.
constexpr float kSag = kGravity * kDt;

// A creature high above the ground with a free body, no gravity and no drag, so that one step
// shows exactly what the operation under test asked for.
RigLP& FloatingCreature(SensingWorld& w, float size = 1) {
  RigLP& c = w.MakeManual(T::None, {256, 200, 180});
  if (size != 1) c.SetScale(size);
  c.body->isKinematic = false;
  c.body->useGravity = false;
  c.body->drag = 0;
  c.posY = 200;
  return c;
}

// ---------------------------------------------------------------- settling

// Dropped a metre above the plateau, each body type comes down, settles with its root one
// step of gravity below its hold height (its withers at withers size above that) and stays
// there, without drifting.
TEST(BodyForces, DroppedCreatureSettlesAndStays) {
  for (T type : {T::None, T::Convex, T::Quad, T::Flying, T::SmBiped, T::LgBiped}) {
    SCOPED_TRACE(IkTypeName(type));
    SensingWorld w;
    RigLP& c = w.Make(type, {256, 61, 180});
    w.Steps(250);  // the hold is a lightly damped spring: about 5 seconds to come to rest
    ASSERT_TRUE(c.isOnGround);
    const float hold = type == T::Quad ? 59.75f : 60.0f;
    EXPECT_NEAR(c.posY, hold, 1e-3f);
    EXPECT_NEAR(c.transform().position().y, hold - kSag, 5e-3f);
    EXPECT_NEAR(c.rig.spine0->position().y, hold - kSag + c.withersSize, 5e-3f);
    float lowest = 1e9f, highest = -1e9f;
    for (int i = 0; i < 100; ++i) {
      w.Step();
      lowest = std::min(lowest, c.transform().position().y);
      highest = std::max(highest, c.transform().position().y);
      ASSERT_TRUE(c.isOnGround) << "step " << i;
    }
    EXPECT_LT(highest - lowest, 2e-3f);
    EXPECT_LT(Vector3::Distance(c.transform().position(), {256, c.transform().position().y, 180}), 1e-3f);
  }
}

// Over the deep basin a walker is held with its centre of mass at the water line; a swimmer that
// does not swim gets no hold under water and sinks to the floor.
TEST(BodyForces, FloatsOrSinksOverTheBasin) {
  struct Case {
    const char* name;
    RigLP::Medium medium;
    bool canSwim;
  };
  for (const Case& k : {Case{"walker", RigLP::Medium::Land, false}, Case{"swimmer", RigLP::Medium::Swimmer, true}}) {
    SCOPED_TRACE(k.name);
    SensingWorld w;
    RigLP& c = w.Make(T::None, {128, 57, 384});
    c.medium = k.medium;
    c.canSwim = k.canSwim;
    w.Steps(300);
    const float com = c.body->worldCenterOfMass().y;
    if (!k.canSwim) {
      EXPECT_NEAR(com, TestWorld::kWaterHeight - kSag, 0.01f);
      EXPECT_TRUE(c.isInWater);
      EXPECT_NEAR(c.posY, TestWorld::kWaterHeight - c.body->centerOfMass().y, 1e-4f);
      const float before = c.transform().position().y;
      w.Steps(50);
      EXPECT_NEAR(c.transform().position().y, before, 2e-3f);
    } else {
      EXPECT_TRUE(c.isInWater);
      EXPECT_LT(com, TestWorld::kDeep + 1.5f);  // its torso rests on the floor at 50
    }
  }
}

// ---------------------------------------------------------------- slopes

// Steeper than MaxSlope on one axis (0.8 > 0.75): the creature slides down and its behaviour timer
// is reset every step; the gentle ramp (0.70, 0.71, 0.07) holds it where it stands.
TEST(BodyForces, SlidesOnSteepRampHoldsOnGentleOne) {
  struct Case {
    const char* name;
    float x, z;
    bool slides;
  };
  for (const Case& k : {Case{"slide ramp", 450, 220, true}, Case{"grip ramp", 458, 270, false}}) {
    SCOPED_TRACE(k.name);
    SensingWorld w;
    RigLP& c = w.Make(T::None, {k.x, Ground(k.x, k.z) + 0.1f, k.z});
    w.Steps(5);
    ASSERT_TRUE(c.isOnGround);
    const Vector3 start = c.transform().position();
    c.behaviorCount = 40;
    w.Steps(k.slides ? 10 : 100);
    const Vector3 moved = c.transform().position() - start;
    if (k.slides) {
      EXPECT_GT(moved.x, 0.3f);  // downhill is +x
      EXPECT_LT(moved.y, -0.3f);
      EXPECT_FLOAT_EQ(c.behaviorCount, 0);
    } else {
      EXPECT_LT(Vector3(moved.x, 0, moved.z).magnitude(), 0.01f);
      EXPECT_FLOAT_EQ(c.behaviorCount, 40);
      EXPECT_TRUE(c.isOnGround);
    }
  }
}

// A carcass sliding down a steep ramp is still removed on time: the slide does not reset the
// death countdown that shares the behaviour timer.
TEST(BodyForces, SlidingCarcassIsStillRemoved) {
  SensingWorld w;
  RigLP& c = w.Make(T::None, {449, Ground(449, 220) + 0.1f, 220});
  c.timeAfterDead = 10;
  w.Steps(5);
  ASSERT_TRUE(c.isOnGround);
  Ref<GameObject> body(&c.gameObject());
  c.health = 0;
  int steps = 0;
  float lastX = 0;
  while (body && steps < 40) {
    lastX = body->transform().position().x;
    w.Step();
    ++steps;
  }
  EXPECT_FALSE(body);
  EXPECT_LE(steps, 14);
  EXPECT_LT(lastX, TestWorld::kSlideRamp[1]);  // still on the ramp when it went
}

TEST(BodyForces, SlideAndHoldInOneStep) {
  struct Case {
    const char* name;
    Vector3 normal;
    bool onGround, dead;
    float below;  // root below posY
    float size;
    Vector3 velocity;  // after one step
    bool timerReset;
  };
  const float a = 64 * kDt;
  const std::vector<Case> cases = {
      {"steep across x", {0.8f, 0.6f, 0}, true, false, 0, 1, {0.8f * a, -0.6f * a, 0}, true},
      {"steep across z", {0, 0.65f, -0.76f}, true, false, 0, 1, {0, -0.65f * a, -0.76f * a}, true},
      {"gentle", {0.7f, 0.71f, 0.07f}, true, false, 0, 1, {0, 0, 0}, false},
      {"diagonal, each axis below the limit", {0.6f, 0.53f, 0.6f}, true, false, 0, 1, {0, 0, 0}, false},
      {"steep but airborne", {0.8f, 0.6f, 0}, false, false, 0, 1, {0, 0, 0}, false},
      {"steep and dead: slides, timer kept", {0.8f, 0.6f, 0}, true, true, 0, 1, {0.8f * a, -0.6f * a, 0}, false},
      {"3 m below, size 1", {0, 1, 0}, true, false, 3, 1, {0, 1, 0}, false},
      {"0.4 m below", {0, 1, 0}, true, false, 0.4f, 1, {0, 0.4f, 0}, false},
      {"3 m above, size 2", {0, 1, 0}, true, false, -3, 2, {0, -2, 0}, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SensingWorld w;
    RigLP& c = FloatingCreature(w, k.size);
    c.normal = k.normal;
    c.isOnGround = k.onGround;
    c.isDead = k.dead;
    c.posY = c.transform().position().y + k.below;
    c.behaviorCount = 25;
    c.ApplyYPos();
    EXPECT_EQ(c.behaviorCount == 0, k.timerReset);
    w.Step();
    const Vector3 v = c.body->velocity();
    EXPECT_NEAR(v.x, k.velocity.x, 1e-4f);
    EXPECT_NEAR(v.y, k.velocity.y, 1e-4f);
    EXPECT_NEAR(v.z, k.velocity.z, 1e-4f);
  }
}

TEST(BodyForces, OwnGravity) {
  struct Case {
    const char* name;
    float vy, size, drag, multiplier;
    float acceleration;
  };
  const std::vector<Case> cases = {
      {"rising", 1, 2, 0.5f, 1, -20},
      {"falling", -1, 2, 0.5f, 1, -50},
      {"level counts as falling", 0, 2, 0.5f, 1, -50},
      {"heavier state", -1, 1, 1, 1.5f, -75},
      {"no drag, no pull", -1, 1, 0, 1, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SensingWorld w;
    RigLP& c = FloatingCreature(w, k.size);
    c.body->drag = k.drag;
    c.body->SetVelocity({0, k.vy, 0});
    c.ApplyGravity(k.multiplier);
    w.Step();
    EXPECT_NEAR(c.body->velocity().y, (k.vy + k.acceleration * kDt) / (1 + k.drag * kDt), 1e-4f);
  }
}

// ---------------------------------------------------------------- movement

TEST(BodyForces, PushScalesWithDragOrIsAFlatEighth) {
  struct Case {
    const char* name;
    bool canSwim, onGround, inWater, onWater, canFly, onJump;
    float drag;
    float share;  // of force x speed
    bool jump = false;
  };
  const std::vector<Case> cases = {
      {"swimmer", true, false, true, false, false, false, 1, 0.25f},
      {"grounded, drag 4", false, true, false, false, false, false, 4, 1},
      {"grounded in water", false, true, true, false, false, false, 4, 1},
      {"flier in the air", false, false, false, false, true, false, 2, 0.5f},
      {"jumper in the air", false, false, false, false, false, true, 2, 0.5f},
      {"walker in water off the ground", false, false, true, false, false, false, 4, 0.125f},
      {"walker on the surface", false, false, false, true, false, false, 1, 0.125f},
      {"walker falling", false, false, false, false, false, false, 4, 0.125f},
      {"flier on the surface", false, false, false, true, true, false, 1, 0.125f},
      {"grounded without drag", false, true, false, false, false, false, 0, 0},
      {"jump push", false, true, false, false, false, false, 4, 1, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SensingWorld w;
    RigLP& c = FloatingCreature(w);
    c.canSwim = k.canSwim;
    c.isOnGround = k.onGround;
    c.isInWater = k.inWater;
    c.isOnWater = k.onWater;
    c.canFly = k.canFly;
    c.onJump = k.onJump;
    c.body->drag = k.drag;
    c.speed = 0.8f;
    c.Move({1, 0, 0}, 10, k.jump);
    const float eased = k.drag + (2 - k.drag) * 3 * kDt;
    EXPECT_FLOAT_EQ(c.body->drag, eased);
    w.Step();
    const float push = 10 * k.share * 0.8f;
    EXPECT_NEAR(c.body->velocity().x, (k.jump ? push : push * kDt) / (1 + eased * kDt), 1e-4f);
  }
}

TEST(BodyForces, TurnTowardTheTarget) {
  struct Case {
    const char* name;
    bool canAttack, attack, dashing;
    float factor;      // of ang_T
    float forceScale;  // of the push
  };
  const std::vector<Case> cases = {
      {"plain", false, false, false, 1, 1},
      {"attacking", true, true, false, 2, 1.5f},
      {"attack flag without the ability", false, true, false, 1, 1},
      {"dashing: nothing but the drag", true, true, true, 0, 0},
  };
  LogCapture quiet(false);  // the dash's end is logged
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SensingWorld w;
    RigLP& c = FloatingCreature(w);
    c.canAttack = k.canAttack;
    c.anm->SetBool("Attack", k.attack);
    c.isDashing = k.dashing;
    c.isOnGround = true;
    c.body->drag = 4;
    c.speed = 1;
    c.normAng = Quaternion::Euler(20, 120, 5);
    const Quaternion start = c.transform().rotation();
    c.Move(c.transform().forward(), 10, false);
    EXPECT_EQ(c.transform().rotation(), Quaternion::Lerp(start, c.normAng, k.factor * c.ang_T));
    EXPECT_FLOAT_EQ(c.body->drag, k.dashing ? 0.1f : 4 + (2 - 4) * 3 * kDt);
    w.Step();
    EXPECT_NEAR(c.body->velocity().z, 10 * k.forceScale * kDt / (1 + c.body->drag * kDt), 1e-4f);
  }
}

// A stop (zero direction) still turns the body and eases the drag.
TEST(BodyForces, StopStillTurnsAndEasesDrag) {
  SensingWorld w;
  RigLP& c = FloatingCreature(w);
  c.body->drag = 4;
  c.speed = 1;
  c.normAng = Quaternion::Euler(0, 90, 0);
  for (int i = 0; i < 10; ++i) c.Move(Vector3::zero, 50, false);
  EXPECT_GT(c.transform().eulerAngles().y, 5);
  EXPECT_LT(c.body->drag, 4);
  EXPECT_GT(c.body->drag, 2);
  w.Step();
  EXPECT_EQ(c.body->velocity(), Vector3::zero);
}

// On the plateau with a heading of 90 degrees, a walker pushing along its own forward axis turns
// by the orientation easing, never overshoots, and ends up moving east. Told to go back the way
// it faces, it first moves backward: beyond 135 degrees off its heading its push reverses.
TEST(BodyForces, MovementFollowsTheHeading) {
  struct Case {
    float turn;
    bool firstBackward;
  };
  for (const Case& k : {Case{90, false}, Case{180, true}}) {
    SCOPED_TRACE(k.turn);
    SensingWorld w;
    RigLP& c = w.Make(T::LgBiped, {256, 60, 180});
    // Settle facing north (+z) with the heading already given but no turning, so that the
    // movement scale has taken it up when the pushes begin.
    c.anm->SetFloat("Turn", k.turn);
    c.anm->SetInteger("Move", 1);
    const float easing = c.ang_T;
    c.ang_T = 0;
    w.Steps(100);
    c.ang_T = easing;
    c.pushForward = true;
    c.forwardForce = 40;
    const Vector3 start = c.transform().position();
    float error = std::fabs(Mathf::DeltaAngle(c.transform().eulerAngles().y, k.turn));
    Quaternion expected = c.transform().rotation();
    for (int i = 0; i < 400; ++i) {
      // Each step turns by the easing toward the target, which stays yaw k.turn on level ground.
      expected = Quaternion::Lerp(expected, Quaternion::Euler(0, k.turn, 0), c.ang_T);
      w.Step();
      if (i == 0) {
        EXPECT_EQ((c.transform().position() - start).z < 0, k.firstBackward);
      }
      const float now = std::fabs(Mathf::DeltaAngle(c.transform().eulerAngles().y, k.turn));
      ASSERT_LE(now, error + 1e-3f) << "step " << i;
      error = now;
    }
    EXPECT_LT(error, 0.5f);
    EXPECT_LT(Quaternion::Angle(c.transform().rotation(), expected), 0.5f);
    const Vector3 v = c.body->velocity();
    const Vector3 heading(std::sin(k.turn * Mathf::Deg2Rad), 0, std::cos(k.turn * Mathf::Deg2Rad));
    EXPECT_GT(Vector3::Dot(Vector3(v.x, 0, v.z).normalized(), heading), 0.999f);
    EXPECT_TRUE(c.isOnGround);
  }
}

}  // namespace
}  // namespace vel::test
