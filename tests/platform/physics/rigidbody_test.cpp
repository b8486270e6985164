/*
 * Runs single bodies for a fixed number of 0.02 s steps and compares their motion with values
 * worked out by hand. Most tests switch off gravity or drag, so that one effect alone accounts for
 * the result. Forces, constraints and kinematic moves are requests that the next step carries out,
 * which is why many checks come in pairs, before and after a step. The tests after that cover how
 * a body relates to its colliders and its Transform, and how its settings pass through field
 * visiting and instantiation.
 */
#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "physics_test_util.h"
#include "platform/log/log.h"

namespace vel {
namespace {

using RigidbodyTest = PhysicsTest;

TEST_F(RigidbodyTest, FallsAsSemiImplicitEulerUnderGravity) {
  Rigidbody& b = Ball({0, 100, 0});
  const int n = 50;
  Steps(n);
  // v_k = -g dt k, y_n = y0 - g dt^2 n (n + 1) / 2
  const float g = 9.81f;
  // The new velocity moves the body, which is where n (n + 1) comes from: 50 steps drop it
  // 0.003924 * 1275 = 5.003. Moving by the old velocity would use n (n - 1) and give 4.807, far
  // outside the tolerance.
  EXPECT_NEAR(b.transform().position().y, 100 - g * kDt * kDt * n * (n + 1) / 2, 1e-3f);
  EXPECT_NEAR(b.velocity().y, -g * kDt * n, 1e-4f);
  EXPECT_FLOAT_EQ(b.transform().position().x, 0);
  EXPECT_EQ(physics.gravity(), Vector3(0, -9.81f, 0));
}

TEST_F(RigidbodyTest, WithoutGravityItKeepsItsVelocity) {
  Rigidbody& b = Ball({0, 100, 0});
  b.useGravity = false;
  b.SetVelocity({1, 2, 3});
  Steps(10);
  EXPECT_EQ(b.velocity(), Vector3(1, 2, 3));
  // Ten steps are 0.2 s, so the expected shift is (0.2, 0.4, 0.6).
  EXPECT_NEAR((b.transform().position() - Vector3(0, 100, 0) - Vector3(1, 2, 3) * (10 * kDt)).magnitude(), 0, 1e-4f);
}

struct ForceCase {
  ForceMode mode;
  float expected;         // velocity change along x of a 2 kg ball pushed with 3 for one step
  float expectedAngular;  // spin change about y from a torque of 3 (its inertia is 0.2)
};

class ForceModeTest : public PhysicsTest, public ::testing::WithParamInterface<ForceCase> {};

// Two pushes and a torque are queued before the first step. Drag and gravity are off, so the
// second step can change the velocity only if something queued was left over.
TEST_P(ForceModeTest, ChangesVelocityAtTheNextStepAndOnlyOnce) {
  Rigidbody& b = Ball({0, 10, 0}, 0.5f, 2.0f);
  b.useGravity = false;
  b.angularDrag = 0;
  b.maxAngularVelocity = 100;  // above what the torques give
  b.AddForce({1, 0, 0}, GetParam().mode);
  b.AddForce({2, 0, 0}, GetParam().mode);  // accumulates to 3
  b.AddTorque({0, 3, 0}, GetParam().mode);
  EXPECT_EQ(b.velocity(), Vector3::zero) << "applied only by the step";
  Steps(1);
  EXPECT_NEAR(b.velocity().x, GetParam().expected, 1e-5f);
  EXPECT_NEAR(b.angularVelocity().y, GetParam().expectedAngular, 1e-4f);
  Steps(1);
  EXPECT_NEAR(b.velocity().x, GetParam().expected, 1e-5f) << "cleared after the step";
  EXPECT_NEAR(b.angularVelocity().y, GetParam().expectedAngular, 1e-4f);
}

// Force and Acceleration are multiplied by the step time, the other two are not. Force and Impulse
// are divided by mass or inertia, the other two are not. For a push of 3 on 2 kg that gives 0.03,
// 0.06, 1.5 and 3; the inertia is 0.4 * 2 * 0.5^2 = 0.2.
INSTANTIATE_TEST_SUITE_P(Modes, ForceModeTest,
                         ::testing::Values(ForceCase{ForceMode::Force, 3.0f / 2.0f * 0.02f, 3.0f / 0.2f * 0.02f},
                                           ForceCase{ForceMode::Acceleration, 3.0f * 0.02f, 3.0f * 0.02f},
                                           ForceCase{ForceMode::Impulse, 3.0f / 2.0f, 3.0f / 0.2f},
                                           ForceCase{ForceMode::VelocityChange, 3.0f, 3.0f}));

TEST_F(RigidbodyTest, DragDividesVelocityEveryStep) {
  Rigidbody& b = Ball({0, 10, 0});
  b.useGravity = false;
  b.drag = 2;
  b.angularDrag = 1;
  b.SetVelocity({10, 0, 0});
  b.SetAngularVelocity({0, 5, 0});
  Steps(1);
  // One step divides by 1 + drag * dt = 1.04, so 10 becomes 9.615. After ten steps it is 10 /
  // 1.04^10 = 6.756, not a loss of a fixed amount per step.
  EXPECT_NEAR(b.velocity().x, 10 / (1 + 2 * kDt), 1e-4f);
  // The damped velocity is the one that moves the body.
  EXPECT_NEAR(b.transform().position().x, 10 / (1 + 2 * kDt) * kDt, 1e-5f);
  Steps(9);
  EXPECT_NEAR(b.velocity().x, 10 / std::pow(1 + 2 * kDt, 10.0f), 1e-3f);
  EXPECT_NEAR(b.angularVelocity().y, 5 / std::pow(1 + 1 * kDt, 10.0f), 1e-3f);
}

TEST_F(RigidbodyTest, DragActsOnTheVelocityGravityGave) {
  Rigidbody& b = Ball({0, 100, 0});
  b.drag = 1;
  Steps(1);
  EXPECT_NEAR(b.velocity().y, -9.81f * kDt / (1 + kDt), 1e-5f);
}

struct ConstraintCase {
  // 2, 4 and 8 freeze movement along x, y and z; 16, 32 and 64 freeze turning about them. Sums
  // combine: 14 stops all movement, 112 all turning, 126 both, and 80 = 16 + 64 leaves only the
  // turn about y.
  int bits;
  Vector3 linear;   // velocity left after one step from (1, 1, 1)
  Vector3 angular;  // angular velocity left after one step from (1, 1, 1)
};

class ConstraintTest : public PhysicsTest, public ::testing::WithParamInterface<ConstraintCase> {};

TEST_P(ConstraintTest, FrozenAxesStopFromTheNextStep) {
  Rigidbody& b = Ball({0, 10, 0});  // a ball: no gyroscopic turn of its spin
  b.useGravity = false;
  b.angularDrag = 0;
  b.SetVelocity({1, 1, 1});
  b.SetAngularVelocity({1, 1, 1});
  b.constraints = GetParam().bits;
  EXPECT_EQ(b.velocity(), Vector3(1, 1, 1)) << "not before the step";
  const Vector3 start = b.transform().position();
  Steps(1);
  EXPECT_EQ(b.velocity(), GetParam().linear);
  EXPECT_EQ(b.angularVelocity(), GetParam().angular);
  // The frozen part must be removed before the position is advanced, or the body would still slip
  // by one step along that axis.
  EXPECT_EQ(b.transform().position() - start, GetParam().linear * kDt);
  // A push along a frozen axis does nothing either.
  b.AddForce({5, 5, 5}, ForceMode::VelocityChange);
  Steps(1);
  // A free axis holds 1 and gains 5, making 6. A frozen one has 0 in linear, and 0 * 6 stays 0.
  EXPECT_EQ(b.velocity(), Vector3::Scale(GetParam().linear, Vector3(6, 6, 6)));
}

INSTANTIATE_TEST_SUITE_P(
    Bits, ConstraintTest,
    ::testing::Values(ConstraintCase{0, {1, 1, 1}, {1, 1, 1}}, ConstraintCase{2, {0, 1, 1}, {1, 1, 1}},
                      ConstraintCase{4, {1, 0, 1}, {1, 1, 1}}, ConstraintCase{8, {1, 1, 0}, {1, 1, 1}},
                      ConstraintCase{16, {1, 1, 1}, {0, 1, 1}}, ConstraintCase{32, {1, 1, 1}, {1, 0, 1}},
                      ConstraintCase{64, {1, 1, 1}, {1, 1, 0}}, ConstraintCase{14, {0, 0, 0}, {1, 1, 1}},
                      ConstraintCase{112, {1, 1, 1}, {0, 0, 0}}, ConstraintCase{126, {0, 0, 0}, {0, 0, 0}},
                      ConstraintCase{80, {1, 1, 1}, {0, 1, 0}}));

TEST_F(RigidbodyTest, SleepingBodyStaysUntilAForceWakesIt) {
  Rigidbody& b = Ball({0, 10, 0});
  // Gives the body some falling speed first, so that the zero velocity after Sleep is a real
  // change.
  Steps(1);
  b.Sleep();
  EXPECT_TRUE(b.IsSleeping());
  EXPECT_EQ(b.velocity(), Vector3::zero);
  const Vector3 held = b.transform().position();
  Steps(20);
  EXPECT_TRUE(b.IsSleeping());
  EXPECT_EQ(b.transform().position(), held) << "gravity does not pull a sleeping body";
  b.AddForce({0, 1, 0}, ForceMode::Impulse);
  // Adding the force wakes the body at once, although the velocity waits for the step.
  EXPECT_FALSE(b.IsSleeping());
  Steps(1);
  EXPECT_GT(b.transform().position().y, held.y);
  EXPECT_FALSE(b.IsSleeping());
}

TEST_F(RigidbodyTest, RestingBodyFallsAsleepByItselfAndWakeUpRestartsIt) {
  Ground(0);
  Rigidbody& b = Ball({0, 0.5f, 0});
  // The ball starts with its underside exactly on the ground, so it has no fall to settle from.
  Steps(200);  // a few seconds of rest
  EXPECT_TRUE(b.IsSleeping());
  EXPECT_NEAR(b.transform().position().y, 0.5f, 0.05f);
  b.WakeUp();
  EXPECT_FALSE(b.IsSleeping());
  b.sleepThreshold = 0;  // never sleeps again
  Steps(200);
  EXPECT_FALSE(b.IsSleeping());
}

TEST_F(RigidbodyTest, MassMustBePositive) {
  Rigidbody& b = Ball({0, 10, 0}, 0.5f, 3);
  // NaN compares false with everything, so a check written as "mass <= 0" would let it through. It
  // has to be refused like 0 and negative values.
  for (float bad : {0.0f, -1.0f, std::nanf("")}) {
    // One capture per value, so the count of 1 belongs to that value alone.
    LogCapture log(false);
    b.SetMass(bad);
    EXPECT_FLOAT_EQ(b.mass(), 3);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u) << bad;
    EXPECT_TRUE(log.ContainsSubstring("mass must be above 0")) << bad;
  }
  b.SetMass(4);
  EXPECT_FLOAT_EQ(b.mass(), 4);
  // The new mass is the one forces divide by.
  b.useGravity = false;
  b.AddForce({8, 0, 0}, ForceMode::Impulse);
  Steps(1);
  // 8 / 4 = 2. Had the old mass of 3 still been in use, the result would be 2.667.
  EXPECT_NEAR(b.velocity().x, 2, 1e-5f);
}

TEST_F(RigidbodyTest, ImpulseAtAPointAlsoTurnsTheBody) {
  Rigidbody& b = Ball({0, 10, 0}, 0.5f, 1);  // inertia 0.4 m r^2 = 0.1
  b.useGravity = false;
  b.angularDrag = 0;
  b.maxAngularVelocity = 100;
  // The push acts 1 above the centre of mass. The offset adds spin but takes nothing from the
  // linear velocity, which is still 1 / 1 = 1.
  b.AddForceAtPosition({1, 0, 0}, b.worldCenterOfMass() + Vector3(0, 1, 0), ForceMode::Impulse);
  Steps(1);
  EXPECT_NEAR(b.velocity().x, 1, 1e-4f);
  // dw = I^-1 (r x J) = 10 * ((0,1,0) x (1,0,0)) = (0, 0, -10)
  EXPECT_NEAR(b.angularVelocity().z, -10, 1e-3f);
  EXPECT_NEAR(b.angularVelocity().x, 0, 1e-4f);
}

TEST_F(RigidbodyTest, CentreOfMassFollowsTheCollidersUntilSet) {
  GameObject& root = engine.CreateGameObject("Body");
  root.transform().SetPosition({0, 10, 0});
  GameObject& small = engine.CreateGameObject("Small", &root.transform());
  small.transform().SetLocalPosition({-1, 0, 0});
  small.AddComponent<SphereCollider>().radius = 0.5f;
  GameObject& big = engine.CreateGameObject("Big", &root.transform());
  big.transform().SetLocalPosition({1, 0, 0});
  big.AddComponent<SphereCollider>().radius = 1.0f;
  Rigidbody& b = root.AddComponent<Rigidbody>();
  b.useGravity = false;
  Steps(1);
  // Volume-weighted: (-1 * 0.125 + 1 * 1) / 1.125
  EXPECT_NEAR(b.centerOfMass().x, 0.875f / 1.125f, 1e-4f);
  // A quarter turn about y carries local +x to world -z. The world centre is read without a step
  // in between, so it has to follow the Transform directly.
  root.transform().SetRotation(Quaternion::Euler(0, 90, 0));
  EXPECT_NEAR((b.worldCenterOfMass() - Vector3(0, 10, -0.875f / 1.125f)).magnitude(), 0, 1e-4f);
  b.SetCenterOfMass({0, 0.5f, 0});
  EXPECT_EQ(b.centerOfMass(), Vector3(0, 0.5f, 0));
  // Drops the value set by hand. A step is run before the computed centre is read again.
  b.ResetCenterOfMass();
  Steps(1);
  EXPECT_NEAR(b.centerOfMass().x, 0.875f / 1.125f, 1e-4f);
}

TEST_F(RigidbodyTest, MovingTheTransformTeleportsTheBody) {
  Rigidbody& b = Ball({0, 10, 0});
  Steps(5);
  const Vector3 v = b.velocity();
  b.transform().SetPosition({50, 20, 0});
  Steps(1);
  EXPECT_NEAR(b.transform().position().x, 50, 1e-5f);
  // After five steps v.y is -0.981. The sixth makes it -1.1772 and moves the body 0.0235 below the
  // new height. A teleport that cleared the velocity would give only 0.0039.
  EXPECT_NEAR(b.transform().position().y, 20 + (v.y - 9.81f * kDt) * kDt, 1e-4f) << "keeps its velocity";
}

TEST_F(RigidbodyTest, KinematicBodyMovesOnlyWhereItIsSentAndPushes) {
  Ground(0);
  Rigidbody& ball = Ball({2, 0.5f, 0});
  Rigidbody& pusher = Ball({0, 0.5f, 0}, 0.5f, 1, "Pusher");
  pusher.isKinematic = true;
  Steps(10);
  EXPECT_EQ(pusher.transform().position(), Vector3(0, 0.5f, 0)) << "no gravity, no contact response";
  // Sends the pusher 0.05 further each step, from x = 0 to 2.5. Both balls have radius 0.5, so it
  // reaches the other one at about x = 1 and must then drive it ahead.
  for (int i = 1; i <= 50; ++i) {
    pusher.MovePosition({0.05f * i, 0.5f, 0});
    Steps(1);
    EXPECT_NEAR(pusher.transform().position().x, 0.05f * i, 1e-5f);
  }
  // With centres one diameter apart the ball would be near 3.5, so 3 leaves room for some overlap.
  EXPECT_GT(ball.transform().position().x, 3.0f) << "pushed out of the way";
}

TEST_F(RigidbodyTest, KinematicBodyTurnsWhereItIsSent) {
  Rigidbody& b = Ball({0, 5, 0});
  b.isKinematic = true;
  const Quaternion target = Quaternion::Euler(0, 30, 0);
  b.MoveRotation(target);
  Steps(1);
  EXPECT_EQ(b.transform().rotation(), target);
  // The velocity is derived from the move: 30 degrees in 0.02 s is 1500 degrees, or about 26.18
  // radians, per second.
  EXPECT_NEAR(b.angularVelocity().y, 30 * Mathf::Deg2Rad / kDt, 1e-2f) << "the turn in one step";
  // No new target was given, so the body stands still and the derived velocity must fall back to
  // zero.
  Steps(1);
  EXPECT_EQ(b.angularVelocity(), Vector3::zero);
}

TEST_F(RigidbodyTest, KinematicFlagCanBeSwitchedWhileRunning) {
  Rigidbody& b = Ball({0, 50, 0});
  Steps(5);
  b.isKinematic = true;
  Steps(1);
  const float held = b.transform().position().y;
  Steps(20);
  EXPECT_EQ(b.transform().position().y, held);
  b.isKinematic = false;
  Steps(20);
  // Even from rest, 20 steps of gravity give a drop of 0.003924 * 210 = 0.82, so 0.5 is passed
  // without counting on any speed from before the switch.
  EXPECT_LT(b.transform().position().y, held - 0.5f);
}

TEST_F(RigidbodyTest, RemovingTheBodyLeavesItsCollidersStatic) {
  Rigidbody& b = Ball({0, 5, 0});
  Collider* c = b.gameObject().GetComponent<Collider>();
  Steps(10);
  // A copy, taken while the body still exists. After DestroyImmediate the reference b must not be
  // used, so the checks go through the collider.
  const Vector3 at = b.transform().position();
  // Destroys the component, not its GameObject. The collider stays in the world and from then on
  // belongs to no body.
  engine.DestroyImmediate(&b);
  Steps(10);
  EXPECT_EQ(c->transform().position(), at);
  EXPECT_EQ(c->attachedRigidbody(), nullptr);
  auto hit = physics.Raycast(at + Vector3(0, 5, 0), Vector3::down);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, c);
  EXPECT_EQ(hit->rigidbody, nullptr);
}

