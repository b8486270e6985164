// Leg rigs: the feet of every body type come to rest on the ground they sensed, on level ground
// and on a slope; the measurements and corrections of single rig passes.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/log/log.h"
#include "sensing_world.h"

namespace vel::test {
namespace {

using T = Creature::IkType;
constexpr Vector3 kPlateau{256, 60, 180};
constexpr Vector3 kDiagonal{220, 70, 60};  // the diagonal ramp: 0.25 m per metre along x and z

// ---------------------------------------------------------------- the whole loop

// Sensing, rig and RotateBone together, for 6 seconds. Tolerances: 2 cm on level ground; 7 cm on
// the ramp, where the rigs aim each sole at the height sensed under its foot bone while the sole
// lies a little beside that point (feet of different lengths, a body that leans at most 10
// degrees of roll). The same creature with leg posing off stands with its worst foot at least
// twice as far off (the surface hold carries the root g * dt below its target, and the slope
// adds its own differences).
TEST(LegRigs, FeetLandOnTheSensedGround) {
  struct Place {
    const char* name;
    Vector3 at;
    float tolerance;
  };
  const Place places[] = {{"plateau", kPlateau, 0.02f}, {"diagonal ramp", kDiagonal, 0.07f}};
  auto worstFoot = [](const RigLP& c) {
    float worst = 0;
    for (const CreatureRig::Foot& f : c.rig.feet)
      worst = std::max(worst, std::fabs(c.rig.SolePoint(f).y - c.rig.SensedGround(f).y));
    return worst;
  };
  for (T type : {T::Convex, T::Quad, T::Flying, T::SmBiped, T::LgBiped})
    for (const Place& place : places)
      for (float yaw : {0.0f, 90.0f, 225.0f}) {
        SCOPED_TRACE(std::string(IkTypeName(type)) + " on the " + place.name + " facing " + std::to_string(yaw));
        SensingWorld w;
        RigLP& c = w.Make(type, place.at + Vector3(0, 0.5f, 0), yaw);
        w.Steps(300);
        ASSERT_TRUE(c.isOnGround);
        ASSERT_TRUE(c.isVisible);
        for (const CreatureRig::Foot& f : c.rig.feet) {
          SCOPED_TRACE(f.slot);
          const Vector3& ground = c.rig.SensedGround(f);
          EXPECT_NEAR(ground.y, Ground(ground.x, ground.z), 2e-3f);
          EXPECT_NEAR(c.rig.SolePoint(f).y, ground.y, place.tolerance);
        }
        if (yaw != 0) continue;
        SensingWorld unposed;
        RigLP& u = unposed.Make(type, place.at + Vector3(0, 0.5f, 0), yaw);
        u.useIK = false;
        unposed.Steps(300);
        EXPECT_GT(worstFoot(u), 2 * worstFoot(c));
        EXPECT_GT(worstFoot(u), place.tolerance);
      }
}

// ---------------------------------------------------------------- single passes

struct Bones {
  Transform *RLeg1, *RLeg2, *RLeg3, *LLeg1, *LLeg2, *LLeg3, *RArm1, *RArm2, *RArm3, *LArm1, *LArm2, *LArm3;
};
Bones Of(const CreatureRig& r) {
  return {r.RLeg1, r.RLeg2, r.RLeg3, r.LLeg1, r.LLeg2, r.LLeg3, r.RArm1, r.RArm2, r.RArm3, r.LArm1, r.LArm2, r.LArm3};
}

void RunRig(RigLP& c, float feetOffset) {
  const Bones b = Of(c.rig);
  switch (c.rig.type) {
    case T::Convex:
      c.Convex(b.RLeg1, b.RLeg2, b.RLeg3, b.LLeg1, b.LLeg2, b.LLeg3, b.RArm1, b.RArm2, b.RArm3, b.LArm1, b.LArm2,
               b.LArm3);
      break;
    case T::Quad:
      c.Quad(b.RLeg1, b.RLeg2, b.RLeg3, b.LLeg1, b.LLeg2, b.LLeg3, b.RArm1, b.RArm2, b.RArm3, b.LArm1, b.LArm2, b.LArm3,
             feetOffset);
      break;
    case T::Flying:
      c.Flying(b.RLeg1, b.RLeg2, b.RLeg3, b.LLeg1, b.LLeg2, b.LLeg3, b.RArm1, b.RArm2, b.RArm3, b.LArm1, b.LArm2,
               b.LArm3);
      break;
    case T::SmBiped: c.SmBiped(b.RLeg1, b.RLeg2, b.RLeg3, b.LLeg1, b.LLeg2, b.LLeg3); break;
    case T::LgBiped: c.LgBiped(b.RLeg1, b.RLeg2, b.RLeg3, b.LLeg1, b.LLeg2, b.LLeg3); break;
    case T::None: break;
  }
}

// A quadruped chain whose ground lies exactly one foot length under its foot bone: nothing
// turns, nothing is to shorten and the hip correction is 0. With a negative feet offset the
// same ground lies below the shortened foot: less (here negative) shortening.
TEST(LegRigs, QuadChainOnItsRestGround) {
  SensingWorld w;
  RigLP& c = w.MakeManual(T::Quad, kPlateau);
  c.isOnGround = true;
  const Vector3 up = c.transform().up();
  Transform* feet[4] = {c.rig.RArm3, c.rig.LArm3, c.rig.RLeg3, c.rig.LLeg3};
  Vector3* hits[4] = {&c.FR_HIT, &c.FL_HIT, &c.BR_HIT, &c.BL_HIT};
  std::vector<Quaternion> before;
  for (int i = 0; i < 4; ++i) {
    const float J = Vector3::Distance(feet[i]->position(), feet[i]->GetChild(0)->GetChild(0)->position());
    *hits[i] = feet[i]->position() - up * J;
  }
  c.gameObject().ForEachInHierarchy(true, [&](GameObject& g) {
    before.push_back(g.transform().rotation());
    return true;
  });
  RunRig(c, 0);
  for (float alt : {c.alt1, c.alt2, c.alt3, c.alt4}) EXPECT_NEAR(alt, 0, 1e-3f);
  for (float add : {c.FR_Add, c.FL_Add, c.BR_Add, c.BL_Add}) EXPECT_NEAR(add, 0, 1e-3f);
  size_t i = 0;
  c.gameObject().ForEachInHierarchy(true, [&](GameObject& g) {
    EXPECT_EQ(g.transform().rotation(), before[i++]) << g.name();
    return true;
  });

  RunRig(c, -0.5f);
  for (float alt : {c.alt1, c.alt2, c.alt3, c.alt4}) EXPECT_LT(alt, -10);
}

// Ground above a biped's rest sole: the leg is to shorten; RotateBone eases the bend toward it
// and the next pass turns the knee by twice the bend about the knee's own axis (y for the right
// leg of both bipeds, x for the small biped's left leg).
TEST(LegRigs, BipedKneeBendsTowardHigherGround) {
  struct Case {
    T type;
    Vector3 kneeAxisRight, kneeAxisLeft;  // local axis of the knee turn
  };
  for (const Case& k : {Case{T::SmBiped, Vector3::up, Vector3::right}, Case{T::LgBiped, Vector3::up, Vector3::up}}) {
    SCOPED_TRACE(IkTypeName(k.type));
    SensingWorld w;
    RigLP& c = w.MakeManual(k.type, {kPlateau.x, 59.9f, kPlateau.z});
    c.isOnGround = true;
    c.isVisible = true;
    const Quaternion restR = c.rig.RLeg2->localRotation(), restL = c.rig.LLeg2->localRotation();
    c.rig.Sense();
    ASSERT_GT(c.alt1, 0);
    ASSERT_GT(c.alt2, 0);
    c.RotateBone(k.type, 50, 0, true, 0.5f);
    EXPECT_NEAR(c.BR1, -0.25f * c.alt1, 1e-4f);
    EXPECT_NEAR(c.BL1, -0.25f * c.alt2, 1e-4f);
    // Back to the animated pose (what the animator does every frame), then the next pass.
    c.rig.RLeg2->SetLocalRotation(restR);
    c.rig.LLeg2->SetLocalRotation(restL);
    RunRig(c, 0);
    EXPECT_EQ(c.rig.RLeg2->localRotation(), restR * Quaternion::AngleAxis(-2 * c.BR1, k.kneeAxisRight));
    EXPECT_EQ(c.rig.LLeg2->localRotation(), restL * Quaternion::AngleAxis(-2 * c.BL1, k.kneeAxisLeft));
  }
}

// When the rig measures the hip correction: only in the phases its body type allows.
TEST(LegRigs, HipCorrectionOnlyInItsPhases) {
  struct Case {
    T type;
    const char* phase;
    bool updated;
  };
  const std::vector<Case> cases = {
      {T::LgBiped, "standing", true},  {T::LgBiped, "constrained", true}, {T::LgBiped, "dead", false},
      {T::LgBiped, "airborne", false}, {T::SmBiped, "standing", true},    {T::SmBiped, "constrained", false},
      {T::Quad, "standing", true},     {T::Quad, "constrained", false},   {T::Quad, "in water", true},
      {T::Convex, "standing", true},   {T::Convex, "in water", false},    {T::Convex, "constrained", false},
      {T::Flying, "standing", true},   {T::Flying, "levitating", false},  {T::Flying, "dead", false},
      {T::Convex, "levitating", true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(IkTypeName(k.type)) + " " + k.phase);
    SensingWorld w;
    RigLP& c = w.MakeManual(k.type, kPlateau);
    c.isOnGround = true;
    c.isVisible = true;
    c.rig.Sense();  // fresh ground data
    const std::string phase = k.phase;
    c.isConstrained = phase == "constrained";
    c.isDead = phase == "dead";
    c.isOnGround = phase != "airborne";
    c.isInWater = phase == "in water";
    c.isOnLevitation = phase == "levitating";
    c.FR1 = c.FL1 = c.BR1 = c.BL1 = -20;  // bends that change the hip angles
    const float sentinel = 7.5f;
    c.FR_Add = c.FL_Add = c.BR_Add = c.BL_Add = sentinel;
    RunRig(c, c.rig.feetOffset);
    EXPECT_EQ(c.BR_Add != sentinel, k.updated);
    EXPECT_EQ(c.BL_Add != sentinel, k.updated);
    if (k.type != T::SmBiped && k.type != T::LgBiped) {
      EXPECT_EQ(c.FR_Add != sentinel, k.updated);
      EXPECT_EQ(c.FL_Add != sentinel, k.updated);
    }
  }
}

// Ground one hip height below the rest point leaves the reference length of the reach at 0: the
// leg is then left as it is instead of receiving an infinity or a NaN that would never ease out.
TEST(LegRigs, ZeroReachLengthLeavesTheLegAlone) {
  SensingWorld w;
  RigLP& c = w.MakeManual(T::Quad, kPlateau);
  c.isOnGround = true;
  const Vector3 up = c.transform().up();
  Transform* E = c.rig.RArm3;
  const float J = Vector3::Distance(E->position(), E->GetChild(0)->GetChild(0)->position());
  const Vector3 P = E->position() - up * J;
  c.FR_HIT = Vector3(P.x, 2 * P.y - c.rig.RArm1->position().y, P.z);
  c.FL_HIT = c.BR_HIT = c.BL_HIT = P;
  RunRig(c, 0);
  EXPECT_FLOAT_EQ(c.alt1, 0);
  for (int step = 0; step < 5; ++step) c.RotateBone(T::Quad, 50, 0, true, 0.5f);
  EXPECT_TRUE(std::isfinite(c.FR1));
  EXPECT_FLOAT_EQ(c.FR1, 0);
}

// A skeleton without a child the rig reads: one warning, no posing, sensing goes on.
TEST(LegRigs, MissingSkeletonChildSkipsTheRig) {
  struct Case {
    T type;
    std::function<Transform*(const CreatureRig&)> child;
  };
  const std::vector<Case> cases = {
      {T::Convex, [](const CreatureRig& r) { return r.RArm3->GetChild(0)->GetChild(0); }},
      {T::Quad, [](const CreatureRig& r) { return r.LLeg3->GetChild(0)->GetChild(0); }},
      {T::Flying, [](const CreatureRig& r) { return r.LArm3->GetChild(1); }},
      {T::Flying, [](const CreatureRig& r) { return r.RLeg3->GetChild(3); }},
      {T::SmBiped, [](const CreatureRig& r) { return r.LLeg3->GetChild(0)->GetChild(0); }},
      {T::LgBiped, [](const CreatureRig& r) { return r.RLeg3->GetChild(0)->GetChild(2); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(IkTypeName(k.type));
    SensingWorld w;
    RigLP& c = w.MakeManual(k.type, {kPlateau.x, 59.9f, kPlateau.z});
    w.engine.DestroyImmediate(&k.child(c.rig)->gameObject());
    LogCapture log(false);
    const Quaternion knee = c.rig.RLeg2->rotation();
    for (int pass = 0; pass < 3; ++pass) {
      c.isOnGround = true;
      c.isVisible = true;
      c.BR1 = -10;
      c.rig.Sense();
      EXPECT_TRUE(c.isOnGround);
    }
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
    EXPECT_TRUE(log.ContainsSubstring(std::string("bones of the ") + IkTypeName(k.type) + " leg rig missing"));
    EXPECT_EQ(c.rig.RLeg2->rotation(), knee);
    EXPECT_NEAR(c.BR_HIT.y, 60, 1e-3f);
  }
}

}  // namespace
}  // namespace vel::test
