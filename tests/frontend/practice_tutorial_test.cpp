// The practice scene of the asset store, driven by touches and button presses as a player would:
// the welcome, the seven lessons with their blinking controls and feedback lines, the inputs it
// ignores, the closing message and the finish button that records the completion.
#include <filesystem>

#include "frontend/tutorial_manager.h"
#include "platform/ui/image.h"
#include "tutorial_world.h"

namespace vel::test {
namespace {

using Action = TutorialManager::TutorialAction;

// Screen points inside the camera area and on the stick, and one inside neither.
constexpr Vector2 kCameraArea{800, 400};
constexpr Vector2 kStick{180, 180};
constexpr Vector2 kNowhere{640, 690};
const Color kYellow{1, 0.92156863f, 0.015686275f, 1};

size_t Utf16Units(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80 ? ((c & 0xF8) == 0xF0 ? 2 : 1) : 0;
  return n;
}

class PracticeTutorialTest : public TutorialWorld {
protected:
  void SetUp() override {
    TutorialWorld::SetUp();
    ASSERT_TRUE(Load("TutorialScene"));
    tutorial = engine->FindObjectOfType<TutorialManager>();
    ASSERT_NE(tutorial, nullptr);
  }
  const std::string& Label() const { return tutorial->instructionText->text; }
  const TutorialManager::TutorialStep& Lesson(int i) const { return tutorial->tutorialSteps()[static_cast<size_t>(i)]; }
  // Until lesson `i` stands: its instruction typed, its control waiting.
  ::testing::AssertionResult UntilLessonWaits(int i) {
    const bool ok = StepUntil([&] {
      return tutorial->currentStep() == i && !tutorial->isShowingWelcome() && !tutorial->showingFeedback() &&
             !tutorial->isTyping();
    });
    if (!ok) return ::testing::AssertionFailure() << "lesson " << i + 1 << " never waits; label: " << Label();
    if (Label() != Lesson(i).instructionES) return ::testing::AssertionFailure() << "label: " << Label();
    return ::testing::AssertionSuccess();
  }
  bool Completed(int lesson) const {
    return log.Contains("[TutorialManager] Lección " + std::to_string(lesson) + " completada");
  }
  void Press(Button* b) {
    ASSERT_NE(b, nullptr);
    b->Press();
    engine->Step(kFrame);
  }

