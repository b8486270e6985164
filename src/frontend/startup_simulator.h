#pragma once
// The start-up screen: a progress bar that fills in a fixed time under a list of status lines,
// a check of this build's version against the hosted database's `app_version` row, and then
// the main menu or an update-required panel with a link to the store page. Every failure of
// the check lets the player in. It runs again from the start each time its scene loads.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/startup_progress.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/routine.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

namespace vel {

// One row of the version table.
struct VersionResponse {
  std::string version;
  template <class V>
  void Visit(V& v) {
    v("version", version);
  }
};

// What one answer of the version table says. `matched` is true for every answer that does not
// name a version (the player gets in); `serverVersion` is empty unless a row named one.
struct VersionVerdict {
  bool matched = true;
  std::string serverVersion;
};
// The body is trimmed before it is read, the rows are read as a JSON array and the first row
// counts; the versions are compared without surrounding white space, otherwise exactly
// (letter case included). Logs what it found when `logs`.
VersionVerdict EvaluateVersionAnswer(bool succeeded, std::string_view error, std::string_view body,
                                     std::string_view currentVersion, bool logs);

class StartupSimulator : public Component, public StartupProgress {
public:
  // --- Screen references (scene data); each may be missing.
  Ref<GameObject> loadingPanel, menuPanel, versionMismatchPanel;
  Ref<Text> statusText, versionMismatchText;
  Ref<Slider> progressBar;
  Ref<Image> loadingIcon;
  Ref<Button> updateButton, forceEnterButton;

  // --- Settings.
  float totalLoadingTime = 3;
  bool showPercentage = true;
  bool animateLoadingIcon = true;
  float iconRotationSpeed = 90;
  std::string currentGameVersion = "1.0.0";
  bool checkVersionOnStart = true;
  bool allowForceEntry = false;
  // This screen's own copy of the database address; the one the game was started with wins.
  std::string supabaseUrl;
  std::string supabaseKey;
  std::string versionTableName = "app_version";
  // Whole seconds the version request may take before it counts as failed.
  int versionRequestTimeout = 10;
  std::vector<std::string> loadingMessages{
      "Starting application...", "Connecting to servers...", "Checking version...",    "Validating credentials...",
      "Synchronizing data...",   "Loading resources...",     "Preparing interface...", "Ready!"};
  bool showDebugLogs = true;
  // Development switches: they act only in development builds.
  bool skipLoadingInDebug = false;
  bool skipVersionCheckInDebug = false;
  bool forceVersionMismatch = false;

  void Visit(FieldVisitor& v) override;

  bool IsLoading() const override { return isLoading_; }
  bool HasFinishedLoading() const override { return finished_; }
  float Progress() const { return currentProgress_; }
  const std::string& ServerVersion() const { return serverVersion_; }
  const std::string& CurrentVersion() const { return currentGameVersion; }
  bool VersionMatches() const { return versionMatches_; }
  bool versionCheckCompleted() const { return versionCheckCompleted_; }
  int currentMessageIndex() const { return currentMessageIndex_; }

  void StartLoading();
  void SkipLoading();
  void RestartLoading();
  void ManualVersionCheck();
  void TestVersionMismatch();
  void SetGameVersion(std::string newVersion) { currentGameVersion = std::move(newVersion); }
  std::string GetLoadingStatus() const;
  void OnUpdateButtonClicked();
  void OnForceEnterButtonClicked();

  void Start() override;
  void Update() override;
  void OnDestroy() override;

private:
  bool DevelopmentBuild() const;
  bool HasCredentials() const { return !supabaseUrl.empty() && !supabaseKey.empty(); }
  void LogConfiguration();
  void ConfigureButtons();
  void ResetScreen();
  void UpdateStatus();
  Routine LoadingSequence();
  Routine VersionCheck(std::uint64_t run);
  void Complete();
  void ShowMainMenu();
  void ShowVersionMismatch();

  bool isLoading_ = false;
  bool finished_ = false;
  float currentProgress_ = 0;
  int currentMessageIndex_ = 0;
  RoutineId loading_ = 0;
  std::string serverVersion_;
  bool versionCheckCompleted_ = false;
  bool versionMatches_ = false;
  // Each reset starts a new run; a check answers only the run that started it.
  std::uint64_t run_ = 0;
};

// A button that loads a named scene.
class SceneChanger : public Component {
public:
  Ref<Button> targetButton;
  std::string sceneToLoad = "GameScene";
  bool showDebugLogs = true;

  void Visit(FieldVisitor& v) override;
  void ChangeScene();
  void ChangeToScene(std::string sceneName);

  void Start() override;
  void OnDestroy() override;
};

}  // namespace vel
