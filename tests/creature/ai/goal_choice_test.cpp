// Goal choice of an autonomous creature without a target: waypoints by priority, then water,
// food or prey, rest and herd, with a random walk as the fallback; and, with a target, the
// designer-target and threat scans that come before the goal's own step.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

#include "ai_world.h"
#include "platform/log/log.h"

namespace vel::test {
namespace {

constexpr Vector3 kOpen{200, 60, 150};           // plateau, clear of every feature
constexpr Vector3 kSouthShore{128, 60, 299.5f};  // plateau, 20 m south of the basin's shore

// ------------------------------------------------------------------ waypoints

struct PriorityCase {
  int priority;
  int minTaken, maxTaken;  // of 1000 goal choices
};

TEST(GoalChoice, WaypointIsTakenByItsPriority) {
  for (const PriorityCase& k : {PriorityCase{100, 1000, 1000}, PriorityCase{0, 0, 0}, PriorityCase{50, 440, 560}}) {
    SCOPED_TRACE(k.priority);
    AiWorld w;
    AiLP& c = w.Make(kOpen);
    GameObject& a = *w.world.waypoints[0];
    c.pathEditor = {{&a, Creature::PathType::Walk, Creature::TargetAction::None, k.priority}};
    int taken = 0;
    for (int i = 0; i < 1000; ++i) {
      c.ClearTarget();
      c.behaviorCount = 0;
      RunAICore(c);
      ASSERT_EQ(c.behaviorCount, 4000);
      if (c.behavior == "ToWaypoint") {
        ++taken;
        ASSERT_EQ(c.objTGT.get(), &a);
        ASSERT_EQ(c.posTGT, a.transform().position());
      } else {
        ASSERT_EQ(c.behavior, "ToPath");
      }
    }
    EXPECT_GE(taken, k.minTaken);
    EXPECT_LE(taken, k.maxTaken);
  }
}

TEST(GoalChoice, WaypointIndexOutsideTheListStartsOver) {
  for (int start : {2, 9, -1}) {
    SCOPED_TRACE(start);
    AiWorld w;
    AiLP& c = w.Make(kOpen);
    c.pathEditor = {{w.world.waypoints[0], {}, {}, 100}, {w.world.waypoints[1], {}, {}, 100}};
    c.nextPath = start;
    RunAICore(c);
    EXPECT_EQ(c.nextPath, 0);
    EXPECT_EQ(c.behavior, "ToWaypoint");
    EXPECT_EQ(c.objTGT.get(), w.world.waypoints[0]);
  }
}

TEST(GoalChoice, MissingWaypointIsPassedOverWithOneWarning) {
  AiWorld w;
  AiLP& c = w.Make(kOpen);
  c.pathEditor = {{w.world.waypoints[0], {}, {}, 100}, {w.world.waypoints[1], {}, {}, 100}};
  w.engine.DestroyImmediate(w.world.waypoints[0]);
  LogCapture log(false);

  RunAICore(c);  // the gone waypoint: the creature chooses for itself and the path moves on
  EXPECT_EQ(c.behavior, "ToPath");
  EXPECT_EQ(c.nextPath, 1);
  c.ClearTarget();
  RunAICore(c);
  EXPECT_EQ(c.behavior, "ToWaypoint");
  EXPECT_EQ(c.objTGT.get(), w.world.waypoints[1]);

  c.nextPath = 0;
  c.ClearTarget();
  RunAICore(c);
  EXPECT_EQ(c.behavior, "ToPath");
  EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "[Creature] Animal: waypoint 0 is missing; it is passed over"));
}

// ------------------------------------------------------------------ needs

