/*
 * Drives the pause panels and a delayed exit through three flags that gate one another: isPaused,
 * isCountingDown and isExiting. Start hides the panels and binds the buttons, after which clicks
 * and Escape call the public operations. Confirming an exit starts Countdown, which hands over to
 * ExitToMenu and then ExitSequence, where the room is left, the connection closed and the scene
 * loaded. The countdown can be cancelled until isExiting is set; from then on there is no way
 * back.
 */
#include "rooms/pause_manager.h"

#include <cmath>

#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/input/input_module.h"
#include "platform/log/log.h"
#include "platform/multiplayer/rooms_client.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "rooms/room_settings.h"

namespace vel {

namespace {
constexpr const char* kExitLabel = "Salir al Menú";

void Show(const Ref<GameObject>& panel, bool on) {
  if (panel) panel->SetActive(on);
}
void SetLabel(const Ref<Text>& label, const std::string& text) {
  if (label) label->text = text;
}
// The member pointer lets all the buttons share one form of listener; an unset button is simply
// left unbound.
void Bind(const Ref<Button>& button, PauseManager* self, void (PauseManager::*method)()) {
  if (button) button->onClick.AddListener([self, method] { (self->*method)(); });
}
}  // namespace

void PauseManager::Visit(FieldVisitor& v) {
  v("pausePanel", pausePanel);
  v("exitConfirmPanel", exitConfirmPanel);
  v("optionsPanel", optionsPanel);
  v("pauseButton", pauseButton);
  v("optionsButton", optionsButton);
  v("exitToMenuButton", exitToMenuButton);
  v("confirmExitButton", confirmExitButton);
  v("cancelExitButton", cancelExitButton);
  v("closePauseButton", closePauseButton);
  v("closeOptionsButton", closeOptionsButton);
  v("countdownText", countdownText);
  v("exitButtonText", exitButtonText);
  v("menuSceneName", menuSceneName);
  v("countdownTime", countdownTime);
  v("showCursorOnPause", showCursorOnPause);
  v("pauseOpenSound", pauseOpenSound);
  v("pauseCloseSound", pauseCloseSound);
  v("countdownTickSound", countdownTickSound);
  v("exitWaitLimit", exitWaitLimit);
}

// Looked up on every use instead of being kept, so a caller has to cope with null each time, as
// Log does with an empty nickname.
RoomsClient* PauseManager::rooms() const { return RoomsClientOf(engine(), this); }

void PauseManager::Log(const std::string& message) const {
  const RoomsClient* c = rooms();
  Debug::Log("[PAUSE-" + (c ? c->nickname() : std::string()) + "] " + message);
}

bool PauseManager::OwnedHere() const { return true; }

void PauseManager::Start() {
  if (!OwnedHere()) {
    SetEnabled(false);
    return;
  }
  Show(pausePanel, false);
  Show(exitConfirmPanel, false);
  Show(optionsPanel, false);
  if (countdownText) countdownText->gameObject().SetActive(false);
  SetLabel(exitButtonText, kExitLabel);

  Bind(pauseButton, this, &PauseManager::TogglePause);
  Bind(optionsButton, this, &PauseManager::OpenOptions);
  Bind(exitToMenuButton, this, &PauseManager::RequestExitToMenu);
  Bind(confirmExitButton, this, &PauseManager::StartExitCountdown);
  Bind(cancelExitButton, this, &PauseManager::CancelExit);
  Bind(closePauseButton, this, &PauseManager::ClosePause);
  Bind(closeOptionsButton, this, &PauseManager::CloseOptions);

  audioSource = GetComponent<AudioSource>();
  // A source is added only when there is a clip to play, with playOnAwake off so that nothing
  // sounds before Play is called.
  if (!audioSource && (pauseOpenSound.loaded() || pauseCloseSound.loaded() || countdownTickSound.loaded())) {
    AudioSource& added = gameObject().AddComponent<AudioSource>();
    added.playOnAwake = false;
    audioSource = &added;
  }
  // The cursor state is taken once, here. ClosePause goes back to this state, not to the one in
  // force just before the panel opened.
  if (const InputModule* input = engine().GetModule<InputModule>()) originalCursor = input->input().cursor;
}

void PauseManager::Update() {
  const InputModule* input = engine().GetModule<InputModule>();
  // Escape is ignored during the countdown, so it neither closes the panel nor cancels the exit.
  if (input && input->input().GetKeyDown(KeyCode::Escape) && !isCountingDown) TogglePause();
}

void PauseManager::OnDestroy() {
  if (countdown_) StopRoutine(*countdown_);
  countdown_.reset();
}

void PauseManager::Play(const Asset<AudioClip>& clip) {
  if (audioSource && clip.loaded()) audioSource->PlayOneShot(clip);
}

void PauseManager::TogglePause() {
  if (isExiting) return;
  if (isPaused)
    ClosePause();
  else
    OpenPause();
}

void PauseManager::OpenPause() {
  if (isPaused || isExiting) return;
  isPaused = true;
  Show(pausePanel, true);
  if (showCursorOnPause)
    if (InputModule* input = engine().GetModule<InputModule>()) input->input().cursor = {CursorLockMode::None, true};
  Play(pauseOpenSound);
  Log("Pausa abierta");
}

void PauseManager::ClosePause() {
  // The panel stays open while the countdown runs; CancelExit has to clear isCountingDown before
  // it can be closed.
  if (!isPaused || isCountingDown) return;
  isPaused = false;
  Show(pausePanel, false);
  Show(exitConfirmPanel, false);
  Show(optionsPanel, false);
  if (showCursorOnPause)
    if (InputModule* input = engine().GetModule<InputModule>()) input->input().cursor = originalCursor;
  Play(pauseCloseSound);
  Log("Pausa cerrada");
}

void PauseManager::OpenOptions() {
  if (optionsPanel)
    optionsPanel->SetActive(true);
  else
    Log("No hay panel de opciones");
}

void PauseManager::CloseOptions() { Show(optionsPanel, false); }

void PauseManager::RequestExitToMenu() {
  if (isCountingDown) return;
  // Without a confirmation panel there is nothing to ask with, so the request goes straight to the
  // countdown.
  if (exitConfirmPanel)
    exitConfirmPanel->SetActive(true);
  else
    StartExitCountdown();
}

void PauseManager::SetExitLocked(bool locked) {
  // The cancel button is not in this list, so the lock does not disable it and the countdown can
  // still be called off.
  for (const Ref<Button>* b : {&optionsButton, &exitToMenuButton, &closePauseButton})
    if (*b) (*b)->SetInteractable(!locked);
}

void PauseManager::StartExitCountdown() {
  // A second confirmation is dropped here; otherwise two countdown routines would both lower
  // currentCountdown and only the later handle would be kept.
  if (isCountingDown || isExiting) return;
  isCountingDown = true;
  currentCountdown = countdownTime;
  Show(exitConfirmPanel, false);
  if (countdownText) countdownText->gameObject().SetActive(true);
  SetExitLocked(true);
  countdown_ = StartRoutine(Countdown());
}

Routine PauseManager::Countdown() {
  // The label rounds up, so the last part of a second still reads 1. From 2.5 it shows 3, 2 and 1,
  // ticks after the first two waits, and leaves the loop at -0.5 after three seconds. A start
  // value of 0 or less exits without waiting.
  while (currentCountdown > 0) {
    const int shown = static_cast<int>(std::ceil(currentCountdown));
    SetLabel(countdownText, Format("Saliendo en {0} segundos...", shown));
    SetLabel(exitButtonText, Format("Saliendo... ({0}s)", shown));
    co_await WaitForSecondsRealtime(1);
    currentCountdown -= 1;
    if (currentCountdown > 0) Play(countdownTickSound);
  }
  // The routine is about to end, so its handle is dropped first; OnDestroy and CancelExit then
  // have no finished routine to stop.
  countdown_.reset();
  ExitToMenu();
}

void PauseManager::CancelExit() {
  // Also serves as the "no" of the confirmation panel: with no countdown running it stops nothing
  // and just hides the panel and restores the label and buttons. Once the exit itself has begun it
  // does nothing.
  if (isExiting) return;
  if (countdown_) StopRoutine(*countdown_);
  countdown_.reset();
  isCountingDown = false;
  if (countdownText) countdownText->gameObject().SetActive(false);
  Show(exitConfirmPanel, false);
  SetLabel(exitButtonText, kExitLabel);
  SetExitLocked(false);
}

void PauseManager::ExitToMenu() {
  if (isExiting) return;
  // isCountingDown stays set from the countdown, so Escape and ClosePause remain blocked while the
  // exit runs.
  isExiting = true;
  Log("Saliendo al menú principal...");
  SetLabel(countdownText, "Saliendo...");
  SetLabel(exitButtonText, "Saliendo...");
  StartRoutine(ExitSequence());
}

// Each wait is bounded: a leave or disconnect that never completes (the connection lost
// half-way) must not hold the player on "Saliendo..." for ever.
Routine PauseManager::ExitSequence() {
  RoomsClient* c = rooms();
  if (c && c->isConnected()) {
    if (c->inRoom()) {
      c->LeaveRoom();
      // The client is fetched again for each test because it may vanish during a wait. The limit
      // adds up nominal steps, not measured time: 5 seconds is about fifty checks, and slow frames
      // can make it last longer.
      for (float waited = 0; rooms() && rooms()->inRoom() && waited < exitWaitLimit; waited += 0.1f)
        co_await WaitForSecondsRealtime(0.1f);
      if (rooms() && rooms()->inRoom()) Log("La sala no respondió a tiempo: se desconecta igualmente");
    }
    // Reached whether the room was left or the wait ran out, so an unanswered leave does not keep
    // the connection open.
    if (rooms()) rooms()->Disconnect();
    for (float waited = 0; rooms() && rooms()->isConnected() && waited < exitWaitLimit; waited += 0.1f)
      co_await WaitForSecondsRealtime(0.1f);
    if (rooms() && rooms()->isConnected()) Log("La desconexión no terminó a tiempo: se vuelve al menú igualmente");
  }
  // Outside the connected branch, so the menu also loads when there is no client or it was never
  // connected.
  co_await WaitForSecondsRealtime(0.5f);
  engine().sceneManager().LoadScene(menuSceneName);
}

}  // namespace vel
