/*
 * Leads the player through a list of control lessons with coroutines that type text and blink the
 * matching control. Start types the welcome, and the end of that typing starts the first lesson.
 * Taps polled in Update and button presses from listeners both end in the same latch,
 * stepCompleted_, after which a sequence types the feedback, advances currentStep_ and starts the
 * next lesson. An Attack lesson, or the end of the list, leads to the closing message and the
 * finish button. The flags for welcome, typing, feedback and finish decide when input counts, so
 * their order of change matters.
 */
#include "frontend/tutorial_manager.h"

#include <iterator>

#include "frontend/main_menu_tutorial_manager.h"
#include "frontend/tutorial_language.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene_manager.h"
#include "platform/input/input_module.h"
#include "platform/log/log.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/rect_transform_utility.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/text.h"

namespace vel {

namespace {

constexpr float kWaitBeforeFeedback = 2;
constexpr float kWelcomeHold = 2;
constexpr float kFinishButtonDelay = 0.5f;
constexpr float kDefaultTypewriterSpeed = 0.05f;

// Byte lengths of the text's prefixes of 0, 1, ..., n UTF-16 units. A unit that falls inside a
// character outside the basic plane shows nothing more until the whole character fits.
std::vector<size_t> PrefixBytesByUnit(const std::string& text) {
  // For "aé😀", with characters of 1, 2 and 4 bytes, the result is 0, 1, 3, 3, 7: five entries for
  // four UTF-16 units.
  std::vector<size_t> out{0};
  size_t i = 0;
  while (i < text.size()) {
    // The loop ends because NextCodepoint moves i past the character it reads, so i is then the
    // byte length of the prefix that includes it.
    const char32_t cp = NextCodepoint(text, i);
    // The first half of a surrogate pair repeats the previous length, so a cut never falls inside
    // a UTF-8 sequence.
    if (cp >= 0x10000) out.push_back(out.back());
    out.push_back(i);
  }
  return out;
}

// The table follows the numeric values of TutorialAction, so a new action needs its name at the
// same index. A negative value becomes a huge size_t in the cast and gives "?" like one past the
// end.
const char* ActionName(TutorialManager::TutorialAction a) {
  static constexpr const char* kNames[] = {"MoveCamera", "MoveJoystick", "Sleep", "Run", "Jump", "Roar", "Attack"};
  const auto i = static_cast<size_t>(a);
  return i < std::size(kNames) ? kNames[i] : "?";
}

// Waits `seconds`, or one frame when that is not a positive time, so a loop never spins.
detail::WaitAwaiter WaitPhase(float seconds) { return seconds > 0 ? WaitForSeconds(seconds) : NextFrame(); }

}  // namespace

// Passes the settings with their names. Progress such as currentStep_, the flags and the running
// highlight is left out.
void TutorialManager::Visit(FieldVisitor& v) {
  v("instructionText", instructionText);
  v("textBackground", textBackground);
  v("blockingPanel", blockingPanel);
  v("finishTutorialButton", finishTutorialButton);
  v("cameraImage", cameraImage);
  v("movementImage", movementImage);
  v("sleepButton", sleepButton);
  v("runButton", runButton);
  v("jumpButton", jumpButton);
  v("roarButton", roarButton);
  v("attackButton", attackButton);
  v("normalButtonColor", normalButtonColor);
  v("highlightButtonColor", highlightButtonColor);
  v("highlightSpeed", highlightSpeed);
  v("normalCameraAlpha", normalCameraAlpha);
  v("highlightCameraAlpha", highlightCameraAlpha);
  v("feedbackDuration", feedbackDuration);
  v("typewriterSpeed", typewriterSpeed);
  v("returnSceneName", returnSceneName);
  v("currentLanguage", currentLanguage);
  v("welcomeMessageEN", welcomeMessageEN);
  v("welcomeMessageES", welcomeMessageES);
  v("welcomeMessageRU", welcomeMessageRU);
  v("welcomeMessagePT", welcomeMessagePT);
  v("finalMessageEN", finalMessageEN);
  v("finalMessageES", finalMessageES);
  v("finalMessageRU", finalMessageRU);
  v("finalMessagePT", finalMessagePT);
}

void TutorialManager::Start() {
  Debug::Log("[TutorialManager] Iniciando tutorial");
  // These three references are required, because the code below uses them unchecked. A return here
  // leaves no listener attached and isShowingWelcome_ at its initial true, so Update stays idle.
  if (!instructionText) {
    Debug::LogError("Instruction Text no está asignado!");
    return;
  }
  if (!textBackground) {
    Debug::LogError("Text Background no está asignado!");
    return;
  }
  if (!blockingPanel) {
    Debug::LogError("Blocking Panel no está asignado!");
    return;
  }
  tutorialSteps_ = BuildLessons();

  // The finish button stays hidden until ShowFinalMessage has typed its whole text.
  if (Button* b = finishTutorialButton.get()) b->gameObject().SetActive(false);
  textBackground->SetActive(true);
  instructionText->gameObject().SetActive(true);
  blockingPanel->SetActive(true);
  stepCompleted_ = showingFeedback_ = tutorialFinished_ = isSleeping_ = isTyping_ = false;
  // Holds Update back until TypeText has finished the welcome and its pause.
  isShowingWelcome_ = true;

  // Each control is optional: a missing button is skipped here and again in HighlightControl.
  // Every listener added here needs its counterpart in OnDestroy.
  if (Button* b = sleepButton.get()) b->onClick.AddListener(this, &TutorialManager::OnSleepButtonPressed);
  if (Button* b = runButton.get()) b->onClick.AddListener(this, &TutorialManager::OnRunButtonPressed);
  if (Button* b = jumpButton.get()) b->onClick.AddListener(this, &TutorialManager::OnJumpButtonPressed);
  if (Button* b = roarButton.get()) b->onClick.AddListener(this, &TutorialManager::OnRoarButtonPressed);
  if (Button* b = attackButton.get()) b->onClick.AddListener(this, &TutorialManager::OnAttackButtonPressed);
  if (Button* b = finishTutorialButton.get()) b->onClick.AddListener(this, &TutorialManager::OnFinishTutorialPressed);

  const std::string welcome = WelcomeMessage();
  instructionText->text = welcome;
  StartRoutine(TypeText(welcome, true));
}

// The buttons may outlive this component within the scene's teardown: they must not call it.
void TutorialManager::OnDestroy() {
  if (Button* b = sleepButton.get()) b->onClick.RemoveListener(this, &TutorialManager::OnSleepButtonPressed);
  if (Button* b = runButton.get()) b->onClick.RemoveListener(this, &TutorialManager::OnRunButtonPressed);
  if (Button* b = jumpButton.get()) b->onClick.RemoveListener(this, &TutorialManager::OnJumpButtonPressed);
  if (Button* b = roarButton.get()) b->onClick.RemoveListener(this, &TutorialManager::OnRoarButtonPressed);
  if (Button* b = attackButton.get()) b->onClick.RemoveListener(this, &TutorialManager::OnAttackButtonPressed);
  if (Button* b = finishTutorialButton.get())
    b->onClick.RemoveListener(this, &TutorialManager::OnFinishTutorialPressed);
}

// Types the text into the label, one UTF-16 unit per `typewriterSpeed`. Starting a typing ends
// the one still running, so two texts never interleave in the label.
Routine TutorialManager::TypeText(std::string text, bool isWelcome) {
  // This number identifies the typing across its waits. The text is taken by value because the
  // coroutine goes on using it after the caller's string may be gone.
  const std::uint64_t mine = ++typing_;
  isTyping_ = true;
  if (Text* label = instructionText.get()) label->text.clear();
  // The negated test also catches NaN. The default is written to the setting itself, so later
  // typings use it too.
  if (!(typewriterSpeed > 0)) typewriterSpeed = kDefaultTypewriterSpeed;
  const std::vector<size_t> prefixes = PrefixBytesByUnit(text);
  // Begins with the empty prefix, so a text of 40 units takes 41 waits, about 2.05 s at 0.05 s
  // each. An empty text still takes one wait and then goes on normally.
  for (size_t n = 0; n < prefixes.size(); ++n) {
    // Looked up again after every wait, since the label may be destroyed while the coroutine is
    // suspended.
    Text* label = instructionText.get();
    if (!label) co_return;
    label->text = text.substr(0, prefixes[n]);
    co_await WaitForSeconds(typewriterSpeed);
    // Tested before isTyping_ is cleared: by now that flag belongs to the newer typing.
    if (typing_ != mine) co_return;
  }
  isTyping_ = false;
  if (!isWelcome) co_return;
  co_await WaitForSeconds(kWelcomeHold);
  // The welcome's typing also opens the lessons: the panel goes away and the flag is cleared
  // before the first step starts.
  if (GameObject* panel = blockingPanel.get()) panel->SetActive(false);
  isShowingWelcome_ = false;
  StartCurrentStep();
}

// Requires currentStep_ to be set already. An index outside the list, including any index into an
// empty list, is logged and starts nothing.
void TutorialManager::StartCurrentStep() {
  if (currentStep_ < 0 || currentStep_ >= static_cast<int>(tutorialSteps_.size())) {
    Debug::Log("[TutorialManager] No quedan lecciones ({0})", currentStep_);
    return;
  }
  const TutorialStep& step = tutorialSteps_[static_cast<size_t>(currentStep_)];
  Debug::Log("[TutorialManager] Lección {0} de {1}: {2}", currentStep_ + 1, static_cast<int>(tutorialSteps_.size()),
             ActionName(step.requiredAction));
  // Not awaited, so the control blinks while its instruction is still being typed.
  StartRoutine(TypeText(Instruction(step), false));
  HighlightControl(step.requiredAction);
  // Reopens the latch closed by the previous lesson. From here a button press counts at once,
  // while a tap on an image area waits until isTyping_ is cleared, because Update tests that flag.
  stepCompleted_ = false;
}

// Polls the lessons that depend on a screen area: moving the camera, moving the stick, and waking
// up. The other actions arrive through the button listeners.
void TutorialManager::Update() {
  if (tutorialFinished_ || stepCompleted_ || showingFeedback_ || isShowingWelcome_ || isTyping_) return;
  const InputModule* module = engine().GetModule<InputModule>();
  if (!module) return;
  const Input& input = module->input();
  if (input.touchCount() > 0 && input.GetTouch(0).phase == TouchPhase::Began)
    CheckScreenPoint(input.GetTouch(0).position);
  // If one press shows up as both touch and mouse, a lesson completed by the first call has set
  // stepCompleted_, and the second call returns at once.
  if (input.GetMouseButtonDown(0)) {
    const Vector3 m = input.mousePosition();
    CheckScreenPoint({m.x, m.y});
  }
}

void TutorialManager::CheckScreenPoint(Vector2 point) {
  if (stepCompleted_ || currentStep_ >= static_cast<int>(tutorialSteps_.size())) return;
  Image* camera = cameraImage.get();
  const Canvas* canvas = camera ? camera->canvas() : nullptr;
  // Both areas are tested with the camera of the camera image's canvas, so the two images are
  // expected to share it. It stays null when the image, its canvas or the canvas's camera is
  // missing.
  const Component* eye = canvas ? canvas->worldCamera.get() : nullptr;
  const bool cameraTouch =
      camera && RectTransformUtility::RectangleContainsScreenPoint(camera->rectTransform(), point, eye);
  Image* movement = movementImage.get();
  const bool movementTouch =
      movement && RectTransformUtility::RectangleContainsScreenPoint(movement->rectTransform(), point, eye);
  switch (tutorialSteps_[static_cast<size_t>(currentStep_)].requiredAction) {
    case TutorialAction::MoveCamera:
      if (cameraTouch) CompleteCurrentStep();
      break;
    case TutorialAction::MoveJoystick:
      if (movementTouch) CompleteCurrentStep();
      break;
    // This lesson takes two actions: the sleep button sets isSleeping_, then a tap on the movement
    // area wakes up and completes it. A tap before the button does nothing.
    case TutorialAction::Sleep:
      if (movementTouch && isSleeping_) {
        isSleeping_ = false;
        CompleteCurrentStep();
      }
      break;
    // Run, Jump, Roar and Attack are completed in OnActionButton, so taps on the areas do not
    // matter to them.
    default: break;
  }
}

void TutorialManager::OnSleepButtonPressed() { OnActionButton(TutorialAction::Sleep); }
void TutorialManager::OnRunButtonPressed() { OnActionButton(TutorialAction::Run); }
void TutorialManager::OnJumpButtonPressed() { OnActionButton(TutorialAction::Jump); }
void TutorialManager::OnRoarButtonPressed() { OnActionButton(TutorialAction::Roar); }
void TutorialManager::OnAttackButtonPressed() { OnActionButton(TutorialAction::Attack); }

// A press counts only for the lesson of its button, also while the instruction is typed.
void TutorialManager::OnActionButton(TutorialAction action) {
  if (tutorialFinished_ || stepCompleted_ || currentStep_ < 0 ||
      currentStep_ >= static_cast<int>(tutorialSteps_.size()))
    return;
  if (tutorialSteps_[static_cast<size_t>(currentStep_)].requiredAction != action) return;
  switch (action) {
    // Falling asleep is half the lesson; CheckScreenPoint completes it. Pressing again changes
    // nothing.
    case TutorialAction::Sleep: isSleeping_ = true; break;
    case TutorialAction::Attack:
      // Counted once: a second press must not start a second closing message.
      stepCompleted_ = true;
      Debug::Log("[TutorialManager] Lección {0} completada", currentStep_ + 1);
      StartRoutine(AttackSequence());
      break;
    // Reached for Run, Jump and Roar, as the handlers above pass no camera or stick action.
    default: CompleteCurrentStep(); break;
  }
}

// The latch makes a lesson complete once, however many presses or taps follow; StartCurrentStep
// releases it. Blinking stops at once, while the feedback waits for its delay.
void TutorialManager::CompleteCurrentStep() {
  if (stepCompleted_) return;
  stepCompleted_ = true;
  Debug::Log("[TutorialManager] Lección {0} completada", currentStep_ + 1);
  StopHighlight();
  StartRoutine(CompleteStepSequence());
}

Routine TutorialManager::CompleteStepSequence() {
  // Keeps Update idle until the feedback has been typed and held for feedbackDuration.
  showingFeedback_ = true;
  // The instruction may still be typing during this pause; the feedback's TypeText below then ends
  // it.
  co_await WaitForSeconds(kWaitBeforeFeedback);
  if (currentStep_ < static_cast<int>(tutorialSteps_.size()))
    co_await TypeText(Feedback(tutorialSteps_[static_cast<size_t>(currentStep_)]), false);
  co_await WaitForSeconds(feedbackDuration);
  showingFeedback_ = false;
  // With seven lessons, leaving index 5 gives 6 and starts the last one; leaving index 6 gives 7
  // and starts the closing message.
  ++currentStep_;
  if (currentStep_ < static_cast<int>(tutorialSteps_.size()))
    StartCurrentStep();
  else
    StartRoutine(ShowFinalMessage());
}

// The Attack lesson types no feedback and does not advance currentStep_: after the pause it goes
// straight to the closing message, even if lessons remain in the list. It stops the blinking
// itself because this path does not pass through CompleteCurrentStep.
Routine TutorialManager::AttackSequence() {
  StopHighlight();
  co_await WaitForSeconds(kWaitBeforeFeedback);
  StartRoutine(ShowFinalMessage());
}

Routine TutorialManager::ShowFinalMessage() {
  // Either flag makes Update and OnActionButton refuse input, so no lesson can complete behind the
  // closing message.
  tutorialFinished_ = stepCompleted_ = true;
  isTyping_ = showingFeedback_ = false;
  StopHighlight();
  if (GameObject* panel = blockingPanel.get()) panel->SetActive(true);
  co_await WaitForEndOfFrame();
  if (Text* label = instructionText.get()) label->text.clear();
  // Awaited, so the finish button appears after the full text. The new typing also ends an
  // instruction that was still running when attack was pressed.
  co_await TypeText(FinalMessage(), false);
  co_await WaitForSeconds(kFinishButtonDelay);
  if (Button* b = finishTutorialButton.get()) b->gameObject().SetActive(true);
  Debug::Log("[TutorialManager] Tutorial terminado; botón de finalizar visible");
}

void TutorialManager::OnFinishTutorialPressed() {
  Debug::Log("[TutorialManager] Botón de finalizar tutorial presionado");
  // Recorded before the scene load is requested, so the menu cannot come up without the mark.
  MainMenuTutorialManager::MarkTutorialAsCompleted(engine());
  if (GameObject* panel = blockingPanel.get()) panel->SetActive(false);
  Debug::Log("[TutorialManager] Cargando escena: " + returnSceneName);
  engine().sceneManager().LoadScene(returnSceneName);
}

// ---------------------------------------------------------------------------- blinking

void TutorialManager::HighlightControl(TutorialAction action) {
  // Ends the previous blink and restores its control first, so at most one control blinks.
  StopHighlight();
  switch (action) {
    case TutorialAction::MoveCamera:
      if (cameraImage) {
        // Remembered so that StopHighlight can restore the colour after the routine is stopped
        // mid-blink.
        currentHighlightedImage = cameraImage;
        highlightRoutine_ = StartRoutine(BlinkImage(cameraImage, true));
      }
      return;
    case TutorialAction::MoveJoystick:
      if (movementImage) {
        currentHighlightedImage = movementImage;
        highlightRoutine_ = StartRoutine(BlinkImage(movementImage, false));
      }
      return;
    default: break;
  }
  Ref<Button> button;
  switch (action) {
    case TutorialAction::Sleep: button = sleepButton; break;
    case TutorialAction::Run: button = runButton; break;
    case TutorialAction::Jump: button = jumpButton; break;
    case TutorialAction::Roar: button = roarButton; break;
    case TutorialAction::Attack: button = attackButton; break;
    default: break;
  }
  // A lesson whose button is not assigned still runs, without a blink.
  if (!button) return;
  currentHighlightedButton = button;
  highlightRoutine_ = StartRoutine(BlinkButton(button));
}

// The camera area blinks its alpha only (its colour stays as it was); the stick area its colour.
Routine TutorialManager::BlinkImage(Ref<Image> image, bool cameraAlpha) {
  // Read once, before the first change. With the default settings, alpha then alternates between
  // 0.8 and 0 every 0.5 s while red, green and blue keep these values.
  const Color base = image ? image->color : Color::white;
  for (bool on = true;; on = !on) {
    Image* img = image.get();
    if (!img) co_return;
    if (cameraAlpha)
      img->color = Color(base.r, base.g, base.b, on ? highlightCameraAlpha : normalCameraAlpha);
    else
      img->color = on ? highlightButtonColor : normalButtonColor;
    co_await WaitPhase(highlightSpeed);
  }
}

Routine TutorialManager::BlinkButton(Ref<Button> button) {
  // Has no end of its own: it runs until StopHighlight stops it or the button is gone. It starts
  // with the highlight on, so the hint shows immediately.
  for (bool on = true;; on = !on) {
    Button* b = button.get();
    if (!b) co_return;
    // Changes a copy and writes it back, leaving the block's other colours as they are.
    ColorBlock colors = b->colors;
    colors.normalColor = on ? highlightButtonColor : normalButtonColor;
    b->colors = colors;
    co_await WaitPhase(highlightSpeed);
  }
}

// Can be called repeatedly: with id 0 and empty references it does nothing. The routine is stopped
// before the colours are restored, so that no later blink paints over them.
void TutorialManager::StopHighlight() {
  if (highlightRoutine_) StopRoutine(highlightRoutine_);
  highlightRoutine_ = 0;
  if (Button* b = currentHighlightedButton.get()) {
    ColorBlock colors = b->colors;
    colors.normalColor = normalButtonColor;
    b->colors = colors;
  }
  if (Image* img = currentHighlightedImage.get()) {
    Color c = normalButtonColor;
    // The camera area rests at normalCameraAlpha, 0 by default, and not at the alpha of the button
    // colour.
    if (img == cameraImage.get()) c.a = normalCameraAlpha;
    img->color = c;
  }
  currentHighlightedButton = {};
  currentHighlightedImage = {};
}

// ---------------------------------------------------------------------------- texts

std::string TutorialManager::Instruction(const TutorialStep& s) const {
  // The order is English, Spanish, Russian, Portuguese. All four are strings, so a swap would
  // compile and show the wrong language.
  return TutorialText(currentLanguage, s.instructionEN, s.instructionES, s.instructionRU, s.instructionPT);
}

// Uses the same argument order as Instruction.
std::string TutorialManager::Feedback(const TutorialStep& s) const {
  return TutorialText(currentLanguage, s.feedbackEN, s.feedbackES, s.feedbackRU, s.feedbackPT);
}

// The two messages exist in the four languages only: any other value has none.
std::string TutorialManager::WelcomeMessage() const {
  switch (currentLanguage) {
    case SupportedLanguage::English: return welcomeMessageEN;
    case SupportedLanguage::Spanish: return welcomeMessageES;
    case SupportedLanguage::Russian: return welcomeMessageRU;
    case SupportedLanguage::Portuguese: return welcomeMessagePT;
  }
  // With an empty welcome TypeText still waits, drops the panel and starts the lessons.
  return {};
}

// An empty result does not hold up the ending: ShowFinalMessage still reaches the finish button.
std::string TutorialManager::FinalMessage() const {
  switch (currentLanguage) {
    case SupportedLanguage::English: return finalMessageEN;
    case SupportedLanguage::Spanish: return finalMessageES;
    case SupportedLanguage::Russian: return finalMessageRU;
    case SupportedLanguage::Portuguese: return finalMessagePT;
  }
  return {};
}

}  // namespace vel
