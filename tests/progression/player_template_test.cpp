// The player templates at the top of the store: every species creature with the growth
// component and the kit's on-screen controls and bars, wired so that a finger plays it.
#include <gtest/gtest.h>

#include <array>
#include <fstream>

#include "backend/local_stores.h"
#include "creature/creature_registry.h"
#include "creature/joystick.h"
#include "fixtures/test_world.h"
#include "growth_fixture.h"
#include "platform/animation/animation_module.h"
#include "platform/audio/audio_module.h"
#include "platform/input/input_module.h"
#include "platform/log/log.h"
#include "platform/multiplayer/rooms_module.h"
#include "platform/physics/physics_world.h"
#include "platform/render/line_renderer.h"
#include "platform/render/render_module.h"
#include "platform/ui/button.h"
#include "platform/ui/hold_button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_module.h"
#include "player_world.h"
#include "progression/creature_growth_ui.h"
#include "progression/mission_system.h"
#include "progression/player_templates.h"
#include "progression/progression_registration.h"
#include "rooms/rooms_registration.h"
#include "species/species_controller.h"
#include "species/species_registration.h"
#include "species/species_table.h"

namespace vel::test {
namespace {

bool Inside(const Object* part, const GameObject& root) {
  const GameObject* g = dynamic_cast<const GameObject*>(part);
  if (const auto* c = dynamic_cast<const Component*>(part)) g = &c->gameObject();
  return g && &g->transform().root().gameObject() == &root;
}

TEST(PlayerTemplate, EverySpeciesHasOneWithGrowthControlsAndBars) {
  LogCapture log(false);
  PlayerWorld w;
  for (const SpeciesTable* species : AllSpecies()) {
    const std::string name(species->className);
    SCOPED_TRACE(name);
    const GameObject* t = w.engine.resources().Load(name);
    ASSERT_NE(t, nullptr) << w.engine.resources().lastError();
    EXPECT_EQ(t->name(), name);
    const auto* c = t->GetComponent<SpeciesController>();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->typeName(), name);
    const auto* g = t->GetComponent<CreatureGrowthSystem>();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->creatureUniqueID, name);
    EXPECT_FALSE(g->debugMode);
    EXPECT_FALSE(c->isLocalPlayer);  // the spawner makes it the local player
    EXPECT_FALSE(t->activeSelf());

    // Every control and bar the creature reads is set and belongs to this copy.
    const Object* parts[] = {c->movementJoystick.get(),
                             c->attackButton.get(),
                             c->jumpButton.get(),
                             c->roarButton.get(),
                             c->sleepButton.get(),
                             c->runButton.get(),
                             c->crouchButton.get(),
                             c->eatButton.get(),
                             c->drinkButton.get(),
                             c->dashButton.get(),
                             c->preciseMovementButton.get(),
                             c->healthBar.get(),
                             c->foodBar.get(),
                             c->waterBar.get(),
                             c->staminaBar.get()};
    for (size_t i = 0; i < std::size(parts); ++i) EXPECT_TRUE(Inside(parts[i], *t)) << "control " << i;
    // Held actions call the creature's own press and release.
    const auto* hold = c->attackButton->gameObject().GetComponent<HoldButton>();
    ASSERT_NE(hold, nullptr);
    ASSERT_EQ(hold->onPress.GetPersistentEventCount(), 1);
    EXPECT_EQ(hold->onPress.persistentCalls[0].target.get(), c);
  }
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
  // The species source still answers the bare creature, and nothing else is a player template.
  EXPECT_EQ(w.engine.resources().Load("Dinosaurs/RexLP")->GetComponent<CreatureGrowthSystem>(), nullptr);
  EXPECT_FALSE(w.engine.resources().Exists("NoSuchLP"));
  EXPECT_FALSE(w.engine.resources().Exists("Players/RexLP"));
}

