/*
 * Chooses which menu controls are visible from two stored flags, one for the finished tutorial and
 * one for the first return after it. Start loads the flags into members, and ApplyState maps them
 * to one of three layouts. In the layout with the completion message, Update animates the message
 * and waits for a tap, which clears the second flag and leaves the play button. The language
 * setter rewrites the texts on display without changing the layout.
 */
#include "frontend/main_menu_tutorial_manager.h"

#include <algorithm>

#include "backend/local_stores.h"
#include "frontend/tutorial_language.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene_manager.h"
#include "platform/core/transform.h"
#include "platform/gui/gui.h"
#include "platform/input/input_module.h"
#include "platform/log/log.h"
#include "platform/storage/player_prefs.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/text.h"

namespace vel {

namespace {

// Switches the component's whole game object on or off; a null component is skipped, so each scene
// reference may stay unset.
void SetShown(Component* c, bool shown) {
  if (c) c->gameObject().SetActive(shown);
}

}  // namespace

void MainMenuTutorialManager::Visit(FieldVisitor& v) {
  v("tutorialButton", tutorialButton);
  v("playButton", playButton);
  v("completionMessage", completionMessage);
  v("tutorialSceneName", tutorialSceneName);
  v("tutorialButtonTextEN", tutorialButtonTextEN);
  v("tutorialButtonTextES", tutorialButtonTextES);
  v("tutorialButtonTextRU", tutorialButtonTextRU);
  v("tutorialButtonTextPT", tutorialButtonTextPT);
  v("completionMessageEN", completionMessageEN);
  v("completionMessageES", completionMessageES);
  v("completionMessageRU", completionMessageRU);
  v("completionMessagePT", completionMessagePT);
  v("currentLanguage", currentLanguage);
  v("useMessageAnimation", useMessageAnimation);
  v("messageAnimationDuration", messageAnimationDuration);
  v("showDebugLogs", showDebugLogs);
  v("resetTutorialOnStart", resetTutorialOnStart);
}

PlayerPrefs* MainMenuTutorialManager::prefs() const { return PrefsOf(engine()); }

// Static, with the engine passed in, so it works where no instance exists. Both keys are set
// before the one Save; together they make the next LoadState lead to the completion message.
void MainMenuTutorialManager::MarkTutorialAsCompleted(Engine& engine) {
  PlayerPrefs* p = PrefsOf(engine);
  if (!p) {
    Debug::LogError("[TUTORIAL] No hay preferencias locales; el tutorial no queda marcado");
    return;
  }
  p->SetInt(TUTORIAL_COMPLETED_KEY, 1);
  p->SetInt(FIRST_TIME_BACK_KEY, 1);
  p->Save();
  Debug::Log("[TUTORIAL] Tutorial marcado como completado. TutorialCompleted={0}, FirstTimeBackFromTutorial={1}",
             p->GetInt(TUTORIAL_COMPLETED_KEY, -1), p->GetInt(FIRST_TIME_BACK_KEY, -1));
}

void MainMenuTutorialManager::Start() {
  if (showDebugLogs) Debug::Log("[TUTORIAL] MainMenuTutorialManager iniciado");
  // The reset precedes LoadState, so the flags are read from the cleared preferences and the menu
  // opens in its tutorial layout.
  if (resetTutorialOnStart) ResetTutorialProgress();
  LoadState();
  ApplyState();
  if (Button* b = tutorialButton.get()) b->onClick.AddListener(this, &MainMenuTutorialManager::StartTutorial);
  if (Button* b = playButton.get()) b->onClick.AddListener(this, &MainMenuTutorialManager::StartGame);
}

void MainMenuTutorialManager::LoadState() {
  PlayerPrefs* p = prefs();
  // The default -1 lets the log tell a missing key from a stored 0. Just the value 1 counts as
  // set, so both read as false.
  const int completed = p ? p->GetInt(TUTORIAL_COMPLETED_KEY, -1) : -1;
  const int back = p ? p->GetInt(FIRST_TIME_BACK_KEY, -1) : -1;
  tutorialCompleted = completed == 1;
  firstTimeBack = back == 1;
  if (showDebugLogs) {
    Debug::Log("[TUTORIAL] Estado cargado: completado={0}, primera vuelta={1}", tutorialCompleted, firstTimeBack);
    Debug::Log("[TUTORIAL] Claves: {0}={1}, {2}={3}", TUTORIAL_COMPLETED_KEY, completed, FIRST_TIME_BACK_KEY, back);
  }
}

void MainMenuTutorialManager::ApplyState() {
  // Cleared first, because the branch for the first return sets both again, animating_ by way of
  // ShowCompletionMessage. Calling this again therefore restarts from a known state.
  waitingForScreenTap = false;
  animating_ = false;
  // An unfinished tutorial wins over firstTimeBack, whatever that flag holds.
  if (!tutorialCompleted) {
    SetShown(tutorialButton.get(), true);
    SetShown(playButton.get(), false);
    SetShown(completionMessage.get(), false);
  } else if (firstTimeBack) {
    SetShown(tutorialButton.get(), true);
    SetShown(playButton.get(), false);
    ShowCompletionMessage();
    // Set even when completionMessage is missing, so a tap can still move the menu on to the play
    // button.
    waitingForScreenTap = true;
  } else {
    SetShown(tutorialButton.get(), false);
    SetShown(playButton.get(), true);
    SetShown(completionMessage.get(), false);
  }
  ApplyTutorialButtonText();
}

// Writes and shows the text, then prepares the animation if it is wanted. Without it the message
// appears at once with the scale and alpha it already has.
void MainMenuTutorialManager::ShowCompletionMessage() {
  Text* label = completionMessage.get();
  if (!label) return;
  label->text = CompletionText();
  SetShown(label, true);
  if (!useMessageAnimation) return;
  GameObject& g = label->gameObject();
  CanvasGroup* group = g.GetComponent<CanvasGroup>();
  // The fade needs a CanvasGroup, so one is added when the label has none. Alpha and scale start
  // at zero here, before the first AnimateMessage call raises them.
  if (!group) group = &g.AddComponent<CanvasGroup>();
  group->alpha = 0;
  label->transform().SetLocalScale(Vector3::zero);
  animationElapsed_ = 0;
  animating_ = true;
}

void MainMenuTutorialManager::Update() {
  // A tap counts even while the message is still growing; OnScreenTapped then stops the animation.
  if (animating_) AnimateMessage();
  if (waitingForScreenTap && ScreenTappedThisFrame()) OnScreenTapped();
}

// Fades and grows the message in along a smoothstep; it ends at exactly full size.
void MainMenuTutorialManager::AnimateMessage() {
  Text* label = completionMessage.get();
  if (!label) {
    animating_ = false;
    return;
  }
  animationElapsed_ += engine().time().deltaTime;
  float s = 1;
  // A duration of zero or less skips the division and goes straight to full size on the first
  // update.
  if (messageAnimationDuration > 0 && animationElapsed_ < messageAnimationDuration) {
    const float t = std::clamp(animationElapsed_ / messageAnimationDuration, 0.0f, 1.0f);
    // Smoothstep, slow at both ends: with a duration of 1 and 0.25 seconds elapsed, s is 0.1875 -
    // 0.03125 = 0.15625; at 0.5 seconds it is 0.5.
    s = 3 * t * t - 2 * t * t * t;
  } else {
    animating_ = false;
  }
  if (CanvasGroup* group = label->gameObject().GetComponent<CanvasGroup>()) group->alpha = s;
  label->transform().SetLocalScale(Vector3(s, s, s));
}

// Accepts the start of the first touch, the primary mouse button, Space or Return. These are
// checked as events of this frame, so a finger already held down does not dismiss the message.
// Without an input module there is no tap.
bool MainMenuTutorialManager::ScreenTappedThisFrame() const {
  const InputModule* module = engine().GetModule<InputModule>();
  if (!module) return false;
  const Input& input = module->input();
  return (input.touchCount() > 0 && input.GetTouch(0).phase == TouchPhase::Began) || input.GetMouseButtonDown(0) ||
         input.GetKeyDown(KeyCode::Space) || input.GetKeyDown(KeyCode::Return);
}

void MainMenuTutorialManager::OnScreenTapped() {
  waitingForScreenTap = false;
  animating_ = false;
  SetShown(completionMessage.get(), false);
  SetShown(tutorialButton.get(), false);
  SetShown(playButton.get(), true);
  // Storing 0 makes the next menu visit skip the message and go straight to the play button. The
  // completed flag stays set.
  if (PlayerPrefs* p = prefs()) {
    p->SetInt(FIRST_TIME_BACK_KEY, 0);
    p->Save();
  }
  firstTimeBack = false;
  if (showDebugLogs) Debug::Log("[TUTORIAL] Mensaje de tutorial completado cerrado");
}

void MainMenuTutorialManager::StartTutorial() {
  if (showDebugLogs) Debug::Log("[TUTORIAL] Cargando " + tutorialSceneName);
  engine().sceneManager().LoadScene(tutorialSceneName);
}

void MainMenuTutorialManager::StartGame() {
  if (showDebugLogs) Debug::Log("[TUTORIAL] Botón de jugar presionado");
}

// Clears the stored keys and the members but leaves the visible controls alone; a caller that
// wants the menu to follow must run ApplyState afterwards, as Start and OnGUI do.
void MainMenuTutorialManager::ResetTutorialProgress() {
  if (PlayerPrefs* p = prefs()) {
    p->DeleteKey(TUTORIAL_COMPLETED_KEY);
    p->DeleteKey(FIRST_TIME_BACK_KEY);
    p->Save();
  }
  tutorialCompleted = false;
  firstTimeBack = false;
  waitingForScreenTap = false;
  if (showDebugLogs) Debug::Log("[TUTORIAL] Progreso del tutorial reiniciado");
}

void MainMenuTutorialManager::SetLanguage(SupportedLanguage language) {
  currentLanguage = language;
  // Hidden texts are left as they are, since ShowCompletionMessage and ApplyState write them in
  // the current language when they show them.
  if (Text* label = completionMessage.get(); label && label->gameObject().activeSelf()) label->text = CompletionText();
  if (Button* b = tutorialButton.get(); b && b->gameObject().activeSelf()) ApplyTutorialButtonText();
}

void MainMenuTutorialManager::ApplyTutorialButtonText() {
  Button* b = tutorialButton.get();
  if (!b) return;
  if (Text* label = b->gameObject().GetComponentInChildren<Text>(true)) label->text = TutorialButtonText();
}

std::string MainMenuTutorialManager::TutorialButtonText() const {
  return TutorialText(currentLanguage, tutorialButtonTextEN, tutorialButtonTextES, tutorialButtonTextRU,
                      tutorialButtonTextPT);
}

std::string MainMenuTutorialManager::CompletionText() const {
  return TutorialText(currentLanguage, completionMessageEN, completionMessageES, completionMessageRU,
                      completionMessagePT);
}

// The state overlay and its reset button are a developer aid: a release build never draws them.
void MainMenuTutorialManager::OnGUI() {
#ifdef VELDARRA_DEVELOPMENT
  if (!showDebugLogs) return;
  // A copy, so the size and colour set below do not alter the shared skin.
  GuiStyle style = Gui::skin().label;
  style.fontSize = 12;
  style.normal.textColor = Color::white;
  const float h = Gui::screenSize().y;
  // The rows are 20 units apart, counted up from the bottom edge: at a height of 720 they start at
  // 640, 660, 680 and 700.
  Gui::Label({10, h - 80, 300, 20}, Format("Tutorial Completed: {0}", tutorialCompleted), style);
  Gui::Label({10, h - 60, 300, 20}, Format("First Time Back: {0}", firstTimeBack), style);
  Gui::Label({10, h - 40, 300, 20}, Format("Waiting for Screen Tap: {0}", waitingForScreenTap), style);
  if (Gui::Button({10, h - 20, 100, 20}, "Reset Tutorial")) {
    ResetTutorialProgress();
    ApplyState();
  }
#endif
}

}  // namespace vel
