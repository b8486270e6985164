// The shop's tab bar: the menu's shop panel by clicks, and the tab rules on a bar built in code.
#include "frontend/panels_shop.h"

#include <gtest/gtest.h>

#include "backend/local_stores.h"
#include "fixtures/menu_scene_fixture.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/device/device_module.h"
#include "platform/log/log.h"
#include "platform/storage/player_prefs.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_module.h"

namespace vel::test {
namespace {

class PanelsShopTest : public MenuSceneFixture {
protected:
  void SetUp() override {
    MenuSceneFixture::SetUp();
    // German is not among the supported languages, so the labels start in English. The override
    // needs the engine, hence the base SetUp comes first.
    DeviceOf(*engine).SetLanguageOverride(SystemLanguage::German);
  }
  // Find passes over inactive objects, so null stands for hidden as well as for absent. A panel
  // inside a hidden parent counts as hidden too.
  bool Shown(const std::string& path) const { return engine->Find(path) != nullptr; }
};

TEST_F(PanelsShopTest, TheMenuShopSwitchesItsPanelsByItsTabs) {
  ASSERT_TRUE(LoadMenuPastTheGate());
  ASSERT_TRUE(Tap("Canvas/MainMenuPanel/ShopButton"));
  const std::string shop = "Canvas/ShopPanel";
  PanelsShop* bar = At<PanelsShop>(shop);
  ASSERT_NE(bar, nullptr);
  // No tab marked as default: the first is shown, with the click sound.
  EXPECT_TRUE(Shown(shop + "/GoldPanel"));
  EXPECT_FALSE(Shown(shop + "/SilverPanel"));
  EXPECT_FALSE(Shown(shop + "/PacksPanel"));
  EXPECT_TRUE(bar->gameObject().GetComponent<AudioSource>()->isPlaying());
  EXPECT_EQ(bar->GetActivePanelName(), "Gold");
  EXPECT_EQ(At<Text>(shop + "/SilverTab/Label")->text, "Silver");
  EXPECT_EQ(At<Button>(shop + "/GoldTab")->colors.normalColor, (Color{0, 1, 1, 1}));

  Transform& silverTab = engine->Find(shop + "/SilverTab")->transform();
  ASSERT_TRUE(Tap(shop + "/SilverTab"));
  EXPECT_TRUE(Shown(shop + "/SilverPanel"));
  EXPECT_FALSE(Shown(shop + "/GoldPanel"));
  EXPECT_TRUE(bar->IsPanelActive("Silver"));
  EXPECT_EQ(At<Button>(shop + "/SilverTab")->colors.selectedColor, (Color{0, 1, 1, 1}));
  EXPECT_EQ(At<Button>(shop + "/GoldTab")->colors.normalColor, Color::white);
  EXPECT_NEAR(silverTab.localScale().x, 1.1f, 1e-4f) << "the clicked tab pulses";
  // Six frames of 0.05 s make 0.3 s, enough for the pulse to run out.
  Frames(6);
  EXPECT_EQ(silverTab.localScale(), Vector3::one) << "and comes back to its size";

  bar->SetSpanish();
  EXPECT_EQ(At<Text>(shop + "/PacksTab/Label")->text, "Paquetes");
  // Closing hides the shop's root, and with it the tabs and panels under it.
  ASSERT_TRUE(Tap(shop + "/CloseButton"));
  EXPECT_FALSE(Shown(shop));
}

// Uses the engine of the menu fixture but loads no scene: the bar made here is the only one, and
// the paths begin at the canvas that AddBar creates.
class PanelsShopRulesTest : public PanelsShopTest {
protected:
  // Tabs "A" (no panel when `withoutPanel`), "B" and "C", under a canvas.
  PanelsShop& AddBar(bool withoutPanel) {
    GameObject& canvas = engine->CreateGameObject("Canvas");
    canvas.AddComponent<Canvas>();
    GameObject& root = engine->CreateGameObject("Shop", &canvas.transform());
    PanelsShop& shop = root.AddComponent<PanelsShop>();
    for (const char* name : {"A", "B", "C"}) {
      PanelButton tab;
      tab.panelName = name;
      GameObject& b = engine->CreateGameObject(std::string(name) + "Tab", &root.transform());
      tab.button = &b.AddComponent<Button>();
      tab.buttonText = &engine->CreateGameObject("Label", &b.transform()).AddComponent<Text>();
      // A and B use keys that the component's own translations hold; C's key is in none of them,
      // which lets a test see how an unknown key is shown.
      tab.textKey = std::string(name) == "A" ? "gold" : std::string(name) == "B" ? "silver" : "missing";
      if (!(withoutPanel && std::string(name) == "A"))
        tab.panel = &engine->CreateGameObject(std::string(name) + "Panel", &root.transform());
      shop.panelButtons.push_back(tab);
    }
    // Returned before any frame has run, so a test can still change the translations or the device
    // language ahead of the bar's start.
    return shop;
  }
};

TEST_F(PanelsShopRulesTest, ATabWithoutAPanelShowsNoneAndTintsNone) {
  PanelsShop& shop = AddBar(true);
  EXPECT_EQ(shop.GetActivePanelName(), "Ninguno");
  Frames(1);
  EXPECT_EQ(shop.GetActivePanelName(), "Ninguno") << "tab 0 has no panel";
  // The start picks tab 0 and stays with it even though it has no panel; it does not move on to B,
  // the first tab that has one.
  EXPECT_FALSE(Shown("Canvas/Shop/BPanel"));
  for (const PanelButton& t : shop.panelButtons) EXPECT_EQ(t.button->colors.normalColor, Color::white);
  // The key missing from the translations shows itself.
  EXPECT_EQ(shop.panelButtons[2].buttonText->text, "missing");
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "[PANELS SHOP] Clave de traducción no encontrada: missing"));
  // Valid indexes for the three tabs are 0 to 2. A bad index is logged as an error, an unknown
  // name below only as a warning.
  shop.SwitchToPanel(5, true, true);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "[PANELS SHOP] Índice de panel inválido: 5"));
  shop.SwitchToPanelByName("Nope");
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "[PANELS SHOP] Panel no encontrado: Nope"));
}

