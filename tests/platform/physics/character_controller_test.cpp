/*
 * Checks how a character controller moves, stops, climbs and reports what it touched. In most
 * tests a small driver component turns a wanted horizontal speed and its own gravity into one Move
 * call per fixed step, then reads the grounded state to choose the next downward speed. The
 * fixture creates the pair and keeps a pointer to the driver, so a test sets the speed after
 * spawning and then steps the engine. Positions are capsule centres, one unit above the feet.
 */
#include "platform/physics/character_controller.h"
#include "fixtures/test_world.h"
#include "physics_test_util.h"

namespace vel {
namespace {

// Walks like a first-person controller: a horizontal speed, gravity while airborne and a
// small push down while grounded.
class Walker : public Component {
public:
  Vector3 velocity;  // horizontal part used
  float gravity = 20;
  // The vertical part is carried from step to step as the fall speed; x and z are overwritten from
  // the wanted velocity.
  Vector3 move;
  int groundedSteps = 0;
  void FixedUpdate() override {
    auto* cc = GetComponent<CharacterController>();
    const float dt = engine().time().deltaTime;
    move.x = velocity.x;
    move.z = velocity.z;
    // Applied on the ground too: from -0.75 it becomes -1.15, a move of 0.023 down per step, which
    // keeps the capsule in touch with the floor.
    move.y -= gravity * dt;
    cc->Move(move * dt);
    if (cc->isGrounded()) {
      // Without this reset the fall speed would grow by 0.4 a step while standing, and walking off
      // an edge would start with a plunge.
      move.y = -0.75f;
      ++groundedSteps;
    }
  }
};

class CharacterControllerTest : public PhysicsTest {
protected:
  CharacterController& Spawn(Vector3 feet, float slopeLimit = 45, float stepOffset = 0.3f) {
    GameObject& go = engine.CreateGameObject("Walker");
    // Half the capsule is 1 high, so its bottom starts 0.08 above the given feet position instead
    // of inside the floor.
    go.transform().SetPosition(feet + Vector3(0, 1.08f, 0));
    auto& cc = go.AddComponent<CharacterController>();
    cc.slopeLimit = slopeLimit;
    cc.stepOffset = stepOffset;
    walker = &go.AddComponent<Walker>();
    return cc;
  }
  Walker* walker = nullptr;
};

// 50 steps at speed 3 cover 3.0 units. The grounded count is 30 + 50, so even the first step,
// which moves down only 0.008, must find the ground.
TEST_F(CharacterControllerTest, StandsOnFlatGround) {
  Ground(0);
  CharacterController& cc = Spawn({0, 0, 0});
  Steps(30);
  EXPECT_TRUE(cc.isGrounded());
  EXPECT_EQ(cc.collisionFlags(), CollisionFlags::Below);
  EXPECT_NEAR(cc.transform().position().y, 1 + cc.skinWidth, 0.02f) << "capsule bottom a skin above the ground";
  walker->velocity = {3, 0, 0};
  Steps(50);
  EXPECT_NEAR(cc.transform().position().x, 3.0f, 0.1f);
  EXPECT_NEAR(cc.velocity().x, 3, 0.05f);
  EXPECT_EQ(walker->groundedSteps, 80) << "grounded on every step";
}

TEST_F(CharacterControllerTest, FallsWhenNothingIsUnder) {
  CharacterController& cc = Spawn({0, 10, 0});
  Steps(10);
  EXPECT_FALSE(cc.isGrounded());
  // It starts at 11.08, and ten steps of the driver's gravity add up to a fall of 0.44, to about
  // 10.64.
  EXPECT_LT(cc.transform().position().y, 11);
  EXPECT_EQ(cc.collisionFlags(), CollisionFlags::None);
}

// The wall's near face is at z 2.5 and the capsule's radius is 0.5, so the centre may reach 2.0.
// Unhindered it would get to z 4.8; sideways, 60 steps at speed 1 give 1.2.
TEST_F(CharacterControllerTest, WallsStopItAndItSlidesAlongThem) {
  Ground(0);
  StaticBox("Wall", {0, 1.5f, 3}, {10, 3, 1});
  CharacterController& cc = Spawn({0, 0, 0});
  int sides = 0;
  cc.onColliderHit.Add(this, 1, [&](const ControllerColliderHit& h) {
    if (h.collider->name() == "Wall") ++sides;
  });
  walker->velocity = {1, 0, 4};
  for (int i = 0; i < 60; ++i) {
    Steps(1);
    ASSERT_LT(cc.transform().position().z, 2.5f - 0.5f + 0.01f) << "never into the wall";
  }
  EXPECT_TRUE(cc.collisionFlags() & CollisionFlags::Sides);
  EXPECT_GT(sides, 0);
  EXPECT_GT(cc.transform().position().x, 1.0f) << "kept its sideways motion";
}

TEST_F(CharacterControllerTest, HitsItsHeadOnACeiling) {
  Ground(0);
  StaticBox("Ceiling", {0, 3, 0}, {4, 1, 4});
  CharacterController& cc = Spawn({0, 0, 0});
  Steps(5);
  // Called directly, so the flags belong to this one move. The head is at about 2.08 and the
  // ceiling's underside at 2.5, so a rise of 2 must be cut short.
  const int flags = cc.Move({0, 2, 0});
  EXPECT_TRUE(flags & CollisionFlags::Above);
  EXPECT_LT(cc.transform().position().y + 1, 2.5f);
}

struct StepCase {
  float stepOffset;
  bool climbs;
};

class StepOffsetTest : public CharacterControllerTest, public ::testing::WithParamInterface<StepCase> {};

// 100 steps at speed 2 are enough for 4 units, well onto the step. Offsets of 0.3 and 0.6 lie on
// either side of its height of 0.5.
TEST_P(StepOffsetTest, StepsUpOnlyWhatStepOffsetAllows) {
  Ground(0);
  StaticBox("Step", {0, 0.25f, 3}, {4, 0.5f, 2});  // a 0.5 m step from z 2 to 4
  CharacterController& cc = Spawn({0, 0, 0}, 45, GetParam().stepOffset);
  walker->velocity = {0, 0, 2};
  Steps(100);
  const float feet = cc.transform().position().y - 1;
  if (GetParam().climbs) {
    EXPECT_GT(cc.transform().position().z, 3.0f);
    EXPECT_GT(feet, 0.45f);
  } else {
    EXPECT_LT(cc.transform().position().z, 2.0f);
    EXPECT_LT(feet, 0.2f);
  }
}

INSTANTIATE_TEST_SUITE_P(Offsets, StepOffsetTest, ::testing::Values(StepCase{0.3f, false}, StepCase{0.6f, true}));

struct SlopeCase {
  float slopeLimit;
  bool climbs;
};

class SlopeLimitTest : public CharacterControllerTest, public ::testing::WithParamInterface<SlopeCase> {};

// The limits of 45 and 60 lie on either side of the ramp's angle. 500 steps at speed 2 allow 20
// units of travel, and the mesa's edge is 16 away.
TEST_P(SlopeLimitTest, ClimbsOnlySlopesWithinItsLimit) {
  // The test world's slide ramp rises 53.13 degrees toward -x, from the plateau at x 460
  // up to the mesa top (76) at x 448.
  BuildTestWorld(engine);
  CharacterController& cc = Spawn({464, 60, 220}, GetParam().slopeLimit);
  walker->velocity = {-2, 0, 0};
  float highest = 0;
  for (int i = 0; i < 500; ++i) {
    Steps(1);
    // The peak is kept because the final height would not show a climb followed by a slide back.
    highest = std::max(highest, cc.transform().position().y - 1);
  }
  if (GetParam().climbs) {
    EXPECT_GT(highest, 75.5f) << "reached the mesa";
  } else {
    EXPECT_LT(highest, 60 + cc.stepOffset + 0.7f) << "no higher than a step and the slope's toe";
    EXPECT_GT(cc.transform().position().x, 458.0f);
  }
}

INSTANTIATE_TEST_SUITE_P(Limits, SlopeLimitTest, ::testing::Values(SlopeCase{45, false}, SlopeCase{60, true}));

TEST_F(CharacterControllerTest, IsACollider) {
  Ground(0);
  CharacterController& cc = Spawn({0, 0, 0});
  Steps(2);
  // The ray starts at z -5 and meets the capsule's front at z -0.5, hence 4.5.
  auto hit = physics.Raycast({0, 1, -5}, Vector3::forward);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, &cc);
  EXPECT_NEAR(hit->distance, 4.5f, 1e-2f);
}

}  // namespace
}  // namespace vel