TEST(PlayerTemplate, AFingerOnTheControlsPlaysTheDinosaur) {
  LogCapture log(false);
  PlayerWorld w;
  BuildTestWorld(w.engine);
  // A species whose states move it (not every species' are built yet).
  const GameObject* t = w.engine.resources().Load("CarnLP");
  ASSERT_NE(t, nullptr);
  GameObject& player = w.engine.Instantiate(*t, Vector3(200, 60, 150), Quaternion::identity);  // on the plateau
  EXPECT_FALSE(player.activeSelf());  // the spawner shows it once configured
  player.SetActive(true);
  auto& carno = *player.GetComponent<SpeciesController>();
  w.Steps(20);
  // Growth made it a baby; the controls stay where the screen puts them.
  EXPECT_LT(carno.size, 0.5f);
  GameObject& stick = carno.movementJoystick->gameObject();
  EXPECT_LT(Vector2::Distance(w.Centre(stick), {180, 180}), 1.0f);

  // Attack is held while the finger stays on it.
  ASSERT_TRUE(w.engine.GetModule<UIModule>()->Tap(carno.attackButton->gameObject(), 0.2f));
  w.Steps(3);
  EXPECT_TRUE(carno.isAttackPressed);
  w.Steps(15);
  EXPECT_FALSE(carno.isAttackPressed);

  // Run is a toggle; its button turns green.
  ASSERT_TRUE(w.engine.GetModule<UIModule>()->Tap(carno.runButton->gameObject()));
  w.Steps(3);
  EXPECT_TRUE(carno.isRunToggled);
  EXPECT_EQ(carno.runButton->colors.normalColor, Color::green);

  // The stick pushed up walks it away.
  const Vector3 start = player.transform().position();
  const Vector2 centre = w.Centre(stick);
  w.Touch(3, TouchPhase::Began, centre);
  for (int i = 0; i < 100; ++i) w.Touch(3, TouchPhase::Moved, centre + Vector2(0, 80));
  EXPECT_GT(carno.movementJoystick->Vertical(), 0.8f);
  EXPECT_GT(Vector3::Distance(player.transform().position(), start), 3.0f);
  w.Touch(3, TouchPhase::Ended, centre + Vector2(0, 80));
  EXPECT_EQ(carno.movementJoystick->Vertical(), 0);

  // The bars show the vitals.
  carno.food = 40;
  w.Steps(2);
  EXPECT_NEAR(carno.foodBar->fillAmount(), carno.food / 100, 0.01f);
}

// The kit's daily missions on the player's dinosaur: the bone mission places its bones at the
// places the game scene names, the line points at the nearest, and walking onto it counts.
TEST(PlayerTemplate, TheBoneMissionIsPlayedOnTheTestWorld) {
  LogCapture log(false);
  PlayerWorld w;
  BuildTestWorld(w.engine);
  const std::vector<Vector3> places = {{200, 60, 160}, {210, 60, 150}, {190, 60, 140},
                                       {205, 60, 170}, {215, 60, 160}, {195, 60, 175}};
  for (size_t i = 0; i < places.size(); ++i)
    w.engine.CreateGameObject("collect_bonesSpawn_" + std::to_string(i + 1)).transform().SetPosition(places[i]);
  GameObject& player =
      w.engine.Instantiate(*w.engine.resources().Load("CarnLP"), Vector3(200, 60, 120), Quaternion::identity);
  player.GetComponent<SpeciesController>()->isLocalPlayer = true;
  player.SetActive(true);
  w.Steps(5);
  auto* missions = player.GetComponent<MissionSystem>();
  ASSERT_NE(missions, nullptr);
  ASSERT_EQ(missions->availableMissions.size(), 3u);
  EXPECT_EQ(missions->GetTodaysMissions().size(), 3u);
  missions->StartMission("collect_bones");
  ASSERT_EQ(missions->missionObjects["collect_bones"].size(), 5u);
  w.Steps(2);
  GameObject* nearest = missions->NearestCollectable("collect_bones");
  ASSERT_NE(nearest, nullptr);
  const LineRenderer* line = missions->guideLines["collect_bones"]->GetComponent<LineRenderer>();
  ASSERT_NE(line, nullptr);
  EXPECT_TRUE(line->enabled());
  EXPECT_LT(Vector3::Distance(line->GetPosition(1), nearest->transform().position() + Vector3::up), 0.01f);

  player.transform().SetPosition(nearest->transform().position());
  w.Steps(5);
  EXPECT_EQ(missions->GetMissionProgress("collect_bones").currentAmount, 1);
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);

  // The game scene names seven places of its own.
  std::ifstream scene(std::filesystem::path(VELDARRA_SOURCE_DIR) / "assets/Scenes/GameScene.json");
  const std::string text((std::istreambuf_iterator<char>(scene)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("collect_bonesSpawn_7"), std::string::npos);
}

