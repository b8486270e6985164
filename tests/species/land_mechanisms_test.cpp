// What the land species add to the frame, on generated creatures on the test world: jumps along
// the grounded heading with a lift that does not depend on the step rate, the tail swing that
// turns the body, "Delta", roll easing by ang_T, the sprawling swimmer's swimming mode and its
// flag, and the faults mended: a neck bend dividing by a yaw_Max of 0, a dead creature that
// kept "Attack" on, missing bones and audio sources.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/animation/animator.h"
#include "platform/core/game_object.h"
#include "platform/log/log.h"
#include "platform/physics/rigidbody.h"
#include "species_fixture.h"

namespace vel::test {

namespace {

bool Finite(const Quaternion& q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// A running raptor jumps: the take-off carries it along the heading it had on the ground.
// Returns the highest the root rose above its take-off height.
float JumpHeight(float fixedStep, Vector3* heading = nullptr, Vector3* along = nullptr) {
  SpeciesWorld w;
  w.engine.time().fixedDeltaTime = fixedStep;
  SpeciesController& rap = w.Spawn("RapLP", kPlateauSpot, 90);
  w.Steps(10);
  w.stick().inputVector = {1, 0};
  rap.isRunToggled = true;
  EXPECT_TRUE(w.StepUntil([&] { return StateOf(rap) == "Run"; }, 200));
  w.Steps(30);
  const float ground = rap.transform().position().y;
  const Vector3 before = rap.transform().position();
  if (heading) *heading = rap.dir;
  rap.isJumpPressed = true;
  float top = 0;
  bool tookOff = false;
  for (int i = 0; i < 150; ++i) {
    w.Step();
    tookOff = tookOff || StateOf(rap) == "RunJumpStart" || StateOf(rap) == "IdleJumpStart";
    if (StateOf(rap) == "JumpIdle") rap.isJumpPressed = false;
    top = std::max(top, rap.transform().position().y - ground);
  }
  EXPECT_TRUE(tookOff);
  if (along) *along = rap.transform().position() - before;
  return top;
}

TEST(LandMechanisms, AJumpLiftsAlongTheGroundedHeadingWhateverTheStepRate) {
  Vector3 heading, along;
  const float normal = JumpHeight(0.02f, &heading, &along);
  EXPECT_GT(normal, 0.3f) << "it leaves the ground";
  EXPECT_NEAR(heading.y, 0, 1e-6f);
  EXPECT_GT(heading.x, 0.9f) << "the heading on the ground points east";
  EXPECT_GT(along.x, 5) << "and the jump carries on east";
  // Twice the step rate: the lift is the same per second, so the climb is about the same.
  const float fine = JumpHeight(0.01f);
  EXPECT_NEAR(fine, normal, 0.25f * normal);
}

TEST(LandMechanisms, TailSwingTurnsTheBodyAndTheWantedHeading) {
  LogCapture log(false);
  SpeciesWorld w;
  SpeciesController& anky = w.Spawn("AnkyLP");
  w.Steps(10);
  anky.anm->Play("Anky|AtkB+");
  w.Step();
  ASSERT_EQ(StateOf(anky), "AtkB+");
  const float yaw = anky.transform().eulerAngles().y;
  w.Step();
  const float turned = Mathf::DeltaAngle(yaw, anky.transform().eulerAngles().y);
  // 5 degrees of its own, less what steering toward the wanted heading takes back (none: the
  // wanted heading follows the swing).
  EXPECT_NEAR(turned, 5, 0.5f);
  EXPECT_NEAR(anky.anm->GetFloat("Turn"), anky.transform().eulerAngles().y, 0.01f);
  EXPECT_TRUE(anky.onAttack);
  EXPECT_TRUE(anky.onTailAttack);
  // Past 0.9 of its first cycle the swing no longer turns nor bites, but still counts as one.
  ASSERT_TRUE(w.StepUntil([&] { return StateOf(anky) != "AtkB+" || anky.OnAnm.normalizedTime > 0.9f; }, 200));
  if (StateOf(anky) == "AtkB+") {
    EXPECT_FALSE(anky.onAttack);
    EXPECT_TRUE(anky.onTailAttack);
  }
}

TEST(LandMechanisms, DeltaIsTheHeadingErrorTruncatedAlsoWhenDead) {
  SpeciesWorld w;
  SpeciesController& kent = w.Spawn("KentLP");
  w.Steps(5);
  kent.health = 0;
  kent.timeAfterDead = 500;
  kent.delta = -37.8f;
  w.Steps(2);
  EXPECT_EQ(kent.anm->GetInteger("Delta"), -37);
  kent.delta = 12.9f;
  w.Step();
  EXPECT_EQ(kent.anm->GetInteger("Delta"), 12);
}

TEST(LandMechanisms, RollEasesByTheCreaturesOwnTurningRate) {
  struct {
    const char* species;
    float rate;
  } cases[] = {{"IguaLP", 0.025f}, {"ParaLP", 0.1f}};
  for (const auto& k : cases) {
    SpeciesWorld w;
    SpeciesController& c = w.Spawn(k.species);
    w.Drive(c).move = 2;
    ASSERT_TRUE(w.StepUntil([&] { return StateOf(c) == "Run"; }, 100)) << k.species;
    c.roll = 0;
    c.spineX = 1;
    c.ang_T = 0.025f;
    const StateRow* row = c.CurrentRow();
    ASSERT_NE(row, nullptr) << k.species;
    // Run's row eases roll toward 10 × spineX before its push.
    c.FixedUpdate();
    EXPECT_NEAR(c.roll, 10 * c.spineX * k.rate, 0.3f) << k.species;
  }
}

TEST(LandMechanisms, SprawlingSwimmerSwimsInWaterAndItsFlagClearsOnLand) {
  LogCapture log(false);
  SpeciesWorld w;
  SpeciesController& sarco = w.Spawn("SarcoLP", kDeepWaterSpot + Vector3(0, 2, 0));
  ASSERT_TRUE(w.StepUntil([&] { return sarco.isInWater; }, 300));
  w.Step();
  EXPECT_TRUE(sarco.isOnLevitation);
  EXPECT_FALSE(sarco.anm->GetBool("OnGround"));
  EXPECT_NEAR(sarco.body->drag, 1, 0.1f);
  // Forward swimming ("Move" 1 from the stick) pushes along its Root bone's right axis.
  w.stick().inputVector = {0, 1};
  w.Steps(50);
  const Vector3 along = sarco.bone("Root")->right();
  const Vector3 v = sarco.body->velocity();
  EXPECT_GT(Vector3::Dot(Vector3(v.x, 0, v.z), Vector3(along.x, 0, along.z)), 0.1f) << "swims along its body";
  // Out of the water the flag no longer holds.
  w.stick().inputVector = {0, 0};
  sarco.transform().SetPosition(kPlateauSpot);
  sarco.body->SetVelocity(Vector3::zero);
  w.Steps(20);
  EXPECT_FALSE(sarco.isInWater);
  EXPECT_FALSE(sarco.isOnLevitation);
  for (const LogLine& l : log.lines()) EXPECT_NE(l.level, LogLevel::Error) << l.text;
}

TEST(LandMechanisms, NeckBendsWithAYawMaxOfZeroStayFiniteAndSayItOnce) {
  LogCapture log(false);
  SpeciesWorld w;
  SpeciesController& oura = w.Spawn("OuraLP");
  w.Steps(5);
  oura.yaw_Max = 0;
  for (int i = 0; i < 20; ++i) {
    oura.headX = 10;
    oura.headY = 5;
    w.Step();
  }
  for (const char* b : {"Neck0", "Neck3", "Spine2", "Tail4"}) EXPECT_TRUE(Finite(oura.bone(b)->rotation())) << b;
  EXPECT_TRUE(Finite(oura.Head->rotation()));
  EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
  EXPECT_TRUE(log.ContainsSubstring("yaw_Max is 0"));
}

TEST(LandMechanisms, ADeadQuadrupedThatKeptAttackOnDoesNotBite) {
  SpeciesWorld w;
  SpeciesController& igua = w.Spawn("IguaLP");
  w.Steps(5);
  igua.timeAfterDead = 500;
  igua.canAttack = true;  // as if its template let it fight: the attack value reaches its flag
  igua.anm->SetBool("Attack", true);
  igua.health = 0;
  w.Steps(3);
  EXPECT_TRUE(igua.isDead);
  EXPECT_FALSE(igua.anm->GetBool("Attack"));
  EXPECT_FALSE(igua.onAttack);
}

TEST(LandMechanisms, MissingBonesAndAudioSourcesAreSkipped) {
  LogCapture log(false);
  SpeciesWorld w;
  // StyraLP plays its clips directly on source 1 and bends every bone: without some of them it
  // still walks and voices, and says once what is missing.
  SpeciesController& styra = w.Spawn("StyraLP");
  w.Steps(3);
  w.engine.Destroy(&styra.bone("Neck2")->gameObject());
  w.engine.Destroy(&styra.bone("Tail5")->gameObject());
  styra.source.resize(1);
  w.stick().inputVector = {0, 1};
  const Vector3 start = styra.transform().position();
  w.Steps(200);
  EXPECT_GT(styra.transform().position().z - start.z, 3);
  EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
  EXPECT_TRUE(log.ContainsSubstring("audio source 1 is missing"));
}

}  // namespace

}  // namespace vel::test
