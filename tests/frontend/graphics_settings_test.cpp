// The graphics settings: the menu's options panel by clicks, and the level tables on a small
// world with terrains.
#include "frontend/graphics_settings_manager.h"

#include <gtest/gtest.h>

#include "backend/local_stores.h"
#include "fixtures/menu_scene_fixture.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/log/log.h"
#include "platform/physics/terrain.h"
#include "platform/render/render_module.h"
#include "platform/storage/player_prefs.h"
#include "platform/ui/canvas.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_module.h"

namespace vel::test {
namespace {

// Levels travel from stored preferences or the sliders to the engine's render quality, the
// terrains' grass settings and the option texts, and slider changes go back into the preferences.
// The first test drives the loaded menu scene by taps; the others build a bare panel in code with
// AddPanel and ask the manager directly. Either way the order counts: stored keys and wired
// references must be in place before the first frames run, because the expected levels are read
// right after them.
constexpr const char* kNoTerrain = "No se encontraron terrenos en la escena para aplicar configuración de hierba";

class GraphicsSettingsTest : public MenuSceneFixture {
protected:
  // Refers into the current engine's render module. The table test replaces the engine for each
  // row, so fetch this anew instead of keeping the reference.
  QualitySettings& quality() { return engine->GetModule<RenderModule>()->quality; }

  // A panel built from code over `terrains` terrains.
  GraphicsSettingsManager& AddPanel(int terrains,
                                    std::vector<std::string> shadowOptions = {"Desactivado", "Baja", "Media", "Alta"}) {
    // The terrains exist before the first frame, so the levels applied at start reach them; their
    // number is what the log reports as "(Terrenos: 2)".
    for (int i = 0; i < terrains; ++i) engine->CreateGameObject("Terrain" + std::to_string(i)).AddComponent<Terrain>();
    GameObject& canvas = engine->CreateGameObject("Canvas");
    canvas.AddComponent<Canvas>();
    auto& manager = engine->CreateGameObject("GraphicsSettings").AddComponent<GraphicsSettingsManager>();
    manager.shadowSlider = &engine->CreateGameObject("Shadow", &canvas.transform()).AddComponent<Slider>();
    manager.grassSlider = &engine->CreateGameObject("Grass", &canvas.transform()).AddComponent<Slider>();
    manager.shadowText = &engine->CreateGameObject("ShadowText", &canvas.transform()).AddComponent<Text>();
    manager.grassText = &engine->CreateGameObject("GrassText", &canvas.transform()).AddComponent<Text>();
    // Four options give shadow levels 0 to 3. The grass options are not set here, so the
    // component's own list stays in use.
    manager.shadowOptions = std::move(shadowOptions);
    return manager;
  }
};

TEST_F(GraphicsSettingsTest, TheMenuOptionsPanelChoosesAppliesAndRemembersTheLevels) {
  PlayerPrefs& p = prefs();
  ASSERT_TRUE(LoadMenuPastTheGate());
  // No stored keys: "Media" for both, applied at start (the menu has no terrain to tell).
  EXPECT_EQ(quality().shadows, ShadowQuality::All);
  EXPECT_EQ(quality().shadowDistance, 100);
  EXPECT_EQ(quality().shadowResolution, ShadowResolution::Medium);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, kNoTerrain));
  EXPECT_FALSE(p.HasKey("ShadowQuality")) << "loading stores nothing";

  ASSERT_TRUE(Tap("Canvas/MainMenuPanel/OptionsButton"));
  ASSERT_NE(engine->Find("Canvas/OptionsPanel"), nullptr) << "the options panel opens";
  Slider* shadow = At<Slider>("Canvas/OptionsPanel/ShadowSlider");
  Slider* grass = At<Slider>("Canvas/OptionsPanel/GrassSlider");
  ASSERT_TRUE(shadow && grass);
  // The top of each slider is the option count less one: four shadow options end at 3, five grass
  // options at 4.
  EXPECT_EQ(shadow->maxValue(), 3);
  EXPECT_EQ(grass->maxValue(), 4);
  EXPECT_EQ(At<Text>("Canvas/OptionsPanel/ShadowText")->text, "Sombras: Media");
  EXPECT_EQ(At<Text>("Canvas/OptionsPanel/GrassText")->text, "Hierba: Media");

  shadow->SetValue(0.4f);  // where a drag to the left end leaves it
  grass->SetValue(4);
  EXPECT_EQ(quality().shadows, ShadowQuality::Disable);
  EXPECT_EQ(quality().shadowDistance, 0);
  EXPECT_EQ(At<Text>("Canvas/OptionsPanel/ShadowText")->text, "Sombras: Desactivado");
  EXPECT_EQ(At<Text>("Canvas/OptionsPanel/GrassText")->text, "Hierba: Ultra");
  // The fallback of -1 tells a missing key from a stored level 0, which is the value expected
  // here.
  EXPECT_EQ(p.GetInt("ShadowQuality", -1), 0);
  EXPECT_EQ(p.GetInt("GrassQuality", -1), 4);

  // Remembered: the menu loaded again shows and applies them.
  ASSERT_TRUE(engine->sceneManager().LoadSceneNow("MenuScene"));
  // The new scene needs frames to start before its levels can be read. The slider pointers above
  // belong to the scene just replaced, so the texts below are looked up again by path.
  Frames(3);
  EXPECT_EQ(quality().shadows, ShadowQuality::Disable);
  ASSERT_TRUE(Tap("Canvas/MainMenuPanel/OptionsButton"));
  EXPECT_EQ(At<Text>("Canvas/OptionsPanel/GrassText")->text, "Hierba: Ultra");