TEST(GoalChoice, FullVitalsAlwaysEndInARandomWalk) {
  AiWorld w;
  AiLP& c = w.Make(kOpen, 30);
  for (int i = 0; i < 300; ++i) {
    c.ClearTarget();
    c.behaviorCount = 0;
    RunAICore(c);
    ASSERT_EQ(c.behavior, "ToPath");
    ASSERT_EQ(c.behaviorCount, 4000);
    ASSERT_TRUE(c.HasTarget());
    // A walk point: the ground 4 to 10 body lengths out, around the heading.
    const Vector3 d = c.posTGT - kOpen;
    const float flat = std::sqrt(d.x * d.x + d.z * d.z);
    ASSERT_NEAR(c.posTGT.y, 60, 1e-3f);
    ASSERT_GE(flat, 4 * c.boxscale.z - 1e-3f);
    ASSERT_LE(flat, 10 * c.boxscale.z + 1e-3f);
    ASSERT_LE(std::fabs(Mathf::DeltaAngle(30, BearingTo(c, c.posTGT))), 45 + 1e-2f);
  }
}

TEST(GoalChoice, LeftoverObjectIsForgottenWhenAGoalIsChosen) {
  AiWorld w;
  AiLP& c = w.Make(kOpen);
  AiLP& attacker = w.Make(kOpen + Vector3(30, 0, 0), 0, "Attacker");
  c.objTGT = &attacker.gameObject();  // as a bite leaves it on a creature without a target
  RunAICore(c);
  EXPECT_EQ(c.behavior, "ToPath");
  EXPECT_FALSE(c.objTGT);
}

struct NeedCase {
  const char* label;
  bool walk, swim;
  float water, stamina;
  const char* behavior;  // the goal of the need
  bool chosen;           // whether it may be chosen at all
};

// Of 100 goal choices the need's goal comes up in nearly all (its chance is 74/75 or 49/50)
// or never: a swimmer that cannot walk never looks for water, and no swimmer rests.
TEST(GoalChoice, WaterAndRestOnlyForThoseWhoNeedThem) {
  const NeedCase cases[] = {
      {"thirsty walker", true, false, 0, 100, "ToWater", true},
      {"thirsty swimmer", false, true, 0, 100, "ToWater", false},
      {"tired walker", true, false, 100, 0, "ToRepose", true},
      {"tired swimmer", false, true, 100, 0, "ToRepose", false},
      {"tired walking swimmer", true, true, 100, 0, "ToRepose", false},
  };
  for (const NeedCase& k : cases) {
    SCOPED_TRACE(k.label);
    AiWorld w;
    AiLP& c = w.Make(kSouthShore);
    c.canWalk = k.walk;
    c.canSwim = k.swim;
    c.water = k.water;
    c.stamina = k.stamina;
    int seen = 0;
    for (int i = 0; i < 100; ++i) {
      c.ClearTarget();
      RunAICore(c);
      seen += c.behavior == k.behavior;
    }
    if (k.chosen)
      EXPECT_GE(seen, 90);
    else
      EXPECT_EQ(seen, 0);
  }
}

TEST(GoalChoice, WaterChanceFollowsThirst) {
  struct Thirst {
    float water;
    int min, max;  // of 300 choices: chance max(0, 74 - water) / 75 (integer draws 0..74)
  };
  for (const Thirst& k : {Thirst{30, 150, 202}, Thirst{74.5f, 0, 0}, Thirst{75, 0, 0}}) {
    SCOPED_TRACE(k.water);
    AiWorld w;
    AiLP& c = w.Make(kSouthShore);
    c.water = k.water;
    int seen = 0;
    for (int i = 0; i < 300; ++i) {
      c.ClearTarget();
      RunAICore(c);
      seen += c.behavior == "ToWater";
    }
    EXPECT_GE(seen, k.min);
    EXPECT_LE(seen, k.max);
  }
}

struct FoodCase {
  const char* label;
  bool herbivore;
  Vector3 at;
  float withers;                               // 0: the rig's own
  std::function<GameObject*(AiWorld&)> setup;  // what it should go for, if an object
  const char* behavior;
};