TEST_F(RigidbodyTest, ACollidersOwnerFollowsItsParentBothWays) {
  // A static box moved under a falling ball rides with it; moved out again it stays put.
  Rigidbody& b = Ball({0, 50, 0});
  GameObject& box = StaticBox("Box", {10, 50, 0}, {1, 1, 1});
  Collider* c = box.GetComponent<Collider>();
  Steps(5);
  EXPECT_EQ(c->attachedRigidbody(), nullptr);
  // The box keeps its place in the world and becomes part of the ball's body, which carries it
  // down as it falls.
  box.transform().SetParent(&b.transform(), true);
  Steps(5);
  // The physics world itself sees the box as part of the ball's body.
  auto riding = physics.Raycast(box.transform().position() + Vector3(0, 5, 0), Vector3::down);
  ASSERT_TRUE(riding);
  EXPECT_EQ(riding->collider, c);
  EXPECT_EQ(riding->rigidbody, &b);
  // The box sits 10 to the side, so a centre still near x = 0 would mean its mass was not counted.
  EXPECT_GT(b.worldCenterOfMass().x, 1);  // the centre of mass moved toward the box
  box.transform().SetParent(nullptr, true);
  Steps(5);
  EXPECT_EQ(c->attachedRigidbody(), nullptr);
  // Read after the steps that follow the release. The ray looks for the collider where the
  // Transform says it is.
  const Vector3 left = box.transform().position();
  auto hit = physics.Raycast(left + Vector3(0, 5, 0), Vector3::down);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, c);
  EXPECT_EQ(hit->rigidbody, nullptr);
}

