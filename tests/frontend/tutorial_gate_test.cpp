// The menu's tutorial gate on the menu scene of the asset store: what the front panel offers
// for each stored state, the one-time completion message and its dismissal, and the way into
// the practice scene and past the panel.
#include <cmath>
#include <optional>

#include "frontend/main_menu_tutorial_manager.h"
#include "platform/core/transform.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_module.h"
#include "tutorial_world.h"

namespace vel::test {
namespace {

// These tests start the game with chosen stored values, open the menu scene and check which parts
// of the front panel can be found on screen. The stored keys and the gate's own flags are the
// state under test, and the engine is thrown away between starts while the stores live on. Values
// must therefore be stored before the scene is loaded and its first frame run, since the gate
// reads them as it starts. Presses and taps are sent next, and a few frames are stepped before the
// panel and the keys are read again.
constexpr const char* kPanel = "Canvas/MainMenuPanel";
constexpr const char* kTutorialButton = "Canvas/MainMenuPanel/TutorialButton";
constexpr const char* kPlayButton = "Canvas/MainMenuPanel/PlayButton";
constexpr const char* kMessage = "Canvas/MainMenuPanel/CompletionMessage";

class TutorialGateTest : public TutorialWorld {
protected:
  // An empty value writes nothing and also removes nothing. Keys from an earlier start in the same
  // test stay in place, so a fresh install can only be tested before anything has been stored.
  void Store(std::optional<int> completed, std::optional<int> firstTimeBack) {
    if (completed) prefs().SetInt("TutorialCompleted", *completed);
    if (firstTimeBack) prefs().SetInt("FirstTimeBackFromTutorial", *firstTimeBack);
    prefs().SetInt("TutorialShown", 1);  // no walkthrough over the panel
  }
  // Loading alone does not run the gate; the frames after it do. The result is null when the scene
  // fails to load or holds no gate, so callers assert on it before use.
  MainMenuTutorialManager* OpenMenu() {
    if (!Load("MenuScene")) return nullptr;
    Frames(2);
    return engine->FindObjectOfType<MainMenuTutorialManager>();
  }
};

TEST_F(TutorialGateTest, TheFrontPanelOffersWhatTheStoredStateAllows) {
  struct Case {
    const char* name;
    std::optional<int> completed, firstTimeBack;
    bool tutorial, play, message;
  };
  // The order matters because all the rows share one directory, and the row without values has to
  // come first. The last row stores 2 with the first-time flag at 1: only exactly 1 counts as
  // finished, so neither the message nor the play button appears.
  const Case cases[] = {
      {"fresh install", std::nullopt, std::nullopt, true, false, false},
      {"back from a finished tutorial", 1, 1, true, false, true},
      {"finished before", 1, 0, false, true, false},
      {"a value other than 1 is not finished", 2, 1, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reopen();
    Store(c.completed, c.firstTimeBack);
    MainMenuTutorialManager* gate = OpenMenu();
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(Shown(kTutorialButton), c.tutorial);
    EXPECT_EQ(Shown(kPlayButton), c.play);
    EXPECT_EQ(Shown(kMessage), c.message);
    EXPECT_EQ(gate->IsWaitingForScreenTap(), c.message);
    // An empty optional compares unequal to 1, so the fresh install expects false here without a
    // case of its own.
    EXPECT_EQ(gate->IsTutorialCompleted(), c.completed == 1);
    // The label of the tutorial button is written in every state, in Spanish by default.
    const Text* label = gate->tutorialButton->gameObject().GetComponentInChildren<Text>(true);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, "Jugar Tuto");
  }
}

TEST_F(TutorialGateTest, TheCompletionMessageGrowsInAndOneTapLeavesOnlyThePlayButtonForGood) {
  enum class Tap { Touch, Mouse, Space, Return };
  for (Tap tap : {Tap::Touch, Tap::Mouse, Tap::Space, Tap::Return}) {
    SCOPED_TRACE(static_cast<int>(tap));
    Reopen();
    // Both keys are written again on each pass, because the tap of the pass before has left the
    // first-time flag at 0.
    Store(1, 1);
    // The scene is loaded directly, not through OpenMenu, whose two frames would already have
    // moved the animation on.
    ASSERT_TRUE(Load("MenuScene"));
    engine->Step(kFrame);  // the gate starts: message at scale 0 and alpha 0
    Text* message = TextAt(kMessage);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text,
              "¡Has completado el tutorial! Ahora podrás seguir jugando. \n\n¡Disfruta la experiencia! \n\nToca la "
              "pantalla para continuar");
    const CanvasGroup* group = message->gameObject().GetComponent<CanvasGroup>();
    ASSERT_NE(group, nullptr);
    // Half way through the second the smoothstep is at one half; at the end exactly 1.
    Seconds(0.5f);
    // Half a second is 30 frames, where 0.5² x (3 - 2 x 0.5) = 0.5. The curve climbs about 0.025 a
    // frame there, so the tolerance forgives a frame or two.
    EXPECT_NEAR(group->alpha, 0.5f, 0.05f);
    EXPECT_NEAR(message->transform().localScale().x, group->alpha, 1e-6f);
    // 36 more frames make 66, past the 60 of the full second, so the exact comparisons see the
    // clamped end value.
    Seconds(0.6f);
    EXPECT_EQ(group->alpha, 1.0f);
    EXPECT_EQ(message->transform().localScale(), Vector3(1, 1, 1));
    EXPECT_TRUE(Shown(kTutorialButton));
    EXPECT_FALSE(Shown(kPlayButton));

    switch (tap) {
      case Tap::Touch: input().QueueTouch(0, TouchPhase::Began, {640, 360}); break;
      case Tap::Mouse: input().QueueMouseButton(0, true); break;
      case Tap::Space: input().QueueKey(KeyCode::Space, true); break;
      case Tap::Return: input().QueueKey(KeyCode::Return, true); break;
    }
    // Queued input takes effect only while the engine steps.
    Frames(2);
    EXPECT_FALSE(Shown(kMessage));
    EXPECT_FALSE(Shown(kTutorialButton));
    EXPECT_TRUE(Shown(kPlayButton));
    // The default of -1 tells a missing key from a stored 0.
    EXPECT_EQ(prefs().GetInt("FirstTimeBackFromTutorial", -1), 0);
    EXPECT_EQ(prefs().GetInt("TutorialCompleted", -1), 1);

    Reopen();  // the next start offers the play button at once
    MainMenuTutorialManager* gate = OpenMenu();
    ASSERT_NE(gate, nullptr);
    EXPECT_FALSE(gate->IsWaitingForScreenTap());
    EXPECT_FALSE(Shown(kTutorialButton));
    EXPECT_TRUE(Shown(kPlayButton));
  }
}

TEST_F(TutorialGateTest, MarkingTheTutorialCompletedNeedsNoGateAndStoresBothKeys) {
  ASSERT_TRUE(Load("TutorialScene"));
  ASSERT_EQ(engine->FindObjectOfType<MainMenuTutorialManager>(), nullptr);
  // The call is static and is handed the engine, so the practice scene can use it with no menu
  // object alive.
  MainMenuTutorialManager::MarkTutorialAsCompleted(*engine);
  EXPECT_EQ(prefs().GetInt("TutorialCompleted", -1), 1);
  EXPECT_EQ(prefs().GetInt("FirstTimeBackFromTutorial", -1), 1);
  // The call saves by itself, so the completion does not depend on a later save.
  EXPECT_FALSE(prefs().hasUnsavedChanges());
  EXPECT_TRUE(
      log.Contains("[TUTORIAL] Tutorial marcado como completado. TutorialCompleted=1, FirstTimeBackFromTutorial=1"));
}

TEST_F(TutorialGateTest, TheTutorialButtonOpensThePracticeSceneAndThePlayButtonOpensTheMenu) {
  Store(std::nullopt, std::nullopt);
  ASSERT_NE(OpenMenu(), nullptr);
  Button* tutorial = ButtonAt(kTutorialButton);
  ASSERT_NE(tutorial, nullptr);
  tutorial->Press();
  Frames(2);
  EXPECT_EQ(engine->sceneManager().activeSceneName(), "TutorialScene");

  Reopen();
  Store(1, 0);
  ASSERT_NE(OpenMenu(), nullptr);
  // Until the play button is pressed the panel covers the rest of the menu: a touch on a
  // dinosaur of the roster reaches the panel, not the dinosaur.
  UIModule& ui = *engine->GetModule<UIModule>();
  // The layout must be current before the corners are read and the ray is cast.
  ui.UpdateCanvases();
  GameObject* raptor = Find("Canvas/SelectionPanel/Roster/Raptor");
  ASSERT_NE(raptor, nullptr);
  // Corners 0 and 2 lie diagonally opposite, so their mean is the middle of the rectangle.
  const auto corners = raptor->GetComponent<RectTransform>()->GetWorldCorners();
  const Vector2 centre{(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2};
  EXPECT_EQ(ui.Raycast(centre), Find(kPanel));
  Button* play = ButtonAt(kPlayButton);
  ASSERT_NE(play, nullptr);
  play->Press();
  Frames(1);
  EXPECT_FALSE(Shown(kPanel));
  ui.UpdateCanvases();
  // The same point now gets through. The comparison is on the object that handles the click, since
  // the ray itself may hit a graphic below it.
  EXPECT_EQ(ui.HandlerFor(ui.Raycast(centre), UIModule::Hook::Click), raptor);
  EXPECT_TRUE(log.Contains("[TUTORIAL] Botón de jugar presionado"));
  EXPECT_EQ(engine->sceneManager().activeSceneName(), "MenuScene");
}

TEST_F(TutorialGateTest, AResetForgetsTheCompletionAndALanguageChangeRewritesWhatIsShown) {
  Store(1, 1);
  ASSERT_TRUE(Load("MenuScene"));
  auto* gate = engine->FindObjectOfType<MainMenuTutorialManager>();
  ASSERT_NE(gate, nullptr);
  // This has to be set between the load and the first frame, before the gate starts and shows the
  // message.
  gate->useMessageAnimation = false;
  Frames(1);
  gate->SetLanguageEnglish();
  EXPECT_EQ(TextAt(kMessage)->text,
            "You have completed the tutorial! Now you can continue playing. \n\nTap the screen to continue");
  EXPECT_EQ(TextAt(std::string(kTutorialButton) + "/Label")->text, "Play Tutorial");
  gate->SetLanguagePortuguese();
  EXPECT_EQ(TextAt(std::string(kTutorialButton) + "/Label")->text, "Jogar Tutorial");

  // resetTutorialOnStart forgets the completion at every start of the menu.
  Reopen();
  ASSERT_TRUE(Load("MenuScene"));
  // Reopening destroyed the old engine with its objects, so the gate must be looked up again.
  gate = engine->FindObjectOfType<MainMenuTutorialManager>();
  ASSERT_NE(gate, nullptr);
  gate->resetTutorialOnStart = true;
  Frames(1);
  EXPECT_FALSE(gate->IsTutorialCompleted());
  // The keys are removed, not set to 0, which leaves the same state as a fresh install.
  EXPECT_FALSE(prefs().HasKey("TutorialCompleted"));
  EXPECT_FALSE(prefs().HasKey("FirstTimeBackFromTutorial"));
  EXPECT_TRUE(Shown(kTutorialButton));
  EXPECT_FALSE(Shown(kPlayButton));
}

}  // namespace
}  // namespace vel::test
