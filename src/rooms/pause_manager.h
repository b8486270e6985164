#pragma once

#include <optional>
#include <string>

#include "platform/audio/audio_clip.h"
#include "platform/core/asset.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/input/input.h"

namespace vel {

class AudioSource;
class Button;
class GameObject;
class RoomsClient;
class Text;

// The game scene's pause menu: a pause panel (the game keeps running), options and an exit that
// counts down in real time, leaves the room, disconnects and loads the menu. Every panel, button,
// label and clip may be empty; each step skips what is missing.
class PauseManager : public Component {
public:
  Ref<GameObject> pausePanel, exitConfirmPanel, optionsPanel;
  Ref<Button> pauseButton, optionsButton, exitToMenuButton, confirmExitButton, cancelExitButton, closePauseButton,
      closeOptionsButton;
  Ref<Text> countdownText, exitButtonText;
  std::string menuSceneName = "MenuScene";
  float countdownTime = 10;
  bool showCursorOnPause = true;
  Asset<AudioClip> pauseOpenSound, pauseCloseSound, countdownTickSound;
  // Real seconds each of the leave and disconnect waits may take before the exit goes on anyway.
  float exitWaitLimit = 5;

  void TogglePause();
  void OpenPause();
  void ClosePause();
  void OpenOptions();
  void CloseOptions();
  void RequestExitToMenu();
  void StartExitCountdown();
  void CancelExit();
  bool IsPaused() const { return isPaused; }
  bool IsCountingDown() const { return isCountingDown; }
  bool IsExiting() const { return isExiting; }
  float GetCountdownTime() const { return currentCountdown; }

  void Visit(FieldVisitor& v) override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

private:
  bool OwnedHere() const;
  void Log(const std::string& message) const;
  void Play(const Asset<AudioClip>& clip);
  void SetExitLocked(bool locked);
  void ExitToMenu();
  Routine Countdown();
  Routine ExitSequence();
  RoomsClient* rooms() const;

  bool isPaused = false, isCountingDown = false, isExiting = false;
  float currentCountdown = 0;
  std::optional<RoutineId> countdown_;
  Ref<AudioSource> audioSource;
  CursorState originalCursor;
};

}  // namespace vel
