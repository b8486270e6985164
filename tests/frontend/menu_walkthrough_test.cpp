// The menu walkthrough: it waits for the start-up screen to have finished, shows its steps one
// after the other, stores its key after the last and never shows again; on the menu scene of
// the asset store and on small scenes of steps made here.
#include "frontend/simple_tutorial.h"
#include "frontend/startup_progress.h"
#include "platform/device/device_module.h"
#include "tutorial_world.h"

namespace vel::test {
namespace {

// A start-up screen whose state the test sets.
class FakeStartup : public Component, public StartupProgress {
public:
  // Both queries below return these flags as they stand, so a test moves the start-up screen on by
  // plain assignment. Both false means a screen that has not begun to load, which the walkthrough
  // must not take for one that is done.
  bool loading = false;
  bool finished = false;
  bool IsLoading() const override { return loading; }
  bool HasFinishedLoading() const override { return finished; }
};

class MenuWalkthroughTest : public TutorialWorld {
protected:
  // The parts of one step, owned by the engine. Make adds one entry per step in step order, so
  // parts[i] belongs to "Step i + 1".
  struct Parts {
    GameObject* panel;
    Text* instruction;
    Button* next;
    Text* label;
  };
  // A walkthrough of `n` steps with the texts "Step i" (Spanish "Paso i", Russian empty).
  SimpleTutorial& Make(int n, const std::function<void(SimpleTutorial&)>& configure = {}) {
    // Entries from an earlier call must go: ShownStep reads each panel in the list, and a test
    // that calls Make again after Reopen would have it look at the old ones.
    parts.clear();
    GameObject& root = engine->CreateGameObject("Walkthrough");
    auto& w = root.AddComponent<SimpleTutorial>();
    for (int i = 1; i <= n; ++i) {
      // The panels stand at the top level and not under the walkthrough's own object, so
      // destroying that object leaves the panels and their buttons alive. The listener test
      // further down depends on this.
      GameObject& panel = engine->CreateGameObject("Step" + std::to_string(i));
      auto& instruction = engine->CreateGameObject("Text", &panel.transform()).AddComponent<Text>();
      GameObject& button = engine->CreateGameObject("Next", &panel.transform());
      auto& next = button.AddComponent<Button>();
      auto& label = engine->CreateGameObject("Label", &button.transform()).AddComponent<Text>();
      SimpleTutorial::TutorialStep step;
      step.stepPanel = &panel;
      step.instructionText = &instruction;
      step.nextButton = &next;
      step.buttonText = &label;
      step.textContent.english = "Step " + std::to_string(i);
      step.textContent.spanish = "Paso " + std::to_string(i);
      // buttonContent is left as the step was constructed, so the labels the tests expect ("Next",
      // "Далее", "Siguiente") come from the component and not from this helper.
      w.steps.push_back(step);
      parts.push_back({&panel, &instruction, &next, &label});
    }
    // Runs before any frame is stepped, so settings changed here, such as waitForLoadingComplete,
    // are in place when the first frame comes.
    if (configure) configure(w);
    return w;
  }
  // Gives the number of the one visible step counted from 1, 0 when none is visible and -1 when
  // several are. With panels 2 and 3 active, shown becomes 2 at i = 1 and the function returns -1
  // at i = 2.
  int ShownStep() const {
    int shown = 0;
    for (size_t i = 0; i < parts.size(); ++i)
      if (parts[i].panel->activeSelf()) {
        if (shown) return -1;  // two at once
        shown = static_cast<int>(i) + 1;
      }
    return shown;
  }
  FakeStartup& Startup() { return engine->CreateGameObject("Startup").AddComponent<FakeStartup>(); }

