#pragma once

#include <string>

#include "common/supported_language.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace vel {

class Button;
class Engine;
class PlayerPrefs;
class Text;

// The menu's tutorial gate: until the practice tutorial is finished the menu offers only the
// tutorial button; on the first visit after finishing it shows a completion message and waits
// for a tap; from then on it offers only the play button. The practice scene records the
// completion through MarkTutorialAsCompleted, which needs no gate in its scene.
class MainMenuTutorialManager : public Component {
public:
  static constexpr const char* TUTORIAL_COMPLETED_KEY = "TutorialCompleted";
  static constexpr const char* FIRST_TIME_BACK_KEY = "FirstTimeBackFromTutorial";

  // ---- Settings ----
  Ref<Button> tutorialButton;
  Ref<Button> playButton;
  Ref<Text> completionMessage;
  std::string tutorialSceneName = "TutorialScene";
  std::string tutorialButtonTextEN = "Play Tutorial";
  std::string tutorialButtonTextES = "Jugar Tuto";
  std::string tutorialButtonTextRU = "Играть Урок";
  std::string tutorialButtonTextPT = "Jogar Tutorial";
  std::string completionMessageEN =
      "You have completed the tutorial! Now you can continue playing. \n\nTap the screen to continue";
  std::string completionMessageES =
      "¡Has completado el tutorial! Ahora podrás seguir jugando. \n\n¡Disfruta la experiencia! \n\nToca la "
      "pantalla para continuar";
  std::string completionMessageRU =
      "Вы завершили обучение! Теперь вы можете продолжить игру. \n\nНажмите на экран, чтобы продолжить";
  std::string completionMessagePT =
      "Você completou o tutorial! Agora você pode continuar jogando. \n\nToque na tela para continuar";
  SupportedLanguage currentLanguage = SupportedLanguage::Spanish;
  bool useMessageAnimation = true;
  float messageAnimationDuration = 1;
  bool showDebugLogs = true;
  bool resetTutorialOnStart = false;

  // Stores both completion keys and saves; the practice scene's finish button calls it.
  static void MarkTutorialAsCompleted(Engine& engine);

  void StartTutorial();
  void StartGame();
  void ResetTutorialProgress();
  void SetLanguage(SupportedLanguage language);
  void SetLanguageEnglish() { SetLanguage(SupportedLanguage::English); }
  void SetLanguageSpanish() { SetLanguage(SupportedLanguage::Spanish); }
  void SetLanguageRussian() { SetLanguage(SupportedLanguage::Russian); }
  void SetLanguagePortuguese() { SetLanguage(SupportedLanguage::Portuguese); }
  bool IsTutorialCompleted() const { return tutorialCompleted; }
  bool IsWaitingForScreenTap() const { return waitingForScreenTap; }

  void Visit(FieldVisitor& v) override;
  void Start() override;
  void Update() override;
  void OnGUI() override;

private:
  void LoadState();
  void ApplyState();
  void ShowCompletionMessage();
  void AnimateMessage();
  void OnScreenTapped();
  void ApplyTutorialButtonText();
  bool ScreenTappedThisFrame() const;
  std::string TutorialButtonText() const;
  std::string CompletionText() const;
  PlayerPrefs* prefs() const;

  bool tutorialCompleted = false;
  bool firstTimeBack = false;
  bool waitingForScreenTap = false;
  bool animating_ = false;
  float animationElapsed_ = 0;
};

}  // namespace vel
