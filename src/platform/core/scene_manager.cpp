/*
 * Loads scenes by name, either at once or at a later call of ProcessRequests. LoadScene and
 * LoadSceneAsync only record what was asked; ProcessRequests serves the plain request first, then
 * the async one, both through LoadSceneNow. LoadSceneNow builds the new objects from JSON before
 * it unloads the active scene, so a missing or broken scene leaves the current one in place.
 */
#include "platform/core/scene_manager.h"

#include "platform/core/engine.h"
#include "platform/json/json_value.h"
#include "platform/log/log.h"

namespace vel {

std::filesystem::path SceneManager::PathOf(const std::string& name) const {
  return std::filesystem::path("Scenes") / (name + ".json");
}

// A name with '/' or ".." is refused before the disk is touched, so "a/b" counts as absent.
bool SceneManager::SceneExists(const std::string& name) const {
  if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos) return false;
  std::error_code missing;  // a name too long for a path is simply not there
  return std::filesystem::exists(engine_.resources().root() / PathOf(name), missing);
}

const std::string& SceneManager::activeSceneName() const { return engine_.activeScene().name(); }

// There is one slot: a second call before ProcessRequests replaces the first name.
void SceneManager::LoadScene(std::string name) { requested_ = std::move(name); }

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string name) {
  async_ = std::make_shared<AsyncOperation>();
  asyncName_ = std::move(name);
  asyncBuilt_ = false;
  return async_;
}

namespace {
SceneBuild Build(Engine& engine, const std::filesystem::path& rel, const std::string& name) {
  std::string error;
  std::optional<nlohmann::json> j = engine.resources().ReadJson(rel, &error);
  if (!j) return SceneBuild{{}, "Scene '" + name + "' cannot be loaded: " + error};
  return BuildObjects(engine, *j, (engine.resources().root() / rel).string());
}
}  // namespace

bool SceneManager::LoadSceneNow(const std::string& name) {
  if (!SceneExists(name)) {
    Debug::LogError("Scene '" + name + "' couldn't be loaded: it is not in the asset store");
    return false;
  }
  SceneBuild build = Build(engine_, PathOf(name), name);
  if (!build.ok()) {
    Debug::LogError(build.error);
    return false;
  }
  // The old scene goes only after the build has succeeded, and listeners hear of the new one only
  // once its objects are adopted.
  engine_.UnloadActiveScene(name);
  engine_.AdoptIntoScene(build.roots, engine_.activeScene());
  sceneLoaded.Invoke(engine_.activeScene());
  return true;
}

void SceneManager::ProcessRequests() {
  if (requested_) {
    std::string name = std::move(*requested_);
    // Cleared before loading, so a LoadScene call made by a sceneLoaded listener stays for the
    // next round.
    requested_.reset();
    LoadSceneNow(name);
  }
  if (async_ && !async_->isDone && !async_->failed) {
    if (!asyncBuilt_) {
      asyncBuilt_ = true;
      // This first pass checks only that the scene exists; its objects are built in LoadSceneNow
      // once activation is allowed.
      async_->progress = 0.9f;
      if (!SceneExists(asyncName_)) {
        Debug::LogError("Scene '" + asyncName_ + "' couldn't be loaded: it is not in the asset store");
        async_->failed = true;
        return;
      }
    }
    if (async_->allowSceneActivation) {
      std::shared_ptr<AsyncOperation> op = async_;
      // Released before the load, so an async request made by a listener is not wiped; op still
      // carries the result to the caller.
      async_.reset();
      if (LoadSceneNow(asyncName_)) {
        op->progress = 1;
        op->isDone = true;
      } else {
        op->failed = true;
      }
    }
  }
}

}  // namespace vel