  std::vector<Parts> parts;
};

TEST_F(MenuWalkthroughTest, ItWaitsUntilTheStartupScreenHasFinishedThenHalfASecond) {
  FakeStartup& startup = Startup();
  SimpleTutorial& w = Make(3);
  // Before the start-up screen's own start its loading flag reads false: not finished yet.
  Seconds(2);
  EXPECT_EQ(ShownStep(), 0);
  startup.loading = true;
  Seconds(2);
  EXPECT_EQ(ShownStep(), 0);
  startup.loading = false;
  startup.finished = true;
  Seconds(0.5f);  // the next look (within 0.1 s) and 0.5 s more
  EXPECT_EQ(ShownStep(), 0);
  // Now 0.65 s have passed since the flags changed. The wait ends after 0.6 s at the latest (0.1 s
  // until the next look, then 0.5 s), so the first step has to be up.
  Seconds(0.15f);
  EXPECT_EQ(ShownStep(), 1);
  EXPECT_TRUE(w.loadingCompleted());
  EXPECT_EQ(parts[0].instruction->text, "Step 1");  // the device speaks English
  EXPECT_EQ(parts[0].label->text, "Next");
  EXPECT_TRUE(log.Contains("[SimpleTutorial] Pantalla de inicio encontrada"));
}

TEST_F(MenuWalkthroughTest, AStartupScreenThatGoesAwayEndsTheWait) {
  FakeStartup& startup = Startup();
  startup.loading = true;
  Make(2);
  Seconds(1);
  EXPECT_EQ(ShownStep(), 0);
  // The loading flag is still true and the finished flag still false here, so only the screen's
  // disappearance can end the wait. The 0.7 s that follow leave room for the same 0.1 s look and
  // 0.5 s pause.
  engine->Destroy(&startup.gameObject());
  Seconds(0.7f);
  EXPECT_EQ(ShownStep(), 1);
}

TEST_F(MenuWalkthroughTest, WithoutAStartupScreenOrWithoutWaitingItStartsAtOnce) {
  for (bool withStartup : {false, true}) {
    SCOPED_TRACE(withStartup);
    Reopen();
    if (withStartup) Startup().loading = true;
    // The two cases are opposites. Without a screen the walkthrough is told to wait but finds
    // nothing to wait for; with a screen that loads for ever it is told not to wait. Either way
    // one frame is enough.
    Make(2, [&](SimpleTutorial& w) { w.waitForLoadingComplete = !withStartup; });
    engine->Step(kFrame);
    EXPECT_EQ(ShownStep(), 1);
  }
}

TEST_F(MenuWalkthroughTest, TheLastStepStoresTheKeyAndItNeverShowsAgainUntilReset) {
  Make(3);
  engine->Step(kFrame);
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(ShownStep(), i + 1);
    // Each press has to bring up exactly the next panel: the assertion above runs again on the
    // next round with i + 1, and after the third press ShownStep falls to 0.
    parts[static_cast<size_t>(i)].next->Press();
    engine->Step(kFrame);
  }
  EXPECT_EQ(ShownStep(), 0);
  EXPECT_EQ(prefs().GetInt("TutorialShown", -1), 1);
  EXPECT_TRUE(log.Contains("Tutorial completado - No se volverá a mostrar"));

  Reopen();
  SimpleTutorial& again = Make(3);
  // With no start-up screen a walkthrough that may show does so on its first frame, so a whole
  // second without a panel means the stored key held it back.
  Seconds(1);
  EXPECT_EQ(ShownStep(), 0);
  EXPECT_TRUE(log.Contains("Tutorial ya fue mostrado anteriormente - No se mostrará de nuevo"));
  again.ResetTutorial();
  EXPECT_FALSE(prefs().HasKey("TutorialShown"));
  EXPECT_EQ(ShownStep(), 0);  // not now: at the next start

  Reopen();
  Make(3);
  engine->Step(kFrame);
  EXPECT_EQ(ShownStep(), 1);
}

TEST_F(MenuWalkthroughTest, AnEmptyTextFallsBackToEnglishAndALanguageChangeRewritesTheStep) {
  // Set before the walkthrough exists, so that it starts in Russian. The fallback works text by
  // text: the empty instruction turns English while the label beside it keeps its Russian word.
  DeviceOf(*engine).SetLanguageOverride(SystemLanguage::Russian);
  SimpleTutorial& w = Make(2);
  engine->Step(kFrame);
  EXPECT_EQ(w.currentLanguage, SupportedLanguage::Russian);
  EXPECT_EQ(parts[0].instruction->text, "Step 1");
  EXPECT_EQ(parts[0].label->text, "Далее");
  // No frame is stepped after this call: the step already on screen is rewritten within it.
  w.SetSpanish();
  EXPECT_EQ(parts[0].instruction->text, "Paso 1");
  EXPECT_EQ(parts[0].label->text, "Siguiente");
}

TEST_F(MenuWalkthroughTest, AnEmptyListIsReportedAndShowsNothing) {
  Make(0);
  engine->Step(kFrame);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "No hay pasos configurados en el tutorial"));
}

