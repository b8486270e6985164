// The start-up screen's loading sequence, completion and buttons.
#include "frontend/startup_simulator.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/device/application.h"
#include "platform/device/device_module.h"
#include "platform/input/input_module.h"
#include "platform/log/format.h"
#include "platform/log/log.h"
#include "platform/math/mathf.h"

namespace vel {

namespace {

// Runs the start-up screen from its first frame to the main menu or the update-required panel.
// Start prepares the screen and launches LoadingSequence, a routine that advances the bar by frame
// time, starts the version check part-way and then waits for its answer. The two routines meet
// only in member flags: the check writes versionCheckCompleted_ and versionMatches_, the sequence
// polls the first, and Complete reads the second to choose the panel. ResetScreen must come before
// each run, because it clears those flags and gives the run a new number.
constexpr float kCheckAt = 0.2f;
constexpr float kWaitStep = 0.1f;
constexpr int kMaxWaits = 100;
constexpr float kFinishWait = 0.5f;
constexpr const char* kTestServerVersion = "2.0.0";

void Show(const Ref<GameObject>& panel, bool shown) {
  if (GameObject* g = panel.get()) g->SetActive(shown);
}

}  // namespace

// Lists the references and settings by name. Run-time state such as the progress, the run number
// and the version flags is left out, since ResetScreen and the routines set it.
void StartupSimulator::Visit(FieldVisitor& v) {
  v("loadingPanel", loadingPanel);
  v("menuPanel", menuPanel);
  v("versionMismatchPanel", versionMismatchPanel);
  v("statusText", statusText);
  v("progressBar", progressBar);
  v("loadingIcon", loadingIcon);
  v("versionMismatchText", versionMismatchText);
  v("updateButton", updateButton);
  v("forceEnterButton", forceEnterButton);
  v("totalLoadingTime", totalLoadingTime);
  v("showPercentage", showPercentage);
  v("animateLoadingIcon", animateLoadingIcon);
  v("iconRotationSpeed", iconRotationSpeed);
  v("currentGameVersion", currentGameVersion);
  v("checkVersionOnStart", checkVersionOnStart);
  v("allowForceEntry", allowForceEntry);
  v("supabaseUrl", supabaseUrl);
  v("supabaseKey", supabaseKey);
  v("versionTableName", versionTableName);
  v("versionRequestTimeout", versionRequestTimeout);
  v("loadingMessages", loadingMessages);
  v("showDebugLogs", showDebugLogs);
  v("skipLoadingInDebug", skipLoadingInDebug);
  v("skipVersionCheckInDebug", skipVersionCheckInDebug);
  v("forceVersionMismatch", forceVersionMismatch);
}

bool StartupSimulator::DevelopmentBuild() const { return ApplicationOf(engine()).isDevelopmentBuild; }

// ---------------------------------------------------------------------------- start

void StartupSimulator::Start() {
  const ApplicationSettings& app = ApplicationOf(engine());
  // Comes before everything that asks HasCredentials, so the log and the check both see the
  // address the game was started with and not this screen's own copy.
  if (app.hasDatabase()) {
    supabaseUrl = app.databaseUrl;
    supabaseKey = app.databaseKey;
  }
  LogConfiguration();
  Show(loadingPanel, true);
  Show(menuPanel, false);
  Show(versionMismatchPanel, false);
  ConfigureButtons();
  ResetScreen();
  // This shortcut must follow ResetScreen, which would clear the two version flags set here. No
  // routine is started and isLoading_ stays false, yet finished_ becomes true through Complete, so
  // a caller waiting on HasFinishedLoading is still released.
  if (skipLoadingInDebug && DevelopmentBuild()) {
    versionCheckCompleted_ = true;
    versionMatches_ = !forceVersionMismatch;
    if (forceVersionMismatch) serverVersion_ = kTestServerVersion;
    Complete();
    return;
  }
  StartLoading();
}

void StartupSimulator::LogConfiguration() {
  if (!showDebugLogs) return;
  auto present = [](bool p) { return p ? "OK" : "MISSING"; };
  Debug::Log("StartupSimulator: loadingPanel {0}, menuPanel {1}, versionMismatchPanel {2}", present(loadingPanel.get()),
             present(menuPanel.get()), present(versionMismatchPanel.get()));
  Debug::Log("StartupSimulator: statusText {0}, progressBar {1}, loadingIcon {2}, versionMismatchText {3}",
             present(statusText.get()), present(progressBar.get()), present(loadingIcon.get()),
             present(versionMismatchText.get()));
  // Reports only whether the address and the key are empty, which keeps their values out of the
  // log.
  Debug::Log("StartupSimulator: Supabase URL empty: {0}, key empty: {1}, version: {2}, check on start: {3}",
             supabaseUrl.empty(), supabaseKey.empty(), currentGameVersion, checkVersionOnStart);
  if (!HasCredentials())
    Debug::LogError("StartupSimulator: Supabase URL or key not configured - the version check will be skipped");
  if (currentGameVersion.empty()) Debug::LogWarning("StartupSimulator: the game version is empty");
}

void StartupSimulator::ConfigureButtons() {
  if (Button* b = updateButton.get()) {
    // Clearing first leaves one handler per button even if this runs twice; it also drops
    // listeners that other code added earlier.
    b->onClick.RemoveAllListeners();
    b->onClick.AddListener(this, &StartupSimulator::OnUpdateButtonClicked);
  }
  if (Button* b = forceEnterButton.get()) {
    b->onClick.RemoveAllListeners();
    b->onClick.AddListener(this, &StartupSimulator::OnForceEnterButtonClicked);
    b->gameObject().SetActive(allowForceEntry);
  }
}

void StartupSimulator::ResetScreen() {
  // Makes a check still waiting for its answer stale: it holds the old number, finds that it
  // differs and leaves the flags of the new run alone.
  ++run_;
  if (Text* t = statusText.get()) t->text = loadingMessages.empty() ? "Loading..." : loadingMessages.front();
  if (Slider* s = progressBar.get()) {
    s->SetMinValue(0);
    s->SetMaxValue(1);
    s->SetValue(0);
  }
  currentProgress_ = 0;
  currentMessageIndex_ = 0;
  versionCheckCompleted_ = false;
  versionMatches_ = false;
}

// ---------------------------------------------------------------------------- loading

void StartupSimulator::StartLoading() {
  if (loading_ != 0) {
    if (showDebugLogs) Debug::LogWarning("StartupSimulator: Loading already in progress");
    return;
  }
  isLoading_ = true;
  loading_ = StartRoutine(LoadingSequence());
}

void StartupSimulator::SkipLoading() {
  if (!isLoading_) return;
  if (loading_ != 0) StopRoutine(loading_);
  loading_ = 0;
  Complete();
}

void StartupSimulator::RestartLoading() {
  isLoading_ = false;
  finished_ = false;
  // The old sequence has to be stopped and its id zeroed before StartLoading, which refuses to
  // start while loading_ is not 0. Otherwise the screen would be reset with no new sequence behind
  // it.
  if (loading_ != 0) StopRoutine(loading_);
  loading_ = 0;
  Show(loadingPanel, true);
  Show(menuPanel, false);
  Show(versionMismatchPanel, false);
  ResetScreen();
  StartLoading();
}

Routine StartupSimulator::LoadingSequence() {
  float elapsed = 0;
  const size_t lines = loadingMessages.size();
  // Shares the time evenly among the lines: 3 s over 8 lines gives 0.375 s each. With no lines or
  // one line the divisor is 1, which avoids dividing by zero.
  const float interval = totalLoadingTime / static_cast<float>(lines < 2 ? 1 : lines);
  float nextMessageTime = interval;
  bool checkStarted = false;
  while (elapsed < totalLoadingTime) {
    const float dt = engine().time().deltaTime;
    elapsed += dt;
    // Clamped: the last frame would otherwise read past 100 %.
    currentProgress_ = std::min(1.0f, elapsed / totalLoadingTime);
    // With the default 3 s this holds from the first frame at or after 0.6 s. checkStarted keeps
    // later frames of the same run from sending another request.
    if (!checkStarted && currentProgress_ >= kCheckAt && checkVersionOnStart && HasCredentials()) {
      checkStarted = true;
      if (DeviceOf(engine()).internetReachability() != Reachability::NotReachable) {
        StartRoutine(VersionCheck(run_));
      } else {
        Debug::Log("Sin conexión a internet: se omite el chequeo de versión.");
        versionCheckCompleted_ = true;
        versionMatches_ = true;
      }
    }
    UpdateStatus();
    // Moves at most one line per frame, so after a long frame the text catches up over the next
    // ones. The bound stops it at the last line: with 8 lines the index ends at 7, due at 2.625 s.
    if (elapsed >= nextMessageTime && currentMessageIndex_ + 1 < static_cast<int>(lines)) {
      ++currentMessageIndex_;
      nextMessageTime += interval;
    }
    if (animateLoadingIcon) {
      if (Image* icon = loadingIcon.get()) icon->transform().Rotate({0, 0, -iconRotationSpeed * dt});
    }
    co_await NextFrame();
  }
  int waits = 0;
  // Without credentials or with the check turned off nothing would set versionCheckCompleted_, so
  // those cases must not enter this wait.
  while (checkVersionOnStart && !versionCheckCompleted_ && HasCredentials()) {
    co_await WaitForSeconds(kWaitStep);
    ++waits;
    if (waits % 10 == 0 && showDebugLogs)
      Debug::Log("Waiting for version check... ({0}s)", static_cast<float>(waits) * kWaitStep);
    // Gives up on the 101st wait, after about 10.1 s, and counts the version as matching so that
    // the player gets in. Setting the completed flag is what ends the loop.
    if (waits > kMaxWaits) {
      Debug::LogWarning("Version check timeout! Proceeding without version check.");
      versionCheckCompleted_ = true;
      versionMatches_ = true;
    }
  }
  currentProgress_ = 1;
  // With an empty list the subtraction would give -1, so the index is left as it is.
  if (!loadingMessages.empty()) currentMessageIndex_ = static_cast<int>(lines) - 1;
  UpdateStatus();
  co_await WaitForSeconds(kFinishWait);
  // Zeroed before the call because Complete stops whatever loading_ names, and here that would be
  // the routine now running.
  loading_ = 0;
  Complete();
}

void StartupSimulator::UpdateStatus() {
  Text* t = statusText.get();
  if (t && currentMessageIndex_ >= 0 && currentMessageIndex_ < static_cast<int>(loadingMessages.size())) {
    const std::string& line = loadingMessages[static_cast<size_t>(currentMessageIndex_)];
    // The share is rounded to a whole percent: at 1.2 of 3 s the progress is 0.4, and the text
    // reads "Validating credentials... 40%".
    t->text = showPercentage ? Format("{0} {1}%", line, Mathf::RoundToInt(currentProgress_ * 100)) : line;
  }
  if (Slider* s = progressBar.get()) s->SetValue(currentProgress_);
}

// ---------------------------------------------------------------------------- completion

void StartupSimulator::Complete() {
  isLoading_ = false;
  finished_ = true;
  // versionMatches_ alone is not enough: it stays false when no check ran, so a check that is
  // turned off or has no credentials must let the player in by itself. The update panel needs all
  // three: check on, credentials set and no match.
  const bool enter = !checkVersionOnStart || versionMatches_ || !HasCredentials();
  Debug::Log("StartupSimulator: carga completa - versión del juego {0}, versión del servidor '{1}', {2}",
             currentGameVersion, serverVersion_, enter ? "menú principal" : "actualización requerida");
  if (enter)
    ShowMainMenu();
  else
    ShowVersionMismatch();
  if (loading_ != 0) StopRoutine(loading_);
  loading_ = 0;
}

void StartupSimulator::ShowMainMenu() {
  Show(menuPanel, true);
  Show(loadingPanel, false);
  Show(versionMismatchPanel, false);
}

void StartupSimulator::ShowVersionMismatch() {
  Show(versionMismatchPanel, true);
  if (Text* t = versionMismatchText.get())
    t->text = "Nueva versión disponible!\n\nTu versión: " + currentGameVersion +
              "\nVersión del servidor: " + serverVersion_ + "\n\nPor favor actualiza el juego para continuar.";
  Show(loadingPanel, false);
  Show(menuPanel, false);
}

void StartupSimulator::OnUpdateButtonClicked() {
  DeviceOf(engine()).OpenURL("market://details?id=" + ApplicationOf(engine()).identifier);
}

void StartupSimulator::OnForceEnterButtonClicked() { ShowMainMenu(); }

// Shows the panel directly and not through Complete, so isLoading_ and finished_ keep their values
// and a running sequence carries on.
void StartupSimulator::TestVersionMismatch() {
  serverVersion_ = kTestServerVersion;
  versionMatches_ = false;
  ShowVersionMismatch();
}

std::string StartupSimulator::GetLoadingStatus() const {
  if (!isLoading_) return "Not loading";
  const std::string line = currentMessageIndex_ >= 0 && currentMessageIndex_ < static_cast<int>(loadingMessages.size())
                               ? loadingMessages[static_cast<size_t>(currentMessageIndex_)]
                               : std::string();
  return Format("Loading: {0}% - {1}", Mathf::RoundToInt(currentProgress_ * 100), line);
}

void StartupSimulator::Update() {
  // Development keys: the space bar skips the loading, V shows the update-required panel.
  if (!DevelopmentBuild()) return;
  InputModule* input = engine().GetModule<InputModule>();
  if (!input) return;
  if (isLoading_ && input->input().GetKeyDown(KeyCode::Space)) SkipLoading();
  if (input->input().GetKeyDown(KeyCode::V)) TestVersionMismatch();
}

void StartupSimulator::OnDestroy() {
  // The sequence works on this object's members, so it must not be resumed once they are gone.
  if (loading_ != 0) StopRoutine(loading_);
  loading_ = 0;
}

}  // namespace vel