  ASSERT_TRUE(Tap("Canvas/OptionsPanel/ResetButton"));
  // Reset removes the keys instead of storing level 2. Without keys both levels fall back to
  // "Media", which is also applied at once: shadow distance 100 again.
  EXPECT_FALSE(p.HasKey("ShadowQuality"));
  EXPECT_FALSE(p.HasKey("GrassQuality"));
  EXPECT_EQ(quality().shadowDistance, 100);
  EXPECT_TRUE(log.Contains("Todas las configuraciones han sido reseteadas a Media"));
  ASSERT_TRUE(Tap("Canvas/OptionsPanel/CloseButton"));
  EXPECT_EQ(engine->Find("Canvas/OptionsPanel"), nullptr) << "the panel closes";
}

TEST_F(GraphicsSettingsTest, StoredLevelsAreClampedAndSetTheTables) {
  struct Case {
    int storedShadow, storedGrass;
    int shadowLevel, grassLevel;
    ShadowQuality shadows;
    float shadowDistance;
    float grassDistance, grassDensity;
    const char* logged;
  };
  // Levels outside the range go to its nearer end: a stored 7 becomes shadow 3 and grass 4, a
  // stored -1 becomes 0 for both. Shadow levels 2 and 3 share ShadowQuality::All and differ here
  // by distance, 100 against 200.
  const Case cases[] = {
      {7, 7, 3, 4, ShadowQuality::All, 200, 400, 1.0f, "Ultra - Distancia: 400m, Densidad: 1"},
      {-1, -1, 0, 0, ShadowQuality::Disable, 0, 0, 0, "Desactivado - Distancia: 0m, Densidad: 0"},
      {1, 1, 1, 1, ShadowQuality::HardOnly, 50, 50, 0.3f, "Baja - Distancia: 50m, Densidad: 0.3"},
      {2, 3, 2, 3, ShadowQuality::All, 100, 200, 0.8f, "Alta - Distancia: 200m, Densidad: 0.8"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.storedShadow);
    // Each row needs a new world. If the terrains of the row before were still there, the second
    // row would find four and the expected "(Terrenos: 2)" would not match.
    engine.reset();
    SetUp();
    // Stored before the panel's first frame, so the row's levels take the place of the defaults.
    prefs().SetInt("ShadowQuality", k.storedShadow);
    prefs().SetInt("GrassQuality", k.storedGrass);
    GraphicsSettingsManager& manager = AddPanel(2);
    Frames(1);
    EXPECT_EQ(manager.GetCurrentShadowQuality(), k.shadowLevel);
    EXPECT_EQ(manager.GetCurrentGrassQuality(), k.grassLevel);
    EXPECT_EQ(quality().shadows, k.shadows);
    EXPECT_EQ(quality().shadowDistance, k.shadowDistance);
    for (Terrain* t : engine->FindObjectsOfType<Terrain>()) {
      EXPECT_EQ(t->detailObjectDistance, k.grassDistance);
      EXPECT_FLOAT_EQ(t->detailObjectDensity, k.grassDensity);
    }
    EXPECT_TRUE(
        log.Contains(LogLevel::Info, std::string("Configuración de hierba aplicada: ") + k.logged + " (Terrenos: 2)"));
  }
}

TEST_F(GraphicsSettingsTest, SetOverallQualityClampsAndStoresBothLevels) {
  GraphicsSettingsManager& manager = AddPanel(1);
  Frames(1);
  // 9 is cut to 3 for both settings, and the cut value is what gets stored. Grass level 3 then
  // gives the terrain a distance of 200, as in the table above.
  manager.SetOverallQuality(9);
  EXPECT_EQ(manager.GetCurrentShadowQuality(), 3);
  EXPECT_EQ(manager.GetCurrentGrassQuality(), 3) << "grass 4 only by its slider";
  EXPECT_EQ(prefs().GetInt("GrassQuality", -1), 3);
  EXPECT_EQ(engine->FindObjectOfType<Terrain>()->detailObjectDistance, 200);
}

// An empty option list leaves a one-level slider and empty option texts instead of a range of
// 0..-1 and a read past the list.
TEST_F(GraphicsSettingsTest, AnEmptyOptionListGivesOneLevelAndAnEmptyText) {
  // The braces pass an empty list; they do not ask for the default four options.
  GraphicsSettingsManager& manager = AddPanel(1, {});
  Frames(1);
  EXPECT_EQ(manager.shadowSlider->maxValue(), 0);
  EXPECT_EQ(manager.GetCurrentShadowQuality(), 0);
  EXPECT_EQ(manager.GetCurrentShadowQualityText(), "");
  EXPECT_EQ(manager.shadowText->text, "Sombras: ");
  // A value above the slider's maximum of 0 must not become an index into the empty list, so the
  // text stays empty.
  manager.shadowSlider->SetValue(3);
  EXPECT_EQ(manager.GetCurrentShadowQualityText(), "");
  EXPECT_EQ(manager.GetCurrentGrassQualityText(), "Media") << "the other list works on";
}

}  // namespace
}  // namespace vel::test
