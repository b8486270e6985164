// The death panel's rewarded ad on the real player template: one ad kept loaded, load retries
// and time-outs, the save button following the ad, and the growth save of half the growth that
// only the ad's reward pays for. Ads are scripted per test on the simulated service.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "death_panel_fixture.h"

namespace vel::test {
namespace {

const Color kWhite{1, 1, 1, 1};
const Color kGreen{0, 1, 0, 1};
const Color kRed{1, 0, 0, 1};
constexpr const char* kFailed = "Failed to load ad. Please try again.";

class DeathPanelAdTest : public DeathPanelFixture {
protected:
  // Spawned, the first ad loaded (a second on the real clock), grown to `progress`, killed.
  DeathPanelManager& DeadWithAnAd(float progress = 0.8f) {
    DeathPanelManager& panel = Spawn();
    Run(1.2);
    EXPECT_TRUE(panel.IsAdReady());
    growth->SetGrowthTime(progress * growth->totalTimeSeconds);
    Kill();
    return panel;
  }
  // By the key of the dinosaur's growth id, which outlives the dinosaur.
  float SavedTime() { return prefs().GetFloat("CreatureGrowth_CarnLP_TimeSeconds", -1); }
  int SavedStage() { return prefs().GetInt("CreatureGrowth_CarnLP_Stage", -1); }
};

TEST_F(DeathPanelAdTest, AWatchedAdSavesHalfTheGrowthAndTheDinosaurComesBackWithIt) {
  DeathPanelManager& panel = Spawn();
  ASSERT_TRUE(ads->requestConfiguration().has_value());
  EXPECT_TRUE(ads->configuredBeforeInitialize());
  EXPECT_EQ(ads->requestConfiguration()->testDeviceIds, std::vector<std::string>{"ABCDEF012345"});
  EXPECT_EQ(Label(panel.saveButtonTextComponent), "Loading Ad...");
  Run(1.2);
  ASSERT_TRUE(panel.IsAdReady());
  ASSERT_EQ(growth->GetSaveKey("TimeSeconds"), "CreatureGrowth_CarnLP_TimeSeconds");
  growth->SetGrowthTime(0.8f * growth->totalTimeSeconds);
  const float liveTime = growth->currentTimeSeconds;
  Kill();
  EXPECT_EQ(ads->loadCalls(), 1) << "the ad loaded at start serves the death";
  EXPECT_EQ(Label(panel.saveButtonTextComponent), "Watch Ad - Save Growth (50%)");
  EXPECT_TRUE(panel.saveGrowthButton->interactable());
  EXPECT_EQ(panel.saveGrowthButton->colors.normalColor, kWhite);

  engine->time().timeScale = 0.5f;  // the game's own slow motion comes back after the ad
  ads->ScriptShow(ShowScript::RewardBeforeClose(2, 0.5));
  Click(panel.saveGrowthButton.get());
  Run(0.3);
  EXPECT_TRUE(panel.IsAdCurrentlyShowing());
  EXPECT_EQ(engine->time().timeScale, 0.0f);
  Run(1.9);  // the reward
  EXPECT_TRUE(panel.HasWatchedAd());
  EXPECT_EQ(Label(panel.adStatusText), "Ad completed! Saving your progress...");
  EXPECT_FALSE(panel.HasGrowthSaved());
  Run(1.0);  // a real second later, the save
  ASSERT_TRUE(panel.HasGrowthSaved());
  EXPECT_EQ(engine->time().timeScale, 0.5f);
  EXPECT_NEAR(SavedTime(), liveTime * 0.5f, 1e-3);
  EXPECT_EQ(SavedStage(), static_cast<int>(CreatureGrowthSystem::GrowthStage::Juvenile));
  EXPECT_FLOAT_EQ(growth->currentTimeSeconds, liveTime) << "the live values are put back";
  EXPECT_NEAR(growth->growthProgress, 0.8f, 1e-4);
  EXPECT_EQ(growth->currentStage, CreatureGrowthSystem::GrowthStage::SubAdult);
  EXPECT_FALSE(panel.saveGrowthButton->interactable());
  EXPECT_EQ(Label(panel.saveButtonTextComponent), "✓ Growth Saved");
  EXPECT_EQ(panel.saveGrowthButton->colors.normalColor, kGreen);
  EXPECT_EQ(panel.saveGrowthButton->colors.disabledColor, kGreen);
  EXPECT_EQ(Label(panel.exitButtonTextComponent), "Exit to Menu (Progress Saved)");
  EXPECT_FALSE(panel.warningText->gameObject().activeSelf());
  EXPECT_EQ(Label(panel.adStatusText), "");
  panel.HandleSaveGrowthButtonClick();
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "[DEATH] Ya se guardó el progreso anteriormente"));

