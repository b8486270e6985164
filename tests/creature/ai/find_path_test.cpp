// Random reachable points to walk, swim or fly to, and the widening of the heading range after
// failed attempts.
#include <gtest/gtest.h>

#include <cmath>

#include "ai_world.h"
#include "platform/animation/animator.h"

namespace vel::test {
namespace {

constexpr Vector3 kOpen{200, 60, 150};
constexpr Vector3 kOverDeepWater{128, 55, 384};

float Wrapped(float degrees) {
  const float r = Mathf::Repeat(degrees, 360.0f);
  return r > 180 ? r - 360 : r;
}

TEST(FindPath, FailuresWidenTheHeadingUntilTheySpanTheCircle) {
  AiWorld w;
  AiLP& c = w.Make(kOpen);
  c.canWalk = false;  // nothing to plan with
  c.anm->SetInteger("Move", 2);
  c.anm->SetInteger("Idle", 3);
  for (int i = 1; i <= 73; ++i) {
    c.posTGT = {1, 2, 3};
    ASSERT_FALSE(c.FindPath(false));
    ASSERT_EQ(c.angleAdd, 5.0f * static_cast<float>(i));
    ASSERT_FALSE(c.HasTarget());
  }
  EXPECT_EQ(c.anm->GetInteger("Move"), 0);
  EXPECT_EQ(c.anm->GetInteger("Idle"), 0);

  // Past 360 the next call starts over and fails, even with a point it could take.
  c.canWalk = true;
  c.posTGT = {1, 2, 3};
  EXPECT_FALSE(c.FindPath(false));
  EXPECT_EQ(c.angleAdd, 0);
  EXPECT_FALSE(c.HasTarget());
  EXPECT_TRUE(c.FindPath(false));
  EXPECT_EQ(c.angleAdd, 0);
}

TEST(FindPath, SuccessAfterFailuresResetsTheWidening) {
  AiWorld w;
  AiLP& c = w.Make(kOpen);
  c.canWalk = false;
  for (int i = 0; i < 3; ++i) c.FindPath(false);
  ASSERT_EQ(c.angleAdd, 15);
  // A failed flight plan keeps the target it had.
  c.posTGT = {1, 2, 3};
  EXPECT_FALSE(c.FindPath(true));
  EXPECT_EQ(c.posTGT, Vector3(1, 2, 3));
  EXPECT_EQ(c.angleAdd, 20);
  c.canWalk = true;
  EXPECT_TRUE(c.FindPath(false));
  EXPECT_EQ(c.angleAdd, 0);
}

struct FlightCase {
  const char* label;
  Vector3 at;
  bool onGround, lowAltitude;
  float posY;
  float pitchMin, pitchMax;  // positive dives
};

// The pitch of each planned point, over many plans: within the rule's range and spread over it.
TEST(FindPath, FlierPitchByAltitude) {
  const FlightCase cases[] = {
      {"on the ground: takes off", kOpen, true, false, 60, -90, 0},
      {"aloft", {200, 120, 150}, false, false, -120, -15, 0},
      {"too high: descends", {200, 120, 150}, false, false, -160, 0, 45},
      {"low flier aloft", {200, 120, 150}, false, true, -70, -15, 0},
      {"low flier too high", {200, 120, 150}, false, true, -80, 0, 45},
  };
  for (const FlightCase& k : cases) {
    SCOPED_TRACE(k.label);
    AiWorld w;
    AiLP& c = w.Make(k.at, 20);
    c.canFly = true;
    c.isOnGround = k.onGround;
    c.lowAltitude = k.lowAltitude;
    c.posY = k.posY;
    Span pitch, yaw;
    for (int i = 0; i < 300; ++i) {
      ASSERT_TRUE(c.FindPath(false));
      const Vector3 d = c.posTGT - k.at;
      const float distance = d.magnitude();
      ASSERT_GE(distance, 10 * c.boxscale.z - 1e-3f);
      ASSERT_LE(distance, 20 * c.boxscale.z + 1e-3f);
      pitch.Add(-std::asin(Mathf::Clamp(d.y / distance, -1.0f, 1.0f)) * Mathf::Rad2Deg);
      if (std::hypot(d.x, d.z) > 1e-2f) yaw.Add(Wrapped(BearingTo(c, c.posTGT) - 20));
    }
    const float range = k.pitchMax - k.pitchMin;
    EXPECT_GE(pitch.min, k.pitchMin - 0.05f);
    EXPECT_LE(pitch.max, k.pitchMax + 0.05f);
    EXPECT_LT(pitch.min, k.pitchMin + 0.1f * range);
    EXPECT_GT(pitch.max, k.pitchMax - 0.1f * range);
    EXPECT_GE(yaw.min, -45.05f);
    EXPECT_LE(yaw.max, 45.05f);
  }
}

struct LandingCase {
  const char* label;
  Vector3 at;
  bool found;
};

TEST(FindPath, FlierLandsOnGroundNeverOnWater) {
  for (const LandingCase& k :
       {LandingCase{"over the plateau", {200, 80, 150}, true}, LandingCase{"over the basin", {128, 80, 384}, false}}) {
    SCOPED_TRACE(k.label);
    AiWorld w;
    AiLP& c = w.Make(k.at);
    c.canFly = true;
    c.posY = -80;
    c.behavior = "ToRepose";
    for (int i = 0; i < 50; ++i) {
      c.angleAdd = 0;
      ASSERT_EQ(c.FindPath(false), k.found);
      if (k.found) {
        ASSERT_NEAR(c.posTGT.y, 60, 1e-3f);
      }
    }
  }
}

struct WalkCase {
  const char* label;
  bool canSwim;
  bool found;
};

// A walker on the water surface plans a walk (it is not flagged in or on the water): the point
// under it is water, which only a swimmer may take.
TEST(FindPath, WalkOntoWaterOnlyForSwimmers) {
  for (const WalkCase& k : {WalkCase{"non-swimmer", false, false}, WalkCase{"swimmer", true, true}}) {
    SCOPED_TRACE(k.label);
    AiWorld w;
    AiLP& c = w.Make(kOverDeepWater);
    c.canSwim = k.canSwim;
    for (int i = 0; i < 20; ++i) {
      c.angleAdd = 0;
      ASSERT_EQ(c.FindPath(false), k.found);
      if (k.found) {
        ASSERT_NEAR(c.posTGT.y, TestWorld::kWaterHeight, 1e-3f);
      }
    }
  }
}

TEST(FindPath, SwimmerUnderWaterStaysBelowTheSurface) {
  AiWorld w;
  AiLP& c = w.Make({128, 52, 384});
  c.canWalk = false;
  c.canSwim = true;
  c.isInWater = true;
  c.waterY = TestWorld::kWaterHeight;
  int found = 0, failed = 0;
  for (int i = 0; i < 300; ++i) {
    c.angleAdd = 0;
    if (!c.FindPath(false)) {
      ++failed;
      continue;
    }
    ++found;
    ASSERT_LE(c.posTGT.y, TestWorld::kWaterHeight);
    const float distance = Vector3::Distance(c.posTGT, c.transform().position());
    ASSERT_GE(distance, 4 - 1e-3f);
    ASSERT_LE(distance, 15 + 1e-3f);
  }
  // Pitch spans -60 to 60: points that would break the surface or reach the bed are refused.
  EXPECT_GT(found, 30);
  EXPECT_GT(failed, 30);
}

}  // namespace
}  // namespace vel::test