struct DepenetrationCase {
  // The limit on the speed at which overlap is pushed apart.
  float cap;
  float minRise, maxRise;  // after 10 steps, starting 0.3 deep in the ground
};

class DepenetrationTest : public PhysicsTest, public ::testing::WithParamInterface<DepenetrationCase> {};

TEST_P(DepenetrationTest, SeparationSpeedIsCapped) {
  Ground(0);
  Rigidbody& b = Ball({0, 0.2f, 0});
  b.useGravity = false;
  b.maxDepenetrationVelocity = GetParam().cap;
  Steps(10);
  const float rise = b.transform().position().y - 0.2f;
  EXPECT_GE(rise, GetParam().minRise);
  EXPECT_LE(rise, GetParam().maxRise);
}

// Ten steps last 0.2 s. The huge cap lets the whole 0.3 be undone, a cap of 0.25 allows at most
// 0.25 * 0.2 = 0.05, and a cap of 0 leaves the ball where it is.
INSTANTIATE_TEST_SUITE_P(Caps, DepenetrationTest,
                         ::testing::Values(DepenetrationCase{1e32f, 0.25f, 0.35f},
                                           DepenetrationCase{0.25f, 0.02f, 0.06f},
                                           DepenetrationCase{0.0f, -0.001f, 0.001f}));

