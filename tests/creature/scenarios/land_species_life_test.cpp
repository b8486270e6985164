// Every quadruped, small biped and sprawling walker as an autonomous creature, all together on
// the physics test world for a minute of simulated time: hungry, over a grass meadow, among
// each other. Each one walks metres, goes for food (grass, or prey for the meat eaters), never
// leaves the terrain and never produces a value that is not a number.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "platform/log/log.h"
#include "platform/physics/rigidbody.h"
#include "scenario_world.h"

namespace vel::test {

namespace {

// The plant eaters share a meadow; the meat eaters, starving, share a stretch of plateau and
// hunt each other (each finds one small enough to take).
const std::vector<std::string> kPlantEaters = {"IguaLP", "OuraLP", "ParaLP", "StyraLP", "TricLP",  "ProtoLP",
                                               "KentLP", "AnkyLP", "StegLP", "ArgeLP",  "BrachLP", "GalliLP"};
const std::vector<std::string> kMeatEaters = {"TrooLP", "CompLP", "DiloLP", "OviLP", "RapLP", "DimeLP", "SarcoLP"};

// The plateau between the diagonal ramp and the mesa, clear of the test world's objects.
constexpr std::array<float, 4> kMeadow{210, 385, 85, 200};

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

struct Life {
  Ref<SpeciesController> creature;
  std::string species;
  Vector3 start, last;
  float path = 0;
  bool leftTerrain = false, notANumber = false;
  float beyond = 0;
  std::string firstFault = {};
};

struct Company {
  const char* label;
  const std::vector<std::string>* species;
  float food;
  bool meadow;
};
void PrintTo(const Company& c, std::ostream* os) { *os << c.label; }

class LandSpeciesLife : public testing::TestWithParam<Company> {};

TEST_P(LandSpeciesLife, EachLivesAMinuteOnTheTestWorld) {
  LogCapture log(false);
  ScenarioWorld w(2112);
  if (GetParam().meadow) w.PlantGrass(kMeadow, 3);
  std::vector<Life> lives;
  int i = 0;
  for (const std::string& species : *GetParam().species) {
    // Five columns 35 m apart and rows 30 m apart, facing north-east: the grass search looks at
    // the cells south-west of the root, and the line to them must not cross the creature's head.
    const Vector3 at{220 + 35.0f * static_cast<float>(i % 5), 60, 95 + 30.0f * static_cast<float>(i / 5)};
    SpeciesController& c =
        w.Spawn("Dinosaurs/" + std::string(species), at, 45, {.food = GetParam().food}, species + "_AI");
    lives.push_back({Ref<SpeciesController>(&c), species, at, at});
    ++i;
  }

  constexpr int kMinute = 3000;
  for (int step = 0; step < kMinute; ++step) {
    // Half way the plant eaters have had their fill, and set out across the meadow.
    if (step == kMinute / 2 && GetParam().meadow)
      for (Life& l : lives)
        if (l.creature) l.creature->food = 100;
    w.Step();
    for (Life& l : lives) {
      if (!l.creature) continue;
      const Vector3 p = l.creature->transform().position();
      const bool finite = Finite(p) && Finite(l.creature->body->velocity()) && std::isfinite(l.creature->spineX) &&
                          std::isfinite(l.creature->headX) && std::isfinite(l.creature->roll);
      if (!finite && !l.notANumber) {
        l.notANumber = true;
        l.firstFault = "not a number at step " + std::to_string(step);
      }
      if (!finite) continue;
      // The ground under it, the lowest under its flanks (a body may lean on a step's face), and
      // how far it is beyond the terrain's edge (a run may overshoot a flight point set there).
      const float size = TestWorld::kTerrainSize.x;
      const float x = std::clamp(p.x, 0.0f, size), z = std::clamp(p.z, 0.0f, size);
      float ground = TestWorld::GroundHeight(x, z);
      const float reach = 1 + 0.5f * l.creature->table().body.width;
      for (float dx : {-reach, reach})
        for (float dz : {-reach, reach})
          ground =
              std::min(ground, TestWorld::GroundHeight(std::clamp(x + dx, 0.0f, size), std::clamp(z + dz, 0.0f, size)));
      const float beyond = std::max({-p.x, p.x - size, -p.z, p.z - size, 0.0f});
      l.beyond = std::max(l.beyond, beyond);
      // A flight point may lie at the very edge, and a big body leaning up a 5 m step sags below
      // the top it senses: leaving means its root beyond half its length past the edge, or
      // sunk by more than half its height.
      const SpeciesBody& body = l.creature->table().body;
      if ((beyond > 1 + 0.5f * body.length || p.y < ground - std::max(1.5f, 0.5f * body.height)) && !l.leftTerrain) {
        l.leftTerrain = true;
        l.firstFault = w.Describe(*l.creature) + " off the terrain at step " + std::to_string(step) + ": " +
                       std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z);
      }
      l.path += FlatDistance(p, l.last);
      l.last = p;
    }
  }

  for (Life& l : lives) {
    ASSERT_TRUE(l.creature) << l.species << " was removed";
    const SpeciesController& c = *l.creature;
    EXPECT_FALSE(l.notANumber) << l.species << ": " << l.firstFault;
    EXPECT_FALSE(l.leftTerrain) << l.species << ": " << l.firstFault;
    EXPECT_GT(l.path, 5) << l.species << " only moved " << l.path << " m; " << w.Describe(c);
    // It set out for food: grass for the plant eaters, prey (or a carcass) for the meat eaters.
    const bool fed = w.Saw(c, "ToFood") || w.Saw(c, "Food") || w.Saw(c, "ToHunt") || w.Saw(c, "Hunt");
    EXPECT_TRUE(fed) << l.species << ": " << w.Describe(c);
    if (c.herbivorous) {
      EXPECT_FALSE(w.Saw(c, "ToHunt")) << l.species;
    }
  }
  for (const LogLine& line : log.lines()) EXPECT_NE(line.level, LogLevel::Error) << line.text;
}

INSTANTIATE_TEST_SUITE_P(Land, LandSpeciesLife,
                         testing::Values(Company{"PlantEaters", &kPlantEaters, 5, true},
                                         Company{"MeatEaters", &kMeatEaters, 0, false}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace

}  // namespace vel::test
