// A hungry carnivore and a wounded herbivore on open plateau: the carnivore picks the herbivore
// as prey, runs it down and bites it; the herbivore, too weak to fight back, runs from it.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/log/log.h"
#include "scenario_world.h"

namespace vel::test {

namespace {

TEST(Hunt, CarnivoreRunsDownAndBitesAHerbivoreThatFlees) {
  LogCapture log(false);
  ScenarioWorld w(21);
  SpeciesController& rex = w.Spawn("Dinosaurs/RexLP", {250, 60, 60}, 0, {.food = 0}, "Rex");
  // At a quarter health or less a herbivore flees from a hunter instead of fighting it.
  constexpr float kWounded = 20;
  SpeciesController& pachy = w.Spawn("Dinosaurs/PachyLP", {250, 60, 100}, 0, {.health = kWounded}, "Pachy");
  GameObject* prey = &pachy.gameObject();

  // The starving carnivore goes for the only prey in range at its first goal choice.
  ASSERT_TRUE(w.StepUntil([&] { return rex.behavior == "ToHunt"; }, 50)) << w.Describe(rex);
  EXPECT_EQ(rex.objTGT.get(), prey);
  const float startGap = Vector3::Distance(rex.transform().position(), pachy.transform().position());

  // From here on: the herbivore's first flight, how near the carnivore comes, and its bites.
  struct Flight {
    bool started = false, ended = false, ran = false;
    Vector3 hunterAt, from, to;
  } flight;
  float closest = startGap;
  bool attacked = false, bitten = false;
  for (int i = 0; i < 3000 && !(bitten && flight.ended); ++i) {
    w.Step();
    const Vector3 at = pachy.transform().position();
    if (!flight.started && pachy.behavior == "ToFlee") {
      flight.started = true;
      flight.hunterAt = rex.transform().position();
      flight.from = at;
      EXPECT_EQ(pachy.objTGT.get(), &rex.gameObject());
    }
    if (flight.started && !flight.ended) {
      flight.ran = flight.ran || StateOf(pachy) == "Run";
      flight.to = at;
      flight.ended = pachy.behavior != "ToFlee";
    }
    closest = std::min(closest, Vector3::Distance(rex.transform().position(), at));
    attacked = attacked || rex.onAttack;
    bitten = pachy.health < kWounded - 1;
  }

  // The herbivore noticed the hunter at a threat scan and ran from it, away from where the
  // hunter was.
  ASSERT_TRUE(flight.started) << w.Describe(pachy);
  EXPECT_TRUE(flight.ran) << "a fleeing herbivore runs; " << w.Describe(pachy);
  const Vector3 fled = flight.to - flight.from;
  EXPECT_GT(fled.magnitude(), 15) << "moved " << fled.magnitude() << " m; " << w.Describe(pachy);
  const Vector3 away = flight.from - flight.hunterAt;
  EXPECT_GT(fled.x * away.x + fled.z * away.z, 0) << w.Describe(pachy);

  // The carnivore kept after it, closed in within its reach and bit.
  EXPECT_TRUE(w.Saw(rex, "Hunt")) << w.Describe(rex);
  EXPECT_TRUE(attacked) << "the carnivore never was in a biting state; " << w.Describe(rex);
  EXPECT_TRUE(bitten) << "prey health " << pachy.health << "; " << w.Describe(rex);
  EXPECT_LT(closest, 1.5f * rex.actionDist) << "closest " << closest << " m; " << w.Describe(rex);
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

}  // namespace

}  // namespace vel::test
