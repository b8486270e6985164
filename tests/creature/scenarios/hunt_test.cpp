// A hungry carnivore and a young herbivore on open plateau: the carnivore picks the herbivore
// as prey, runs it down and bites it; the herbivore, too small to fight it, runs from it.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/log/log.h"
#include "scenario_world.h"

namespace vel::test {

namespace {

TEST(Hunt, CarnivoreRunsDownAndBitesAHerbivoreThatFlees) {
  LogCapture log(false);
  ScenarioWorld w(21);
  // A corridor of open plateau runs north from here for 340 m.
  SpeciesController& rex = w.Spawn("Dinosaurs/RexLP", {340, 60, 40}, 0, {.food = 0}, "Rex");
  // At seven tenths of full size the herbivore is less than a third of the hunter's length, so
  // it flees instead of fighting, and runs slower than the hunter.
  SpeciesController& pachy = w.Spawn("Dinosaurs/PachyLP", {340, 60, 80}, 0, {}, "Pachy");
  pachy.SetScale(0.7f);
  const float startHealth = pachy.health;
  GameObject* prey = &pachy.gameObject();

  // The starving carnivore goes for the only prey in range at its first goal choice.
  ASSERT_TRUE(w.StepUntil([&] { return rex.behavior == "ToHunt"; }, 50)) << w.Describe(rex);
  EXPECT_EQ(rex.objTGT.get(), prey);
  const float startGap = Vector3::Distance(rex.transform().position(), pachy.transform().position());

  // From here on: the herbivore's first flight (its first second is measured), how near the
  // carnivore comes, and its bites.
  constexpr int kFirstSecond = 50;
  struct Flight {
    bool started = false, ended = false, ran = false;
    int steps = 0;
    float path = 0;  // ground covered in the first second
    Vector3 hunterAt, from, point, last;
  } flight;
  float closest = startGap;
  bool attacked = false, bitten = false;
  for (int i = 0; i < 3000 && !(bitten && flight.ended); ++i) {
    w.Step();
    const Vector3 at = pachy.transform().position();
    if (!flight.started && pachy.behavior == "ToFlee") {
      flight.started = true;
      flight.hunterAt = rex.transform().position();
      flight.from = flight.last = at;
      flight.point = pachy.posTGT;
      EXPECT_EQ(pachy.objTGT.get(), &rex.gameObject());
    } else if (flight.started && !flight.ended) {
      flight.ran = flight.ran || StateOf(pachy) == "Run";
      if (++flight.steps <= kFirstSecond) flight.path += FlatDistance(at, flight.last);
      flight.last = at;
      flight.ended = pachy.behavior != "ToFlee";
    }
    closest = std::min(closest, Vector3::Distance(rex.transform().position(), at));
    attacked = attacked || rex.onAttack;
    bitten = pachy.health < startHealth - 1;
  }

  // The herbivore noticed the hunter at a threat scan and ran from it: toward a point beyond
  // itself as seen from the hunter, and fast.
  ASSERT_TRUE(flight.started) << w.Describe(pachy);
  EXPECT_GT(FlatDistance(flight.point, flight.hunterAt), FlatDistance(flight.from, flight.hunterAt))
      << "flight point " << flight.point.x << ", " << flight.point.z << "; " << w.Describe(pachy);
  EXPECT_TRUE(flight.ran) << "a fleeing herbivore runs; " << w.Describe(pachy);
  const int measured = std::min(flight.steps, kFirstSecond);
  EXPECT_GT(flight.path, 0.2f * static_cast<float>(measured))  // 10 m/s
      << flight.path << " m in " << measured << " steps; " << w.Describe(pachy);

  // The carnivore kept after it, closed in within its reach and bit.
  EXPECT_TRUE(w.Saw(rex, "Hunt")) << w.Describe(rex);
  EXPECT_TRUE(attacked) << "the carnivore never was in a biting state; " << w.Describe(rex);
  EXPECT_TRUE(bitten) << "prey health " << pachy.health << "; " << w.Describe(rex);
  EXPECT_LT(closest, 1.5f * rex.actionDist) << "closest " << closest << " m; " << w.Describe(rex);
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

}  // namespace

}  // namespace vel::test
