// The pulsing call-to-action: its pulse timeline, the pop-in panel (a new open or close stops
// the one still running), durations of 0 or less, and its four labels in four languages.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "frontend/animated_ui_manager.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/device/device_module.h"
#include "platform/log/log.h"
#include "platform/ui/ui_module.h"

namespace vel {
namespace {

constexpr float kStep = 0.0625f;  // exact in binary: 8 frames are half a second

class CallToActionTest : public testing::Test {
protected:
  CallToActionTest() {
    RegisterUI(engine);
    RegisterDevice(engine);
    DeviceOf(engine).SetLanguageOverride(SystemLanguage::English);
  }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine.Step(kStep);
  }
  Text& Label(const char* name) { return engine.CreateGameObject(name).AddComponent<Text>(); }
  AnimatedUIManager& Add(float duration = 1) {
    AnimatedUIManager& m = engine.CreateGameObject("CallToAction").AddComponent<AnimatedUIManager>();
    m.freeButton = &engine.CreateGameObject("Free").AddComponent<Button>();
    m.closeButton = &engine.CreateGameObject("Close").AddComponent<Button>();
    m.panel = &engine.CreateGameObject("Panel");
    m.freeText = &Label("FreeText");
    m.freeCoinsText = &Label("CoinsText");
    m.infoText = &Label("InfoText");
    m.closeText = &Label("CloseText");
    m.animationDuration = duration;
    Step();  // start: the first frame of the pulse
    return m;
  }
  static float Scale(const Ref<Button>& b) { return b->transform().localScale().x; }
  static float Scale(const Ref<GameObject>& o) { return o->transform().localScale().x; }

  Engine engine;
  LogCapture log{false};
};

TEST_F(CallToActionTest, ThePulseShrinksGrowsSettlesAndRestsAndAPressNeverStopsIt) {
  AnimatedUIManager& m = Add();
  EXPECT_FALSE(m.panel->activeSelf());
  // Frame by frame from the start: halfway down (smoothstep 0.5), 0.8 at 0.5 s, 1.2 at 1 s, 1 at
  // 1.5 s, still until 2 s, then the next cycle.
  const std::vector<std::pair<int, float>> timeline = {{4, 0.9f},  {8, 0.8f},  {16, 1.2f}, {24, 1.0f},
                                                       {32, 1.0f}, {36, 0.9f}, {40, 0.8f}};
  int frame = 1;
  for (auto [at, want] : timeline) {
    Step(at - frame);
    frame = at;
    EXPECT_NEAR(Scale(m.freeButton), want, 1e-5f) << "frame " << at;
    if (at == 8) m.freeButton->Press();  // opens the panel; the pulse goes on
  }
  EXPECT_TRUE(m.panel->activeSelf());
  EXPECT_FLOAT_EQ(Scale(m.panel), 1);
}

TEST_F(CallToActionTest, ThePanelPopsInFromZeroAndANewOpenOrCloseStopsTheRunningOne) {
  AnimatedUIManager& m = Add();
  m.OpenPanel();
  EXPECT_TRUE(m.panel->activeSelf());
  EXPECT_LT(Scale(m.panel), 0.2f);  // the pop-in counts the press's own frame
  Step(4);                          // 0.3 s in all
  EXPECT_FLOAT_EQ(Scale(m.panel), 1);
  m.OpenPanel();  // already open: from 0 again
  EXPECT_LT(Scale(m.panel), 0.2f);
  Step(4);

  m.closeButton->Press();
  Step(2);
  EXPECT_GT(Scale(m.panel), 0);
  EXPECT_LT(Scale(m.panel), 1);
  m.freeButton->Press();  // reopened while the shrink runs: the shrink must not hide it later
  Step(10);
  EXPECT_TRUE(m.panel->activeSelf());
  EXPECT_FLOAT_EQ(Scale(m.panel), 1);

  m.ClosePanel();
  Step(2);
  m.ClosePanel();  // a second close restarts the shrink from where it is
  Step(4);
  EXPECT_FLOAT_EQ(Scale(m.panel), 0);
  Step();  // hidden once the shrink has ended
  EXPECT_FALSE(m.panel->activeSelf());
  EXPECT_FLOAT_EQ(Scale(m.panel), 0);
}

TEST_F(CallToActionTest, ADurationOfZeroOrLessSnapsToTheEndState) {
  for (float duration : {0.0f, -1.0f}) {
    SCOPED_TRACE(duration);
    AnimatedUIManager& m = Add(duration);
    // Each pulse step ends at once: down, up and back to 1 in one frame, then the rest.
    for (int i = 0; i < 20; ++i) {
      EXPECT_FLOAT_EQ(Scale(m.freeButton), 1);
      Step();
    }
    engine.Destroy(&m.gameObject());
    Step();
  }
}

TEST_F(CallToActionTest, TheLabelsFollowTheLanguage) {
  struct Case {
    SystemLanguage device;
    const char* free;
    const char* close;
  };
  for (const Case& c : std::vector<Case>{{SystemLanguage::German, "Free!", "Close"},
                                         {SystemLanguage::Portuguese, "Grátis!", "Fechar"}}) {
    DeviceOf(engine).SetLanguageOverride(c.device);
    AnimatedUIManager& m = Add();
    EXPECT_EQ(m.freeText->text, c.free);
    EXPECT_EQ(m.closeText->text, c.close);
  }
  AnimatedUIManager& m = Add();  // the Portuguese device's
  std::vector<SupportedLanguage> heard;
  m.OnLanguageChanged.Add(this, 1, [&](SupportedLanguage l) { heard.push_back(l); });
  m.SetFreeButtonText(SupportedLanguage::Russian, "");
  m.SetLanguageToRussian();
  EXPECT_EQ(m.freeText->text, "Free!");  // an empty text falls back to English
  EXPECT_EQ(m.freeCoinsText->text, "Получите бесплатные монеты!");
  m.SetPanelInfoText(SupportedLanguage::Russian, "Новый текст");
  EXPECT_EQ(m.infoText->text, "Новый текст");  // the current language: at once
  m.SetPanelInfoText(SupportedLanguage::Spanish, "Texto nuevo");
  EXPECT_EQ(m.infoText->text, "Новый текст");  // another one: not until it is chosen
  m.SetLanguageToSpanish();
  EXPECT_EQ(m.infoText->text, "Texto nuevo");
  m.SetCloseButtonText(static_cast<SupportedLanguage>(9), "X");  // no such language: nothing stored
  EXPECT_EQ(m.closeButtonText.GetText(SupportedLanguage::English), "Close");
  EXPECT_EQ(heard, (std::vector<SupportedLanguage>{SupportedLanguage::Russian, SupportedLanguage::Spanish}));
  EXPECT_EQ(m.GetCurrentLanguage(), SupportedLanguage::Spanish);
  EXPECT_TRUE(AnimatedUIManager::IsLanguageSupported(SystemLanguage::Russian));
  EXPECT_FALSE(AnimatedUIManager::IsLanguageSupported(SystemLanguage::German));
  EXPECT_TRUE(log.Contains(LogLevel::Info, "[AnimatedUIManager] Idioma cambiado a: Spanish"));
}

}  // namespace
}  // namespace vel
