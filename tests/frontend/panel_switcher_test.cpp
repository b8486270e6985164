// The button-to-panel switcher: presses switch panels at once and squeeze and tint the button
// back to its true rest state; labels follow the language; only its own listeners are removed.

#include <gtest/gtest.h>

#include "frontend/panel_switcher.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/device/device_module.h"
#include "platform/log/log.h"
#include "platform/ui/image.h"
#include "platform/ui/ui_module.h"

namespace vel {
namespace {

// Being 1/32 s, it adds up without rounding: four frames make exactly 0.125 s, so a check can land
// on the very bottom of the squeeze.
constexpr float kStep = 0.03125f;  // exact in binary

class PanelSwitcherTest : public testing::Test {
protected:
  PanelSwitcherTest() {
    RegisterUI(engine);
    RegisterDevice(engine);
    // Fixed before a switcher is made, so the labels do not depend on the language of the machine
    // running the tests.
    DeviceOf(engine).SetLanguageOverride(SystemLanguage::English);
  }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine.Step(kStep);
  }
  Button& MakeButton(const char* name) {
    GameObject& o = engine.CreateGameObject(name);
    // Starting from white makes the image's colour equal to the tint itself: a reading of 0.8 is
    // the darkening factor.
    o.AddComponent<Image>().color = Color::white;
    Button& b = o.AddComponent<Button>();
    GameObject& label = engine.CreateGameObject("Label");
    label.transform().SetParent(&o.transform(), false);
    label.AddComponent<Text>();
    return b;
  }
  GameObject& Panel(const char* name) { return engine.CreateGameObject(name); }
  PanelSwitcher& AddSwitcher(std::vector<PanelSwitcher::ButtonPanelConfig> configs) {
    PanelSwitcher& s = engine.CreateGameObject("Switcher").AddComponent<PanelSwitcher>();
    s.buttonPanelConfigs = std::move(configs);
    // The configurations must be in place before this frame, in which the switcher starts, sets
    // the panels to their initial states and hooks up the buttons. Callers can press at once.
    Step();
    return s;
  }
  static PanelSwitcher::ButtonPanelConfig Config(const char* name, Button* b, GameObject* show, GameObject* hide) {
    PanelSwitcher::ButtonPanelConfig c;
    c.configName = name;
    c.triggerButton = b;
    c.panelToActivate = show;
    c.panelToDeactivate = hide;
    return c;
  }
  static std::string Label(Button& b) { return b.gameObject().GetComponentInChildren<Text>(true)->text; }

