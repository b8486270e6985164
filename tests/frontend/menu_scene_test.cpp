// The menu scene of the asset store: it loads with every component type registered, its
// roster names the player templates, and its selection screen runs from clicks into the game.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "backend/backend_registration.h"
#include "backend/local_stores.h"
#include "creature/creature_registry.h"
#include "fixtures/menu_scene_fixture.h"
#include "frontend/frontend_registration.h"
#include "frontend/notificacion_movimiento.h"
#include "frontend/player_selection_manager.h"
#include "platform/animation/animation_module.h"
#include "platform/audio/audio_module.h"
#include "platform/device/device_module.h"
#include "platform/input/input_module.h"
#include "platform/log/log.h"
#include "platform/multiplayer/rooms_module.h"
#include "platform/physics/physics_world.h"
#include "platform/render/render_module.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_module.h"
#include "progression/progression_registration.h"
#include "rooms/player_spawner.h"
#include "rooms/rooms_registration.h"
#include "species/species_registration.h"

namespace vel::test {
namespace {

// The menu has no terrain, so its graphics settings warn that there is no grass to set: expected.
bool IsMenuGrassWarning(const LogLine& l) {
  return l.level == LogLevel::Warning &&
         l.text == "No se encontraron terrenos en la escena para aplicar configuración de hierba";
}

class MenuSceneTest : public MenuSceneFixture {
protected:
  std::string Problems() const {
    std::string out;
    for (const LogLine& l : log.lines())
      if (l.level != LogLevel::Info && !IsMenuGrassWarning(l)) out += ToString(l.level) + ": " + l.text + "\n";
    return out;
  }
  // A device whose player has finished the tutorial and seen the walkthrough: the menu's front
  // panel offers the play button, which opens the selection screen.
  ::testing::AssertionResult OpenMenuPastTheGate() {
    if (!LoadMenuPastTheGate()) return ::testing::AssertionFailure() << Problems();
    if (!Tap("Canvas/MainMenuPanel/PlayButton")) return ::testing::AssertionFailure() << "no play button";
    if (engine->Find("Canvas/MainMenuPanel")) return ::testing::AssertionFailure() << "the front panel stays";
    return ::testing::AssertionSuccess();
  }
  Text* TextAt(const std::string& path) const { return At<Text>(path); }
};

TEST_F(MenuSceneTest, LoadsWithARosterOfFreeAndPricedDinosaurs) {
  ASSERT_TRUE(OpenMenuPastTheGate());
  Frames(3);
  EXPECT_EQ(Problems(), "");

  PlayerSelectionManager* screen = engine->FindObjectOfType<PlayerSelectionManager>();
  ASSERT_NE(screen, nullptr);
  EXPECT_TRUE(screen->isConnectedToDatabase());
  EXPECT_TRUE(screen->hasInitializedAfterConnection());
  EXPECT_EQ(screen->gameSceneName, "GameScene");
  int free = 0, gold = 0, silver = 0, aquatic = 0;
  std::set<std::string> names;
  for (const PlayerInfo& e : screen->availablePlayers) {
    SCOPED_TRACE(e.prefabName);
    // A player template at the top of the store, grown under the same id.
    EXPECT_EQ(e.prefabName.find('/'), std::string::npos);
    EXPECT_TRUE(engine->resources().Exists(e.prefabName));
    EXPECT_EQ(e.creatureUniqueID, e.prefabName);
    EXPECT_TRUE(names.insert(e.prefabName).second) << "twice in the roster";
    EXPECT_TRUE(e.HasGrowthBar());
    EXPECT_GT(e.health, 0);
    EXPECT_GT(e.attack, 0);
    ASSERT_TRUE(e.selectButton);
    const Text* label = e.selectButton->gameObject().GetComponentInChildren<Text>(true);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, e.playerName);
    ASSERT_TRUE(e.dinoObj);
    EXPECT_FALSE(e.dinoObj->activeSelf());
    if (e.aquaticIcon)
      EXPECT_EQ(e.aquaticIcon->activeSelf(), e.isAquatic);
    else
      EXPECT_FALSE(e.isAquatic) << "an aquatic entry needs its badge";
    if (!e.IsLocked())
      ++free;
    else if (e.currencyType == CurrencyType::Gold)
      ++gold;
    else
      ++silver;
    aquatic += e.isAquatic ? 1 : 0;
    EXPECT_EQ(e.IsPurchased(), !e.IsLocked());
  }
  EXPECT_GE(free, 2);
  EXPECT_GE(gold, 2);
  EXPECT_GE(silver, 2);
  EXPECT_GE(aquatic, 2);

