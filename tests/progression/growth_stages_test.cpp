// Growth over playing time: the stage timeline, the stats of each stage, size, mass and camera
// distances along the progress, the mass curves and the threshold repair.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "growth_fixture.h"
#include "platform/log/log.h"
#include "platform/physics/rigidbody.h"

namespace vel::test {
namespace {

// Runs the growth component through time and checks what it drives: stage, stats, size, mass,
// camera distances and saved values. Tests with a world configure the component, step it so that
// it starts, then step on or jump with SetGrowthTime, whose effects are read without another step.
// The curve and threshold tests call the calculation methods on a bare component with no world.
// With the 60 second total used here, progress is seconds / 60, and the other values follow from
// it.
TEST(GrowthTimeline, StagesArriveAtTheirTicksAndGrowthStopsAtAdult) {
  struct Case {
    const char* name;
    float foodAndWater;
    int juvenile, subAdult, adult;
    float sizeAt300, massAt300;  // progress 0.5 hungry, 0.75 well fed
  };
  // Hungry growth is 0.1 s per tick, 600 ticks for 60 s; well fed it is 0.15 s, 400 ticks. The
  // thresholds 0.4 and 0.75 lie at 24 s and 45 s, which gives ticks 240 and 450, or 160 and 300.
  // At tick 300 the progress is 30 / 60 = 0.5 or 45 / 60 = 0.75. Size is 0.3 + 1.2 * progress,
  // mass 0.3 + 1.7 * progress cubed.
  const Case cases[] = {
      {"hungry", 50, 240, 450, 600, 0.9f, 0.3f + 1.7f * 0.125f},
      {"well fed", 100, 160, 300, 400, 1.2f, 0.3f + 1.7f * 0.421875f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    LogCapture log(false);
    GrowthWorld w;
    auto [c, g] = w.Make();
    c->food = c->water = k.foodAndWater;
    std::map<Stage, int> firstTick;
    int ticks = 0;
    float last = 0;
    bool checkedHalfway = false;
    // 800 frames go well past the 600 ticks of the slower case, so growth that went on after adult
    // would show in the tick count.
    for (int frame = 0; frame < 800; ++frame) {
      w.Step(0.1f);
      // Ticks are counted by changes of the growth time, so a frame without growth does not count.
      if (g->currentTimeSeconds != last) {
        ++ticks;
        last = g->currentTimeSeconds;
      }
      // emplace keeps the first entry for a stage, so later frames do not overwrite the tick at
      // which it began.
      firstTick.emplace(g->currentStage, ticks);
      if (ticks == 300 && !checkedHalfway) {
        checkedHalfway = true;
        // Size may trail the progress by about 0.01, roughly five hungry ticks of 0.002, while
        // mass is held to 1e-4.
        EXPECT_NEAR(c->size, k.sizeAt300, 0.0101f);
        EXPECT_NEAR(c->body->mass(), k.massAt300, 1e-4f);
        EXPECT_FLOAT_EQ(c->transform().localScale().x, c->size);
      }
    }
    // A stage that was never reached reads as 0 here, because operator[] inserts a default value,
    // and so fails the comparison.
    EXPECT_EQ(firstTick[Stage::Juvenile], k.juvenile);
    EXPECT_EQ(firstTick[Stage::SubAdult], k.subAdult);
    EXPECT_EQ(firstTick[Stage::Adult], k.adult);
    // No tick after the one that made it an adult.
    EXPECT_EQ(ticks, k.adult);
    EXPECT_FLOAT_EQ(g->growthProgress, 1.0f);
    EXPECT_FLOAT_EQ(c->size, 1.5f);
    EXPECT_NEAR(c->body->mass(), 2.0f, 1e-5f);
  }
}

TEST(GrowthTimeline, NoGrowthWhileDeadOrSwitchedOff) {
  LogCapture log(false);
  GrowthWorld w;
  auto [c, g] = w.Make();
  w.Steps(10);
  const float grown = g->currentTimeSeconds;
  EXPECT_NEAR(grown, 1.0f, 1e-4f);
  c->isDead = true;
  w.Steps(10);
  EXPECT_EQ(g->currentTimeSeconds, grown);
  c->isDead = false;
  g->enableGrowthSystem = false;
  w.Steps(10);
  EXPECT_EQ(g->currentTimeSeconds, grown);
  g->enableGrowthSystem = true;
  w.Steps(10);
  // Only these 10 steps count: the 20 steps spent dead or switched off are not made up for.
  EXPECT_NEAR(g->currentTimeSeconds, grown + 1.0f, 1e-4f);
}

TEST(GrowthTimeline, TimeSetByOthersIsTakenAsItIsAndSavedAtOnce) {
  LogCapture log(false);
  GrowthWorld w;
  auto [c, g] = w.Make();
  w.Steps(5);
  // Half a second of growth has not been saved yet, so the key found below comes from the outside
  // change.
  ASSERT_FALSE(w.prefs().HasKey("CreatureGrowth_rex-test_TimeSeconds"));
  g->currentTimeSeconds = 45;
  w.Step();
  EXPECT_EQ(g->currentTimeSeconds, 45.0f);  // no growth added in that tick
  EXPECT_EQ(g->currentStage, Stage::SubAdult);
  EXPECT_FLOAT_EQ(g->growthProgress, 0.75f);
  EXPECT_EQ(w.prefs().GetFloat("CreatureGrowth_rex-test_TimeSeconds"), 45.0f);
  // The stage is saved as its number, 2 for SubAdult.
  EXPECT_EQ(w.prefs().GetInt("CreatureGrowth_rex-test_Stage"), 2);
  w.Step();
  EXPECT_NEAR(g->currentTimeSeconds, 45.1f, 1e-4f);

  // A time past the total is clamped.
  g->currentTimeSeconds = 500;
  w.Step();
  EXPECT_EQ(g->currentTimeSeconds, 60.0f);
  EXPECT_EQ(g->currentStage, Stage::Adult);
}

TEST(GrowthTimeline, SizeSetByOthersIsOverriddenUntilAdult) {
  LogCapture log(false);
  GrowthWorld w;
  auto [c, g] = w.Make();
  w.Steps(3);
  c->ChangeScale(1.0f);
  w.Step();
  // Four ticks give progress 0.4 / 60 and a size of about 0.308, so the 1.0 was overwritten; the
  // tolerance covers that small growth.
  EXPECT_NEAR(c->size, 0.3f, 0.011f);
  g->GrowInstantly();
  w.Step();
  c->ChangeScale(1.0f);
  w.Steps(3);
  // The adult size from growth is 1.5, so a lasting 1.0 shows that growth no longer writes the
  // size.
  EXPECT_FLOAT_EQ(c->size, 1.0f);
}

TEST(GrowthStats, EachStageSetsItsStats) {
  struct Case {
    float seconds;
    Stage stage;
    float health, damage, armor, speed;
  };
  // Each threshold is probed just below and exactly on it: 24 / 60 = 0.4 is already juvenile, 23.9
  // s is still baby. The last stage needs the full 60 s.
  const Case cases[] = {
      {0, Stage::Baby, 50, 0.6f, 0.7f, 1.2f},       {23.9f, Stage::Baby, 50, 0.6f, 0.7f, 1.2f},
      {24, Stage::Juvenile, 75, 0.8f, 0.9f, 1.1f},  {44.9f, Stage::Juvenile, 75, 0.8f, 0.9f, 1.1f},
      {45, Stage::SubAdult, 100, 1.0f, 1.1f, 1.0f}, {59.9f, Stage::SubAdult, 100, 1.0f, 1.1f, 1.0f},
      {60, Stage::Adult, 130, 1.3f, 1.2f, 0.9f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.seconds);
    LogCapture log(false);
    GrowthWorld w;
    auto [c, g] = w.Make();
    w.Step();
    g->SetGrowthTime(k.seconds);
    EXPECT_EQ(g->currentStage, k.stage);
    EXPECT_EQ(g->currentMaxHealth, k.health);
    EXPECT_EQ(g->GetCurrentMaxHealth(), k.health);
    EXPECT_EQ(c->GetMaxHealthValue(), k.health);  // the core asks growth for its maximum
    EXPECT_EQ(c->damageMultiplier, k.damage);
    EXPECT_EQ(c->armorMultiplier, k.armor);
    EXPECT_EQ(c->animSpeed, k.speed);
    // Current health is only bounded, since a baby's maximum of 50 must cap it while a higher
    // maximum need not fill it up.
    EXPECT_LE(c->health, k.health);
  }
}

TEST(GrowthStats, StageObjectsFollowTheStage) {
  LogCapture log(false);
  GrowthWorld w;
  GameObject* objects[4];
  auto [c, g] = w.Make([&](CreatureGrowthSystem& g) {
    const char* names[] = {"BabyCrest", "JuvenileCrest", "SubAdultCrest", "AdultCrest"};
    // All four objects exist, but the last is never assigned to a stage, so it shows that growth
    // leaves unrelated children alone.
    for (int i = 0; i < 4; ++i) objects[i] = &g.engine().CreateGameObject(names[i], &g.transform());
    g.babyGameObject = objects[0];
    g.juvenileGameObject = objects[1];
    g.subAdultGameObject = objects[2];
    g.adultGameObject = nullptr;  // a stage without its object
  });
  w.Step();
  // No stage change at start: the template's state stands.
  for (GameObject* o : objects) EXPECT_TRUE(o->activeSelf());
  g->SetGrowthTime(30);
  EXPECT_FALSE(objects[0]->activeSelf());
  EXPECT_TRUE(objects[1]->activeSelf());
  EXPECT_FALSE(objects[2]->activeSelf());
  EXPECT_TRUE(objects[3]->activeSelf());  // not a stage object
  g->SetGrowthTime(60);
  // The adult stage has no object to switch on, yet the objects of the other stages must still go
  // off.
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(objects[i]->activeSelf()) << i;
}

TEST(GrowthCurves, SizeMassAndCameraAlongTheProgress) {
  struct Case {
    float progress, size, mass, closest, original;
  };
  // The camera distances are linear: closest is 0.3 + 0.5 * progress and original 3 + 4 *
  // progress. At 0.25 that gives 0.425 and 4, while the cubic mass share is only 0.015625.
  const Case cases[] = {
      {0, 0.3f, 0.3f, 0.3f, 3},
      {0.25f, 0.6f, 0.3f + 1.7f * 0.015625f, 0.425f, 4},
      {0.5f, 0.9f, 0.3f + 1.7f * 0.125f, 0.55f, 5},
      {1, 1.5f, 2.0f, 0.8f, 7},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.progress);
    LogCapture log(false);
    GrowthWorld w;
    // The rig is made before the first step so that the component can find the guard when it
    // starts.
    RecordingCameraGuard& guard = w.MakeCameraRig();
    auto [c, g] = w.Make();
    w.Step();
    g->SetGrowthTime(k.progress * 60);
    EXPECT_FLOAT_EQ(c->size, k.size);
    EXPECT_FLOAT_EQ(c->transform().localScale().y, k.size);
    EXPECT_NEAR(c->body->mass(), k.mass, 1e-5f);
    EXPECT_FLOAT_EQ(guard.closest, k.closest);
    EXPECT_FLOAT_EQ(guard.original, k.original);
    EXPECT_FLOAT_EQ(g->currentClosestDistance, k.closest);
    EXPECT_FLOAT_EQ(g->currentOriginalDistance, k.original);
  }
}

TEST(GrowthCurves, MassCurveValues) {
  struct Case {
    Curve curve;
    float k, p, expected;
  };
  // Exponential is p to the power k, so 0.5 cubed is 0.125. The logarithmic 0.7851 matches ln(1 +
  // p * (e^k - 1)) / k, which would be 0/0 at k = 0. The first staged segment rises to 0.05 with
  // the fourth power: 0.2 is half of 0.4, and 0.05 * 0.0625 = 0.003125.
  const Case cases[] = {
      {Curve::Linear, 3, 0.3f, 0.3f},
      {Curve::Exponential, 3, 0.5f, 0.125f},
      {Curve::Exponential, 2, 0.5f, 0.25f},
      {Curve::Logarithmic, 3, 0.5f, 0.7851f},
      {Curve::Logarithmic, 3, 1, 1},
      {Curve::Logarithmic, 0, 0.4f, 0.4f},  // no steepness: the straight line, not 0/0
      {Curve::SCurve, 3, 0, 0},
      {Curve::SCurve, 3, 0.5f, 0.5f},
      {Curve::SCurve, 3, 1, 1},
      // Thresholds 0.4 / 0.75 / 0.9: each segment starts where the previous ends.
      {Curve::CustomStaged, 3, 0.2f, 0.003125f},
      {Curve::CustomStaged, 3, 0.4f, 0.05f},
      {Curve::CustomStaged, 3, 0.75f, 0.2f},
      {Curve::CustomStaged, 3, 0.9f, 0.5f},
      {Curve::CustomStaged, 3, 1, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << int(k.curve) << " k=" << k.k << " p=" << k.p);
    CreatureGrowthSystem g;
    g.debugMode = false;
    g.massGrowthCurve = k.curve;
    g.curveExponent = k.k;
    // At 0.9 the last staged segment has a width, so its two ends, 0.5 and 1, can be checked
    // apart.
    g.adultThreshold = 0.9f;
    EXPECT_NEAR(g.CalculateMassCurve(k.p), k.expected, 1e-4f);
  }
}

TEST(GrowthCurves, DegenerateSettingsGiveFiniteShares) {
  struct Case {
    const char* name;
    Curve curve;
    float k, j, s, a;
  };
  // Equal thresholds, or thresholds at 0 or 1, leave staged segments with no width, where dividing
  // by the width would give infinity or NaN.
  const Case cases[] = {
      {"staged, adult at 1", Curve::CustomStaged, 3, 0.4f, 0.75f, 1.0f},
      {"staged, all at 1", Curve::CustomStaged, 3, 1, 1, 1},
      {"staged, all at 0", Curve::CustomStaged, 3, 0, 0, 0},
      {"staged, two equal", Curve::CustomStaged, 3, 0.5f, 0.5f, 0.8f},
      {"log without steepness", Curve::Logarithmic, 0, 0.4f, 0.75f, 1},
      {"exponent 0", Curve::Exponential, 0, 0.4f, 0.75f, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    CreatureGrowthSystem g;
    g.debugMode = false;
    g.massGrowthCurve = k.curve;
    g.curveExponent = k.k;
    g.juvenileThreshold = k.j;
    g.subAdultThreshold = k.s;
    g.adultThreshold = k.a;
    // Starting from 0 also requires the first share not to be negative, apart from the small
    // tolerance.
    float previous = 0;
    for (int i = 0; i <= 100; ++i) {
      const float share = g.CalculateMassCurve(i / 100.0f);
      ASSERT_TRUE(std::isfinite(share)) << "p=" << i / 100.0f;
      EXPECT_GE(share, previous - 1e-6f) << "p=" << i / 100.0f;  // never shrinks
      previous = share;
    }
    // Full progress must give the full share even with all thresholds at 1, where the first
    // segment alone would end at 0.05.
    EXPECT_FLOAT_EQ(g.CalculateMassCurve(1), 1.0f);
  }
}

TEST(GrowthCurves, ZeroTotalTimeFallsBackToOneMinute) {
  LogCapture log(false);
  GrowthWorld w;
  auto [c, g] = w.Make([](CreatureGrowthSystem& g) {
    g.totalGrowthTimeMinutes = 0;
    g.massGrowthCurve = Curve::CustomStaged;
  });
  // 300 ticks are about 30 s, progress 0.5, so the staged curve is exercised past its first
  // threshold.
  w.Steps(300);
  EXPECT_EQ(g->totalTimeSeconds, 60.0f);
  EXPECT_FLOAT_EQ(g->growthProgress, g->currentTimeSeconds / 60.0f);
  EXPECT_TRUE(std::isfinite(c->size));
  EXPECT_TRUE(std::isfinite(c->body->mass()));
  EXPECT_TRUE(log.ContainsSubstring(LogLevel::Warning, "totalGrowthTimeMinutes 0"));
  g->SaveProgressManually();
  // The save holds the repaired total in minutes, not the 0 that was configured.
  EXPECT_EQ(w.prefs().GetFloat("CreatureGrowth_rex-test_TotalGrowthTime"), 1.0f);
}

TEST(GrowthThresholds, OutOfOrderThresholdsAreRepaired) {
  struct Case {
    float j, s, a;
    float wantJ, wantS, wantA;
    float probe;
    Stage stageAtProbe;
  };
  // A threshold not above the one before it becomes that one plus 0.1, capped at 0.95 for subadult
  // and 1.0 for adult. Row one: 0.5 becomes 0.8 + 0.1 = 0.9, then the adult's 0.9 is no longer
  // above it and becomes 1.0. Row two hits the cap, 0.97 + 0.1 giving 0.95. The last row is in
  // order and stays unchanged.
  const Case cases[] = {
      {0.8f, 0.5f, 0.9f, 0.8f, 0.9f, 1.0f, 0.85f, Stage::Juvenile},
      {0.97f, 0.5f, 0.6f, 0.97f, 0.95f, 1.0f, 0.96f, Stage::SubAdult},
      {0.4f, 0.75f, 0.7f, 0.4f, 0.75f, 0.85f, 0.8f, Stage::SubAdult},
      {0.4f, 0.75f, 1.0f, 0.4f, 0.75f, 1.0f, 0.5f, Stage::Juvenile},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.j << "/" << k.s << "/" << k.a);
    CreatureGrowthSystem g;
    g.debugMode = false;
    g.juvenileThreshold = k.j;
    g.subAdultThreshold = k.s;
    g.adultThreshold = k.a;
    // This call has to come before the threshold checks, because it performs the repair on a
    // component that never started.
    EXPECT_EQ(g.CalculateStageFromProgress(k.probe), k.stageAtProbe);
    EXPECT_FLOAT_EQ(g.juvenileThreshold, k.wantJ);
    EXPECT_FLOAT_EQ(g.subAdultThreshold, k.wantS);
    EXPECT_FLOAT_EQ(g.adultThreshold, k.wantA);
  }
  // Without the repair the thresholds are used as they are.
  CreatureGrowthSystem g;
  g.autoValidateThresholds = false;
  g.juvenileThreshold = 0.8f;
  g.subAdultThreshold = 0.5f;
  g.adultThreshold = 0.9f;
  // 0.6 has passed the subadult threshold but not the juvenile one, and the later stage wins.
  // Repaired thresholds of 0.8 and 0.9 would have made it a baby.
  EXPECT_EQ(g.CalculateStageFromProgress(0.6f), Stage::SubAdult);
  EXPECT_EQ(g.subAdultThreshold, 0.5f);
}

TEST(GrowthCamera, GuardIsFoundUnderThePlayerFirstAndBadRangesAreRepaired) {
  LogCapture log(false);
  GrowthWorld w;
  // The untagged rig is made first, so creation order cannot explain why the player's guard is
  // chosen.
  RecordingCameraGuard& elsewhere = w.MakeCameraRig("Untagged");
  RecordingCameraGuard& player = w.MakeCameraRig("Player");
  auto [c, g] = w.Make([](CreatureGrowthSystem& g) {
    g.initialClosestDistance = 4;  // not below the normal distance 3
  });
  w.Step(0.05f);  // starts, no growth tick yet
  EXPECT_EQ(g->cameraGuard(), &player);
  EXPECT_EQ(elsewhere.calls, 0);
  EXPECT_TRUE(log.Contains(LogLevel::Warning,
                           "[Growth] initialClosestDistance debe ser menor que initialOriginalDistance. Ajustando..."));
  // The repaired value is 0.3 times the normal distance of 3, and the guard receives it at start,
  // before growth time has advanced.
  EXPECT_FLOAT_EQ(g->initialClosestDistance, 0.9f);
  EXPECT_FLOAT_EQ(player.closest, 0.9f);
  EXPECT_FLOAT_EQ(player.original, 3.0f);
  EXPECT_EQ(g->GetGrowthInfo(),
            "ID: rex-test | Etapa: Bebé | Tiempo: 0.0/60s | Progreso: 0.0% | Cám: 0.9-3.0 | Guardado: cada 1min");
}

TEST(GrowthCamera, WithoutAGuardCameraControlSwitchesOff) {
  LogCapture log(false);
  GrowthWorld w;
  auto [c, g] = w.Make();
  w.Steps(3);
  EXPECT_TRUE(log.Contains(
      LogLevel::Warning,
      "[Growth] No se pudo encontrar el script ProtectCameraFromWallClip. Control de cámara deshabilitado."));
  EXPECT_FALSE(g->enableCameraControl);
  EXPECT_GT(g->currentTimeSeconds, 0);  // growth goes on
  // Saving explicitly first makes the missing key meaningful: camera distances are left out while
  // camera control is off.
  g->SaveProgressManually();
  EXPECT_FALSE(w.prefs().HasKey("CreatureGrowth_rex-test_ClosestDistance"));
  EXPECT_EQ(g->GetStageString(), "Bebé");
}

TEST(GrowthStart, MissingCreatureSwitchesTheComponentOff) {
  LogCapture log(false);
  GrowthWorld w;
  GameObject& o = w.engine().CreateGameObject("Lonely");
  // The object has no species controller beside the component, so the search at start finds
  // nothing.
  CreatureGrowthSystem& g = o.AddComponent<CreatureGrowthSystem>();
  g.creatureUniqueID = "lonely";
  w.Steps(3);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "[Growth] No se encontró Creature! Asigna manualmente en el Inspector."));
  EXPECT_FALSE(g.enabled());
  EXPECT_EQ(g.currentTimeSeconds, 0.0f);
  g.AssignCreature();
  EXPECT_TRUE(log.Contains(LogLevel::Error, "[Growth] No se pudo encontrar Creature en este GameObject"));
  // Losing the application focus must not write progress for a component without a creature.
  w.engine().SetApplicationFocused(false);
  EXPECT_FALSE(w.prefs().HasKey("CreatureGrowth_lonely_TimeSeconds"));
}

}  // namespace
}  // namespace vel::test
