// Bone posing: spine, head and body bends, the leg values, the hit countdown, the avoidance angle
// and the look target, step by step and on creatures in the test world.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "platform/log/log.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/rigidbody.h"
#include "sensing_world.h"

namespace vel::test {
namespace {

using T = Creature::IkType;
constexpr Vector3 kPlateau{256, 60, 180};

// A started creature on the plateau whose RotateBone the test calls; "Move" 1 so the spine follows.
RigLP& Still(SensingWorld& w, T type = T::LgBiped, float yaw = 0) {
  RigLP& c = w.MakeManual(type, kPlateau, yaw);
  c.anm->SetFloat("Turn", yaw);
  c.anm->SetInteger("Move", 1);
  c.isOnGround = true;
  c.loop = 50;
  return c;
}

void Steps(RigLP& c, int n, T type, float maxX, bool moveHead, float t, float maxY = 0) {
  for (int i = 0; i < n; ++i) c.RotateBone(type, maxX, maxY, moveHead, t);
}

TEST(BonePosing, PausedCreatureKeepsEverything) {
  SensingWorld w;
  RigLP& c = Still(w);
  c.animSpeed = 0;
  c.lastHit = 10;
  c.spineX = 5;
  c.headX = 3;
  c.speed = 7;
  c.alt1 = 40;
  c.anm->SetFloat("Turn", 90);
  Steps(c, 5, T::LgBiped, 60, true, 0.5f);
  EXPECT_FLOAT_EQ(c.lastHit, 10);
  EXPECT_FLOAT_EQ(c.spineX, 5);
  EXPECT_FLOAT_EQ(c.headX, 3);
  EXPECT_FLOAT_EQ(c.speed, 7);
  EXPECT_FLOAT_EQ(c.BR1, 0);
}

TEST(BonePosing, MovementScale) {
  struct Case {
    const char* name;
    float yaw, turn;
    float size, playback;
    bool attack, jump;
    float speed;  // expected; 5 means "kept"
  };
  const std::vector<Case> cases = {
      {"on the heading", 0, 0, 2, 1, false, false, 2},
      {"90 degrees off", 0, 90, 2, 1, false, false, 2 * (1 - 90.0f / 135)},
      {"90 to the left", 0, -90, 2, 1, false, false, 2 * (1 - 90.0f / 135)},
      {"heading given past a full turn", 30, 30 + 360 + 45, 2, 1, false, false, 2 * (1 - 45.0f / 135)},
      {"straight behind: backward", 0, 180, 2, 1, false, false, -2.0f / 3},
      {"slower playback", 0, 0, 2, 0.5f, false, false, 1},
      {"attacking keeps it", 0, 90, 2, 1, true, false, 5},
      {"jumping keeps it", 0, 90, 2, 1, false, true, 5},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SensingWorld w;
    RigLP& c = Still(w, T::LgBiped, k.yaw);
    c.SetScale(k.size);
    c.anm->speed = k.playback;
    c.anm->SetFloat("Turn", k.turn);
    c.onAttack = k.attack;
    c.onJump = k.jump;
    c.speed = 5;
    c.RotateBone(T::LgBiped, 60, 0, true, 0.5f);
    EXPECT_NEAR(c.speed, k.speed, 1e-4f);
  }
}

// The spine bends toward the heading: by at most t per step for a head-moving species, by the
// easing ang_T otherwise; the head follows it there.
TEST(BonePosing, SpineBendsTowardTheHeading) {
  struct Case {
    const char* name;
    bool moveHead;
    int move;
    bool tailAttack;
    float start;
    int steps;
    float expected;
  };
  // Body yaw 0, heading 90 to the right, maxX 60: the target is -15.
  const float eased1 = -15 * 0.025f;
  const std::vector<Case> cases = {
      {"head-moving, one step", true, 1, false, 0, 1, -0.5f},
      {"head-moving, ten steps", true, 1, false, 0, 10, -5},
      {"head-moving, reaches and holds the target", true, 1, false, 0, 60, -15},
      {"standing still straightens slowly", true, 0, false, -10, 10, -9.5f},
      {"tail attack straightens slowly", true, 1, true, -10, 10, -9.5f},
      {"head follows spine: one step", false, 1, false, 0, 1, eased1},
      {"head follows spine: 50 steps", false, 1, false, 0, 50, -15 * (1 - std::pow(0.975f, 50))},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SensingWorld w;
    RigLP& c = Still(w);
    c.anm->SetFloat("Turn", 90);
    c.anm->SetInteger("Move", k.move);
    c.onTailAttack = k.tailAttack;
    c.spineX = k.start;
    Steps(c, k.steps, T::LgBiped, 60, k.moveHead, 0.5f);
    EXPECT_NEAR(c.spineX, k.expected, 1e-3f);
    EXPECT_LE(std::fabs(c.spineX), 30.0f);  // never beyond half of maxX
  }
  // Without head movement of its own the head eases toward the spine bend (factor t).
  SensingWorld w;
  RigLP& c = Still(w);
  c.anm->SetFloat("Turn", 90);
  Steps(c, 400, T::LgBiped, 60, false, 0.5f);
  EXPECT_NEAR(c.spineX, -15, 0.01f);
  EXPECT_NEAR(c.headX, c.spineX, 1e-3f);
}

TEST(BonePosing, HitReactionCrouchAndCountdown) {
  struct Case {
    const char* name;
    bool moveHead, dead, canWalk;
    float lastHit;
    std::vector<float> crouchAfterEach;  // crouch_Max 2, size 1
    std::vector<float> lastHitAfterEach;
  };
  const float duck = 2 * 1 * 0.5f, b = 0.05f;
  const std::vector<Case> cases = {
      {"walker", false, false, true, 3, {duck, duck, duck, duck}, {2, 1, 0, 0}},
      {"head-moving walker eases back the same step",
       true,
       false,
       true,
       2,
       {duck * (1 - b), duck * (1 - b), duck * (1 - b) * (1 - b)},
       {1, 0, 0}},
      {"dead: no crouch, still counts", false, true, true, 2, {0, 0, 0}, {1, 0, 0}},
      {"swimmer without legs: no crouch", false, false, false, 1, {0, 0}, {0, 0}},
      {"a fraction still ends at 0", false, false, true, 2.5f, {duck, duck, duck, duck}, {1.5f, 0.5f, 0, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SensingWorld w;
    RigLP& c = Still(w);
    c.crouch_Max = 2;
    c.isDead = k.dead;
    c.canWalk = k.canWalk;
    c.lastHit = k.lastHit;
    for (size_t i = 0; i < k.crouchAfterEach.size(); ++i) {
      c.RotateBone(T::LgBiped, 60, 0, k.moveHead, 0.5f);
      EXPECT_NEAR(c.crouch, k.crouchAfterEach[i], 1e-5f) << "step " << i;
      EXPECT_FLOAT_EQ(c.lastHit, k.lastHitAfterEach[i]) << "step " << i;
    }
  }
}

TEST(BonePosing, ResetPoseEasesBack) {
  SensingWorld w;
  RigLP& c = Still(w);
  c.onReset = true;
  c.spineX = 20;
  c.spineY = -10;
  c.headX = 8;
  c.headY = 4;
  c.pitch = 6;
  c.roll = -2;
  c.crouch = 0.4f;
  c.avoidAdd = 30;
  c.avoidDelta = 1;
  c.lookTGT = {1, 2, 3};
  c.loop = 0;
  c.RotateBone(T::LgBiped, 60, 0, true, 0.5f);
  EXPECT_NEAR(c.spineX, 19, 1e-4f);
  EXPECT_NEAR(c.spineY, -9.5f, 1e-4f);
  EXPECT_NEAR(c.headX, 7.6f, 1e-4f);
  EXPECT_NEAR(c.headY, 3.8f, 1e-4f);
  EXPECT_NEAR(c.pitch, 5.7f, 1e-4f);
  EXPECT_NEAR(c.roll, -1.9f, 1e-4f);
  EXPECT_NEAR(c.crouch, 0.38f, 1e-5f);
  EXPECT_FLOAT_EQ(c.avoidAdd, 30);
  EXPECT_EQ(c.lookTGT, Vector3(1, 2, 3));
}

// Swinging out to avoid an obstacle: up to just past 90 degrees, one more step, then back.
TEST(BonePosing, AvoidanceAngleSwingsOutAndBack) {
  SensingWorld w;
  RigLP& c = Still(w);
  c.avoidDelta = 1;
  std::vector<float> path;
  for (int i = 0; i < 600; ++i) {
    c.RotateBone(T::LgBiped, 60, 0, true, 0.5f);
    path.push_back(c.avoidAdd);
  }
  EXPECT_FLOAT_EQ(path[0], 0.5f);
  EXPECT_FLOAT_EQ(path[180], 90.5f);  // the last step out before the limit
  EXPECT_FLOAT_EQ(path[181], 91);     // limit passed: the side is given up, one more step out
  EXPECT_FLOAT_EQ(c.avoidDelta, 0);
  EXPECT_FLOAT_EQ(path[182], 90.5f);  // and back
  EXPECT_FLOAT_EQ(path.back(), 0);
  EXPECT_FLOAT_EQ(*std::max_element(path.begin(), path.end()), 91);
}

TEST(BonePosing, LegValuesEaseTowardTheRigsMeasurements) {
  struct Case {
    T type;
    const char* phase;
    bool reset;
    float k;
    float limits[4];  // FR, FL, BR, BL (bipeds: BR, BL in the last two)
  };
  const std::vector<Case> cases = {
      {T::Convex, "standing", false, 0.1f, {55, 55, 55, 55}},
      {T::Convex, "in water", true, 0.1f, {}},
      {T::Convex, "constrained", true, 0.1f, {}},
      {T::Quad, "standing", false, 0.1f, {50, 50, 50, 50}},
      {T::Quad, "in water", false, 0.1f, {50, 50, 50, 50}},
      {T::Quad, "dead", true, 0.1f, {}},
      {T::Flying, "standing", false, 0.25f, {100, 100, 60, 60}},
      {T::Flying, "levitating", true, 0.25f, {}},
      {T::SmBiped, "standing", false, 0.25f, {0, 0, 60, 60}},
      {T::SmBiped, "constrained", true, 0.25f, {}},
      {T::LgBiped, "standing", false, 0.25f, {0, 0, 55, 55}},
      {T::LgBiped, "constrained", false, 0.25f, {0, 0, 55, 55}},
      {T::LgBiped, "airborne", true, 0.25f, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(IkTypeName(k.type)) + " " + k.phase);
    SensingWorld w;
    RigLP& c = Still(w, k.type);
    const std::string phase = k.phase;
    c.isInWater = phase == "in water";
    c.isConstrained = phase == "constrained";
    c.isDead = phase == "dead";
    c.isOnLevitation = phase == "levitating";
    c.isOnGround = phase != "airborne";
    // Raw measurements, distinct per slot; one beyond every limit, one negative.
    c.alt1 = 200, c.alt2 = 30, c.alt3 = 40, c.alt4 = -5;
    c.b1 = 4, c.b2 = 5, c.b3 = 6, c.b4 = 7;
    c.c1 = -1, c.c2 = -2, c.c3 = -3, c.c4 = -4;
    float* x1[4] = {&c.FR1, &c.FL1, &c.BR1, &c.BL1};
    float* x2[4] = {&c.FR2, &c.FL2, &c.BR2, &c.BL2};
    float* add[4] = {&c.FR_Add, &c.FL_Add, &c.BR_Add, &c.BL_Add};
    for (int i = 0; i < 4; ++i) {
      *x1[i] = -10;
      *x2[i] = 2;
      *add[i] = 8;
    }
    c.RotateBone(k.type, 60, 0, true, 0.5f);
    const bool biped = k.type == T::SmBiped || k.type == T::LgBiped;
    const float alt[4] = {c.alt1, c.alt2, c.alt3, c.alt4};
    const float bs[4] = {c.b1, c.b2, c.b3, c.b4};
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      const bool used = !biped || i >= 2;
      if (!used) {
        EXPECT_FLOAT_EQ(*x1[i], -10);
        continue;
      }
      // Bipeds keep their feet in the first two raw slots.
      const int raw = biped ? i - 2 : i;
      if (k.reset) {
        EXPECT_NEAR(*x1[i], -10 * (1 - k.k), 1e-4f);
        EXPECT_NEAR(*x2[i], 2 * (1 - k.k), 1e-4f);
        EXPECT_NEAR(*add[i], 8 * (1 - k.k), 1e-4f);
      } else {
        const float target = -Mathf::Clamp(alt[raw], 0.0f, k.limits[i]);
        EXPECT_NEAR(*x1[i], -10 + (target + 10) * k.k, 1e-4f);
        EXPECT_NEAR(*x2[i], 2 + (bs[raw] - 2) * k.k, 1e-4f);
        EXPECT_FLOAT_EQ(*add[i], 8);
      }
    }
  }
  // Leg posing off: the leg values stay.
  SensingWorld w;
  RigLP& c = Still(w, T::Quad);
  c.useIK = false;
  c.alt1 = 30;
  c.FR1 = -10;
  c.RotateBone(T::Quad, 60, 0, true, 0.5f);
  EXPECT_FLOAT_EQ(c.FR1, -10);
}

// ---------------------------------------------------------------- the head

TEST(BonePosing, LookTargetByBehaviour) {
  struct Case {
    const char* behavior;
    bool target, herbivorous;
    int loop;
    const char* expected;  // "target", "posTGT", "none", "kept"
  };
  const std::vector<Case> cases = {
      {"RexHunt", true, false, 7, "target"},   {"Battle", true, false, 7, "target"},
      {"RexContest", true, true, 7, "target"}, {"Food", true, true, 7, "posTGT"},
      {"Food", true, false, 0, "none"},        {"Food", true, false, 7, "kept"},
      {"Hunt", false, false, 7, "kept"},       {"Hunt", false, false, 0, "none"},
      {"HuntX", true, false, 0, "none"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.behavior) + (k.target ? " with a target" : ""));
    SensingWorld w;
    RigLP& c = Still(w);
    GameObject& prey = w.engine.CreateGameObject("Prey");
    prey.transform().SetPosition({260, 60, 190});
    c.objTGT = k.target ? &prey : nullptr;
    c.behavior = k.behavior;
    c.herbivorous = k.herbivorous;
    c.posTGT = {250, 60, 170};
    c.lookTGT = {1, 1, 1};
    c.loop = k.loop;
    c.RotateBone(T::LgBiped, 60, 0, true, 0.5f);
    const std::string e = k.expected;
    const Vector3 expected = e == "target"   ? prey.transform().position()
                             : e == "posTGT" ? c.posTGT
                             : e == "none"   ? Vector3::zero
                                             : Vector3(1, 1, 1);
    EXPECT_EQ(c.lookTGT, expected);
  }
}

// The head steps toward the look target by t per step and settles where the limits put it: the
// yaw limit is reached for a target 180 - yaw_Max off the body's yaw, less for nearer ones; a
// creature target is looked at by its centre of mass.
TEST(BonePosing, HeadAimsAtTheLookTarget) {
  struct Case {
    const char* name;
    float bearing;  // of the target from the head, degrees clockwise from the body's forward
    float rise;     // target height above the head per metre of distance
    bool creature;  // a creature target with its centre of mass 2 m above its root
    float headX, headY;
  };
  const float yawMax = 40, pitchMax = 20;
  const std::vector<Case> cases = {
      {"to the right", 90, 0, false, -yawMax * 90 / 140, 0},
      {"ahead left", -60, 0, false, yawMax * 60 / 140, 0},
      {"at the yaw limit", 140, 0, false, -yawMax, 0},
      {"above ahead", 0, 1, false, 0, pitchMax * 45 / 70},
      {"below ahead", 0, -std::tan(30 * Mathf::Deg2Rad), false, 0, -pitchMax * 30 / 70},
      {"a creature: at its centre of mass", 0, 0, true, 0, pitchMax * std::atan2(2.0f, 10.0f) * Mathf::Rad2Deg / 70},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SensingWorld w;
    RigLP& c = Still(w);
    c.yaw_Max = yawMax;
    c.pitch_Max = pitchMax;
    c.headPos = {256, 61.5f, 181};
    const float b = k.bearing * Mathf::Deg2Rad;
    GameObject& target = w.engine.CreateGameObject("Target");
    target.transform().SetPosition(c.headPos + Vector3(std::sin(b), k.rise, std::cos(b)) * 10);
    if (k.creature) {
      target.SetTag("Creature");
      BoxCollider& box = target.AddComponent<BoxCollider>();
      box.center = {0, 2, 0};
      Rigidbody& rb = target.AddComponent<Rigidbody>();
      rb.isKinematic = true;
      w.Step();
    }
    c.objTGT = &target;
    c.behavior = "Battle";
    std::vector<float> path;
    for (int i = 0; i < 200; ++i) {
      c.RotateBone(T::LgBiped, 60, 0, true, 0.5f);
      path.push_back(c.headX);
    }
    EXPECT_NEAR(c.headX, k.headX, 1e-3f);
    EXPECT_NEAR(c.headY, k.headY, 1e-3f);
    EXPECT_LE(std::fabs(c.headX), yawMax + 1e-3f);
    EXPECT_LE(std::fabs(c.headY), pitchMax + 1e-3f);
    EXPECT_LE(std::fabs(path[0]), 0.5f + 1e-5f);  // one step at most
  }
}

// A target within the body's own half-length is not aimed at: the head looks around idly.
TEST(BonePosing, TargetTooCloseIsNotAimedAt) {
  SensingWorld w;
  RigLP& c = Still(w);
  c.yaw_Max = 40;
  c.headPos = {256, 61.5f, 181};
  GameObject& prey = w.engine.CreateGameObject("Prey");
  prey.transform().SetPosition({256.6f, 60, 180});  // 0.6 m from the root; boxscale.z is 1
  c.objTGT = &prey;
  c.behavior = "RexHunt";
  c.headX = 6;
  Steps(c, 100, T::LgBiped, 60, true, 0.5f);
  EXPECT_EQ(c.lookTGT, prey.transform().position());
  EXPECT_NEAR(c.headX, 6 * std::pow(0.95f, 100), 1e-3f);  // eased toward the idle offset 0
}

// Head limits that leave no room (180 and 90 degrees) would give an infinite gain: that axis
// holds still instead, with one warning.
TEST(BonePosing, HeadLimitsWithoutRoomHoldTheHead) {
  SensingWorld w;
  RigLP& c = Still(w);
  c.yaw_Max = 180;
  c.pitch_Max = 90;
  c.headPos = {256, 61.5f, 181};
  GameObject& target = w.engine.CreateGameObject("Target");
  target.transform().SetPosition({266, 66, 186});
  c.objTGT = &target;
  c.behavior = "Battle";
  c.headX = 2;
  LogCapture log(false);
  Steps(c, 20, T::LgBiped, 60, true, 0.5f);
  EXPECT_FLOAT_EQ(c.headX, 0);
  EXPECT_FLOAT_EQ(c.headY, 0);
  EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
}

// Looking around while standing on the heading: new offsets once the head has settled on the
// last ones, on the vitals cycle's step 0, from -n to n - 1 with n half the limit; none when
// the limit leaves no room. Headings given round the circle count as the same.
TEST(BonePosing, IdleLookAround) {
  struct Case {
    const char* name;
    float yaw, turn;
    float yawMax, pitchMax;
    bool draws;
  };
  const std::vector<Case> cases = {
      {"on the heading", 30, 30, 40, 20, true},
      {"heading given as -160 for a yaw of 200", 200, -160, 40, 20, true},
      {"limits below 2 degrees", 30, 30, 1, 0, true},
      {"off the heading", 30, 60, 40, 20, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SensingWorld w;
    RigLP& c = Still(w, T::LgBiped, k.yaw);
    c.anm->SetFloat("Turn", k.turn);
    c.yaw_Max = k.yawMax;
    c.pitch_Max = k.pitchMax;
    const int nx = static_cast<int>(k.yawMax) / 2, ny = static_cast<int>(k.pitchMax) / 2;
    std::set<int> seen;
    int draws = 0;
    for (int round = 0; round < 60; ++round) {
      // The head has settled on the current offsets; the cycle is at its step 0.
      c.headX = static_cast<float>(c.rndX);
      c.headY = static_cast<float>(c.rndY);
      c.spineX = 0;
      c.loop = 0;
      const int before = c.rndX * 1000 + c.rndY;
      c.RotateBone(T::LgBiped, 60, 0, true, 0.5f);
      if (c.rndX * 1000 + c.rndY != before) ++draws;
      EXPECT_GE(c.rndX, -nx);
      EXPECT_LE(c.rndX, std::max(nx - 1, 0));
      EXPECT_GE(c.rndY, -ny);
      EXPECT_LE(c.rndY, std::max(ny - 1, 0));
      seen.insert(c.rndX);
    }
    if (!k.draws) {
      EXPECT_EQ(draws, 0);
    } else if (nx > 0) {
      EXPECT_GT(seen.size(), 10u);
    } else {
      EXPECT_EQ(seen, std::set<int>{0});
    }
  }
  // Not on the cycle's step 0, or with the head still on its way: no new offsets.
  SensingWorld w;
  RigLP& c = Still(w, T::LgBiped, 30);
  c.yaw_Max = 40;
  c.rndX = 7;
  c.headX = 3;
  c.loop = 0;
  c.RotateBone(T::LgBiped, 60, 0, true, 0.5f);
  EXPECT_EQ(c.rndX, 7);
  EXPECT_NEAR(c.headX, 3 + (7 - 3) * 0.05f, 1e-4f);
}

// ---------------------------------------------------------------- on the creature

// The species' bone pass bends spine, neck and head by the head angles on top of the animated
// pose: the same bend every frame gives the same pose, not a growing one.
TEST(BonePosing, BendsDoNotAccumulate) {
  SensingWorld w;
  RigLP& c = w.Make(T::LgBiped, {256, 60.2f, 180});
  const Quaternion rest = c.rig.neck->localRotation();  // the animated pose
  w.Steps(5);
  c.animSpeed = 0;  // the physics step stops: the bends stay what they are
  c.headX = 12;
  c.headY = -7;
  w.Step();
  const Quaternion once = c.rig.neck->localRotation();
  const Quaternion headOnce = c.rig.head->rotation();
  EXPECT_EQ(once, rest * Quaternion::AngleAxis(12, Vector3::forward) * Quaternion::AngleAxis(7, Vector3::right));
  w.Steps(30);
  EXPECT_EQ(c.rig.neck->localRotation(), once);
  EXPECT_EQ(c.rig.head->rotation(), headOnce);
  EXPECT_EQ(c.bonePasses, 36);
}

// A creature told to head 60 degrees right of where it faces (held facing north) bends its spine
// toward that side and its head follows; the four bent bones together turn the head right.
// Given a look target on its left it turns its head there instead.
TEST(BonePosing, SpineAndHeadTurnTowardHeadingAndTarget) {
  struct Case {
    const char* name;
    bool target;
    float spineX;  // expected
    bool headRight;
  };
  for (const Case& k : {Case{"heading right", false, -60.0f / 360 * 50, true},
                        Case{"target on the left", true, -60.0f / 360 * 50, false}}) {
    SCOPED_TRACE(k.name);
    SensingWorld w;
    RigLP& c = w.Make(T::LgBiped, {256, 60.2f, 180});
    c.ang_T = 0;  // the body keeps facing north
    c.yaw_Max = 40;
    c.anm->SetFloat("Turn", 60);
    c.anm->SetInteger("Move", 1);
    if (k.target) {
      GameObject& other = w.engine.CreateGameObject("Rival");
      other.transform().SetPosition({246, 61, 186});
      c.objTGT = &other;
      c.behavior = "Battle";
    }
    w.Steps(300);
    EXPECT_NEAR(c.spineX, k.spineX, 1e-3f);
    const Vector3 pointing = c.rig.head->up();  // the head bone points along its local y
    const Vector3 flat = Vector3(pointing.x, 0, pointing.z).normalized();
    EXPECT_EQ(flat.x > 0.2f, k.headRight) << "head points " << pointing;
    EXPECT_EQ(flat.x < -0.2f, !k.headRight) << "head points " << pointing;
    const float turned = Vector3::SignedAngle(Vector3::forward, flat, Vector3::up);
    EXPECT_NEAR(turned, -4 * c.headX, 1.5f);  // four bones bent by headX each
  }
}

}  // namespace
}  // namespace vel::test
