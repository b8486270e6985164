#pragma once

#include <string>
#include <utility>
#include <vector>

#include "common/localized_text.h"
#include "common/supported_language.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/ui/ui_event.h"

namespace vel {

class Button;
class GameObject;
class StartupProgress;
class Text;

// The menu's one-time walkthrough: a list of steps, each a panel with an instruction and a
// button to the next step. On the first start it waits until the start-up screen has finished,
// shows the steps one after the other and, after the last, stores a key so it never shows again.
class SimpleTutorial : public Component {
public:
  // The shared four-language text under the walkthrough's own name: English for English or
  // any other value, else the language's own text unless it is empty.
  struct TranslatedText : LocalizedText {
    const std::string& Get(SupportedLanguage language) const { return GetText(language); }
  };

  struct TutorialStep {
    Ref<GameObject> stepPanel;
    Ref<Text> instructionText;
    Ref<Button> nextButton;
    Ref<Text> buttonText;
    TranslatedText textContent;
    TranslatedText buttonContent{{"Next", "Siguiente", "Далее", "Próximo"}};
    template <class V>
    void Visit(V& v) {
      v("stepPanel", stepPanel);
      v("instructionText", instructionText);
      v("nextButton", nextButton);
      v("buttonText", buttonText);
      v("textContent", textContent);
      v("buttonContent", buttonContent);
    }
  };

  // ---- Settings ----
  SupportedLanguage currentLanguage = SupportedLanguage::English;
  bool autoDetectLanguage = true;
  std::vector<TutorialStep> steps;
  std::string saveKey = "TutorialShown";
  bool autoStart = true;
  // The start-up screen whose loading is awaited; found in the loaded scenes when not set.
  Ref<Component> startupSimulator;
  bool waitForLoadingComplete = true;

  void StartTutorial();
  void SetLanguage(SupportedLanguage language);
  void SetEnglish() { SetLanguage(SupportedLanguage::English); }
  void SetSpanish() { SetLanguage(SupportedLanguage::Spanish); }
  void SetRussian() { SetLanguage(SupportedLanguage::Russian); }
  void SetPortuguese() { SetLanguage(SupportedLanguage::Portuguese); }
  void ResetTutorial();
  void CreateDefaultSteps();

  int currentStep() const { return currentStep_; }
  bool loadingCompleted() const { return loadingCompleted_; }

  void Visit(FieldVisitor& v) override;
  void Start() override;
  void OnDestroy() override;

private:
  Routine WaitForLoading();
  const StartupProgress* startup() const;
  void OnStepButtonPressed(int index);
  void ShowCurrentStep();
  void WriteStepTexts(const TutorialStep& step);
  void HideAllPanels();
  void Finish();
  bool ValidStep(int index) const { return index >= 0 && index < static_cast<int>(steps.size()); }

  int currentStep_ = 0;
  bool loadingCompleted_ = false;
  // The listeners this walkthrough added, so that it removes only its own.
  std::vector<std::pair<Ref<Button>, ListenerId>> listeners_;
};

}  // namespace vel