// One goal choice with a hunger that passes every draw: the plant, carcass or prey search of
// the creature's diet, and a carnivore without a carcass hunting in that same step.
TEST(GoalChoice, HungerLeadsToTheFoodOfTheDiet) {
  auto carcassAndPrey = [](AiWorld& w) {
    AiLP& carcass = w.Make({230, 60, 150}, 0, "Carcass");
    carcass.isDead = true;
    w.Make({215, 60, 150}, 0, "Prey").herbivorous = true;
    return &carcass.gameObject();
  };
  auto preyOnly = [](AiWorld& w) {
    AiLP& prey = w.Make({215, 60, 150}, 0, "Prey");
    prey.herbivorous = true;
    return &prey.gameObject();
  };
  auto nothing = [](AiWorld&) -> GameObject* { return nullptr; };
  const FoodCase cases[] = {
      {"carnivore near a carcass", false, kOpen, 0, carcassAndPrey, "ToFood"},
      {"carnivore near prey", false, kOpen, 0, preyOnly, "ToHunt"},
      {"carnivore alone", false, kOpen, 0, nothing, "ToPath"},
      {"grazer behind grass", true, {260, 60, 260}, 0, nothing, "ToFood"},
      {"grazer on bare ground", true, {200, 60, 150}, 0, nothing, "ToPath"},
      {"browser near a tree", true, {236, 60, 276}, 9, nothing, "ToFood"},
      {"browser far from trees", true, {256, 60, 140}, 9, nothing, "ToPath"},
  };
  for (const FoodCase& k : cases) {
    SCOPED_TRACE(k.label);
    AiWorld w;
    AiLP& c = w.Make(k.at);
    GameObject* food = k.setup(w);
    c.herbivorous = k.herbivore;
    if (k.withers > 0) c.withersSize = k.withers;
    c.food = -1;  // below every draw
    RunAICore(c);
    EXPECT_EQ(c.behavior, k.behavior);
    EXPECT_EQ(c.behaviorCount, 4000);
    EXPECT_TRUE(c.HasTarget());
    if (food) {
      EXPECT_EQ(c.objTGT.get(), food);
    }
  }
}

// ------------------------------------------------------------------ with a target

struct WatchCase {
  const char* label;
  int loop;
  std::function<void(AiWorld&, AiLP&)> designer;  // designer entries, if any
  const char* behavior;
};

// A grazer on its way to a mate, with a hunting carnivore 20 m away.
TEST(GoalChoice, WithATargetDesignerTargetsComeBeforeThreats) {
  auto friendFar = [](AiWorld& w, AiLP& c) {
    c.targetEditor = {{&w.Marker("Friend", kOpen + Vector3(0, 0, 30)), Creature::TargetType::Friend, 0}};
  };
  auto enemyOutOfReach = [](AiWorld& w, AiLP& c) {
    c.targetEditor = {{&w.Marker("Enemy", kOpen + Vector3(0, 0, 80)), Creature::TargetType::Enemy, 0}};
  };
  const WatchCase cases[] = {
      {"no designer targets", 0, nullptr, "ToFlee"},
      {"a friend handled", 0, friendFar, "ToFriend"},
      {"an enemy it cannot fight, far", 0, enemyOutOfReach, "ToFlee"},
      {"between scans", 3, nullptr, "ToHerd"},
      {"between scans, with a friend", 3, friendFar, "ToHerd"},
  };
  for (const WatchCase& k : cases) {
    SCOPED_TRACE(k.label);
    AiWorld w;
    AiLP& c = w.Make(kOpen);
    AiLP& hunter = w.Make(kOpen + Vector3(20, 0, 0), 0, "Hunter");
    hunter.behavior = "ToHunt";
    c.herbivorous = true;
    if (k.designer) k.designer(w, c);
    c.behavior = "ToHerd";
    c.posTGT = kOpen + Vector3(-15, 0, 0);
    c.behaviorCount = 300;
    c.loop = k.loop;
    RunAICore(c);
    EXPECT_EQ(c.behavior, k.behavior);
  }
}

}  // namespace
}  // namespace vel::test
