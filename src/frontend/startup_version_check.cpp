// The start-up screen's version check against the hosted database, and the scene changer.
#include <algorithm>
#include <memory>

#include "backend/database_request.h"
#include "backend/json_helper.h"
#include "frontend/startup_simulator.h"
#include "platform/core/engine.h"
#include "platform/device/application.h"
#include "platform/http/http_module.h"
#include "platform/log/log.h"

namespace vel {

namespace {

// Decides whether this build may enter, by asking the hosted database for the published version,
// and separately lets a button load a scene. VersionCheck sends the request and waits,
// EvaluateVersionAnswer turns the reply into a verdict without touching the screen, and
// VersionCheck then stores that verdict in the flags the loading sequence polls. Text is trimmed
// as views into the caller's string, so a trimmed result is usable only while that string lives.
std::string_view Trimmed(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

VersionVerdict EvaluateVersionAnswer(bool succeeded, std::string_view error, std::string_view body,
                                     std::string_view currentVersion, bool logs) {
  VersionVerdict verdict;
  if (!succeeded) {
    if (logs) {
      Debug::LogWarning("StartupSimulator: Error checking version: " + std::string(error));
      Debug::LogWarning("StartupSimulator: " + std::string(body));
    }
    return verdict;
  }
  const std::string_view answer = Trimmed(body);
  if (answer.empty() || answer == "[]") {
    if (logs) Debug::LogWarning("StartupSimulator: the version table may be empty, missing or not readable");
    return verdict;
  }
  // A lone "[" is turned away here as well, since its last character is not "]". From here on the
  // answer has at least two characters, so size() - 2 below cannot wrap round.
  if (answer.front() != '[' || answer.back() != ']') {
    if (logs)
      Debug::LogWarning("StartupSimulator: unexpected version answer: " + std::string(answer) +
                        " (expected [{\"version\":\"...\"}])");
    return verdict;
  }
  // Catches an array holding only white space, such as "[ ]", which the comparison with "[]"
  // misses.
  if (Trimmed(answer.substr(1, answer.size() - 2)).empty()) return verdict;
  std::vector<VersionResponse> rows;
  std::string readError;
  if (!JsonHelper::FromJson(answer, rows, &readError) || rows.empty()) {
    if (logs) Debug::LogWarning("StartupSimulator: Error parsing version response: " + readError);
    return verdict;
  }
  // A stray blank around either version must not lock every player out.
  const std::string_view server = Trimmed(rows.front().version);
  if (server.empty()) return verdict;
  // server points into rows, which ends with this function, so the verdict takes a copy.
  verdict.serverVersion = std::string(server);
  // Tests equality, not order: "1.0" does not match "1.0.0", and a build newer than the row counts
  // as a mismatch too.
  verdict.matched = server == Trimmed(currentVersion);
  return verdict;
}

// Each early exit sets versionCheckCompleted_, because LoadingSequence would otherwise wait until
// its own limit. If both development switches are on, skipping wins over the forced mismatch. A
// timeout setting of 0 or less is raised to 1 second.
Routine StartupSimulator::VersionCheck(std::uint64_t run) {
  const bool development = ApplicationOf(engine()).isDevelopmentBuild;
  if (skipVersionCheckInDebug && development) {
    versionCheckCompleted_ = true;
    versionMatches_ = true;
    co_return;
  }
  if (forceVersionMismatch && development) {
    serverVersion_ = "2.0.0";
    versionCheckCompleted_ = true;
    versionMatches_ = false;
    co_return;
  }
  HttpModule* http = engine().GetModule<HttpModule>();
  if (!http) {
    Debug::LogWarning("StartupSimulator: no HTTP module; the version check is skipped");
    versionCheckCompleted_ = true;
    versionMatches_ = true;
    co_return;
  }
  // The request is bounded: a silent server must not hold a check open for ever.
  WebRequest request = MakeDatabaseRequest(
      {supabaseUrl, supabaseKey},
      {HttpMethod::Get, versionTableName, "select=version", std::nullopt, std::max(1, versionRequestTimeout)});
  request.SetRequestHeader("Content-Type", "application/json");
  http->client().Send(request);
  // The lambda refers to a local of this routine; that holds across the wait because locals live
  // in the routine's frame until it ends.
  co_await WaitUntil([&request] { return request.isDone(); });
  const VersionVerdict verdict = EvaluateVersionAnswer(request.result() == WebRequestResult::Success, request.error(),
                                                       request.text(), currentGameVersion, showDebugLogs);
  // An answer for an earlier run (the screen was restarted meanwhile) changes nothing.
  if (run != run_) co_return;
  // An answer that names no version keeps the one known before, while the match flag below is
  // still replaced.
  if (!verdict.serverVersion.empty()) serverVersion_ = verdict.serverVersion;
  versionMatches_ = verdict.matched;
  versionCheckCompleted_ = true;
  if (showDebugLogs)
    Debug::Log("StartupSimulator: versión del servidor '{0}', coincide: {1}", serverVersion_, versionMatches_);
}

// Runs under the current run number, so a restart makes its answer stale. It updates the version
// flags but switches no panel.
void StartupSimulator::ManualVersionCheck() {
  if (HasCredentials()) {
    StartRoutine(VersionCheck(run_));
  } else if (showDebugLogs) {
    Debug::Log("StartupSimulator: Cannot check version - Supabase credentials not configured");
  }
}

// ---------------------------------------------------------------------------- scene changer

void SceneChanger::Visit(FieldVisitor& v) {
  v("targetButton", targetButton);
  v("sceneToLoad", sceneToLoad);
  v("showDebugLogs", showDebugLogs);
}

void SceneChanger::Start() {
  if (Button* b = targetButton.get()) {
    // Adds to the button's listeners without clearing them, so other handlers stay; OnDestroy
    // takes away this one alone.
    b->onClick.AddListener(this, &SceneChanger::ChangeScene);
  } else if (showDebugLogs) {
    Debug::Log("SceneChanger: Target Button no está asignado!");
  }
}

void SceneChanger::OnDestroy() {
  if (Button* b = targetButton.get()) b->onClick.RemoveListener(this, &SceneChanger::ChangeScene);
}

void SceneChanger::ChangeScene() {
  if (sceneToLoad.empty()) {
    Debug::LogError("SceneChanger: El nombre de la escena está vacío!");
    return;
  }
  if (showDebugLogs) Debug::Log("SceneChanger: cargando " + sceneToLoad);
  engine().sceneManager().LoadScene(sceneToLoad);
}

// Loads the given scene and leaves sceneToLoad as it was, so the button keeps its own target.
void SceneChanger::ChangeToScene(std::string sceneName) {
  if (sceneName.empty()) {
    Debug::LogError("SceneChanger: El nombre de la escena personalizada está vacío!");
    return;
  }
  engine().sceneManager().LoadScene(std::move(sceneName));
}

}  // namespace vel
