// The death panel the player kit puts on every player dinosaur: the local creature's death
// pauses growth and opens it; leaving asks first, deletes the growth save and loads the menu
// after a countdown in real time, also while the game's time scale is 0.
#include <gtest/gtest.h>

#include <string>

#include "death_panel_fixture.h"

namespace vel::test {
namespace {

using DeathPanelTest = DeathPanelFixture;

TEST_F(DeathPanelTest, DeathConfirmAndARealTimeCountdownToTheMenuAtTimeScaleZero) {
  DeathPanelManager& panel = Spawn();
  ASSERT_TRUE(panel.enabled());
  ASSERT_TRUE(panel.deathPanel);
  EXPECT_FALSE(panel.deathPanel->activeSelf());
  growth->SetGrowthTime(0.9f * growth->totalTimeSeconds);  // also saves
  ASSERT_TRUE(HasSave());
  engine->time().timeScale = 0;  // as while an ad is on screen

  Kill();
  EXPECT_TRUE(panel.deathPanel->activeSelf());
  EXPECT_FALSE(growth->enableGrowthSystem);
  EXPECT_EQ(Label(panel.deathPanelTitleComponent), "You Have Died");
  EXPECT_EQ(Label(panel.currentProgressText), "Current Progress: 90.0% (Sub-Adult)");
  EXPECT_EQ(Label(panel.savePreviewText), "Will be saved: 45.0% (Juvenile)");
  EXPECT_EQ(Label(panel.exitButtonTextComponent), "Exit to Menu");

  // Leaving asks first; cancelling keeps the save and the buttons.
  Click(panel.exitToMenuButton.get());
  EXPECT_TRUE(panel.confirmExitPanel->activeSelf());
  EXPECT_EQ(Label(panel.warningText), "WARNING! If you exit without saving, you will lose ALL growth progress.");
  Click(panel.cancelExitButton.get());
  EXPECT_FALSE(panel.confirmExitPanel->activeSelf());
  EXPECT_FALSE(panel.IsExiting());
  EXPECT_TRUE(HasSave());

  Click(panel.exitToMenuButton.get());
  Click(panel.confirmExitButton.get());
  EXPECT_TRUE(panel.IsExiting());
  EXPECT_FALSE(HasSave());
  EXPECT_FALSE(panel.exitToMenuButton->interactable());
  EXPECT_FALSE(panel.confirmExitButton->interactable());
  EXPECT_EQ(Label(panel.exitButtonTextComponent), "Exiting in 3s...");
  const std::string game = engine->sceneManager().activeSceneName();

  // Real seconds with the game stopped: 3, 2, 1, then the exiting text for half a second.
  Frames(20);  // 1 s
  EXPECT_EQ(Label(panel.exitButtonTextComponent), "Exiting in 2s...");
  Frames(20);
  EXPECT_EQ(Label(panel.exitButtonTextComponent), "Exiting in 1s...");
  Frames(20);
  EXPECT_EQ(Label(panel.exitButtonTextComponent), "Exiting...");
  EXPECT_EQ(engine->sceneManager().activeSceneName(), game);
  Frames(12);
  EXPECT_EQ(engine->sceneManager().activeSceneName(), "MenuScene");
  EXPECT_FALSE(engine->quitRequested());
  // Growth was off when the dinosaur went away: nothing wrote the save back.
  EXPECT_FALSE(engine->GetModule<LocalStores>()->prefs().HasKey("CreatureGrowth_CarnLP_TimeSeconds"));
}

TEST_F(DeathPanelTest, AMenuThatCannotLoadQuitsTheApplication) {
  DeathPanelManager& panel = Spawn();
  panel.menuSceneName = "NoSuchMenu";
  panel.confirmExitPanel = nullptr;  // without a confirmation the first click leaves
  Kill();
  Click(panel.exitToMenuButton.get());
  EXPECT_TRUE(panel.IsExiting());
  Frames(80);
  EXPECT_TRUE(engine->quitRequested());
  EXPECT_EQ(engine->exitCode(), 1);
}

TEST_F(DeathPanelTest, OnlyTheLocalPlayersCreatureHasAPanel) {
  DeathPanelManager& panel = Spawn(false);
  EXPECT_FALSE(panel.enabled());
  Kill();
  Frames(3);
  EXPECT_FALSE(panel.deathPanel->activeSelf());
  EXPECT_TRUE(growth->enableGrowthSystem);
}

TEST_F(DeathPanelTest, ProgressTextsFollowTheLanguageAndTheFixedPreviewThresholds) {
  struct Case {
    float progress;
    SupportedLanguage language;
    const char* current;
    const char* preview;
  };
  const Case cases[] = {
      {1.0f, SupportedLanguage::English, "Current Progress: 100.0% (Adult)", "Will be saved: 50.0% (Juvenile)"},
      {0.7f, SupportedLanguage::Spanish, "Progreso Actual: 70.0% (Juvenil)", "Se guardará: 35.0% (Bebé)"},
      {0.9f, SupportedLanguage::Russian, "Текущий Прогресс: 90.0% (Полувзрослый)",
       "Будет сохранено: 45.0% (Подросток)"},
      {0.5f, SupportedLanguage::Portuguese, "Progresso Atual: 50.0% (Juvenil)", "Será salvo: 25.0% (Bebê)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.current);
    DeathPanelManager& panel = Spawn();
    engine->time().timeScale = 0;
    growth->SetGrowthTime(c.progress * growth->totalTimeSeconds);
    Kill();
    // Changed after death: the texts are rewritten in the new language.
    panel.SetLanguage(c.language);
    EXPECT_EQ(Label(panel.currentProgressText), c.current);
    EXPECT_EQ(Label(panel.savePreviewText), c.preview);
    engine->time().timeScale = 1;
    engine->Destroy(&panel.gameObject());
    Frames(1);
  }
}

}  // namespace
}  // namespace vel::test
