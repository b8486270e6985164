#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/supported_language.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/math/color.h"
#include "platform/math/vector2.h"

namespace vel {

class Button;
class GameObject;
class Image;
class Text;

// The practice scene's teacher: seven control lessons, each an instruction typed into one
// label while the control to use blinks, then a typed feedback line once the player used it,
// and a closing message with a finish button that records the completion for the menu's
// tutorial gate. It never drives the creature: it only listens to the same touches and
// buttons that the creature's own controls receive.
class TutorialManager : public Component {
public:
  enum class TutorialAction { MoveCamera = 0, MoveJoystick = 1, Sleep = 2, Run = 3, Jump = 4, Roar = 5, Attack = 6 };

  struct TutorialStep {
    std::string instructionEN, instructionES, instructionRU, instructionPT;
    std::string feedbackEN, feedbackES, feedbackRU, feedbackPT;
    TutorialAction requiredAction = TutorialAction::MoveCamera;
  };

  // ---- Settings ----
  Ref<Text> instructionText;
  Ref<GameObject> textBackground;
  Ref<GameObject> blockingPanel;
  Ref<Button> finishTutorialButton;
  Ref<Image> cameraImage;
  Ref<Image> movementImage;
  Ref<Button> sleepButton, runButton, jumpButton, roarButton, attackButton;
  Color normalButtonColor = Color::white;
  Color highlightButtonColor{1, 0.92156863f, 0.015686275f, 1};
  float highlightSpeed = 0.5f;
  float normalCameraAlpha = 0;
  float highlightCameraAlpha = 0.8f;
  float feedbackDuration = 2;
  float typewriterSpeed = 0.05f;
  // The menu scene; a name that names no scene would leave the player stuck after finishing.
  std::string returnSceneName = "MenuScene";
  SupportedLanguage currentLanguage = SupportedLanguage::Spanish;
  std::string welcomeMessageEN, welcomeMessageES, welcomeMessageRU, welcomeMessagePT;
  std::string finalMessageEN, finalMessageES, finalMessageRU, finalMessagePT;

  TutorialManager();

  void OnSleepButtonPressed();
  void OnRunButtonPressed();
  void OnJumpButtonPressed();
  void OnRoarButtonPressed();
  void OnAttackButtonPressed();
  void OnFinishTutorialPressed();

  // Read-outs for tests and the scene's own checks.
  const std::vector<TutorialStep>& tutorialSteps() const { return tutorialSteps_; }
  int currentStep() const { return currentStep_; }
  bool isTyping() const { return isTyping_; }
  bool isShowingWelcome() const { return isShowingWelcome_; }
  bool showingFeedback() const { return showingFeedback_; }
  bool tutorialFinished() const { return tutorialFinished_; }
  bool isSleeping() const { return isSleeping_; }

  void Visit(FieldVisitor& v) override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

private:
  // The seven lessons, always the same, in their order.
  static std::vector<TutorialStep> BuildLessons();
  Routine TypeText(std::string text, bool isWelcome);
  void StartCurrentStep();
  void CompleteCurrentStep();
  Routine CompleteStepSequence();
  Routine AttackSequence();
  Routine ShowFinalMessage();
  void HighlightControl(TutorialAction action);
  Routine BlinkImage(Ref<Image> image, bool cameraAlpha);
  Routine BlinkButton(Ref<Button> button);
  void StopHighlight();
  void CheckScreenPoint(Vector2 point);
  void OnActionButton(TutorialAction action);
  std::string Instruction(const TutorialStep& step) const;
  std::string Feedback(const TutorialStep& step) const;
  std::string WelcomeMessage() const;
  std::string FinalMessage() const;

  std::vector<TutorialStep> tutorialSteps_;
  int currentStep_ = 0;
  bool stepCompleted_ = false;
  bool showingFeedback_ = false;
  bool tutorialFinished_ = false;
  bool isSleeping_ = false;
  bool isShowingWelcome_ = true;
  bool isTyping_ = false;
  // Each typing takes the next number; an older typing that finds a newer one ends itself.
  std::uint64_t typing_ = 0;
  RoutineId highlightRoutine_ = 0;
  Ref<Image> currentHighlightedImage;
  Ref<Button> currentHighlightedButton;
};

}  // namespace vel