  // Every roster and language button lies wholly on screen and uncovered: a touch at its
  // centre reaches it.
  UIModule& ui = *engine->GetModule<UIModule>();
  ui.UpdateCanvases();
  std::vector<GameObject*> buttons;
  for (const PlayerInfo& e : screen->availablePlayers) buttons.push_back(&e.selectButton->gameObject());
  for (const char* language : {"EN", "ES", "RU", "PT"})
    buttons.push_back(engine->Find(std::string("Canvas/SelectionPanel/Languages/") + language));
  for (GameObject* b : buttons) {
    ASSERT_NE(b, nullptr);
    SCOPED_TRACE(b->name());
    const auto corners = b->GetComponent<RectTransform>()->GetWorldCorners();
    for (const Vector3& c : corners) {
      EXPECT_GE(c.x, 0);
      EXPECT_LE(c.x, 1280);
      EXPECT_GE(c.y, 0);
      EXPECT_LE(c.y, 720);
    }
    const Vector2 centre{(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2};
    GameObject* hit = ui.Raycast(centre);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(ui.HandlerFor(hit, UIModule::Hook::Click), b);
  }
  // Every button's label reads against the button (shown or not).
  auto luminance = [](const Color& c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; };
  for (Button* b : engine->Find("Canvas")->GetComponentsInChildren<Button>(true)) {
    SCOPED_TRACE(b->gameObject().name());
    const Image* face = b->gameObject().GetComponent<Image>();
    const Text* label = b->gameObject().GetComponentInChildren<Text>(true);
    ASSERT_NE(face, nullptr);
    ASSERT_NE(label, nullptr);
    EXPECT_GE(std::abs(luminance(label->color) - luminance(face->color * b->colors.normalColor)), 0.4f);
  }

  const std::string info = "Canvas/SelectionPanel/Info/";
  ASSERT_NE(TextAt(info + "NameText"), nullptr);
  EXPECT_EQ(TextAt(info + "NameText")->text, "Name: ---");
  EXPECT_EQ(TextAt(info + "ConnectButton/Label")->text, "Connect");
  EXPECT_FALSE(engine->Find(info + "ConnectButton")->GetComponent<Button>()->interactable());
  EXPECT_EQ(engine->Find(info + "BuyButton"), nullptr);  // hidden
  EXPECT_EQ(engine->Find("Canvas/ConnectionPanel"), nullptr);
}

TEST_F(MenuSceneTest, AGuestPicksBuysAndConnectsByClicking) {
  ASSERT_TRUE(OpenMenuPastTheGate());
  UIModule& ui = *engine->GetModule<UIModule>();
  PlayerSelectionManager* screen = engine->FindObjectOfType<PlayerSelectionManager>();
  ASSERT_NE(screen, nullptr);
  DatabaseManager* db = DatabaseManager::Find(*engine);
  ASSERT_NE(db, nullptr);
  PlayerPrefs& prefs = engine->GetModule<LocalStores>()->prefs();
  const std::string info = "Canvas/SelectionPanel/Info/";
  auto click = [&](const std::string& path) {
    ASSERT_TRUE(ui.Tap(path)) << path;
    Frames(3);
  };

  click("Canvas/SelectionPanel/Roster/T-Rex");
  EXPECT_EQ(screen->selectedPlayer()->prefabName, "RexLP");
  EXPECT_EQ(TextAt(info + "CostText")->text, "40 Gold");
  click(info + "BuyButton");
  EXPECT_EQ(db->GetOroValue(), 10);
  EXPECT_EQ(prefs.GetInt("LocalPurchase_RexLP", 0), 1);
  EXPECT_EQ(TextAt(info + "CostText")->text, "OWNED");

  click("Canvas/SelectionPanel/Languages/PT");
  EXPECT_EQ(TextAt(info + "ConnectButton/Label")->text, "Conectar");

  click("Canvas/SelectionPanel/Roster/Ichthyosaurus");
  EXPECT_EQ(TextAt(info + "TypeText")->text, "Tipo: Aquático");
  ASSERT_EQ(Problems(), "");
  ASSERT_TRUE(ui.Tap(info + "ConnectButton"));
  Frames(3);
  EXPECT_EQ(prefs.GetString("SelectedPlayerPrefab"), "IchthyLP");
  EXPECT_EQ(prefs.GetInt("SelectedPlayerIsAquatic", -1), 1);
  EXPECT_EQ(engine->sceneManager().activeSceneName(), "GameScene");

  // The game scene puts the chosen dinosaur on a water point and hands it the screen.
  Frames(30);
  ASSERT_EQ(Problems(), "");
  EXPECT_TRUE(log.Contains("Jugador listo en la partida."));
  PlayerSpawner* spawner = engine->FindObjectOfType<PlayerSpawner>();
  ASSERT_NE(spawner, nullptr);
  ASSERT_TRUE(spawner->playerInstance);
  EXPECT_TRUE(spawner->currentPlayerIsAquatic);
  EXPECT_EQ(spawner->selectedPrefabName, "IchthyLP");
  bool onWater = false;
  for (const Ref<Transform>& p : spawner->aquaticSpawnPoints)
    onWater |= p && Vector3::Distance(spawner->playerInstance->transform().position(), p->position()) < 2;
  EXPECT_TRUE(onWater);
  EXPECT_FALSE(spawner->playerLoadingScreen->activeSelf());
  EXPECT_TRUE(spawner->gameHUD->activeSelf());
}

// A game scene that cannot be opened does not leave the player behind "Loading...": the
// selection comes back with the error and the player may try again.
TEST_F(MenuSceneTest, AGameSceneThatCannotOpenBringsTheSelectionBackWithTheError) {
  ASSERT_TRUE(OpenMenuPastTheGate());
  UIModule& ui = *engine->GetModule<UIModule>();
  PlayerSelectionManager* screen = engine->FindObjectOfType<PlayerSelectionManager>();
  ASSERT_NE(screen, nullptr);
  screen->gameSceneName = "NoSuchScene";
  ASSERT_TRUE(ui.Tap("Canvas/SelectionPanel/Roster/Carnotaurus"));
  Frames(3);
  ASSERT_TRUE(ui.Tap("Canvas/SelectionPanel/Info/ConnectButton"));
  Frames(3);
  EXPECT_EQ(engine->sceneManager().activeSceneName(), "MenuScene");
  EXPECT_TRUE(log.ContainsSubstring(LogLevel::Error, "[PlayerSelection] No se pudo cargar NoSuchScene"));
  EXPECT_EQ(engine->Find("Canvas/ConnectionPanel"), nullptr);
  EXPECT_NE(engine->Find("Canvas/SelectionPanel"), nullptr);
  Text* error = TextAt("Canvas/SelectionPanel/LoadErrorText");
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->text, "The game could not be loaded. Try again.");
  // Once the scene is there again, the same button goes in.
  screen->gameSceneName = "GameScene";
  ASSERT_TRUE(ui.Tap("Canvas/SelectionPanel/Info/ConnectButton"));
  Frames(3);
  EXPECT_EQ(engine->sceneManager().activeSceneName(), "GameScene");
}

// The activity strip along the top of the menu runs from the first frame, over the front panel;
// its text lets touches through to what lies under it.
TEST_F(MenuSceneTest, TheActivityStripRunsAcrossTheTopOfTheMenu) {
  ASSERT_TRUE(engine->sceneManager().LoadSceneNow("MenuScene"));
  Frames(2);
  Transform& strip = engine->Find("Canvas/ActivityStrip")->transform();
  auto lines = [&] {
    std::vector<RectTransform*> out;
    for (int i = 0; i < strip.childCount(); ++i)
      if (strip.GetChild(i)->gameObject().GetComponent<NotificacionMovimiento>())
        out.push_back(strip.GetChild(i)->gameObject().GetComponent<RectTransform>());
    return out;
  };
  ASSERT_EQ(lines().size(), 1u);
  const float start = lines()[0]->anchoredPosition().x;
  Frames(100);  // 5 s
  ASSERT_GE(lines().size(), 2u);
  EXPECT_NEAR(lines()[0]->anchoredPosition().x, start + 150 * 5, 1e-2f);
  EXPECT_FALSE(lines()[0]->gameObject().GetComponentInChildren<Text>()->raycastTarget);
  EXPECT_EQ(Problems(), "");
}

}  // namespace
}  // namespace vel::test
