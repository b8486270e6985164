// The goal searches on the test world: drinkable water by rings, carcasses, grass and trees,
// prey and herd mates in registry order.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <vector>

#include "ai_world.h"
#include "platform/log/log.h"
#include "platform/physics/terrain.h"

namespace vel::test {
namespace {

void ExpectNear(const Vector3& a, const Vector3& b, float tolerance = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

// ------------------------------------------------------------------ water

struct WaterCase {
  const char* label;
  Vector3 at;
  bool wall;  // a wall 10 m north of the creature, 16 m wide
  Vector3 found;
};

// Rings of 0.8 m (the withers size), bearings 0, 15, ... 345 within each. The shore is under
// water from z 319.82 on; the deep middle has no ground within 1 m of the surface.
TEST(FindWater, TakesTheFirstDrinkablePointOfTheNearestRing) {
  const WaterCase cases[] = {
      {"shore ahead", {128, 60, 299.5f}, false, {128, 55, 320.3f}},         // ring 26, bearing 0
      {"over deep water", {128, 60, 384}, false, {128, 55, 418.4f}},        // ring 43, bearing 0
      {"wall ahead", {128, 60, 299.5f}, true, {148.3647f, 55, 319.8647f}},  // ring 36, bearing 45
  };
  for (const WaterCase& k : cases) {
    SCOPED_TRACE(k.label);
    AiWorld w;
    AiLP& c = w.Make(k.at);
    if (k.wall) w.Box(k.at + Vector3(0, 2, 10.5f), {16, 10, 1});
    c.objTGT = &w.Marker("Old", {0, 0, 0});
    ASSERT_NEAR(c.withersSize, 0.8f, 1e-5f);
    EXPECT_TRUE(c.FindWater());
    EXPECT_EQ(c.behavior, "ToWater");
    EXPECT_FALSE(c.objTGT);
    ExpectNear(c.posTGT, k.found);
  }
}

TEST(FindWater, NoWaterInReachClearsTheTarget) {
  AiWorld w;
  AiLP& c = w.Make({450, 60, 40});  // more than 200 from the basin
  c.posTGT = {1, 2, 3};
  c.behavior = "ToPath";
  EXPECT_FALSE(c.FindWater());
  EXPECT_FALSE(c.HasTarget());
  EXPECT_EQ(c.behavior, "ToPath");
}

TEST(FindWater, WithoutWithersSizeGivesUpAtOnceWithOneWarning) {
  AiWorld w;
  AiLP& c = w.Make({128, 60, 299.5f});
  LogCapture log(false);
  for (float withers : {0.0f, -1.0f, std::nanf("")}) {
    c.withersSize = withers;
    c.posTGT = {1, 2, 3};
    EXPECT_FALSE(c.FindWater());
    EXPECT_FALSE(c.HasTarget());
  }
  EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
  EXPECT_TRUE(log.ContainsSubstring(LogLevel::Warning, "it finds no water"));
}

// ------------------------------------------------------------------ carcasses

struct CarcassCase {
  const char* label;
  bool swim, walk;  // the eater
  bool inWater;     // the carcass
  float distance = 30;
  bool dead = true;
  bool taken;
};

TEST(FindFood, CarnivoreTakesACarcassInItsMedium) {
  const CarcassCase cases[] = {
      {"walker, dry carcass", false, true, false, 30, true, true},
      {"walker, carcass in water", false, true, true, 30, true, false},
      {"amphibian, dry carcass", true, true, false, 30, true, true},
      {"amphibian, carcass in water", true, true, true, 30, true, true},
      {"swimmer, carcass in water", true, false, true, 30, true, true},
      {"swimmer, dry carcass", true, false, false, 30, true, false},
      {"walker, carcass beyond 200", false, true, false, 200.5f, true, false},
      {"walker, carcass at 200", false, true, false, 200, true, true},
      {"walker, living animal", false, true, false, 30, false, false},
  };
  for (const CarcassCase& k : cases) {
    SCOPED_TRACE(k.label);
    AiWorld w;
    AiLP& c = w.Make({100, 60, 100});
    AiLP& carcass = w.Make({100 + k.distance, 60, 100}, 0, "Carcass");
    c.canSwim = k.swim;
    c.canWalk = k.walk;
    carcass.isInWater = k.inWater;
    carcass.isDead = k.dead;
    c.posTGT = {1, 2, 3};
    EXPECT_EQ(c.FindFood(), k.taken);
    if (k.taken) {
      EXPECT_EQ(c.behavior, "ToFood");
      EXPECT_EQ(c.objTGT.get(), &carcass.gameObject());
      EXPECT_EQ(c.posTGT, carcass.CentreOfMass());
    } else {
      EXPECT_FALSE(c.objTGT);
      EXPECT_FALSE(c.HasTarget());
    }
  }
}

TEST(FindFood, FirstCarcassInStartOrderWins) {
  AiWorld w;
  AiLP& c = w.Make({100, 60, 100});
  AiLP& far = w.Make({180, 60, 100}, 0, "Far");
  AiLP& near = w.Make({110, 60, 100}, 0, "Near");
  far.isDead = near.isDead = true;
  ASSERT_TRUE(c.FindFood());
  EXPECT_EQ(c.objTGT.get(), &far.gameObject());
}

// ------------------------------------------------------------------ plants

struct PlantCase {
  const char* label;
  Vector3 at;
  float withers;                               // 0: the rig's own (a grazer)
  std::function<void(AiWorld&, AiLP&)> setup;  // extra world for the case
  std::optional<Vector3> found;                // grass target; for trees see below
  bool tree = false;                           // a tree hit (checked on the surface of "Tree0")
};

// Grass (layer 0) at cell (128, 128) and 60..62; cells are 512/257 m, and a grazer looks only
// at the four cells two and one back along x and z, never at its own.
TEST(FindFood, HerbivoreFindsGrassOrTrees) {
  const float cell = TestWorld::kTerrainSize.x / TestWorld::kResolution;
  auto grassAtOrigin = [](AiWorld& w, AiLP&) { w.world.terrain->terrainData()->SetDetailDensity(0, 0, 0, 4); };
  auto blocker = [](AiWorld& w, AiLP&) { w.Box({258, 61, 258}, {1, 2, 1}); };
  auto noTerrain = [](AiWorld&, AiLP& c) { c.t = nullptr; };
  const PlantCase cases[] = {
      {"patch two cells back", {260, 60, 260}, 0, nullptr, Vector3{260 - 2 * cell, 60, 260 - 2 * cell}},
      {"patch one cell back along x", {258, 60, 260}, 0, nullptr, Vector3{258 - cell, 60, 260 - 2 * cell}},
      {"standing on the patch", {255.5f, 60, 255.5f}, 0, nullptr, std::nullopt},
      {"bare ground", {200, 60, 150}, 0, nullptr, std::nullopt},
      {"patch behind an obstacle", {260, 60, 260}, 0, blocker, std::nullopt},
      {"no terrain", {260, 60, 260}, 0, noTerrain, std::nullopt},
      // Near the low corner the window reaches off the map: those cells have no grass, so
      // the grass at cell (0, 0) is found only from inside, at the unfolded coordinate.
      {"low corner", {3, 60, 3}, 0, grassAtOrigin, Vector3{3 - cell, 60, 3 - cell}},
      {"edge: every cell off the map", {1, 60, 1}, 0, grassAtOrigin, std::nullopt},
      {"browser, tree at bearing 90", {236, 60, 276}, 9, nullptr, std::nullopt, true},
      {"browser, trees beyond 50", {256, 60, 140}, 9, nullptr, std::nullopt},
  };
  for (const PlantCase& k : cases) {
    SCOPED_TRACE(k.label);
    AiWorld w;
    AiLP& c = w.Make(k.at);
    c.herbivorous = true;
    if (k.withers > 0) c.withersSize = k.withers;
    if (k.setup) k.setup(w, c);
    GameObject& old = w.Marker("Old", {0, 0, 0});
    c.objTGT = &old;
    c.posTGT = {1, 2, 3};
    c.behavior = "ToPath";
    const bool found = c.FindFood();
    EXPECT_EQ(found, k.found.has_value() || k.tree);
    if (k.found) {
      EXPECT_EQ(c.behavior, "ToFood");
      EXPECT_FALSE(c.objTGT);
      ExpectNear(c.posTGT, *k.found);
    } else if (k.tree) {
      // The first bearing whose line meets the tree is 89 (the tree's half-width is 1.4
      // degrees at 20 m); the hit is its surface met coming in from the far end.
      EXPECT_EQ(c.behavior, "ToFood");
      const Vector3 axis = w.world.trees[0]->transform().position();
      EXPECT_NEAR(c.posTGT.y, 69, 1e-3f);
      EXPECT_NEAR(std::hypot(c.posTGT.x - axis.x, c.posTGT.z - axis.z), 0.5f, 2e-3f);
      EXPECT_GT(c.posTGT.x, axis.x);
      EXPECT_NEAR(BearingTo(c, c.posTGT), 89, 0.01f);
    } else {
      EXPECT_EQ(c.behavior, "ToPath");
      EXPECT_FALSE(c.objTGT);
      EXPECT_FALSE(c.HasTarget());
    }
  }
}

// ------------------------------------------------------------------ prey

struct Other {
  bool herbivore;
  float withers = 0.8f;
  bool ownSpecies = false;  // else "Other"
  bool inWater = false;
  float distance = 30;
  bool dead = false;
};

struct PreyCase {
  const char* label;
  float food;
  std::vector<Other> others;  // in start order, along +x
  bool result;
  int target;            // index of objTGT, -1 for none
  const char* behavior;  // "" for unchanged
};

// The hunter: a carnivore of withers 0.8 that cannot swim.
TEST(FindPrey, ScansTheRegistryInStartOrder) {
  const PreyCase cases[] = {
      {"small herbivore", 100, {{true, 2.3f}}, true, 0, "ToHunt"},
      {"herbivore three times as tall", 100, {{true, 2.5f}}, false, -1, ""},
      {"herbivore ends the scan", 100, {{true}, {false, 0.5f}}, true, 0, "ToHunt"},
      {"later carnivore overrides", 100, {{false, 1.1f}, {false, 0.5f}}, false, 1, "ToHunt"},
      {"herbivore after a carnivore", 100, {{false, 0.5f}, {true}}, true, 1, "ToHunt"},
      {"carnivore of its own kind", 100, {{false, 0.5f, true}}, false, -1, ""},
      {"carnivore half as tall again", 100, {{false, 1.3f}}, false, -1, ""},
      {"starving: its own kind", 0, {{false, 0.8f, true}}, true, 0, "ToHunt"},
      {"starving: a larger carnivore", 0, {{false, 2.3f}}, true, 0, "ToHunt"},
      {"starving: too large", 0, {{false, 2.5f, true}}, false, -1, ""},
      {"hungry, not starving", 0.5f, {{false, 0.8f, true}}, false, -1, ""},
      {"herbivore in the water", 100, {{true, 0.8f, false, true}}, false, -1, ""},
      {"herbivore beyond 200", 100, {{true, 0.8f, false, false, 200.5f}}, false, -1, ""},
      {"dead herbivore", 100, {{true, 0.8f, false, false, 30, true}}, true, 0, "ToHunt"},
  };
  for (const PreyCase& k : cases) {
    SCOPED_TRACE(k.label);
    AiWorld w;
    AiLP& c = w.Make({100, 60, 100});
    std::vector<AiLP*> made;
    for (size_t i = 0; i < k.others.size(); ++i) {
      const Other& o = k.others[i];
      AiLP& a = w.Make({100 + o.distance + 5 * static_cast<float>(i), 60, 100}, 0, "Other" + std::to_string(i));
      a.herbivorous = o.herbivore;
      a.withersSize = o.withers;
      if (!o.ownSpecies) a.specie = "Other";
      a.isInWater = o.inWater;
      a.isDead = o.dead;
      made.push_back(&a);
    }
    c.food = k.food;
    c.behavior = "Sentinel";
    EXPECT_EQ(c.FindPrey(), k.result);
    EXPECT_EQ(c.behavior, *k.behavior ? k.behavior : "Sentinel");
    if (k.target < 0) {
      EXPECT_FALSE(c.objTGT);
      EXPECT_FALSE(c.HasTarget());
    } else {
      EXPECT_EQ(c.objTGT.get(), &made[static_cast<size_t>(k.target)]->gameObject());
      EXPECT_EQ(c.posTGT, made[static_cast<size_t>(k.target)]->CentreOfMass());
    }
  }
}

// A starving hunter's fallback keeps the position of the last creature it recorded, while a
// later carnivore match records the object: the two name different creatures.
TEST(FindPrey, StarvingFallbackPositionAndLaterMatchObject) {
  AiWorld w;
  AiLP& c = w.Make({100, 60, 100});
  AiLP& kin = w.Make({130, 60, 100}, 0, "Kin");
  AiLP& small = w.Make({140, 60, 100}, 0, "Small");
  small.withersSize = 0.5f;
  small.specie = "Other";
  c.food = 0;
  EXPECT_TRUE(c.FindPrey());
  EXPECT_EQ(c.behavior, "ToHunt");
  EXPECT_EQ(c.objTGT.get(), &small.gameObject());
  EXPECT_EQ(c.posTGT, kin.CentreOfMass());
}

// ------------------------------------------------------------------ herd mates

struct MateCase {
  const char* label;
  std::vector<float> distances;  // mates in start order, along +x
  int mate;                      // index, -1 for none
  bool dead = false, otherSpecies = false, inWater = false, swimmer = false;
};

// Bounds half-width 0.5: mates nearer than 12.5 do not count.
TEST(FindFriend, TakesTheFirstMateInRange) {
  const MateCase cases[] = {
      {"only mate too near", {12}, -1},
      {"mate at exactly 12.5", {12.5f}, 0},
      {"mate at 200", {200}, 0},
      {"mate beyond 200", {200.5f}, -1},
      {"near one skipped", {5, 40, 30}, 1},
      {"dead mate", {30}, -1, true},
      {"other species", {30}, -1, false, true},
      {"mate in the water, walker", {30}, -1, false, false, true},
      {"mate in the water, swimmer", {30}, 0, false, false, true, true},
      {"mate ashore, swimmer", {30}, -1, false, false, false, true},
  };
  for (const MateCase& k : cases) {
    SCOPED_TRACE(k.label);
    AiWorld w;
    AiLP& c = w.Make({100, 60, 100});
    std::vector<AiLP*> mates;
    for (size_t i = 0; i < k.distances.size(); ++i) {
      AiLP& m = w.Make({100 + k.distances[i], 60, 100 + static_cast<float>(i) * 0.01f}, 0, "Mate" + std::to_string(i));
      m.isDead = k.dead;
      if (k.otherSpecies) m.specie = "Other";
      m.isInWater = k.inWater;
      mates.push_back(&m);
    }
    c.canSwim = k.swimmer;
    c.posTGT = {1, 2, 3};
    c.behavior = "Sentinel";
    EXPECT_EQ(c.FindFriend(), k.mate >= 0);
    if (k.mate < 0) {
      EXPECT_FALSE(c.HasTarget());
      EXPECT_FALSE(c.objTGT);
      EXPECT_EQ(c.behavior, "Sentinel");
    } else {
      const AiLP& m = *mates[static_cast<size_t>(k.mate)];
      EXPECT_EQ(c.behavior, "ToHerd");
      EXPECT_EQ(c.objTGT.get(), &m.gameObject());
      EXPECT_EQ(c.posTGT, m.CentreOfMass());
      EXPECT_EQ(c.lookTGT, m.transform().position());
    }
  }
}

struct CopyCase {
  const char* label;
  const char* mateBehavior;
  bool mateTargetsMe;
  float food, water;
  const char* behavior;
  bool copiesObject;  // objTGT from the mate (else: the mate itself for "ToHerd", none for "ToWater")
};

TEST(FindFriend, JoinsTheGoalOfItsMate) {
  const CopyCase cases[] = {
      {"mate hunting", "ToHunt", false, 100, 100, "ToHunt", true},
      {"mate biting", "Hunt", false, 100, 100, "ToHunt", true},
      {"mate hunting this one", "Hunt", true, 100, 100, "ToHerd", false},
      {"mate fighting", "Battle", false, 100, 100, "Battle", true},
      {"mate fighting this one", "Battle", true, 100, 100, "ToHerd", false},
      {"mate eating, hungry", "Food", false, 74.9f, 100, "ToFood", true},
      {"mate eating, fed", "ToFood", false, 75, 100, "ToHerd", false},
      {"mate drinking, thirsty", "ToWater", false, 100, 74, "ToWater", false},
      {"mate drinking, watered", "Water", false, 100, 75, "ToHerd", false},
      {"mate walking", "ToPath", false, 0, 0, "ToHerd", false},
  };
  for (const CopyCase& k : cases) {
    SCOPED_TRACE(k.label);
    AiWorld w;
    AiLP& c = w.Make({100, 60, 100});
    AiLP& m = w.Make({130, 60, 100}, 0, "Mate");
    GameObject& quarry = w.Marker("Quarry", {150, 60, 120});
    m.behavior = k.mateBehavior;
    m.objTGT = k.mateTargetsMe ? &c.gameObject() : &quarry;
    m.posTGT = {150, 61, 120};
    c.food = k.food;
    c.water = k.water;
    c.objTGT = &w.Marker("Old", {0, 0, 0});
    ASSERT_TRUE(c.FindFriend());
    EXPECT_EQ(c.behavior, k.behavior);
    if (c.behavior == std::string("ToHerd")) {
      EXPECT_EQ(c.objTGT.get(), &m.gameObject());
      EXPECT_EQ(c.posTGT, m.CentreOfMass());
    } else {
      EXPECT_EQ(c.posTGT, m.posTGT);
      EXPECT_EQ(c.objTGT.get(), k.copiesObject ? &quarry : nullptr);
    }
  }
}

}  // namespace
}  // namespace vel::test