TEST_F(PanelsShopRulesTest, LabelsFollowTheLanguageWithTheEnglishFallback) {
  PanelsShop& shop = AddBar(false);
  // Entry 1 is the "silver" text, the one tab B uses. Emptied before the first frame, it is
  // already missing when the labels are first written.
  shop.translations[1].russian = "";
  DeviceOf(*engine).SetLanguageOverride(SystemLanguage::Russian);
  Frames(1);
  EXPECT_EQ(shop.panelButtons[0].buttonText->text, "Золото");
  EXPECT_EQ(shop.panelButtons[1].buttonText->text, "Silver") << "an empty Russian text gives the English one";
  shop.SetPortuguese();
  EXPECT_EQ(shop.panelButtons[0].buttonText->text, "Ouro");
  // Drops the language chosen by SetPortuguese and reads the device's again, which is still
  // Russian.
  shop.RefreshTranslations();
  EXPECT_EQ(shop.GetCurrentLanguage(), SupportedLanguage::Russian) << "the device language again";
}

// Clicking A, B, A within one pulse leaves A at its own size in the end, not at 1.1 times it.
TEST_F(PanelsShopRulesTest, PulsesCloseTogetherNeverGrowATabForGood) {
  PanelsShop& shop = AddBar(false);
  Frames(1);
  // The switches come one frame (0.05 s) apart, so a tab is pulsed again before its last pulse is
  // over. A pulse that took the current size for the rest size would start from an enlarged tab
  // and leave it too large.
  shop.SwitchToPanel(1, true, true);
  Frames(1);
  shop.SwitchToPanel(0, true, true);
  Frames(1);
  shop.SwitchToPanel(1, true, true);
  Frames(1);
  shop.SwitchToPanel(0, true, true);
  // Ten frames are 0.5 s, long enough for the last pulse to finish, so each tab must be back at
  // exactly its own size.
  Frames(10);
  for (const PanelButton& t : shop.panelButtons) EXPECT_EQ(t.button->transform().localScale(), Vector3::one);
  // Tab 0 is active since the last switch, so this call returns without starting a pulse and the
  // phase stays at 0.
  shop.SwitchToPanel(0, true, true);
  EXPECT_EQ(shop.panelButtons[0].pulsePhase, 0) << "the active tab does nothing";
}

}  // namespace
}  // namespace vel::test
