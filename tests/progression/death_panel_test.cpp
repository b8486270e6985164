// The death panel the player kit puts on every player dinosaur: the local creature's death
// pauses growth and opens it; leaving asks first, deletes the growth save and loads the menu
// after a countdown in real time, also while the game's time scale is 0.
#include <gtest/gtest.h>

#include <string>

#include "backend/local_stores.h"
#include "fixtures/game_modules.h"
#include "growth_fixture.h"
#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_module.h"
#include "progression/death_panel_manager.h"
#include "species/species_controller.h"

namespace vel::test {
namespace {

class DeathPanelTest : public ::testing::Test {
protected:
  void SetUp() override {
    EngineSettings settings;
    settings.assetRoot = std::filesystem::path(VELDARRA_SOURCE_DIR) / "assets";
    engine = std::make_unique<Engine>(settings);
    RegisterGameModules(*engine, dir.path());
  }

  // The player's dinosaur as a spawner makes it: from its template, marked local, then shown.
  DeathPanelManager& Spawn(bool local = true) {
    const GameObject* t = engine->resources().Load("CarnLP");
    EXPECT_NE(t, nullptr) << engine->resources().lastError();
    GameObject& player = engine->Instantiate(*t, Vector3(0, 200, 0), Quaternion::identity);
    creature = player.GetComponent<SpeciesController>();
    growth = player.GetComponent<CreatureGrowthSystem>();
    creature->isLocalPlayer = local;
    player.SetActive(true);
    Frames(3);
    return *player.GetComponent<DeathPanelManager>();
  }
  void Frames(int n, float dt = 0.05f) {
    for (int i = 0; i < n; ++i) engine->Step(dt);
  }
  void Kill() {
    creature->health = 0;
    creature->isDead = true;
    Frames(1);
  }
  void Click(Button* b) {
    ASSERT_NE(b, nullptr);
    UIModule& ui = *engine->GetModule<UIModule>();
    ASSERT_TRUE(ui.Tap(b->gameObject()));
    for (int i = 0; i < 20 && ui.tapPending(); ++i) Frames(1);
    ASSERT_FALSE(ui.tapPending());
  }
  bool HasSave() { return engine->GetModule<LocalStores>()->prefs().HasKey(growth->GetSaveKey("TimeSeconds")); }
  static std::string Label(const Ref<Text>& t) { return t ? t->text : "<none>"; }

  ScratchDir dir;
  LogCapture log{false};
  std::unique_ptr<Engine> engine;
  Creature* creature = nullptr;
  CreatureGrowthSystem* growth = nullptr;
};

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
