// Growth kept on the device: the saved fields, reloading with growth for the time away, the
// triggers of a save, and that automatic saves never undo a save or deletion made by hand
// while growth is off.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <regex>

#include "growth_fixture.h"
#include "platform/device/date_time.h"
#include "platform/log/log.h"

namespace vel::test {
namespace {

using std::chrono::hours;
using std::chrono::seconds;

// The middle part is the id that GrowthWorld::Make gives its creatures, so both must change
// together.
std::string Key(const std::string& field) { return "CreatureGrowth_rex-test_" + field; }

// The complete set of saved fields. One test expects each of them after a save, another expects
// none after a deletion, so a field added to the save belongs here too.
constexpr const char* kAllFields[] = {
    "TimeSeconds",           "Stage",
    "HealthPercentage",      "LastSaveTime",
    "LastSaveDate",          "TotalGrowthTime",
    "JuvenileThreshold",     "SubAdultThreshold",
    "AdultThreshold",        "ClosestDistance",
    "OriginalDistance",      "InitialClosestDistance",
    "FinalClosestDistance",  "InitialOriginalDistance",
    "FinalOriginalDistance",
};

// A creature saved at 30 growth seconds (Juvenile with the defaults), then the game ended.
void SaveAtThirtySeconds(GrowthWorld& w, float totalMinutes = 1) {
  auto [c, g] = w.Make([&](CreatureGrowthSystem& g) { g.totalGrowthTimeMinutes = totalMinutes; });
  w.Step();
  // With a total of one minute this is 30 / 60 = 0.5, past the Juvenile threshold of 0.4. With 60
  // minutes it is under 1 % and the creature stays a Baby.
  g->SetGrowthTime(30);
  w.Restart();
}

// A full round trip: the first half checks the stored values, the second builds a new creature in
// a new engine and expects the same state back.
TEST(GrowthSaves, SaveWritesEveryFieldAndReloadRestoresTheCreature) {
  LogCapture log(false);
  GrowthWorld w;
  w.MakeCameraRig();
  {
    // The scope ends before the restart because c and g point into the engine that Restart
    // destroys.
    auto [c, g] = w.Make();
    w.Step();
    g->SetGrowthTime(30);
    // Half of the Juvenile maximum of 75, so the saved fraction is 0.5 and the reloaded health
    // 37.5.
    c->Hurt(37.5f);
    g->SaveProgressManually();

    PlayerPrefs& p = w.prefs();
    for (const char* field : kAllFields) EXPECT_TRUE(p.HasKey(Key(field))) << field;
    EXPECT_EQ(p.GetFloat(Key("TimeSeconds")), 30.0f);
    EXPECT_EQ(p.GetInt(Key("Stage")), 1);
    EXPECT_FLOAT_EQ(p.GetFloat(Key("HealthPercentage")), 0.5f);
    // No frame runs between the manual save and this check, so the engine's real time is still the
    // one that was saved.
    EXPECT_FLOAT_EQ(p.GetFloat(Key("LastSaveTime")), float(w.engine().time().realtimeSinceStartup));
    const std::string date = p.GetString(Key("LastSaveDate"));
    EXPECT_EQ(date, std::to_string(ToLocalDateBinary(w.now())));
    ASSERT_FALSE(date.empty());
    EXPECT_EQ(date[0], '-');  // marked as a local date
    EXPECT_EQ(FromDateBinary(std::stoll(date)), w.now());
    EXPECT_EQ(p.GetFloat(Key("TotalGrowthTime")), 1.0f);
    EXPECT_EQ(p.GetFloat(Key("JuvenileThreshold")), 0.4f);
    EXPECT_EQ(p.GetFloat(Key("SubAdultThreshold")), 0.75f);
    EXPECT_EQ(p.GetFloat(Key("AdultThreshold")), 1.0f);
    // Camera distances follow progress linearly: at 0.5 the closest is 0.3 + 0.5 * (0.8 - 0.3) =
    // 0.55 and the original 3 + 0.5 * (7 - 3) = 5.
    EXPECT_FLOAT_EQ(p.GetFloat(Key("ClosestDistance")), 0.55f);
    EXPECT_FLOAT_EQ(p.GetFloat(Key("OriginalDistance")), 5.0f);
    EXPECT_EQ(p.GetFloat(Key("InitialClosestDistance")), 0.3f);
    EXPECT_EQ(p.GetFloat(Key("FinalClosestDistance")), 0.8f);
    EXPECT_EQ(p.GetFloat(Key("InitialOriginalDistance")), 3.0f);
    EXPECT_EQ(p.GetFloat(Key("FinalOriginalDistance")), 7.0f);
    EXPECT_EQ(g->GetSaveStats(), "Guardado: Existe | Cámara: Sí | Último: hace 0.0s | Intervalo: 1min");
  }

  w.Restart();
  RecordingCameraGuard& guard = w.MakeCameraRig();
  auto [c, g] = w.Make([](CreatureGrowthSystem& g) {
    g.finalOriginalDistance = 9;  // the saved camera ranges win over the template's
  });
  w.Step(0.05f);
  EXPECT_EQ(g->currentTimeSeconds, 30.0f);
  EXPECT_FLOAT_EQ(g->growthProgress, 0.5f);
  EXPECT_EQ(g->currentStage, Stage::Juvenile);
  EXPECT_FLOAT_EQ(c->health, 37.5f);
  EXPECT_EQ(g->currentMaxHealth, 75);
  EXPECT_FLOAT_EQ(c->size, 0.9f);
  EXPECT_EQ(g->finalOriginalDistance, 7.0f);
  EXPECT_FLOAT_EQ(guard.original, 5.0f);
  EXPECT_FALSE(g->hasLoadedFromSave);  // consumed by the first stage stats
}

// Time away counts at 0.3 of normal speed, and only once it reaches about a minute. 61 s give 30 +
// 18.3 = 48.3 of 60 s, or 0.805, which is past the SubAdult threshold of 0.75. Ten hours would add
// 10800 s and are capped at the total of 3600. A clock moved back adds nothing and takes nothing
// away.
TEST(GrowthSaves, OfflineGrowthAtReload) {
  struct Case {
    const char* name;
    seconds away;
    float totalMinutes;
    bool offline;
    float wantTime;
    Stage wantStage;
  };
  const Case cases[] = {
      {"59 s away", seconds{59}, 1, true, 30, Stage::Juvenile},
      {"61 s away", seconds{61}, 1, true, 30 + 0.3f * 61, Stage::SubAdult},
      {"61 s away, offline growth off", seconds{61}, 1, false, 30, Stage::Juvenile},
      {"10 h away", hours{10}, 60, true, 3600, Stage::Adult},
      {"clock moved back", -hours{1}, 1, true, 30, Stage::Juvenile},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    LogCapture log(false);
    GrowthWorld w;
    SaveAtThirtySeconds(w, k.totalMinutes);
    w.Advance(k.away);
    auto [c, g] = w.Make([&](CreatureGrowthSystem& g) {
      g.totalGrowthTimeMinutes = k.totalMinutes;
      g.enableOfflineGrowth = k.offline;
    });
    w.Step(0.05f);
    EXPECT_FLOAT_EQ(g->currentTimeSeconds, k.wantTime);
    EXPECT_EQ(g->currentStage, k.wantStage);
    // A stage reached while away is a stage change at start: saved at once.
    EXPECT_EQ(w.prefs().GetInt(Key("Stage")), int(k.wantStage));
  }
}

TEST(GrowthSaves, UnreadableDateOnlyDisablesOfflineGrowth) {
  LogCapture log(false);
  GrowthWorld w;
  SaveAtThirtySeconds(w);
  w.Advance(hours{1});
  // The text is not a number, so the time away cannot be worked out. With a readable date the hour
  // would have grown the creature to its full 60 s; here the rest of the save must still load.
  w.prefs().SetString(Key("LastSaveDate"), "yesterday");
  auto [c, g] = w.Make();
  w.Step(0.05f);
  EXPECT_TRUE(log.ContainsSubstring(LogLevel::Warning, "[Growth] Error calculando tiempo offline: "));
  EXPECT_EQ(g->currentTimeSeconds, 30.0f);
  EXPECT_EQ(g->currentStage, Stage::Juvenile);
}

TEST(GrowthSaves, ChangedTotalTimeKeepsTheProgressFraction) {
  struct Case {
    float savedMinutes, nowMinutes, wantTime;
    bool warned;
  };
  // Going from 1 to 2 minutes keeps the fraction: 30 / 60 = 0.5, and half of 120 s is 60. A
  // difference of 0.05 minutes is too small to count, so the seconds stay as they are. A saved
  // total of 0 gives no fraction to scale by; the seconds are kept, with the warning, and progress
  // must remain finite.
  const Case cases[] = {{1, 2, 60, true}, {1, 1.05f, 30, false}, {0, 1, 30, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.savedMinutes << " -> " << k.nowMinutes);
    LogCapture log(false);
    GrowthWorld w;
    SaveAtThirtySeconds(w);
    w.prefs().SetFloat(Key("TotalGrowthTime"), k.savedMinutes);
    auto [c, g] = w.Make([&](CreatureGrowthSystem& g) { g.totalGrowthTimeMinutes = k.nowMinutes; });
    w.Step(0.05f);
    EXPECT_FLOAT_EQ(g->currentTimeSeconds, k.wantTime);
    EXPECT_TRUE(std::isfinite(g->growthProgress));
    EXPECT_EQ(log.ContainsSubstring(LogLevel::Warning, "[Growth] El tiempo total de crecimiento cambió de "), k.warned);
  }
  LogCapture log(false);
  GrowthWorld w;
  SaveAtThirtySeconds(w);
  auto [c, g] = w.Make([](CreatureGrowthSystem& g) { g.totalGrowthTimeMinutes = 2; });
  w.Step(0.05f);
  EXPECT_TRUE(log.Contains(LogLevel::Warning,
                           "[Growth] El tiempo total de crecimiento cambió de 1 a 2 minutos. Ajustando progreso..."));
  EXPECT_FLOAT_EQ(g->growthProgress, 0.5f);
}

TEST(GrowthSaves, SavedHealthFractionAndThresholdsApplyAtReload) {
  struct Case {
    float savedFraction, wantHealth;
  };
  // A saved fraction of 0 brings the creature back at full health instead of dead, and one above 1
  // is cut to the Juvenile maximum of 75.
  const Case cases[] = {{0, 75}, {0.5f, 37.5f}, {1, 75}, {1.7f, 75}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.savedFraction);
    LogCapture log(false);
    GrowthWorld w;
    SaveAtThirtySeconds(w);
    w.prefs().SetFloat(Key("HealthPercentage"), k.savedFraction);
    auto [c, g] = w.Make([](CreatureGrowthSystem& g) {
      // Thresholds changed in the template after the save do not apply to this creature.
      g.juvenileThreshold = 0.6f;
      g.subAdultThreshold = 0.8f;
      g.adultThreshold = 0.9f;
    });
    w.Step(0.05f);
    EXPECT_EQ(g->juvenileThreshold, 0.4f);
    // Progress is 0.5: Juvenile by the saved threshold of 0.4, but it would be Baby by the
    // template's 0.6.
    EXPECT_EQ(g->currentStage, Stage::Juvenile);
    EXPECT_FLOAT_EQ(c->health, k.wantHealth);
  }
}

TEST(GrowthSaves, DamagedSaveIsRefusedWhole) {
  LogCapture log(false);
  GrowthWorld w;
  SaveAtThirtySeconds(w);
  w.prefs().SetFloat(Key("TimeSeconds"), std::numeric_limits<float>::infinity());
  // A valid value that differs from the default of 0.4. If loading took fields one by one before
  // finding the infinite time, this one would show up in the creature.
  w.prefs().SetFloat(Key("JuvenileThreshold"), 0.1f);
  auto [c, g] = w.Make();
  w.Step(0.05f);
  EXPECT_TRUE(log.ContainsSubstring(LogLevel::Error, "[Growth] Error al cargar progreso: "));
  EXPECT_EQ(g->currentTimeSeconds, 0.0f);
  EXPECT_EQ(g->juvenileThreshold, 0.4f);  // nothing of the bad save was taken
  EXPECT_EQ(g->currentStage, Stage::Baby);
}

TEST(GrowthSaves, TimedSaveComesEveryIntervalOfGameTime) {
  LogCapture log(false);
  GrowthWorld w;
  // A long total keeps other saves out of the way: Juvenile begins at 0.4 * 600 = 240 s, so no
  // stage change can save within this test.
  w.Make([](CreatureGrowthSystem& g) { g.totalGrowthTimeMinutes = 10; });
  // 59 s of game time, just short of the one minute interval.
  w.Steps(590);
  EXPECT_FALSE(w.prefs().HasKey(Key("TimeSeconds")));
  w.engine().time().timeScale = 0;  // a paused game pauses the timer
  // 20 s of real time, enough to pass the interval if the timer ran on it.
  w.Steps(200);
  EXPECT_FALSE(w.prefs().HasKey(Key("TimeSeconds")));
  w.engine().time().timeScale = 1;
  // Two more game seconds take the timer past 60. The saved time may be off by about one frame of
  // 0.1 s, hence the tolerance below.
  w.Steps(20);
  ASSERT_TRUE(w.prefs().HasKey(Key("TimeSeconds")));
  EXPECT_NEAR(w.prefs().GetFloat(Key("TimeSeconds")), 60.0f, 0.11f);
}

TEST(GrowthSaves, DestructionSavesOnlyWhileGrowthIsOn) {
  for (bool on : {true, false}) {
    SCOPED_TRACE(on);
    LogCapture log(false);
    GrowthWorld w;
    auto [c, g] = w.Make();
    w.Steps(5);
    // Set just before destruction, so the flag's value at that moment decides whether the save is
    // written.
    g->enableGrowthSystem = on;
    w.engine().Destroy(&g->gameObject());
    w.Step();
    EXPECT_EQ(w.prefs().HasKey(Key("TimeSeconds")), on);
  }
}

// The opposite transitions, gaining focus and pausing, must write nothing; that is checked first
// so that the later save can only come from losing focus or resuming.
TEST(GrowthSaves, FocusLossAndResumeSaveEvenWithGrowthOff) {
  for (bool focusLoss : {true, false}) {
    SCOPED_TRACE(focusLoss ? "focus loss" : "resume");
    LogCapture log(false);
    GrowthWorld w;
    auto [c, g] = w.Make();
    w.Steps(5);
    g->enableGrowthSystem = false;  // the creature died; nothing was decided yet
    if (focusLoss) {
      w.engine().SetApplicationFocused(true);
      EXPECT_FALSE(w.prefs().HasKey(Key("TimeSeconds")));
      w.engine().SetApplicationFocused(false);
    } else {
      w.engine().SetApplicationPaused(true);
      EXPECT_FALSE(w.prefs().HasKey(Key("TimeSeconds")));
      w.engine().SetApplicationPaused(false);
    }
    // Five steps of 0.1 s were grown before growth was switched off.
    EXPECT_NEAR(w.prefs().GetFloat(Key("TimeSeconds")), 0.5f, 1e-4f);
  }
}

// Everything that saves by itself: the app leaving and coming back, a timed save already
// waiting, and the end of the game.
void RunAutomaticSaveTriggers(GrowthWorld& w) {
  w.engine().SetApplicationPaused(true);
  w.engine().SetApplicationFocused(false);
  w.engine().SetApplicationPaused(false);
  w.engine().SetApplicationFocused(true);
  // 70 s of game time, longer than the one minute save interval.
  w.Steps(700);
}

TEST(GrowthSaves, AutomaticSavesDoNotOverwriteAHalfSaveMadeWhileGrowthIsOff) {
  LogCapture log(false);
  GrowthWorld w;
  {
    auto [c, g] = w.Make();
    w.Step();
    // 50 / 60 is about 0.83, SubAdult. Half of it is 25 s at about 0.42, still above 0.4, which is
    // why the halved save is marked Juvenile.
    g->SetGrowthTime(50);
    ASSERT_EQ(g->currentStage, Stage::SubAdult);
    // What the death panel does to keep half of the growth.
    g->enableGrowthSystem = false;
    const float time = g->currentTimeSeconds, progress = g->growthProgress;
    const Stage stage = g->currentStage;
    g->currentTimeSeconds = time / 2;
    g->growthProgress = progress / 2;
    g->currentStage = Stage::Juvenile;
    // A manual save works with growth off, and it also holds back the automatic ones from here on.
    g->SaveProgressManually();
    // The live values go back to the full 50 s, so an automatic save that slipped through would
    // replace the stored 25 and be noticed.
    g->currentTimeSeconds = time;
    g->growthProgress = progress;
    g->currentStage = stage;
    EXPECT_TRUE(g->automaticSavesHeld());

    RunAutomaticSaveTriggers(w);
    EXPECT_EQ(w.prefs().GetFloat(Key("TimeSeconds")), 25.0f);
  }
  w.Restart();
  // Restart destroyed the creature, which is one more automatic trigger. No new creature is made,
  // so this reads what is on the device.
  EXPECT_EQ(w.prefs().GetFloat(Key("TimeSeconds")), 25.0f);
  EXPECT_EQ(w.prefs().GetInt(Key("Stage")), 1);
}

TEST(GrowthSaves, AutomaticSavesDoNotUndoADeletionMadeWhileGrowthIsOff) {
  LogCapture log(false);
  GrowthWorld w;
  auto [c, g] = w.Make();
  w.Step();
  // Makes sure there is a save to delete, since crossing into a new stage saves at once.
  g->SetGrowthTime(50);
  g->enableGrowthSystem = false;
  g->DeleteSaveDataManually();
  RunAutomaticSaveTriggers(w);
  for (const char* field : kAllFields) EXPECT_FALSE(w.prefs().HasKey(Key(field))) << field;

  // Switched back on, growth saves for itself again.
  g->enableGrowthSystem = true;
  EXPECT_FALSE(g->automaticSavesHeld());
  // The hold is gone, so losing focus writes a save again, even though the last one was deleted by
  // hand.
  w.engine().SetApplicationFocused(false);
  EXPECT_TRUE(w.prefs().HasKey(Key("TimeSeconds")));
  g->enableGrowthSystem = false;
  EXPECT_FALSE(g->automaticSavesHeld());  // only a new manual change holds them again
}

// A creature without an id gets one made from its object name, without "(Clone)", and a number
// that may be negative. It is stored under a key built from the same name, so the next run finds
// the same growth.
TEST(GrowthSaves, GeneratedGrowthIdIsKeptForTheNextRun) {
  LogCapture log(false);
  GrowthWorld w;
  std::string id;
  {
    auto [c, g] = w.Make([](CreatureGrowthSystem& g) { g.creatureUniqueID.clear(); }, "RaptorLP(Clone)");
    w.Step();
    id = g->creatureUniqueID;
    EXPECT_TRUE(std::regex_match(id, std::regex("RaptorLP_-?[0-9]+"))) << id;
    EXPECT_EQ(w.prefs().GetString(CreatureGrowthSystem::GeneratedIdKey("RaptorLP(Clone)")), id);
    EXPECT_EQ(CreatureGrowthSystem::GeneratedIdKey("RaptorLP(Clone)"), "CreatureGrowthGeneratedID_RaptorLP");
    // Each call makes a different id, so the same id after the restart can only come from the
    // preferences.
    EXPECT_NE(g->GenerateUniqueID(), id);
    // Reaching Juvenile saves the growth under the generated id, which gives the second run
    // something to find.
    g->SetGrowthTime(30);
  }
  w.Restart();
  auto [c, g] = w.Make([](CreatureGrowthSystem& g) { g.creatureUniqueID.clear(); }, "RaptorLP(Clone)");
  w.Step(0.05f);
  EXPECT_EQ(g->creatureUniqueID, id);
  EXPECT_EQ(g->currentTimeSeconds, 30.0f);
  EXPECT_TRUE(w.prefs().HasKey("CreatureGrowth_" + id + "_TimeSeconds"));
}

}  // namespace
}  // namespace vel::test
