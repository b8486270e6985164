// Ground and water sensing on the test world: what a creature finds under its body and feet,
// its ground, surface and submerged flags, the hold height, the target orientation and the
// body's constraints.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/log/log.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/terrain.h"
#include "sensing_world.h"

namespace vel::test {
namespace {

using T = Creature::IkType;
constexpr Vector3 kPlateau{256, 60, 180};
constexpr Vector3 kDiagonal{220, 70, 60};  // middle of the diagonal ramp

float AngleTo(const Quaternion& a, const Quaternion& b) { return Quaternion::Angle(a, b); }

Transform* FootBone(const CreatureRig& rig, const std::string& slot) {
  if (slot == "FR") return rig.RArm3;
  if (slot == "FL") return rig.LArm3;
  if (slot == "BR") return rig.RLeg3;
  return rig.LLeg3;
}

// ---------------------------------------------------------------- stance by body type

struct StanceCase {
  T type;
  float rootY;
  bool wasOnGround;  // left by the previous call: selects foot sensing
  float posY;        // expected hold height
  bool onGround;
};

TEST(GroundSensing, StanceOfEachBodyType) {
  const std::vector<StanceCase> cases = {
      {T::None, 60, true, 60, true},
      {T::Convex, 60, true, 60, true},
      {T::Quad, 60, true, 59.75f, true},
      {T::Flying, 60, true, 60, true},
      {T::SmBiped, 60, true, 60, true},
      {T::LgBiped, 60, true, 60, true},
      {T::Convex, 60, false, 60, true},
      {T::LgBiped, 60.5f, false, 60, true},
      // Airborne, with and without foot sensing: the negated root height, not standing.
      {T::None, 80, false, -80, false},
      {T::Quad, 80, true, -80, false},
      {T::Flying, 80, true, -80, false},
      {T::SmBiped, 80, true, -80, false},
      {T::LgBiped, 80, false, -80, false},
  };
  for (const StanceCase& k : cases) {
    SCOPED_TRACE(std::string(IkTypeName(k.type)) + " at " + std::to_string(k.rootY) +
                 (k.wasOnGround ? " after ground" : " after air"));
    SensingWorld w;
    RigLP& c = w.MakeManual(k.type, {kPlateau.x, k.rootY, kPlateau.z}, 30);
    c.anm->SetFloat("Turn", 30);
    c.isOnGround = k.wasOnGround;
    c.rig.Sense();
    EXPECT_NEAR(c.posY, k.posY, 1e-3f);
    EXPECT_EQ(c.isOnGround, k.onGround);
    EXPECT_FALSE(c.isOnWater);
    EXPECT_FALSE(c.isInWater);
    // Level ground (or none): no lean, heading "Turn".
    EXPECT_LT(AngleTo(c.normAng, Quaternion::Euler(0, 30, 0)), 0.05f);
    if (k.onGround && k.wasOnGround && k.type != T::None)
      for (const CreatureRig::Foot& f : c.rig.feet) {
        SCOPED_TRACE(f.slot);
        const Vector3 bone = FootBone(c.rig, f.slot)->position();
        const Vector3& hit = c.rig.SensedGround(f);
        EXPECT_NEAR(hit.x, bone.x, 1e-3f);
        EXPECT_NEAR(hit.z, bone.z, 1e-3f);
        EXPECT_NEAR(hit.y, 60, 1e-3f);
      }
  }
}

// The rays find the exact ground of the terrain under each foot on a ramp, and the four-foot
// normal of the stance is the ramp's.
TEST(GroundSensing, FeetFindTheRampUnderThem) {
  for (T type : {T::Convex, T::Quad, T::Flying, T::SmBiped, T::LgBiped}) {
    SCOPED_TRACE(IkTypeName(type));
    SensingWorld w;
    RigLP& c = w.MakeManual(type, kDiagonal, 0);
    c.isOnGround = true;
    c.rig.Sense();
    EXPECT_TRUE(c.isOnGround);
    for (const CreatureRig::Foot& f : c.rig.feet) {
      SCOPED_TRACE(f.slot);
      const Vector3& hit = c.rig.SensedGround(f);
      EXPECT_NEAR(hit.y, Ground(hit.x, hit.z), 2e-3f);
    }
    if (type == T::Convex || type == T::Quad) {
      const Vector3 ramp = Vector3(-0.25f, 1, -0.25f).normalized();
      EXPECT_LT(Vector3::Angle(c.normal, ramp), 0.1f);
    }
  }
}

// With rays off the terrain is sampled; a terrain that is gone gives no ground at all.
TEST(GroundSensing, TerrainSamplingAndTerrainGone) {
  struct Case {
    T type;
    Vector3 at;
    bool wasOnGround;
    float posY;
  };
  const std::vector<Case> cases = {
      {T::None, {220, 71, 60}, false, 70},  // body sample, a metre above the ramp
      {T::Convex, kDiagonal, true, 70},     // mean of four symmetric feet on a plane
      {T::SmBiped, kDiagonal, true, -1},    // the lower foot (checked below)
      {T::Flying, kDiagonal, true, 70},     // body sample
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(IkTypeName(k.type));
    SensingWorld w;
    RigLP& c = w.MakeManual(k.type, k.at, 0);
    c.useRaycast = false;
    c.isOnGround = k.wasOnGround;
    c.rig.Sense();
    EXPECT_TRUE(c.isOnGround);
    if (k.type == T::SmBiped)
      EXPECT_NEAR(c.posY, std::min(Ground(c.BR_HIT.x, c.BR_HIT.z), Ground(c.BL_HIT.x, c.BL_HIT.z)), 2e-3f);
    else
      EXPECT_NEAR(c.posY, k.posY, 2e-3f);
    for (const CreatureRig::Foot& f : c.rig.feet) {
      const Vector3 bone = FootBone(c.rig, f.slot)->position();
      const Vector3& hit = c.rig.SensedGround(f);
      EXPECT_NEAR(hit.x, bone.x, 1e-4f);
      EXPECT_NEAR(hit.y, Ground(bone.x, bone.z), 2e-3f);
    }

    // The terrain is destroyed: nothing is found, so the creature is airborne.
    w.engine.DestroyImmediate(w.world.terrainObject);
    c.isOnGround = k.wasOnGround;
    c.rig.Sense();
    EXPECT_FALSE(c.isOnGround);
    EXPECT_FLOAT_EQ(c.posY, -c.transform().position().y);
  }
}

// A root near or below y = 0 with nothing under it is airborne: the negated height it holds
// as "no ground" does not count as ground found. (The world's water level is moved out of the
// way, or the creature would count as submerged.)
TEST(GroundSensing, NoGroundNearZeroHeightIsNotStanding) {
  for (float y : {0.3f, 0.0f, -5.0f}) {
    SCOPED_TRACE(y);
    SensingWorld w;
    RigLP& c = w.MakeManual(T::None, {256, y, 180}, 0);  // inside the terrain's solid: no hit
    c.waterAlt = -1000;
    c.rig.Sense();
    EXPECT_FALSE(c.isOnGround);
    EXPECT_FLOAT_EQ(c.posY, -y);
  }
}

// ---------------------------------------------------------------- lean on slopes

TEST(GroundSensing, TargetLeanOnSlopes) {
  struct Case {
    const char* name;
    Vector3 at;  // x, z (y is the ground)
    float yaw;
    bool canFly;
    float pitch, roll;  // expected, degrees (positive pitch: nose down)
  };
  // The steep ramp rises 60 degrees toward +z; the slide ramp falls toward +x at 53.13.
  const float slide = std::atan2(0.8f, 0.6f) * Mathf::Rad2Deg;
  const std::vector<Case> cases = {
      {"walker up the steep ramp", {420, 0, 195}, 0, false, -45, 0},
      {"flier up the steep ramp", {420, 0, 195}, 0, true, -60, 0},
      {"walker across the slide ramp", {454, 0, 220}, 0, false, 0, -10},
      {"flier across the slide ramp", {454, 0, 220}, 0, true, 0, -slide},
      {"walker down the slide ramp", {454, 0, 220}, 90, false, 45, 0},
      {"flier down the slide ramp", {454, 0, 220}, 90, true, slide, 0},
      {"walker on the plateau", {256, 0, 180}, 135, false, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SensingWorld w;
    RigLP& c = w.MakeManual(T::None, {k.at.x, Ground(k.at.x, k.at.z), k.at.z}, k.yaw);
    c.canFly = k.canFly;
    c.anm->SetFloat("Turn", k.yaw);
    c.rig.Sense();
    ASSERT_TRUE(c.isOnGround);
    EXPECT_LT(AngleTo(c.normAng, Quaternion::Euler(k.pitch, k.yaw, k.roll)), 0.1f) << "got " << c.normAng.eulerAngles();
  }
}

// A stance whose four ground points coincide has no normal; the target is then level.
TEST(GroundSensing, DegenerateStanceGivesLevelTarget) {
  SensingWorld w;
  RigLP& c = w.MakeManual(T::Convex, kDiagonal, 20);
  c.anm->SetFloat("Turn", 20);
  for (Transform* foot : {c.rig.RArm3, c.rig.LArm3, c.rig.RLeg3, c.rig.LLeg3}) foot->SetPosition(kDiagonal);
  c.isOnGround = true;
  c.rig.Sense();
  EXPECT_EQ(c.normal, Vector3::zero);
  EXPECT_TRUE(c.isOnGround);
  EXPECT_LT(AngleTo(c.normAng, Quaternion::Euler(0, 20, 0)), 0.05f);
}

// ---------------------------------------------------------------- water

TEST(GroundSensing, WaterStates) {
  // Deep basin: floor at 50, water at 55. The None template's centre of mass (its torso's
  // middle) is 0.79 above its root.
  struct Case {
    const char* name;
    float rootY;
    float crouch;
    bool onWater, inWater, onGround;
  };
  const float com = 0.79f;
  const std::vector<Case> cases = {
      {"floating: root under, centre of mass over", 54.5f, 0, true, false, false},
      {"submerged", 53.5f, 0, false, true, false},
      {"submerged and standing on the floor", 50, 0, false, true, true},
      {"above the water", 57, 0, false, false, false},
      {"crouch lowers the water line below the root", 54.8f, 0.3f, false, false, false},
      {"crouch lowers it below the centre of mass", 54.0f, 0.3f, true, false, false},
      {"the same without crouch: submerged", 54.0f, 0, false, true, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SensingWorld w;
    RigLP& c = w.MakeManual(T::None, {128, k.rootY, 384}, 45);
    ASSERT_NEAR(c.body->centerOfMass().y, com, 1e-4f);
    c.anm->SetFloat("Turn", 45);
    c.crouch = k.crouch;
    c.rig.Sense();
    EXPECT_FLOAT_EQ(c.waterY, 55 - k.crouch);
    EXPECT_EQ(c.isOnWater, k.onWater);
    EXPECT_EQ(c.isInWater, k.inWater);
    EXPECT_EQ(c.isOnGround, k.onGround);
    if (k.onWater || k.inWater) {
      EXPECT_NEAR(c.posY, 55 - k.crouch - com, 1e-4f);
      EXPECT_LT(AngleTo(c.normAng, Quaternion::Euler(0, 45, 0)), 0.05f);
    } else {
      EXPECT_FLOAT_EQ(c.posY, -k.rootY);
    }
  }
}

// A water plane's own height lasts only until the next call.
TEST(GroundSensing, WaterHeightIsTheWorldsAgainEveryCall) {
  SensingWorld w;
  RigLP& c = w.MakeManual(T::None, {128, 54.5f, 384});
  c.waterY = 58;
  c.rig.Sense();
  EXPECT_FLOAT_EQ(c.waterY, 55);
  EXPECT_TRUE(c.isOnWater);
}

// Crouching lowers the grounded hold height.
TEST(GroundSensing, CrouchLowersGroundedHoldHeight) {
  SensingWorld w;
  RigLP& c = w.MakeManual(T::LgBiped, kPlateau);
  c.crouch = 0.4f;
  c.isOnGround = true;
  c.rig.Sense();
  EXPECT_TRUE(c.isOnGround);
  EXPECT_NEAR(c.posY, 59.6f, 1e-4f);
}

// Under water the feet are not probed: the next call senses by the body ray alone.
TEST(GroundSensing, SubmergedCreatureSkipsFootSensing) {
  SensingWorld w;
  RigLP& c = w.MakeManual(T::LgBiped, {128, 50, 384});
  const Vector3 marker(1, 2, 3);
  c.BR_HIT = c.BL_HIT = marker;
  c.isOnGround = true;
  c.isInWater = true;  // left by the previous call
  c.rig.Sense();
  EXPECT_EQ(c.BR_HIT, marker);
  EXPECT_EQ(c.BL_HIT, marker);
  EXPECT_TRUE(c.isInWater);
  EXPECT_TRUE(c.isOnGround);

  // On dry ground with the same history the feet are probed.
  c.transform().SetPosition(kPlateau);
  c.isOnGround = true;
  c.isInWater = false;
  c.rig.Sense();
  EXPECT_NE(c.BR_HIT, marker);
}

// ---------------------------------------------------------------- phases

TEST(GroundSensing, ConstraintsOfThePhase) {
  struct Case {
    const char* name;
    bool dead, constrained;
    float lastHit;
    float separation;
    int constraints;
    float crouchAfter;
  };
  using C = RigidbodyConstraints;
  const std::vector<Case> cases = {
      {"dead", true, true, 5, 0.25f, C::None, 0.3f},
      {"pinned", false, true, 5, 0, C::FreezePositionX | C::FreezePositionZ | C::FreezeRotation, 0},
      {"free", false, false, 0, 5, C::FreezeRotationZ, 0.3f},
      {"just bitten", false, false, 4, 5, C::None, 0.3f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SensingWorld w;
    RigLP& c = w.MakeManual(T::Quad, kPlateau);
    c.isDead = k.dead;
    c.isConstrained = k.constrained;
    c.lastHit = k.lastHit;
    c.crouch = 0.3f;
    c.rig.Sense();
    EXPECT_FLOAT_EQ(c.body->maxDepenetrationVelocity, k.separation);
    EXPECT_EQ(c.body->constraints, k.constraints);
    EXPECT_FLOAT_EQ(c.crouch, k.crouchAfter);
    // The water line of this call still used the crouch it found.
    EXPECT_FLOAT_EQ(c.waterY, 55 - 0.3f);
  }
}

// A dead creature is sensed by the single body ray whatever its body type.
TEST(GroundSensing, DeadCreatureUsesTheBodyRay) {
  SensingWorld w;
  RigLP& c = w.MakeManual(T::Quad, kPlateau);
  const Vector3 marker(1, 2, 3);
  c.FR_HIT = c.BL_HIT = marker;
  c.isDead = true;
  c.isOnGround = true;
  c.rig.Sense();
  EXPECT_EQ(c.FR_HIT, marker);
  EXPECT_EQ(c.BL_HIT, marker);
  EXPECT_FLOAT_EQ(c.posY, 60);  // the body ray's height, not the Quad stance's mean - size / 4
}

// An unseen creature is sensed, but its legs are not posed.
TEST(GroundSensing, UnseenCreatureIsSensedButNotPosed) {
  for (bool visible : {false, true}) {
    SCOPED_TRACE(visible ? "seen" : "unseen");
    SensingWorld w;
    RigLP& c = w.MakeManual(T::LgBiped, {kPlateau.x, 59.8f, kPlateau.z});
    c.isVisible = visible;
    c.isOnGround = true;
    const Quaternion knee = c.rig.RLeg2->rotation();
    c.BR1 = -20;  // a bend the rig would apply
    c.rig.Sense();
    EXPECT_TRUE(c.isOnGround);
    EXPECT_NEAR(c.BR_HIT.y, 60, 1e-3f);
    EXPECT_EQ(c.alt1 != 0, visible);
    EXPECT_EQ(c.rig.RLeg2->rotation() != knee, visible);
  }
}

// A foot bone missing from the template: sensing falls back to the body ray with one warning.
TEST(GroundSensing, MissingFootBoneFallsBackToTheBodyRay) {
  SensingWorld w;
  RigLP& c = w.MakeManual(T::Convex, kPlateau);
  LogCapture log(false);
  for (int call = 0; call < 3; ++call) {
    c.isOnGround = true;
    c.isVisible = true;
    c.GetGroundPos(T::Convex, c.rig.RLeg1, c.rig.RLeg2, c.rig.RLeg3, c.rig.LLeg1, c.rig.LLeg2, c.rig.LLeg3, c.rig.RArm1,
                   c.rig.RArm2, nullptr, c.rig.LArm1, c.rig.LArm2, c.rig.LArm3, 0);
    EXPECT_TRUE(c.isOnGround);
    EXPECT_FLOAT_EQ(c.posY, 60);
  }
  EXPECT_EQ(log.Count(LogLevel::Warning), 2u);  // the feet, and the rig it cannot pose
  EXPECT_TRUE(log.ContainsSubstring("foot bones missing for body type Convex"));
  EXPECT_TRUE(log.ContainsSubstring("bones of the Convex leg rig missing"));
  EXPECT_FLOAT_EQ(c.alt1, 0);
}

// ---------------------------------------------------------------- over a ledge

// Front feet over the mesa's cliff find nothing; the creature keeps standing on its hind feet
// frame after frame instead of flipping between ground and air.
TEST(GroundSensing, FeetOverACliffKeepTheStance) {
  SensingWorld w;
  // Facing west (-x) at the cliff of the mesa (top 76, plateau 60 below).
  RigLP& c = w.Make(T::Convex, {392.3f, 76.2f, 256}, 270);
  w.Steps(20);
  int grounded = 0;
  for (int frame = 0; frame < 100; ++frame) {
    w.Step();
    grounded += c.isOnGround ? 1 : 0;
    ASSERT_NEAR(c.posY, 76, 0.01f) << "frame " << frame;
  }
  EXPECT_EQ(grounded, 100);
  // The front feet hang: their ground points lie under them at the end of the probe.
  for (const char* slot : {"FR", "FL"}) {
    SCOPED_TRACE(slot);
    const Transform* foot = std::string(slot) == "FR" ? c.rig.RArm3 : c.rig.LArm3;
    const Vector3& hit = std::string(slot) == "FR" ? c.FR_HIT : c.FL_HIT;
    EXPECT_LT(foot->position().x, 392);
    EXPECT_NEAR(hit.x, foot->position().x, 0.05f);
    EXPECT_LT(hit.y, foot->position().y - 0.7f);
  }
  EXPECT_NEAR(c.BR_HIT.y, 76, 1e-3f);
  EXPECT_NEAR(c.BL_HIT.y, 76, 1e-3f);
  // Hanging legs are not stretched: a foot below its ground has nothing to shorten.
  EXPECT_LE(c.alt1, 0);
  EXPECT_NEAR(c.FR1, 0, 1);
}

}  // namespace
}  // namespace vel::test