TEST_F(MenuWalkthroughTest, DestroyedItRemovesOnlyItsOwnListeners) {
  SimpleTutorial& w = Make(2);
  engine->Step(kFrame);
  Button& next = *parts[0].next;
  int othersHeard = 0;
  next.onClick.AddListener([&] { ++othersHeard; });  // another component's listener
  // One listener is the walkthrough's, the other is the one added just above. After the
  // destruction only the latter may be left.
  ASSERT_EQ(next.onClick.listenerCount(), 2u);
  engine->Destroy(&w.gameObject());
  engine->Step(kFrame);
  EXPECT_EQ(next.onClick.listenerCount(), 1u);
  next.Press();
  EXPECT_EQ(othersHeard, 1);
  EXPECT_EQ(ShownStep(), 1);  // nobody moved the walkthrough on
}

TEST_F(MenuWalkthroughTest, TheDefaultStepsAreTheSevenOfTheMenu) {
  // Made on the stack without an engine or a game object, so CreateDefaultSteps has to manage
  // without either.
  SimpleTutorial w;
  w.CreateDefaultSteps();
  ASSERT_EQ(w.steps.size(), 7u);
  EXPECT_EQ(w.steps[0].textContent.Get(SupportedLanguage::English),
            "Welcome to Veldarra! An epic world of dinosaurs awaits you!");
  EXPECT_EQ(w.steps[0].buttonContent.Get(SupportedLanguage::Spanish), "Iniciar Tutorial");
  EXPECT_EQ(w.steps[6].buttonContent.Get(SupportedLanguage::Portuguese), "Começar a Jogar!");
  EXPECT_EQ(w.steps[2].buttonContent.Get(SupportedLanguage::Russian), "Далее");
}

// The menu scene's walkthrough holds the seven default steps and shows them on a first start.
TEST_F(MenuWalkthroughTest, TheMenuShowsItsSevenStepsOnceOnAFirstStart) {
  ASSERT_TRUE(Load("MenuScene"));
  auto* w = engine->FindObjectOfType<SimpleTutorial>();
  ASSERT_NE(w, nullptr);
  SimpleTutorial defaults;
  defaults.CreateDefaultSteps();
  // The scene is compared with the steps built in code, so a changed default text must be changed
  // in the scene asset too. The sizes must match before the loop below, which uses one index for
  // both lists.
  ASSERT_EQ(w->steps.size(), defaults.steps.size());
  Frames(2);
  for (size_t i = 0; i < w->steps.size(); ++i) {
    SCOPED_TRACE(i + 1);
    const std::string panel = "Canvas/Walkthrough/Step" + std::to_string(i + 1);
    ASSERT_TRUE(Shown(panel));
    EXPECT_EQ(TextAt(panel + "/InstructionText")->text, defaults.steps[i].textContent.english);
    EXPECT_EQ(TextAt(panel + "/NextButton/Label")->text, defaults.steps[i].buttonContent.english);
    ButtonAt(panel + "/NextButton")->Press();
    Frames(1);
    EXPECT_FALSE(Shown(panel));
  }
  EXPECT_EQ(prefs().GetInt("TutorialShown", -1), 1);
  Reopen();
  ASSERT_TRUE(Load("MenuScene"));
  Seconds(1);
  for (int i = 1; i <= 7; ++i) EXPECT_FALSE(Shown("Canvas/Walkthrough/Step" + std::to_string(i)));
}

}  // namespace
}  // namespace vel::test
