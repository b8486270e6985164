// An autonomous creature with one pressing need, alone on the test world: it picks the goal
// that serves the need, goes there, settles to see to it, and the vital goes up while it does.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>

#include "platform/log/log.h"
#include "scenario_world.h"

namespace vel::test {

namespace {

struct NeedCase {
  std::string label;
  unsigned seed;
  std::string templatePath;
  Vitals vitals;
  Vector3 spawn;
  float yaw;
  std::string approach;     // the goal the need leads to
  std::string action;       // what the creature does once there
  std::string actionState;  // an animation state the action must reach ("" for any)
  float Creature::*vital;
  int actionSteps;       // how long the action is watched
  float minRisePerStep;  // over that time; more than standing idle gives
  // Whether the creature is where the action belongs, given the target it is seeing to.
  std::function<bool(const Creature&, const Vector3& target, std::string* why)> arrived;
  std::function<void(ScenarioWorld&)> prepare;
};

void PrintTo(const NeedCase& c, std::ostream* os) { *os << c.label; }

std::string Text(const Vector3& v) {
  std::ostringstream s;
  s.setf(std::ios::fixed);
  s.precision(1);
  s << "(" << v.x << ", " << v.y << ", " << v.z << ")";
  return s.str();
}

bool Over(const std::array<float, 4>& r, const Vector3& p, float margin = 0) {
  return p.x >= r[0] - margin && p.x <= r[1] + margin && p.z >= r[2] - margin && p.z <= r[3] + margin;
}

// A meadow of grass around the grazing spot (the test world has only single patches).
constexpr std::array<float, 4> kMeadow{226, 274, 76, 124};

const NeedCase kCases[] = {
    // East of the water basin: it walks west, drops off the basin's rim into the shallows and
    // drinks standing there.
    {"Thirst",
     11,
     "Dinosaurs/PachyLP",
     {.water = 10},
     {205, 60, 384},
     0,
     "ToWater",
     "Water",
     "",
     &Creature::water,
     600,
     0.02f,
     [](const Creature& c, const Vector3& target, std::string* why) {
       *why = "water at " + Text(target) + ", standing at " + Text(c.transform().position());
       const bool waterSurface =
           Over(TestWorld::kBasin, target, 2) && std::fabs(target.y - TestWorld::kWaterHeight) < 0.1f;
       return waterSurface && InShallows(c.transform().position());
     },
     nullptr},
    // The grass search looks at the cells just toward -x and -z of the root; facing that way
    // (yaw 225) the herbivore walks straight onto the grass it finds. It eats only in the
    // vitals cycles whose movement pick asks for the eating animation, about half of them, so
    // it is watched for fifteen cycles.
    {"Hunger",
     12,
     "Dinosaurs/PachyLP",
     {.food = 10},
     {250, 60, 100},
     225,
     "ToFood",
     "Food",
     "",
     &Creature::food,
     1500,
     0.002f,
     [](const Creature& c, const Vector3& target, std::string* why) {
       const float d = Vector3::Distance(target, c.transform().position());
       *why = "grass at " + Text(target) + ", " + std::to_string(d) + " m away, reach " + std::to_string(c.actionDist);
       return Over(kMeadow, target, 2) && d < c.actionDist + 0.5f;
     },
     [](ScenarioWorld& w) { w.PlantGrass(kMeadow, 3); }},
    // A large creature: its resting place counts as reached within its half-length, which its
    // walk reaches without circling it.
    {"Tiredness",
     13,
     "Dinosaurs/RexLP",
     {.stamina = 5},
     {250, 60, 150},
     0,
     "ToRepose",
     "Repose",
     "Sleep",
     &Creature::stamina,
     600,
     0.05f,
     [](const Creature& c, const Vector3& target, std::string* why) {
       const float d = FlatDistance(target, c.transform().position());
       *why = "resting place " + Text(target) + ", " + std::to_string(d) + " m away";
       return d <= c.boxscale.z + 1;
     },
     nullptr},
};

class Needs : public ::testing::TestWithParam<NeedCase> {};

TEST_P(Needs, CreatureGoesWhereTheNeedIsMetAndStaysThere) {
  const NeedCase& k = GetParam();
  LogCapture log(false);
  ScenarioWorld w(k.seed);
  if (k.prepare) k.prepare(w);
  SpeciesController& c = w.Spawn(k.templatePath, k.spawn, k.yaw, k.vitals, "Creature");

  // The need comes first: the first goal other than a wander serves it.
  ASSERT_TRUE(w.StepUntil([&] { return c.behavior == k.approach; }, 1500)) << w.Describe(c);
  for (const BehaviourChange& b : w.history(c))
    if (b.behavior != k.approach && !b.behavior.empty()) {
      EXPECT_EQ(b.behavior, "ToPath") << w.Describe(c);
    }
  const Vector3 goal = c.posTGT;
  const float startDistance = FlatDistance(c.transform().position(), goal);

  // On its way the distance to the goal shrinks (it may turn first, and a new search may pick
  // another goal), until it settles to the action: one second in it without a break.
  float lastSample = startDistance;
  int shrinking = 0, samples = 0, settled = 0;
  ASSERT_TRUE(w.StepUntil(
      [&] {
        if (w.steps() % 5 == 0 && c.behavior == k.approach && c.posTGT == goal) {
          const float d = FlatDistance(c.transform().position(), goal);
          ++samples;
          if (d < lastSample) ++shrinking;
          lastSample = d;
        }
        settled = c.behavior == k.action ? settled + 1 : 0;
        return settled == 50;
      },
      2000))
      << w.Describe(c);
  EXPECT_GT(shrinking * 2, samples) << shrinking << " of " << samples << " samples nearer; " << w.Describe(c);
  EXPECT_LT(lastSample, startDistance) << w.Describe(c);
  std::string why;
  EXPECT_TRUE(k.arrived(c, c.posTGT, &why)) << why << "; " << w.Describe(c);

  // There it stays, doing it, and the vital goes up.
  if (!k.actionState.empty()) {
    EXPECT_TRUE(w.StepUntil([&] { return StateOf(c) == k.actionState; }, 300)) << "state " << c.OnAnm.name;
  }
  const Vector3 place = c.transform().position();
  const float before = c.*(k.vital);
  int acting = 0;
  for (int i = 0; i < k.actionSteps; ++i) {
    w.Step();
    if (c.behavior == k.action) ++acting;
  }
  EXPECT_GE(acting, k.actionSteps * 9 / 10) << w.Describe(c);
  EXPECT_GE(c.*(k.vital) - before, k.minRisePerStep * static_cast<float>(k.actionSteps))
      << "from " << before << " to " << c.*(k.vital);
  EXPECT_LT(FlatDistance(c.transform().position(), place), 2.0f)
      << "moved from " << Text(place) << " to " << Text(c.transform().position());
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

INSTANTIATE_TEST_SUITE_P(Scenario, Needs, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<NeedCase>& i) { return i.param.label; });

}  // namespace

}  // namespace vel::test
