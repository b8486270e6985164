// An autonomous herbivore with one pressing need, alone on the test world: it picks the goal
// that serves the need, goes there and stays to see to it, and the vital goes up while it does.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "platform/log/log.h"
#include "scenario_world.h"

namespace vel::test {

namespace {

struct NeedCase {
  std::string label;
  unsigned seed;
  Vitals vitals;
  Vector3 spawn;
  std::string approach;  // the goal the need leads to
  std::string action;    // what the creature does once there
  float Creature::*vital;
  float minRisePerStep;  // over the action phase; more than standing idle gives
  std::string actionState;  // an animation state the action must reach ("" for any)
  // Where the creature must be when the action starts, given the goal it chose.
  std::function<bool(const Creature&, const Vector3& goal, std::string* why)> arrived;
  std::function<void(ScenarioWorld&)> prepare;
};

void PrintTo(const NeedCase& c, std::ostream* os) { *os << c.label; }

std::string Format3(const Vector3& v) {
  std::ostringstream s;
  s.setf(std::ios::fixed);
  s.precision(1);
  s << "(" << v.x << ", " << v.y << ", " << v.z << ")";
  return s.str();
}

// A meadow of grass around the grazing spot (the test world has only single patches).
constexpr std::array<float, 4> kMeadow{226, 274, 76, 124};

const NeedCase kCases[] = {
    {"Thirst", 11, {.water = 10}, {205, 60, 384}, "ToWater", "Water", &Creature::water, 0.02f, "",
     [](const Creature& c, const Vector3& goal, std::string* why) {
       // The water it chose lies over the basin, at the surface.
       const auto& b = TestWorld::kBasin;
       const bool goalOnWater = goal.x >= b[0] && goal.x <= b[1] && goal.z >= b[2] && goal.z <= b[3] &&
                                std::fabs(goal.y - TestWorld::kWaterHeight) < 0.1f;
       *why = "goal " + Format3(goal) + ", standing at " + Format3(c.transform().position());
       return goalOnWater && InShallows(c.transform().position()) && c.isOnGround && c.isOnWater;
     },
     nullptr},
    {"Hunger", 12, {.food = 10}, {250, 60, 100}, "ToFood", "Food", &Creature::food, 0.002f, "",
     [](const Creature& c, const Vector3& goal, std::string* why) {
       const float reach = c.actionDist;
       *why = "goal " + Format3(goal) + " " + std::to_string(FlatDistance(goal, c.transform().position())) +
              " m away, reach " + std::to_string(reach);
       const bool onMeadow = goal.x >= kMeadow[0] - 4 && goal.x <= kMeadow[1] + 4 && goal.z >= kMeadow[2] - 4 &&
                             goal.z <= kMeadow[3] + 4;
       return onMeadow && Vector3::Distance(goal, c.transform().position()) <= reach + 0.5f;
     },
     [](ScenarioWorld& w) { w.PlantGrass(kMeadow, 3); }},
    {"Tiredness", 13, {.stamina = 5}, {250, 60, 150}, "ToRepose", "Repose", &Creature::stamina, 0.05f, "Sleep",
     [](const Creature& c, const Vector3& goal, std::string* why) {
       *why = "goal " + Format3(goal) + " " + std::to_string(FlatDistance(goal, c.transform().position())) + " m away";
       return FlatDistance(goal, c.transform().position()) <= c.boxscale.z + 1;
     },
     nullptr},
};

class Needs : public ::testing::TestWithParam<NeedCase> {};

TEST_P(Needs, HerbivoreGoesWhereTheNeedIsMetAndStaysThere) {
  const NeedCase& k = GetParam();
  LogCapture log(false);
  ScenarioWorld w(k.seed);
  if (k.prepare) k.prepare(w);
  SpeciesController& pachy = w.Spawn("Dinosaurs/PachyLP", k.spawn, 0, k.vitals, "Pachy");

  // The need is seen to before anything else: the first goal other than a wander serves it.
  ASSERT_TRUE(w.StepUntil([&] { return pachy.behavior == k.approach; }, 1500)) << w.Describe(pachy);
  for (const BehaviourChange& b : w.history(pachy))
    if (b.behavior != k.approach && !b.behavior.empty()) {
      EXPECT_EQ(b.behavior, "ToPath") << w.Describe(pachy);
    }
  const Vector3 goal = pachy.posTGT;
  const float startDistance = FlatDistance(pachy.transform().position(), goal);

  // On its way the distance to the goal shrinks.
  float lastSample = startDistance;
  int shrinking = 0, samples = 0;
  ASSERT_TRUE(w.StepUntil(
      [&] {
        if (w.steps() % 25 == 0 && pachy.behavior == k.approach) {
          const float d = FlatDistance(pachy.transform().position(), goal);
          ++samples;
          if (d < lastSample) ++shrinking;
          lastSample = d;
        }
        return pachy.behavior == k.action;
      },
      1500))
      << w.Describe(pachy);
  EXPECT_GE(shrinking, samples * 3 / 4) << "samples " << samples << "; " << w.Describe(pachy);
  std::string why;
  EXPECT_TRUE(k.arrived(pachy, goal, &why)) << why << "; " << w.Describe(pachy);
  EXPECT_LT(FlatDistance(pachy.transform().position(), goal), startDistance) << w.Describe(pachy);

  // There it stays, doing it, and the vital goes up.
  if (!k.actionState.empty()) {
    EXPECT_TRUE(w.StepUntil([&] { return StateOf(pachy) == k.actionState; }, 300)) << "state " << pachy.OnAnm.name;
  }
  const Vector3 place = pachy.transform().position();
  const float before = pachy.*(k.vital);
  constexpr int kActionSteps = 600;
  int acting = 0;
  for (int i = 0; i < kActionSteps; ++i) {
    w.Step();
    if (pachy.behavior == k.action) ++acting;
  }
  EXPECT_GE(acting, kActionSteps * 9 / 10) << w.Describe(pachy);
  EXPECT_GE(pachy.*(k.vital) - before, k.minRisePerStep * kActionSteps)
      << "from " << before << " to " << pachy.*(k.vital);
  EXPECT_LT(FlatDistance(pachy.transform().position(), place), 2.0f)
      << "moved from " << Format3(place) << " to " << Format3(pachy.transform().position());
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

INSTANTIATE_TEST_SUITE_P(Scenario, Needs, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<NeedCase>& i) { return i.param.label; });

}  // namespace

}  // namespace vel::test