// The growth panel on the player's HUD: the button opens it with the stage, the percentage, the
// bar and the stage's picture; the close button hides it.
TEST(PlayerTemplate, TheGrowthButtonShowsTheStageAndTheBar) {
  LogCapture log(false);
  PlayerWorld w;
  BuildTestWorld(w.engine);
  GameObject& player =
      w.engine.Instantiate(*w.engine.resources().Load("CarnLP"), Vector3(200, 60, 150), Quaternion::identity);
  player.GetComponent<SpeciesController>()->isLocalPlayer = true;
  player.SetActive(true);
  w.Steps(5);
  EXPECT_TRUE(log.Contains("Minimap activado para el jugador local: " + player.name()));
  auto* ui = player.GetComponent<CreatureGrowthUI>();
  auto* growth = player.GetComponent<CreatureGrowthSystem>();
  ASSERT_NE(ui, nullptr);
  ASSERT_FALSE(ui->growthPanel->activeSelf());
  growth->SetGrowthTime(growth->totalTimeSeconds * 0.5f);
  w.Steps(10);
  ASSERT_TRUE(w.engine.GetModule<UIModule>()->Tap(ui->openPanelButton->gameObject()));
  w.Steps(3);
  EXPECT_TRUE(ui->IsPanelOpen());
  EXPECT_TRUE(ui->growthPanel->activeSelf());
  EXPECT_EQ(growth->currentStage, Stage::Juvenile);
  EXPECT_EQ(ui->progressText->text.substr(0, 9), "Juvenile\n");
  EXPECT_NEAR(ui->progressFillImage->fillAmount(), growth->growthProgress, 1e-6);
  EXPECT_TRUE(ui->IMGstageJuvenile->activeSelf());
  EXPECT_FALSE(ui->IMGstageBaby->activeSelf());
  ASSERT_TRUE(w.engine.GetModule<UIModule>()->Tap(ui->closePanelButton->gameObject()));
  w.Steps(3);
  EXPECT_FALSE(ui->growthPanel->activeSelf());
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

// The kit's stage clips follow each species' own slots: the adult gets its heaviest step and
// splash, each younger stage one lighter, so a small species never gets heavy steps.
TEST(PlayerTemplate, StageClipsAreScaledToTheSpeciesOwnSteps) {
  struct Case {
    const char* species;
    std::array<std::string, 4> steps, splashes;  // baby, juvenile, sub-adult, adult
  };
  const std::string s = "Common/Smallstep", m = "Common/Medstep", b = "Common/Bigstep", l = "Common/Largestep";
  const std::string ss = "Common/Smallsplash", ms = "Common/Medsplash", ls = "Common/Largesplash";
  const std::vector<Case> cases = {
      {"RapLP", {s, s, s, s}, {ss, ss, ss, ss}},
      {"RexLP", {s, m, b, l}, {ss, ss, ms, ls}},
      {"PlesioLP", {"", "", "", ""}, {ss, ss, ms, ls}},
  };
  PlayerWorld w;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.species);
    const GameObject* t = w.engine.resources().Load(c.species);
    ASSERT_NE(t, nullptr);
    const auto& g = *t->GetComponent<CreatureGrowthSystem>();
    EXPECT_EQ((std::array<std::string, 4>{g.babyStepSound.path, g.juvenileStepSound.path, g.subAdultStepSound.path,
                                          g.adultStepSound.path}),
              c.steps);
    EXPECT_EQ((std::array<std::string, 4>{g.babySplashSound.path, g.juvenileSplashSound.path,
                                          g.subAdultSplashSound.path, g.adultSplashSound.path}),
              c.splashes);
  }

  // In play: a young Rex steps lightly in both of its step slots, the grown one heavily.
  BuildTestWorld(w.engine);
  GameObject& rex =
      w.engine.Instantiate(*w.engine.resources().Load("RexLP"), Vector3(200, 60, 150), Quaternion::identity);
  rex.SetActive(true);
  w.Steps(5);
  const auto& controller = *rex.GetComponent<SpeciesController>();
  EXPECT_EQ(controller.clip("Bigstep").path, s);
  EXPECT_EQ(controller.clip("Largestep").path, s);
  rex.GetComponent<CreatureGrowthSystem>()->GrowInstantly();
  w.Steps(10);
  EXPECT_EQ(controller.clip("Bigstep").path, l);
  EXPECT_EQ(controller.clip("Largestep").path, l);
  EXPECT_EQ(controller.clip("Largesplash").path, ls);
}

TEST(PlayerTemplate, ABrokenKitIsOneErrorAndNoTemplate) {
  ScratchDir assets;
  std::filesystem::create_directories(assets.path() / "Players");
  for (const char* kit : {"", R"({"components": {}})", R"({"extras": []})"}) {
    SCOPED_TRACE(kit);
    if (*kit) {
      std::ofstream(assets.path() / kPlayerKitFile) << kit;
    } else {
      std::filesystem::remove(assets.path() / kPlayerKitFile);
    }
    LogCapture log(false);
    PlayerWorld w(assets.path());
    EXPECT_EQ(w.engine.resources().Load("RexLP"), nullptr);
    EXPECT_EQ(w.engine.resources().Load("TricLP"), nullptr);
    size_t kitErrors = 0;
    for (const LogLine& l : log.lines()) kitErrors += l.text.rfind("[Players] The player kit", 0) == 0 ? 1 : 0;
    EXPECT_EQ(kitErrors, 1u);
  }
}

}  // namespace
}  // namespace vel::test