  // Leaving after the save neither asks nor deletes.
  engine->time().timeScale = 1;
  Click(panel.exitToMenuButton.get());
  EXPECT_FALSE(panel.confirmExitPanel->activeSelf());
  EXPECT_TRUE(panel.IsExiting());
  Run(3.7);
  ASSERT_EQ(engine->sceneManager().activeSceneName(), "MenuScene");
  EXPECT_NEAR(SavedTime(), liveTime * 0.5f, 1e-3) << "nothing wrote over the half save on the way out";

  // The same dinosaur played again starts from the half save.
  Spawn();
  EXPECT_NEAR(growth->currentTimeSeconds, liveTime * 0.5f, 0.5) << "and grows on from there";
  EXPECT_NEAR(growth->growthProgress, 0.4f, 1e-3);
  EXPECT_EQ(growth->currentStage, CreatureGrowthSystem::GrowthStage::Juvenile);
}

TEST_F(DeathPanelAdTest, ASavedStageComesFromTheFixedThresholds) {
  DeathPanelManager& panel = DeadWithAnAd(0.79f);
  ads->ScriptShow(ShowScript::RewardBeforeClose(1));
  Click(panel.saveGrowthButton.get());
  Run(2.5);
  ASSERT_TRUE(panel.HasGrowthSaved());
  EXPECT_EQ(SavedStage(), static_cast<int>(CreatureGrowthSystem::GrowthStage::Baby)) << "0.395 is below 0.4";
}

TEST_F(DeathPanelAdTest, ThreeFailedLoadsTurnTheButtonRedAndAClickStartsOver) {
  ads->ScriptLoad(ScriptedAnswer::Error(3, "No fill", 0.5));
  ads->ScriptLoad(ScriptedAnswer::Throws("service down"));
  ads->ScriptLoad(ScriptedAnswer::Never());
  DeathPanelManager& panel = Spawn();
  Kill();  // the load of the start is under way: the death starts none
  Run(0.6);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "[DEATH-AD] Error al cargar anuncio recompensado: No fill"));
  EXPECT_EQ(panel.currentAdRetryCount, 1);
  EXPECT_EQ(Label(panel.saveButtonTextComponent), "Loading Ad...");
  EXPECT_FALSE(panel.saveGrowthButton->interactable());
  EXPECT_EQ(Label(panel.adStatusText), kFailed);
  Run(2.0);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "[DEATH-AD] Excepción al cargar anuncio: service down"));
  EXPECT_EQ(panel.currentAdRetryCount, 2);
  Run(2.1);  // the third load never answers
  EXPECT_TRUE(panel.isAdLoading);
  panel.HandleSaveGrowthButtonClick();  // the player presses the locked button
  EXPECT_EQ(Label(panel.adStatusText), "Loading reward ad, please wait...");
  Run(10);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "[DEATH-AD] Timeout al cargar anuncio"));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "[DEATH-AD] Máximo de reintentos alcanzado"));
  EXPECT_EQ(panel.currentAdRetryCount, 3);
  EXPECT_EQ(ads->loadCalls(), 3);
  EXPECT_EQ(Label(panel.saveButtonTextComponent), "Retry Ad");
  EXPECT_TRUE(panel.saveGrowthButton->interactable());
  EXPECT_EQ(panel.saveGrowthButton->colors.normalColor, kRed);
  Run(5);
  EXPECT_EQ(ads->loadCalls(), 3) << "no more automatic loads";

  Click(panel.saveGrowthButton.get());  // "Retry Ad": the count starts over
  EXPECT_EQ(ads->loadCalls(), 4);
  EXPECT_EQ(panel.currentAdRetryCount, 0);
  EXPECT_EQ(Label(panel.saveButtonTextComponent), "Retry Ad") << "starting a load leaves the button as it was";
  Run(1.2);
  EXPECT_TRUE(panel.IsAdReady());
  EXPECT_EQ(Label(panel.saveButtonTextComponent), "Watch Ad - Save Growth (50%)");
  EXPECT_EQ(panel.saveGrowthButton->colors.normalColor, kWhite);
  EXPECT_EQ(Label(panel.adStatusText), "Ready to watch ad!");
}

TEST_F(DeathPanelAdTest, TheLateAnswerOfATimedOutLoadIsDropped) {
  ads->ScriptLoad(ScriptedAnswer::Success(10.6));
  ads->ScriptLoad(ScriptedAnswer::Never());
  DeathPanelManager& panel = Spawn();
  Run(10.2);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "[DEATH-AD] Timeout al cargar anuncio"));
  EXPECT_EQ(panel.currentAdRetryCount, 1);
  Run(0.6);  // the ad of the timed-out load arrives
  EXPECT_FALSE(panel.IsAdReady());
  EXPECT_EQ(ads->destroyedAds(), 1) << "released at once";
  Run(1.6);  // the retry, two real seconds after the time-out, is not disturbed by it
  EXPECT_EQ(ads->loadCalls(), 2);
  EXPECT_TRUE(panel.isAdLoading);
}

