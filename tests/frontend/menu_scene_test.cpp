// The menu scene of the asset store: it loads with every component type registered (and
// without the player templates), and its selection screen runs from clicks.
#include <gtest/gtest.h>

#include <set>

#include "../backend/backend_world.h"
#include "backend/backend_registration.h"
#include "frontend/frontend_registration.h"
#include "frontend/player_selection_manager.h"
#include "platform/device/device_module.h"
#include "platform/input/input_module.h"
#include "platform/log/log.h"
#include "platform/render/render_module.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_module.h"

namespace vel::test {
namespace {

class MenuSceneTest : public ::testing::Test {
protected:
  void SetUp() override {
    EngineSettings settings;
    settings.assetRoot = std::filesystem::path(VELDARRA_SOURCE_DIR) / "assets";
    engine = std::make_unique<Engine>(settings);
    RegisterLocalStores(*engine, dir.path());
    RegisterDevice(*engine);
    RegisterInput(*engine);
    RegisterUI(*engine).SetScreenSize(1280, 720);
    RegisterRender(*engine);
    RegisterBackend(*engine);
    RegisterFrontend(*engine);
    DeviceOf(*engine).SetLanguageOverride(SystemLanguage::English);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine->Step(0.05f);
  }
  std::string Problems() const {
    std::string out;
    for (const LogLine& l : log.lines())
      if (l.level != LogLevel::Info) out += ToString(l.level) + ": " + l.text + "\n";
    return out;
  }
  Text* TextAt(const std::string& path) const {
    GameObject* g = engine->Find(path);
    return g ? g->GetComponent<Text>() : nullptr;
  }

  TempDir dir;
  LogCapture log{false};
  std::unique_ptr<Engine> engine;
};

TEST_F(MenuSceneTest, LoadsWithARosterOfFreeAndPricedDinosaurs) {
  ASSERT_TRUE(engine->sceneManager().LoadSceneNow("MenuScene")) << Problems();
  Frames(5);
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
    EXPECT_EQ(e.prefabName.rfind("Dinosaurs/", 0), 0u);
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
    if (e.aquaticIcon) EXPECT_EQ(e.aquaticIcon->activeSelf(), e.isAquatic);
    else EXPECT_FALSE(e.isAquatic) << "an aquatic entry needs its badge";
    if (!e.IsLocked()) ++free;
    else if (e.currencyType == CurrencyType::Gold) ++gold;
    else ++silver;
    aquatic += e.isAquatic ? 1 : 0;
    EXPECT_EQ(e.IsPurchased(), !e.IsLocked());
  }
  EXPECT_GE(free, 2);
  EXPECT_GE(gold, 2);
  EXPECT_GE(silver, 2);
  EXPECT_GE(aquatic, 2);

  // Every roster button is on screen and uncovered: a touch at its centre reaches it.
  UIModule& ui = *engine->GetModule<UIModule>();
  ui.UpdateCanvases();
  for (const PlayerInfo& e : screen->availablePlayers) {
    const auto corners = e.selectButton->GetComponent<RectTransform>()->GetWorldCorners();
    const Vector2 centre{(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2};
    EXPECT_GE(centre.x, 0);
    EXPECT_LE(centre.x, 1280);
    EXPECT_GE(centre.y, 0);
    EXPECT_LE(centre.y, 720);
    GameObject* hit = ui.Raycast(centre);
    ASSERT_NE(hit, nullptr) << e.playerName;
    EXPECT_EQ(ui.HandlerFor(hit, UIModule::Hook::Click), &e.selectButton->gameObject()) << e.playerName;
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
  ASSERT_TRUE(engine->sceneManager().LoadSceneNow("MenuScene")) << Problems();
  Frames(3);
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
  EXPECT_EQ(screen->selectedPlayer()->prefabName, "Dinosaurs/RexLP");
  EXPECT_EQ(TextAt(info + "CostText")->text, "40 Gold");
  click(info + "BuyButton");
  EXPECT_EQ(db->GetOroValue(), 10);
  EXPECT_EQ(prefs.GetInt("LocalPurchase_Dinosaurs/RexLP", 0), 1);
  EXPECT_EQ(TextAt(info + "CostText")->text, "OWNED");

  click("Canvas/SelectionPanel/Languages/PT");
  EXPECT_EQ(TextAt(info + "ConnectButton/Label")->text, "Conectar");

  click("Canvas/SelectionPanel/Roster/Ichthyosaurus");
  EXPECT_EQ(TextAt(info + "TypeText")->text, "Tipo: Aquático");
  ASSERT_EQ(Problems(), "");
  ASSERT_TRUE(ui.Tap(info + "ConnectButton"));
  Frames(3);
  EXPECT_EQ(prefs.GetString("SelectedPlayerPrefab"), "Dinosaurs/IchthyLP");
  EXPECT_EQ(prefs.GetInt("SelectedPlayerIsAquatic", -1), 1);
  if (engine->sceneManager().SceneExists("GameScene")) {
    EXPECT_EQ(engine->sceneManager().activeSceneName(), "GameScene");
  } else {
    // Until the game scene is in the asset store, the hand-off ends at its load.
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Scene 'GameScene' couldn't be loaded: it is not in the asset store"));
    EXPECT_NE(engine->Find("Canvas/ConnectionPanel"), nullptr);
    EXPECT_EQ(engine->Find("Canvas/SelectionPanel"), nullptr);
  }
}

}  // namespace
}  // namespace vel::test