// Records every field name and writes the values it is given.
class FieldWriter final : public FieldVisitor {
public:
  std::vector<std::string> names;
  // The transparent comparison lets find take a string_view without building a string first.
  std::map<std::string, float, std::less<>> floats;
  std::map<std::string, int, std::less<>> ints;
  void Bool(std::string_view n, bool&) override { names.emplace_back(n); }
  // A field missing from the map keeps its value, so a test changes just what it lists. Float
  // works the same way; the other kinds record the name and write nothing.
  void Int(std::string_view n, int& v) override {
    names.emplace_back(n);
    if (auto it = ints.find(n); it != ints.end()) v = it->second;
  }
  void Float(std::string_view n, float& v) override {
    names.emplace_back(n);
    if (auto it = floats.find(n); it != floats.end()) v = it->second;
  }
  void String(std::string_view n, std::string&) override { names.emplace_back(n); }
  void Floats(std::string_view n, float*, int, bool) override { names.emplace_back(n); }
  void Reference(std::string_view n, RefBase&, const RefTarget&) override { names.emplace_back(n); }
  void AssetField(std::string_view n, AssetRefBase&) override { names.emplace_back(n); }
  bool BeginRecord(std::string_view) override { return false; }
  void EndRecord() override {}
  size_t BeginList(std::string_view, size_t size) override { return size; }
  void EndList() override {}
};