TEST_F(DeathPanelAdTest, AResumeAfterTheAdDoesNotWriteTheFullGrowthOverTheHalfSave) {
  DeathPanelManager& panel = DeadWithAnAd(0.8f);
  const float liveTime = growth->currentTimeSeconds;
  // A full-screen ad that pauses the application and resumes it after paying.
  ShowScript script{{{0, AdStep::Opened},
                     {0.2, AdStep::AppPaused},
                     {1, AdStep::Reward},
                     {3, AdStep::AppResumed},
                     {3, AdStep::Closed}},
                    {},
                    3.0};
  ads->ScriptShow(script);
  Click(panel.saveGrowthButton.get());
  Run(2.3);
  ASSERT_TRUE(panel.HasGrowthSaved());
  Run(2);  // resumed, focus back, closed
  EXPECT_NEAR(SavedTime(), liveTime * 0.5f, 1e-3);
  EXPECT_EQ(engine->time().timeScale, 1.0f);
}

// The ad service contract's show sequences, each against the death panel.
struct Sequence {
  const char* name;
  ShowScript script;
  bool unshowable;                    // F: the loaded ad refuses to show
  double checkAt;                     // seconds after the click
  bool savedAtCheck;                  // the half save was written
  std::optional<std::string> status;  // the status label then
  int reloads;                        // loads started by the click's outcome
  bool onScreenAtCheck;
};

class DeathPanelSequenceTest : public DeathPanelAdTest, public ::testing::WithParamInterface<Sequence> {};

TEST_P(DeathPanelSequenceTest, OnlyTheRewardPaysForTheSave) {
  const Sequence& s = GetParam();
  if (s.unshowable) ads->ScriptLoad(ScriptedAnswer::Unshowable(1));
  DeathPanelManager& panel = DeadWithAnAd();
  const int loadsBefore = ads->loadCalls();
  ads->ScriptShow(s.script);
  Click(panel.saveGrowthButton.get());
  Run(s.checkAt);
  EXPECT_EQ(panel.HasGrowthSaved(), s.savedAtCheck);
  if (s.status) {
    EXPECT_EQ(Label(panel.adStatusText), *s.status);
  }
  EXPECT_EQ(ads->loadCalls() - loadsBefore, s.reloads);
  EXPECT_EQ(ads->adOnScreen(), s.onScreenAtCheck);
  if (s.onScreenAtCheck) {
    EXPECT_EQ(engine->time().timeScale, 0.0f);
  }
  Run(8);
  EXPECT_EQ(panel.HasGrowthSaved(), s.savedAtCheck) << "nothing changes later";
  EXPECT_EQ(engine->time().timeScale, 1.0f);
  if (!s.savedAtCheck) {
    EXPECT_FALSE(HasSave() && SavedTime() < growth->currentTimeSeconds * 0.6f) << "no half save";
    EXPECT_EQ(Label(panel.saveButtonTextComponent), "Watch Ad - Save Growth (50%)") << "a new ad is ready";
  }
}

INSTANTIATE_TEST_SUITE_P(
    AdServiceContract, DeathPanelSequenceTest,
    ::testing::Values(
        Sequence{"A_RewardBeforeClose", ShowScript::RewardBeforeClose(2), false, 3.3, true, "", 0, false},
        Sequence{"B_RewardSoonAfterClose", ShowScript::RewardAfterClose(2, 1), false, 4.3, true, "", 0, false},
        Sequence{"B_RewardLongAfterClose", ShowScript::RewardAfterClose(2, 3), false, 3.9, false, kFailed, 1, false},
        Sequence{"C_EarlyClose", ShowScript::CloseWithoutReward(2), false, 3.9, false, kFailed, 1, false},
        Sequence{"D_StoreVisit", ShowScript::StoreVisit(3.5), false, 5.9, false, kFailed, 1, false},
        Sequence{"E_FailedToOpen", ShowScript::FailToOpen(4, "Ad failed to show"), false, 0.4, false, kFailed, 1,
                 false},
        Sequence{"F_CannotShow", ShowScript::RewardBeforeClose(2), true, 0.3, false, kFailed, 1, false},
        Sequence{"G_RewardWithoutClose", ShowScript::RewardBeforeClose(1, 5), false, 2.3, true, "", 0, true}),
    [](const ::testing::TestParamInfo<Sequence>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vel::test
