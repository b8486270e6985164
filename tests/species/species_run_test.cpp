// A player's RexLP from its generated template on the test world, driven only by the player's
// input state: it walks, runs, turns, attacks, eats a carcass, sleeps and dies by its own
// states, forces and sounds.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/log/log.h"
#include "platform/physics/rigidbody.h"
#include "species_fixture.h"

namespace vel::test {

namespace {

bool HeardSince(const SpeciesWorld& w, size_t from, std::initializer_list<const char*> clips, const char* source) {
  return std::any_of(w.heard.begin() + static_cast<std::ptrdiff_t>(from), w.heard.end(), [&](const Heard& h) {
    return h.source == source && std::any_of(clips.begin(), clips.end(), [&](const char* c) { return h.clip == c; });
  });
}

float Flat(const Vector3& v) { return Vector3(v.x, 0, v.z).magnitude(); }

TEST(SpeciesRun, PlayersRexLivesByItsOwnStates) {
  LogCapture log(false);
  SpeciesWorld w;
  SpeciesController& rex = w.Spawn("RexLP");
  Ref<GameObject> alive(&rex.gameObject());
  w.Steps(10);
  ASSERT_EQ(StateOf(rex), "Idle1A");
  const Vector3 start = rex.transform().position();

  // Walks forward (the way the camera-less stick points: world +z).
  w.stick().inputVector = {0, 1};
  size_t mark = w.heard.size();
  w.Steps(150);
  EXPECT_EQ(StateOf(rex), "Walk");
  const float walkSpeed = Flat(rex.body->velocity());
  EXPECT_GT(rex.transform().position().z - start.z, 15);
  EXPECT_NEAR(rex.transform().position().x, start.x, 0.5f);
  EXPECT_TRUE(HeardSince(w, mark, {"Common/Bigstep"}, "Body"));

  // Runs, faster.
  rex.ToggleRun();
  w.Steps(100);
  EXPECT_EQ(StateOf(rex), "Run");
  EXPECT_GT(Flat(rex.body->velocity()), 2 * walkSpeed);

  // Turns right while running: the wanted heading is 90 degrees and the body follows it.
  rex.ToggleRun();
  w.stick().inputVector = {1, 0};
  const Vector3 beforeTurn = rex.transform().position();
  w.Steps(250);
  EXPECT_NEAR(rex.transform().eulerAngles().y, 90, 5);
  EXPECT_GT(rex.transform().position().x - beforeTurn.x, 10);

  // Stops and bites the air.
  w.stick().inputVector = {0, 0};
  ASSERT_TRUE(w.StepUntil([&] { return StateOf(rex) == "Idle1A"; }, 200));
  mark = w.heard.size();
  rex.isAttackPressed = true;
  ASSERT_TRUE(w.StepUntil([&] { return StateOf(rex) == "IdleAtk1"; }, 50));
  EXPECT_TRUE(rex.onAttack);
  w.Steps(50);
  EXPECT_TRUE(HeardSince(w, mark, {"Rex/Rex3", "Rex/Rex4"}, "Voice"));
  EXPECT_TRUE(HeardSince(w, mark, {"Common/Bite"}, "Body"));
  rex.isAttackPressed = false;

  // A carcass lies where its head is; it eats there, pinned, and its food goes up.
  SpeciesController& carcass = w.Spawn("CarnLP", rex.Head->position() + rex.transform().forward() * 2);
  carcass.movementJoystick = nullptr;
  carcass.health = 0;
  w.Steps(30);
  ASSERT_TRUE(carcass.isDead);
  rex.food = 50;
  rex.isEatPressed = true;
  mark = w.heard.size();
  ASSERT_TRUE(w.StepUntil([&] { return StateOf(rex) == "EatB"; }, 300)) << "state " << rex.OnAnm.name;
  EXPECT_TRUE(rex.isConstrained);
  EXPECT_TRUE(HeardSince(w, mark, {"Common/Swallow"}, "Voice"));
  EXPECT_GT(rex.food, 50);
  rex.isEatPressed = false;

  // Sleeps, resting.
  ASSERT_TRUE(w.StepUntil([&] { return StateOf(rex) == "Idle1A"; }, 200));
  rex.stamina = 40;
  rex.isSleepPressed = true;
  mark = w.heard.size();
  ASSERT_TRUE(w.StepUntil([&] { return StateOf(rex) == "Sleep"; }, 300));
  w.Steps(150);
  EXPECT_EQ(StateOf(rex), "Sleep");
  EXPECT_EQ(rex.behavior, "Repose");
  EXPECT_GT(rex.stamina, 40);
  EXPECT_TRUE(HeardSince(w, mark, {"Common/Idlecarn"}, "Voice"));
  rex.isSleepPressed = false;
  ASSERT_TRUE(w.StepUntil([&] { return StateOf(rex) == "Idle1A"; }, 300)) << "wakes through ToSleep2";

  // Dies: it cries and thuds once, then its body is removed.
  rex.timeAfterDead = 200;
  rex.health = 0;
  mark = w.heard.size();
  ASSERT_TRUE(w.StepUntil([&] { return StateOf(rex) == "Die1"; }, 50));
  w.Steps(120);
  EXPECT_TRUE(rex.isDead);
  EXPECT_TRUE(HeardSince(w, mark, {"Rex/Rex3", "Rex/Rex4"}, "Voice"));
  EXPECT_TRUE(HeardSince(w, mark, {"Common/Largestep"}, "Body"));
  w.Steps(200);
  EXPECT_FALSE(alive);

  EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0u);
}

}  // namespace

}  // namespace vel::test
