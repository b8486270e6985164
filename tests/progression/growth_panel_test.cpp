// The growth panel of the player's HUD beyond its button: the device language and text
// fallback, the closed panel that keeps its last value, the format, the status and the colours.
#include <gtest/gtest.h>

#include "fixtures/test_world.h"
#include "platform/device/device_module.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "player_world.h"
#include "progression/creature_growth_ui.h"
#include "species/species_controller.h"

namespace vel::test {
namespace {

using Stage = CreatureGrowthSystem::GrowthStage;

// Puts the real CarnLP player into the test world with its panel and growth components at hand.
// The language, the local flag and the caller's changes are all in place before the player is
// activated, and five steps then let the components start.
struct GrowthPanelWorld : PlayerWorld {
  GameObject* player = nullptr;
  CreatureGrowthUI* ui = nullptr;
  CreatureGrowthSystem* growth = nullptr;

  explicit GrowthPanelWorld(std::optional<SystemLanguage> language = std::nullopt,
                            const std::function<void(CreatureGrowthUI&)>& before = {}) {
    DeviceOf(engine).SetLanguageOverride(language);
    BuildTestWorld(engine);
    player = &engine.Instantiate(*engine.resources().Load("CarnLP"), Vector3(200, 60, 150), Quaternion::identity);
    player->GetComponent<SpeciesController>()->isLocalPlayer = true;
    ui = player->GetComponent<CreatureGrowthUI>();
    growth = player->GetComponent<CreatureGrowthSystem>();
    // The last chance to edit the panel's texts before activation, as the empty Spanish case below
    // does.
    if (before) before(*ui);
    player->SetActive(true);
    Steps(5);
  }
  // Growth at `fraction` of the total time.
  void GrowTo(float fraction) {
    growth->SetGrowthTime(growth->totalTimeSeconds * fraction);
    Steps(2);
  }
};

// English stands in at two levels. A device language without texts, here German, turns every
// checked text English, while a single empty translation falls back alone: with the Spanish stage
// name cleared, the title stays Spanish and only "Juvenile" is English.
TEST(GrowthPanel, TheDeviceLanguageAndTheEnglishFallback) {
  struct Case {
    SystemLanguage device;
    bool emptySpanish;
    std::string title, juvenile;
  };
  const Case cases[] = {
      {SystemLanguage::German, false, "Growth Stage", "Juvenile"},
      {SystemLanguage::Spanish, false, "Etapa de Crecimiento", "Juvenil"},
      {SystemLanguage::Spanish, true, "Etapa de Crecimiento", "Juvenile"},
      {SystemLanguage::Russian, false, "Стадия Роста", "Молодой"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToString(c.device) + (c.emptySpanish ? " (empty Spanish text)" : ""));
    GrowthPanelWorld w(c.device, [&](CreatureGrowthUI& ui) {
      if (c.emptySpanish) ui.juvenileStageLocalizedText.spanish.clear();
    });
    w.GrowTo(0.5f);
    w.ui->OpenGrowthPanel();
    EXPECT_EQ(w.ui->panelTitleText->text, c.title);
    // Only the stage name and its line break are compared, because the percentage on the next line
    // depends on the exact growth time.
    EXPECT_EQ(w.ui->progressText->text.substr(0, c.juvenile.size() + 1), c.juvenile + "\n");
  }
}

TEST(GrowthPanel, AClosedPanelKeepsItsLastValueAndOpensOnTheCurrentOne) {
  GrowthPanelWorld w(SystemLanguage::English);
  w.ui->OpenGrowthPanel();
  w.ui->CloseGrowthPanel();
  const std::string before = w.ui->progressText->text;
  const float fill = w.ui->progressFillImage->fillAmount();
  w.GrowTo(0.5f);
  // 60 frames of 0.02 s make 1.2 s, so an unchanged text means the refresh was skipped, not that
  // it had yet to come due.
  for (int i = 0; i < 60; ++i) w.engine.Step(0.02f);  // over two refresh intervals
  EXPECT_EQ(w.ui->progressText->text, before);
  EXPECT_FLOAT_EQ(w.ui->progressFillImage->fillAmount(), fill);
  // Opening must refresh at once: no frame runs between this call and the checks.
  w.ui->OpenGrowthPanel();
  EXPECT_NE(w.ui->progressText->text, before);
  EXPECT_NEAR(w.ui->progressFillImage->fillAmount(), w.growth->growthProgress, 1e-6);
}

TEST(GrowthPanel, TheTextStatusAndBarColourFollowTheStage) {
  GrowthPanelWorld w(SystemLanguage::English);
  w.ui->OpenGrowthPanel();
  // Stage and progress are set by hand and no frame follows, so growth cannot recompute them
  // before the panel reads them. 0.3746 is 37.46 %, which rounds to 37.5 at one decimal.
  w.growth->currentStage = Stage::Juvenile;
  w.growth->growthProgress = 0.3746f;
  w.ui->ForceUpdateUI();
  EXPECT_EQ(w.ui->progressText->text, "Juvenile\n37.5%");
  EXPECT_EQ(w.ui->GetUIStatus(), "Panel: Abierto | Progreso: 37.5% | Etapa: Juvenile");
  w.ui->CloseGrowthPanel();
  // The first 14 characters are exactly "Panel: Cerrado"; progress and stage come after them.
  EXPECT_EQ(w.ui->GetUIStatus().substr(0, 14), "Panel: Cerrado");

  const std::pair<Stage, Color> colours[] = {{Stage::Baby, Color(0, 1, 0, 1)},
                                             {Stage::Juvenile, Color(1, 235.0f / 255, 4.0f / 255, 1)},
                                             {Stage::SubAdult, Color(0, 1, 1, 1)},
                                             {Stage::Adult, Color(1, 0, 0, 1)}};
  // The stage is changed directly and the colour method called directly, so the panel may stay
  // closed here.
  for (const auto& [stage, colour] : colours) {
    w.growth->currentStage = stage;
    w.ui->UpdateProgressBarColorByStage();
    EXPECT_EQ(w.ui->progressFillImage->color, colour) << ToString(stage);
  }
  // A colour set by hand replaces the stage colour, alpha included.
  w.ui->SetProgressBarColor(0.2f, 0.3f, 0.4f, 0.5f);
  EXPECT_EQ(w.ui->progressFillImage->color, Color(0.2f, 0.3f, 0.4f, 0.5f));
}

}  // namespace
}  // namespace vel::test
