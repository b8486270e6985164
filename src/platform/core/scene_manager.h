#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/event.h"

namespace vel {

class Engine;
class Scene;

// A background scene load: progress runs to 0.9 while loading and stays there until
// activation is allowed; then the scene replaces the active one and isDone turns true.
struct AsyncOperation {
  float progress = 0;
  bool isDone = false;
  bool allowSceneActivation = true;
  bool failed = false;
};

class SceneManager {
public:
  explicit SceneManager(Engine& engine) : engine_(engine) {}

  // Replaces the active scene at the end of this frame.
  void LoadScene(std::string name);
  std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string name);
  // Loads at once (boot, tests). False with an error line when the scene is missing or broken;
  // the current scene is then left as it was.
  bool LoadSceneNow(const std::string& name);
  bool SceneExists(const std::string& name) const;
  const std::string& activeSceneName() const;

  // Raised after a scene has been loaded and its objects woken.
  Event<Scene&> sceneLoaded;

  // The engine calls this at the end of each frame.
  void ProcessRequests();

private:
  std::filesystem::path PathOf(const std::string& name) const;

  Engine& engine_;
  std::optional<std::string> requested_;
  std::string asyncName_;
  std::shared_ptr<AsyncOperation> async_;
  bool asyncBuilt_ = false;
};

}  // namespace vel