  Engine engine;
  LogCapture log{false};
};

TEST_F(PanelSwitcherTest, APressSwitchesAtOnceAndTheSqueezeEndsAtRest) {
  Button& shop = MakeButton("Shop");
  GameObject& shopPanel = Panel("ShopPanel");
  GameObject& mainPanel = Panel("MainPanel");
  AddSwitcher({Config("shop", &shop, &shopPanel, &mainPanel)});
  // Initial states: the panel to show starts hidden, the one to hide starts shown.
  EXPECT_FALSE(shopPanel.activeSelf());
  EXPECT_TRUE(mainPanel.activeSelf());
  // Neither MakeButton nor Config gives a text, so this is a default one.
  EXPECT_EQ(Label(shop), "Button");

  shop.Press();
  EXPECT_TRUE(shopPanel.activeSelf());
  EXPECT_FALSE(mainPanel.activeSelf());
  Image& image = *shop.gameObject().GetComponent<Image>();
  // The press counts its own frame, as a tap inside a frame does: 0.125 s after three more.
  Step(3);  // the bottom of the squeeze
  EXPECT_NEAR(shop.transform().localScale().x, 0.95f, 1e-4f);
  EXPECT_NEAR(image.color.r, 0.8f, 1e-4f);
  // Pressed while the button is small and dark. If the effect took its rest state from the button
  // at this moment, it would come to rest at 0.95 and 0.8 instead of 1.
  shop.Press();  // overlapping press
  Step(12);
  EXPECT_NEAR(shop.transform().localScale().x, 1.0f, 1e-6f);
  EXPECT_NEAR(image.color.r, 1.0f, 1e-6f);
}

TEST_F(PanelSwitcherTest, LabelsFollowTheLanguageAndUnknownNamesAreReported) {
  DeviceOf(engine).SetLanguageOverride(SystemLanguage::German);
  Button& b = MakeButton("Play");
  auto c = Config("play", &b, &Panel("A"), &Panel("B"));
  // The texts stand in the order English, Spanish, Russian, Portuguese; the Portuguese one is
  // empty to bring out the fallback.
  c.localizedDisplayText = {"Play", "Jugar", "Играть", ""};
  PanelSwitcher& s = AddSwitcher({c});
  EXPECT_EQ(s.GetCurrentLanguage(), SupportedLanguage::English);  // German falls back
  s.SetLanguageToSpanish();
  EXPECT_EQ(Label(b), "Jugar");
  s.SetLanguageToPortuguese();
  EXPECT_EQ(Label(b), "Play");  // empty: English
  s.SetButtonTextForLanguage("play", SupportedLanguage::Portuguese, "Jogar");
  EXPECT_EQ(Label(b), "Jogar");
  // Stored for later only: the current language is Portuguese, so the visible label stays as it
  // is.
  s.SetButtonTextForLanguage("play", SupportedLanguage::Russian, "Старт");
  EXPECT_EQ(Label(b), "Jogar");
  EXPECT_EQ(s.GetButtonText("nope"), "");
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "No se encontró ninguna configuración con el nombre 'nope'"));

  // Both setters clamp: 0.5 is raised to the smallest scale, 0.8, and 5 is cut to the longest
  // duration, 1.
  s.SetPressScale(0.5f);
  s.SetEffectDuration(5);
  EXPECT_FLOAT_EQ(s.pressScale, 0.8f);
  EXPECT_FLOAT_EQ(s.effectDuration, 1.0f);
}

TEST_F(PanelSwitcherTest, OnlyItsOwnListenersAreReplacedAndRemoved) {
  Button& b = MakeButton("Tab");
  int others = 0;
  b.onClick.AddListener([&] { ++others; });  // another component's listener
  GameObject& first = Panel("First");
  GameObject& second = Panel("Second");
  // Both configurations name the same button. Hooking up the second replaces the listener of the
  // first but leaves the test's own, so one press shows only the second panel and counts once.
  PanelSwitcher& s = AddSwitcher({Config("one", &b, &first, nullptr), Config("two", &b, &second, nullptr)});
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Configuración 'one': Panel a desactivar no asignado."));
  b.Press();
  EXPECT_FALSE(first.activeSelf());  // the later configuration owns the button
  EXPECT_TRUE(second.activeSelf());
  EXPECT_EQ(others, 1);

  Button& inert = MakeButton("Inert");
  GameObject& third = Panel("Third");
  // A missing button is logged as an error, yet the configuration is kept: it can still be
  // triggered by its name, as the next lines do.
  s.AddButtonPanelConfig("none", nullptr, &third, nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Configuración 'none': Botón no asignado."));
  s.TriggerPanelSwitch("none");
  EXPECT_TRUE(third.activeSelf());
  // Added after the switcher has started, and the label is already set when the call returns, with
  // no frame between.
  s.AddButtonPanelConfig("inert", &inert, nullptr, nullptr, LocalizedText{"Go", "Ir", "", ""});
  EXPECT_EQ(Label(inert), "Go");

  engine.Destroy(&s.gameObject());
  Step();
  // The earlier press left this panel shown. It is hidden by hand so that a listener left over
  // from the destroyed switcher would give itself away by showing it again.
  second.SetActive(false);
  b.Press();
  EXPECT_FALSE(second.activeSelf());
  EXPECT_EQ(others, 2);  // still called
}

}  // namespace
}  // namespace vel
