/*
 * Drives the walkthrough from scene start to its stored completion. Start picks the language,
 * wires the step buttons and hides the panels, then reaches StartTutorial either directly or
 * through the WaitForLoading routine. From there button presses move it on: OnStepButtonPressed
 * sets currentStep_, ShowCurrentStep swaps panels and texts, and Finish stores the key that makes
 * a later StartTutorial stop early.
 */
#include "frontend/simple_tutorial.h"

#include "backend/local_stores.h"
#include "frontend/startup_progress.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/device/device_module.h"
#include "platform/log/log.h"
#include "platform/storage/player_prefs.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"

namespace vel {

namespace {

constexpr float kPollSeconds = 0.1f;
constexpr float kSettleSeconds = 0.5f;

}  // namespace

void SimpleTutorial::Visit(FieldVisitor& v) {
  v("currentLanguage", currentLanguage);
  v("autoDetectLanguage", autoDetectLanguage);
  v("steps", steps);
  v("saveKey", saveKey);
  v("autoStart", autoStart);
  v("startupSimulator", startupSimulator);
  v("waitForLoadingComplete", waitForLoadingComplete);
}

const StartupProgress* SimpleTutorial::startup() const {
  // Gives null both for an empty reference and for a component of another type; WaitForLoading
  // takes either as nothing left to wait for.
  return dynamic_cast<const StartupProgress*>(startupSimulator.get());
}

void SimpleTutorial::Start() {
  if (!startupSimulator && waitForLoadingComplete) {
    if (StartupProgress* found = engine().FindObjectOfType<StartupProgress>()) {
      startupSimulator = dynamic_cast<Component*>(found);
      Debug::Log("[SimpleTutorial] Pantalla de inicio encontrada");
    }
  }
  // Detection replaces the language set in the scene, and has to come before any step text is
  // written.
  if (autoDetectLanguage) currentLanguage = SupportedLanguageFor(DeviceOf(engine()).systemLanguage());
  for (size_t i = 0; i < steps.size(); ++i) {
    Button* b = steps[i].nextButton.get();
    if (!b) continue;
    // The index is captured by value, so each button stays tied to its own step. Listeners are
    // attached only here: steps put into the list later get none.
    const int index = static_cast<int>(i);
    const ListenerId id = b->onClick.AddListener([this, index] { OnStepButtonPressed(index); });
    listeners_.emplace_back(Ref<Button>(b), id);
  }
  HideAllPanels();
  if (!autoStart) return;
  if (waitForLoadingComplete && startupSimulator)
    StartRoutine(WaitForLoading());
  else
    StartTutorial();
}

// Waits for the start-up screen to have revealed what follows it, not only for its loading flag
// to read false: that flag is false before the screen's own start too, and the walkthrough would
// then open under the loading panel. A screen that goes away ends the wait.
Routine SimpleTutorial::WaitForLoading() {
  for (;;) {
    // Looked up afresh on every poll, because the screen may have gone during the wait.
    const StartupProgress* s = startup();
    if (!s || (!s->IsLoading() && s->HasFinishedLoading())) break;
    co_await WaitForSeconds(kPollSeconds);
  }
  co_await WaitForSeconds(kSettleSeconds);
  loadingCompleted_ = true;
  StartTutorial();
}

void SimpleTutorial::StartTutorial() {
  PlayerPrefs* p = PrefsOf(engine());
  // A missing key reads as 0 and lets the walkthrough run; without a preferences store it runs as
  // well, since nothing can say it was shown.
  if (p && p->GetInt(saveKey, 0) == 1) {
    Debug::Log("Tutorial ya fue mostrado anteriormente - No se mostrará de nuevo");
    HideAllPanels();
    return;
  }
  if (steps.empty()) {
    Debug::LogWarning("No hay pasos configurados en el tutorial");
    return;
  }
  currentStep_ = 0;
  ShowCurrentStep();
}

void SimpleTutorial::ShowCurrentStep() {
  if (!ValidStep(currentStep_)) {
    Finish();
    return;
  }
  // Hiding everything first leaves at most the current step's panel active, whichever step was
  // showing before.
  HideAllPanels();
  const TutorialStep& step = steps[static_cast<size_t>(currentStep_)];
  if (GameObject* panel = step.stepPanel.get()) panel->SetActive(true);
  WriteStepTexts(step);
  Debug::Log("[SimpleTutorial] Paso {0} de {1}", currentStep_ + 1, static_cast<int>(steps.size()));
}

void SimpleTutorial::WriteStepTexts(const TutorialStep& step) {
  if (Text* t = step.instructionText.get()) t->text = step.textContent.Get(currentLanguage);
  if (Text* t = step.buttonText.get()) t->text = step.buttonContent.Get(currentLanguage);
}

void SimpleTutorial::OnStepButtonPressed(int index) {
  // The next step follows from the pressed button's own index, not from currentStep_, so pressing
  // the same button twice cannot skip a step. With seven steps the last button passes 6, giving 7,
  // which ValidStep rejects, and the walkthrough finishes.
  currentStep_ = index + 1;
  if (ValidStep(currentStep_))
    ShowCurrentStep();
  else
    Finish();
}

void SimpleTutorial::Finish() {
  if (PlayerPrefs* p = PrefsOf(engine())) {
    p->SetInt(saveKey, 1);
    p->Save();
  }
  HideAllPanels();
  Debug::Log("Tutorial completado - No se volverá a mostrar");
}

void SimpleTutorial::HideAllPanels() {
  for (const TutorialStep& step : steps)
    if (GameObject* panel = step.stepPanel.get()) panel->SetActive(false);
}

void SimpleTutorial::SetLanguage(SupportedLanguage language) {
  currentLanguage = language;
  // Only the current step is rewritten, as the others get their texts when shown. After the last
  // step the index is past the end and nothing is written.
  if (ValidStep(currentStep_)) WriteStepTexts(steps[static_cast<size_t>(currentStep_)]);
}

void SimpleTutorial::ResetTutorial() {
  if (PlayerPrefs* p = PrefsOf(engine())) {
    p->DeleteKey(saveKey);
    p->Save();
  }
  // Back to the first step but with nothing shown: the panels stay hidden until StartTutorial runs
  // again.
  currentStep_ = 0;
  HideAllPanels();
  Debug::Log("[SimpleTutorial] Tutorial reiniciado; se mostrará en el próximo inicio");
}

// Only the listeners added here: other components' listeners on the same buttons stay.
void SimpleTutorial::OnDestroy() {
  // A button may be gone before this component, so each reference is tested before its listener is
  // removed.
  for (auto& [button, id] : listeners_)
    if (Button* b = button.get()) b->onClick.RemoveListener(id);
  listeners_.clear();
}

}  // namespace vel
