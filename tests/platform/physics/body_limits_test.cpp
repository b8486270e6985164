// The limits that keep a body sane: push-out speed out of overlaps, spin, frozen axes under
// contact, and the reset of a body that blew up.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "fixtures/test_world.h"
#include "physics_test_util.h"
#include "platform/log/log.h"

namespace vel {
namespace {

using BodyLimitsTest = PhysicsTest;

// A positive sink puts the centre under the surface, a negative one above it. Radius 1 with sink
// 0.95 leaves only 0.05 of the ball showing; radius 2 with sink -0.1 still has 1.9 of it below.
struct OverlapCase {
  const char* name;
  float radius;
  float sink;  // how far the ball's centre starts below the surface it overlaps
  bool terrain;
};

class DeepOverlapTest : public BodyLimitsTest, public ::testing::WithParamInterface<OverlapCase> {};

// Nothing but the push-out can move the ball here, so the speed measured is the push-out speed. 60
// steps are 1.2 s, and at 10 units a second the deepest case, 1.95 units down, needs about ten of
// them.
TEST_P(DeepOverlapTest, ComesOutAtNoMoreThanTheDefaultCap) {
  const OverlapCase& c = GetParam();
  float top = 0;
  if (c.terrain) {
    BuildTestWorld(engine);
    top = TestWorld::kPlateau;
  } else {
    // With the usual thickness of 1, a centre 0.95 down would be 0.05 from the bottom face and the
    // shortest way out would lead down. At thickness 10 the bottom is 9.05 away and the top 0.95.
    Ground(0, {100, 10, 100});  // thick: the way out is up
  }
  const Vector3 start{c.terrain ? 256.0f : 0.0f, top - c.sink, c.terrain ? 160.0f : 0.0f};
  Rigidbody& b = Ball(start, c.radius, 500);
  // Gravity would add its own speed to the measurement and press the ball back toward the surface.
  b.useGravity = false;
  // The 12.5 bound below is built on this default, so stop here if the default changes.
  ASSERT_FLOAT_EQ(b.maxDepenetrationVelocity, 10);
  // From the poses too: a push out of an overlap may move the body without showing in its velocity.
  float fastest = 0;
  Vector3 last = b.position();
  for (int i = 0; i < 60; ++i) {
    Steps(1);
    // Moving 0.2 in one step of 0.02 s counts as 10 units a second, so the bound of 12.5 allows
    // 0.25 of movement a step.
    fastest = std::max({fastest, Vector3::Distance(b.position(), last) / kDt, b.velocity().magnitude()});
    last = b.position();
  }
  EXPECT_LE(fastest, 12.5f) << c.name;  // points are capped one by one; together they may add a little
  // Resting on the surface puts the centre one radius above it. For radius 1 and a top at 0 it
  // must end between 0.9 and 2.0.
  EXPECT_GT(b.position().y, top + c.radius - 0.1f) << c.name << ": it must still come out";
  EXPECT_LT(b.position().y, top + c.radius + 1.0f) << c.name << ": and not be thrown off";
}

// The generated test name uses the index because gtest accepts no spaces or commas in a name; the
// readable name goes into the failure messages instead.
INSTANTIATE_TEST_SUITE_P(Overlaps, DeepOverlapTest,
                         ::testing::Values(OverlapCase{"box ground, centre inside", 1, 0.8f, false},
                                           OverlapCase{"box ground, almost buried", 1, 0.95f, false},
                                           OverlapCase{"terrain, mostly sunk", 2, -0.1f, true}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

// The centres start 0.1 apart and need 2.0 to part, an overlap of 1.9. The small offset gives the
// push a direction along x, which equal centres would not have. The speed bound holds for either
// ball on its own, not for the speed between them.
TEST_F(BodyLimitsTest, TwoBodiesStartedInsideEachOtherPartAtABoundedSpeed) {
  Rigidbody& a = Ball({0, 10, 0}, 1.0f, 10, "A");
  Rigidbody& b = Ball({0.1f, 10, 0}, 1.0f, 10, "B");
  a.useGravity = b.useGravity = false;
  float fastest = 0;
  Vector3 lastA = a.position(), lastB = b.position();
  for (int i = 0; i < 60; ++i) {
    Steps(1);
    fastest = std::max({fastest, a.velocity().magnitude(), b.velocity().magnitude(),
                        Vector3::Distance(a.position(), lastA) / kDt, Vector3::Distance(b.position(), lastB) / kDt});
    lastA = a.position();
    lastB = b.position();
  }
  EXPECT_LE(fastest, 12.5f);
  EXPECT_GE(Vector3::Distance(a.position(), b.position()), 1.95f) << "they must part";
}

// Expected is the smaller of the cap and the spin asked for: a set spin of 100 under a cap of 200
// stays 100, under 50 it becomes 50.
struct SpinCase {
  const char* name;
  float cap;      // < 0: the default
  bool asTorque;  // produced by an angular impulse rather than set
  float expected;
};

class SpinLimitTest : public BodyLimitsTest, public ::testing::WithParamInterface<SpinCase> {};

// The axis is (1, 2, -2) / 3, on purpose not along a coordinate axis. Clamping each component of a
// spin of 100 to 7 would give (7, 7, -7), which has length 12.1 and points elsewhere; both the
// length and the direction check would catch that.
TEST_P(SpinLimitTest, SpinIsCutToTheLimitKeepingItsAxis) {
  const SpinCase& c = GetParam();
  Rigidbody& b = Ball({0, 10, 0});
  b.useGravity = false;
  // Drag would wear the spin down during the later steps and hide whether the limit alone holds
  // it.
  b.angularDrag = 0;
  // Zero is a real cap that forbids all spin, so only a negative value leaves the default in
  // place.
  if (c.cap >= 0) b.maxAngularVelocity = c.cap;
  const Vector3 axis = Vector3(1, 2, -2).normalized();
  // Both ways in must meet the limit. A solid sphere of mass 1 and radius 0.5 has an inertia of
  // 0.1, so this impulse asks for a spin of about 10000.
  if (c.asTorque)
    b.AddTorque(axis * 1000, ForceMode::Impulse);
  else
    b.SetAngularVelocity(axis * 100);
  Steps(1);
  const Vector3 w = b.angularVelocity();
  EXPECT_NEAR(w.magnitude(), c.expected, 1e-3f) << c.name;
  // A spin of zero has no axis to compare.
  if (c.expected > 0) {
    EXPECT_NEAR(Vector3::Dot(w.normalized(), axis), 1, 1e-4f) << c.name;
  }
  Steps(5);
  EXPECT_NEAR(b.angularVelocity().magnitude(), c.expected, 1e-3f) << c.name << ": and stays there";
}

INSTANTIATE_TEST_SUITE_P(Limits, SpinLimitTest,
                         ::testing::Values(SpinCase{"default, set", -1, false, 7},
                                           SpinCase{"default, from torque", -1, true, 7},
                                           SpinCase{"raised, set", 50, false, 50},
                                           SpinCase{"below the limit", 200, false, 100}, SpinCase{"zero", 0, true, 0}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

// A heavy, long body turned on its side with only its roll held hits the ground falling fast,
// off its centre: contacts must only stop it, never throw it.
struct FrozenAxisCase {
  const char* name;
  int constraints;
  Vector3 euler;
};

// The box's centre sits 2.5 from the object's origin, so the ground pushes well away from the
// pivot and tries to turn the body, while the frozen axes forbid part of that turn.
class FrozenAxisContactTest : public BodyLimitsTest, public ::testing::WithParamInterface<FrozenAxisCase> {};

TEST_P(FrozenAxisContactTest, LandingGainsNoSpeed) {
  const FrozenAxisCase& c = GetParam();
  Ground(0);
  GameObject& go = engine.CreateGameObject("Long");
  go.transform().SetPosition({0, 4.5f, 0});
  go.transform().SetRotation(Quaternion::Euler(c.euler.x, c.euler.y, c.euler.z));
  auto& box = go.AddComponent<BoxCollider>();
  box.size = {1.5f, 2, 8};
  box.center = {0, 1.5f, 2};
  Rigidbody& b = go.AddComponent<Rigidbody>();
  b.SetMass(8000);
  b.constraints = c.constraints;
  // Sets the scale for the upward bound below: a push-out of 5 plus a margin of 1.
  b.maxDepenetrationVelocity = 5;
  b.SetVelocity({0, -16, 0});
  float fastestUp = 0, fastest = 0, highest = 0;
  for (int i = 0; i < 100; ++i) {
    Steps(1);
    // Upward speed is tracked apart from the total. The body arrives at 16, so a throw upward at
    // 10 would pass unnoticed under the total bound of 20.
    fastestUp = std::max(fastestUp, b.velocity().y);
    fastest = std::max(fastest, b.velocity().magnitude());
    highest = std::max(highest, b.worldCenterOfMass().y);
  }
  EXPECT_LE(fastestUp, 6.0f) << c.name;
  EXPECT_LE(fastest, 20.0f) << c.name;
  // The origin starts at 4.5 and the box's centre is 2.5 from it, so that centre starts no higher
  // than 7 whatever the rotation. Reaching 8 would mean the body was thrown.
  EXPECT_LT(highest, 8.0f) << c.name;
  EXPECT_LE(b.angularVelocity().magnitude(), b.maxAngularVelocity + 1e-3f) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, FrozenAxisContactTest,
    ::testing::Values(FrozenAxisCase{"roll held, on its side", RigidbodyConstraints::FreezeRotationZ, {10, 35, 80}},
                      FrozenAxisCase{"roll held, upside down", RigidbodyConstraints::FreezeRotationZ, {20, 60, 160}},
                      FrozenAxisCase{"roll and yaw held",
                                     RigidbodyConstraints::FreezeRotationZ | RigidbodyConstraints::FreezeRotationY,
                                     {30, 50, 95}},
                      FrozenAxisCase{"free", RigidbodyConstraints::None, {10, 35, 80}}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

struct RunawayCase {
  const char* name;
  Vector3 velocity, spin;
};

class RunawayTest : public BodyLimitsTest, public ::testing::WithParamInterface<RunawayCase> {};

// Two bad steps in a row show that the body recovers each time while the warning is written once.
// The ten steps before them move the ball off its starting height, so a reset to the spawn pose
// would not pass for a reset to the last one.
TEST_P(RunawayTest, BodyGoesBackToRestAtItsLastPoseAndItIsLoggedOnce) {
  const RunawayCase& c = GetParam();
  Ground(0);
  Rigidbody& b = Ball({3, 5, 0});
  Steps(10);
  const Vector3 before = b.position();
  ASSERT_LT(before.y, 5.0f) << "it falls first";
  LogCapture log(false);
  for (int round = 0; round < 2; ++round) {
    // Read again in each round, since the pose to return to is the one right before the bad step.
    // The comparison is exact: not even one step of gravity may show.
    const Vector3 at = b.position();
    b.SetVelocity(c.velocity);
    b.SetAngularVelocity(c.spin);
    Steps(1);
    EXPECT_EQ(b.position(), at) << c.name;
    EXPECT_EQ(b.velocity(), Vector3::zero) << c.name;
    EXPECT_EQ(b.angularVelocity(), Vector3::zero) << c.name;
  }
  EXPECT_EQ(log.Count(LogLevel::Warning), 1u) << c.name;
  EXPECT_TRUE(log.ContainsSubstring("Rigidbody on \"Ball\" blew up")) << c.name;
  // The reset must leave the body awake and under gravity, so that it still falls and comes to
  // rest one radius above the ground.
  Steps(100);
  EXPECT_NEAR(b.position().y, 0.5f, 0.05f) << c.name << ": it goes on as a normal body";
}

// Comparisons such as greater-than are false for a NaN, so a plain speed limit would let it
// through; infinity would be caught by one. That is why both are tried.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// The last case is finite, and so is its square (about 4e20 in a float), so a check for non-finite
// values alone would not stop it.
INSTANTIATE_TEST_SUITE_P(Blowups, RunawayTest,
                         ::testing::Values(RunawayCase{"not a number", {kNaN, 0, 0}, {}},
                                           RunawayCase{"spin not a number", {}, {0, kNaN, 0}},
                                           RunawayCase{"infinite speed", {0, -kInf, 0}, {}},
                                           RunawayCase{"absurd speed", {0, 3e4f, 2e10f}, {}}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

}  // namespace
}  // namespace vel