TEST_F(RigidbodyTest, FieldsAreVisibleByNameAndMassStaysChecked) {
  Rigidbody& b = Ball({0, 10, 0}, 0.5f, 2);
  FieldWriter w;
  w.floats = {{"drag", 0.7f}, {"angularDrag", 0.2f}};
  w.ints = {{"constraints", 80}};
  // No mass is supplied here, so it stays at 2 and the later check has a known value to compare
  // with.
  b.Visit(w);
  for (const char* name : {"mass", "drag", "angularDrag", "useGravity", "isKinematic", "constraints",
                           "maxDepenetrationVelocity", "centerOfMass"})
    EXPECT_NE(std::find(w.names.begin(), w.names.end(), name), w.names.end()) << name;
  EXPECT_FLOAT_EQ(b.drag, 0.7f);
  EXPECT_FLOAT_EQ(b.angularDrag, 0.2f);
  EXPECT_EQ(b.constraints, 80);
  // Opened after the first visit, so the single warning it counts can come only from the mass of 0
  // below.
  LogCapture log(false);
  FieldWriter zero;
  zero.floats = {{"mass", 0.0f}};
  b.Visit(zero);
  EXPECT_FLOAT_EQ(b.mass(), 2) << "data cannot set a mass of 0 either";
  EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
}

TEST_F(RigidbodyTest, InstantiatedBodyKeepsItsSettings) {
  Rigidbody& b = Ball({0, 10, 0}, 0.5f, 7);
  b.drag = 0.3f;
  b.constraints = RigidbodyConstraints::FreezeRotation;
  b.useGravity = false;
  GameObject& copy = engine.Instantiate(b.gameObject(), {5, 10, 0}, Quaternion::identity);
  Rigidbody* c = copy.GetComponent<Rigidbody>();
  ASSERT_NE(c, nullptr);
  EXPECT_FLOAT_EQ(c->mass(), 7);
  EXPECT_FLOAT_EQ(c->drag, 0.3f);
  // FreezeRotation read as a number: 16 + 32 + 64, the three turning bits of the constraint cases
  // above.
  EXPECT_EQ(c->constraints, 112);
  Steps(5);
  // The copy hangs still in the air, which shows that useGravity = false was carried over too.
  // With gravity on it would have dropped 0.06 in five steps.
  EXPECT_EQ(c->transform().position(), Vector3(5, 10, 0));
}

}  // namespace
}  // namespace vel