  TutorialManager* tutorial = nullptr;
};

TEST_F(PracticeTutorialTest, TheWelcomeIsTypedInSpanishOneUnitAtATimeThenHoldsTwoSeconds) {
  // The device speaks English (the fixture's setting); the scene's language is Spanish.
  engine->Step(kFrame);  // Start: the welcome begins
  ASSERT_EQ(tutorial->tutorialSteps().size(), 7u);
  const Action order[] = {Action::MoveCamera, Action::MoveJoystick, Action::Sleep, Action::Run,
                          Action::Jump,       Action::Roar,         Action::Attack};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(Lesson(i).requiredAction, order[i]);
  const std::string welcome = tutorial->welcomeMessageES;
  EXPECT_TRUE(tutorial->isShowingWelcome());
  EXPECT_TRUE(tutorial->blockingPanel->activeSelf());
  EXPECT_FALSE(tutorial->finishTutorialButton->gameObject().activeSelf());
  EXPECT_TRUE(tutorial->isTyping());
  EXPECT_EQ(Label(), "");

  // n units take n + 1 waits of 0.05 s (3 frames each): the typing ends on frame 3 (n + 1).
  const int typingFrames = 3 * static_cast<int>(Utf16Units(welcome) + 1);
  Frames(typingFrames - 2);
  EXPECT_TRUE(tutorial->isTyping());
  EXPECT_EQ(Label(), welcome);
  Frames(2);
  EXPECT_FALSE(tutorial->isTyping());
  EXPECT_TRUE(tutorial->isShowingWelcome());
  // Then 2 s before the first instruction starts and the panel lifts.
  Frames(120 - 2);
  EXPECT_TRUE(tutorial->isShowingWelcome());
  Frames(2);
  EXPECT_FALSE(tutorial->isShowingWelcome());
  EXPECT_FALSE(tutorial->blockingPanel->activeSelf());
  EXPECT_TRUE(tutorial->isTyping());
  EXPECT_EQ(Lesson(0).instructionES.rfind(Label(), 0), 0u) << Label();
}

TEST_F(PracticeTutorialTest, SevenLessonsTaughtInOrderEachOnlyByItsOwnControl) {
  Image* camera = tutorial->cameraImage.get();
  Image* stick = tutorial->movementImage.get();
  ASSERT_NE(camera, nullptr);
  ASSERT_NE(stick, nullptr);

  // 1. The camera: touches while the instruction is typed, on the stick or elsewhere do nothing.
  ASSERT_TRUE(StepUntil([&] { return !tutorial->isShowingWelcome(); }));
  TouchAt(kCameraArea);
  ASSERT_TRUE(UntilLessonWaits(0));
  bool blinked = false;
  for (int i = 0; i < 60; ++i, engine->Step(kFrame)) blinked |= camera->color.a > 0.7f;
  EXPECT_TRUE(blinked) << "the camera area blinks";
  TouchAt(kStick);
  TouchAt(kNowhere);
  EXPECT_FALSE(Completed(1));
  TouchAt(kCameraArea);
  EXPECT_TRUE(Completed(1));
  EXPECT_TRUE(tutorial->showingFeedback());
  // The camera area ends white and fully transparent.
  EXPECT_EQ(camera->color, Color(1, 1, 1, 0));
  // Touches during the feedback are ignored: the stick lesson still needs its own.
  Seconds(2.5f);
  TouchAt(kStick);
  ASSERT_TRUE(StepUntil([&] { return Label() == Lesson(0).feedbackES; }));

  // 2. The stick, which blinks yellow while it waits.
  ASSERT_TRUE(UntilLessonWaits(1));
  EXPECT_FALSE(Completed(2));
  TouchAt(kCameraArea);
  EXPECT_FALSE(Completed(2));
  blinked = false;
  for (int i = 0; i < 60; ++i, engine->Step(kFrame)) blinked |= stick->color == kYellow;
  EXPECT_TRUE(blinked);
  TouchAt(kStick);
  EXPECT_TRUE(Completed(2));
  EXPECT_EQ(stick->color, Color::white);

  // 3. Sleep, then the stick: the stick alone or the press alone completes nothing.
  ASSERT_TRUE(UntilLessonWaits(2));
  TouchAt(kStick);
  Press(tutorial->sleepButton.get());
  EXPECT_TRUE(tutorial->isSleeping());
  Seconds(1);
  EXPECT_FALSE(Completed(3));
  TouchAt(kStick);
  EXPECT_TRUE(Completed(3));
  EXPECT_FALSE(tutorial->isSleeping());

  // 4. Run, pressed while its long instruction is still being typed: the feedback line is then
  // typed alone; the instruction's typing does not carry on into it.
  ASSERT_TRUE(StepUntil([&] { return tutorial->currentStep() == 3 && !tutorial->showingFeedback(); }));
  Seconds(0.5f);
  ASSERT_TRUE(tutorial->isTyping());
  Button* run = tutorial->runButton.get();
  blinked = false;
  for (int i = 0; i < 60; ++i, engine->Step(kFrame)) blinked |= run->colors.normalColor == kYellow;
  EXPECT_TRUE(blinked);
  Press(run);
  EXPECT_TRUE(Completed(4));
  EXPECT_EQ(run->colors.normalColor, Color::white);
  Seconds(2.05f);  // the fixed wait before the feedback
  const std::string& feedback = Lesson(3).feedbackES;
  for (int i = 0; i < 600 && Label() != feedback; ++i, engine->Step(kFrame))
    ASSERT_EQ(feedback.rfind(Label(), 0), 0u) << "the label holds another text: " << Label();
  EXPECT_EQ(Label(), feedback);
  Seconds(0.5f);
  EXPECT_EQ(Label(), feedback);

  // 5, 6. Jump and roar: another lesson's button counts for nothing.
  ASSERT_TRUE(UntilLessonWaits(4));
  Press(tutorial->roarButton.get());
  Press(tutorial->attackButton.get());
  EXPECT_FALSE(Completed(5));
  Press(tutorial->jumpButton.get());
  EXPECT_TRUE(Completed(5));
  ASSERT_TRUE(UntilLessonWaits(5));
  Press(tutorial->roarButton.get());
  EXPECT_TRUE(Completed(6));

  // 7. Attack: no feedback line; 2 s later the closing message, then the finish button.
  ASSERT_TRUE(UntilLessonWaits(6));
  Press(tutorial->attackButton.get());
  Press(tutorial->attackButton.get());  // a second press starts nothing more
  EXPECT_TRUE(Completed(7));
  Seconds(2.1f);
  EXPECT_TRUE(tutorial->tutorialFinished());
  EXPECT_TRUE(tutorial->blockingPanel->activeSelf());
  const std::string final = tutorial->finalMessageES;
  ASSERT_TRUE(StepUntil([&] { return Label() == final; }));
  Button* finish = tutorial->finishTutorialButton.get();
  ASSERT_TRUE(StepUntil([&] { return !tutorial->isTyping(); }, 1));
  Seconds(0.45f);
  EXPECT_FALSE(finish->gameObject().activeSelf());
  Seconds(0.1f);
  EXPECT_TRUE(finish->gameObject().activeSelf());
  EXPECT_EQ(Label(), final);
  EXPECT_FALSE(prefs().HasKey("TutorialCompleted")) << "nothing is stored before the finish button";

  // Finish: both keys, and the menu scene (the default return scene names it).
  Press(finish);
  Frames(2);
  EXPECT_EQ(prefs().GetInt("TutorialCompleted", -1), 1);
  EXPECT_EQ(prefs().GetInt("FirstTimeBackFromTutorial", -1), 1);
  EXPECT_EQ(engine->sceneManager().activeSceneName(), "MenuScene");
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

TEST_F(PracticeTutorialTest, TheDefaultReturnSceneIsTheMenuScene) {
  const TutorialManager fresh;
  EXPECT_EQ(fresh.returnSceneName, "MenuScene");
  EXPECT_TRUE(engine->sceneManager().SceneExists(fresh.returnSceneName));
  EXPECT_EQ(fresh.currentLanguage, SupportedLanguage::Spanish);
}

TEST_F(PracticeTutorialTest, AMissingLabelBackgroundOrPanelIsReportedAndNothingBegins) {
  struct Case {
    const char* missing;
    const char* error;
  };
  const Case cases[] = {{"instructionText", "Instruction Text no está asignado!"},
                        {"textBackground", "Text Background no está asignado!"},
                        {"blockingPanel", "Blocking Panel no está asignado!"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.missing);
    log.Clear();
    GameObject& g = engine->CreateGameObject(std::string("Broken ") + c.missing);
    auto& broken = g.AddComponent<TutorialManager>();
    broken.instructionText = tutorial->instructionText;
    broken.textBackground = tutorial->textBackground;
    broken.blockingPanel = tutorial->blockingPanel;
    const std::string missing = c.missing;
    if (missing == "instructionText") broken.instructionText = {};
    if (missing == "textBackground") broken.textBackground = {};
    if (missing == "blockingPanel") broken.blockingPanel = {};
    engine->Step(kFrame);
    EXPECT_TRUE(log.Contains(LogLevel::Error, c.error));
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_TRUE(broken.tutorialSteps().empty());
    EXPECT_FALSE(broken.isTyping());
    engine->Destroy(&g);
  }
}

TEST_F(PracticeTutorialTest, ADestroyedTeacherNoLongerHearsTheButtons) {
  engine->Step(kFrame);
  Button* sleep = tutorial->sleepButton.get();
  const size_t before = sleep->onClick.listenerCount();
  ASSERT_GE(before, 1u);
  engine->Destroy(&tutorial->gameObject());
  engine->Step(kFrame);
  EXPECT_EQ(sleep->onClick.listenerCount(), before - 1);
  sleep->Press();  // reaches only the creature
  engine->Step(kFrame);
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

}  // namespace
}  // namespace vel::test
