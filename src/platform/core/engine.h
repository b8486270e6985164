#pragma once

#include <array>
#include <cstdint>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/core/clock.h"
#include "platform/core/component_registry.h"
#include "platform/core/engine_module.h"
#include "platform/core/game_object.h"
#include "platform/core/resources.h"
#include "platform/core/routine.h"
#include "platform/core/scene.h"
#include "platform/core/scene_loader.h"
#include "platform/core/scene_manager.h"
#include "platform/core/time.h"
#include "platform/math/random.h"

namespace vel {

struct EngineSettings {
  std::filesystem::path assetRoot;  // holds Scenes/ and Resources/
  std::shared_ptr<Clock> clock;     // null: a ManualClock (tests)
  unsigned randomSeed = 0x5eed;
  int maxFixedStepsPerFrame = 8;
};

// Owns the scenes, the clocks, the random generator, the modules and the frame loop.
class Engine {
public:
  explicit Engine(EngineSettings settings = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // One frame of `unscaledDt` real seconds, in this order: early update (input, dispatch),
  // pending starts, fixed steps (fixed update, fixed-step routines, physics and contacts),
  // starts, update, routines, animation, late update, render, GUI, end-of-frame routines,
  // destruction, then a requested scene load.
  void Frame(float unscaledDt);
  // Tests: advances the manual clock and runs one frame.
  void Step(float dt);
  // Runs frames until a quit is requested or `maxSeconds` pass on the engine's clock. A manual
  // clock is advanced by one frame length (1 / targetFps) per frame, without waiting.
  void Run(std::optional<double> maxSeconds, int targetFps = 60);
  void RequestQuit(int code = 0) {
    quitRequested_ = true;
    exitCode_ = code;
  }
  bool quitRequested() const { return quitRequested_; }

  // The engine's own pause, asked for by developer tools: while paused a frame still takes
  // input, draws and runs the GUI, but simulates nothing (no fixed steps, updates, routines or
  // animation; the game clocks stand). The Pause key resumes (InputModule).
  bool paused() const { return paused_; }
  void SetPaused(bool paused);
  // Target frame rate of Run on a real clock; -1 (or 0) is the platform's default, 60 frames.
  // A stepped (manual) clock ignores it: every frame stays one frame length.
  int targetFrameRate() const { return targetFrameRate_; }
  void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }
  int exitCode() const { return exitCode_; }

  Time& time() { return time_; }
  const Time& time() const { return time_; }
  Random& random() { return random_; }
  // Grows whenever a transform changes its parent, so that caches of "which ancestor has what"
  // can tell that they are still good without walking the hierarchy.
  std::uint64_t hierarchyStamp() const { return hierarchyStamp_; }
  void NoteHierarchyChanged() { ++hierarchyStamp_; }
  Clock& clock() { return *clock_; }
  ComponentRegistry& components() { return registry_; }
  Resources& resources() { return *resources_; }
  SceneManager& sceneManager() { return *sceneManager_; }
  RoutineScheduler& routines() { return routines_; }

  // Modules, found by their exact type. A second module of a type is refused: the first one
  // is kept and returned, with an error line.
  template <class T, class... A>
  T& AddModule(A&&... args) {
    if (T* existing = GetModule<T>()) {
      RefuseSecondModule(typeid(T));
      return *existing;
    }
    auto m = std::make_unique<T>(std::forward<A>(args)...);
    T& ref = *m;
    modulesByType_.emplace(typeid(T), &ref);
    modules_.push_back({typeid(T), std::move(m)});
    return ref;
  }
  template <class T>
  T* GetModule() const {
    const auto it = modulesByType_.find(typeid(T));
    return it == modulesByType_.end() ? nullptr : static_cast<T*>(it->second);
  }

  // Objects.
  GameObject& CreateGameObject(std::string name, Transform* parent = nullptr);
  // Copies `original` and its children (references inside the copy point into the copy) into
  // the active scene; its components are awoken before this returns.
  GameObject& Instantiate(const GameObject& original);
  GameObject& Instantiate(const GameObject& original, const Vector3& position, const Quaternion& rotation,
                          Transform* parent = nullptr);
  // Deferred to the end of the frame (or `delay` scaled seconds later); asking twice is harmless.
  void Destroy(Object* object, float delay = 0);
  void DestroyImmediate(Object* object);
  void DontDestroyOnLoad(GameObject& object);
  // Activation bookkeeping, called by GameObject::SetActive and Component::SetEnabled.
  void OnActiveChanged(GameObject& object, bool wasActiveInHierarchy);
  void OnEnabledChanged(Component& component);

  // Lookups in the simulated scenes.
  GameObject* Find(std::string_view name) const;  // an active object by name, or by "a/b" path
  GameObject* FindWithTag(std::string_view tag) const;
  std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (Component* c : behaviours_)
      if (c && (includeInactive || c->isActiveAndEnabled()))
        if (auto* t = dynamic_cast<T*>(c)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    for (Component* c : behaviours_)
      if (c && (includeInactive || c->isActiveAndEnabled()))
        if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
    return out;
  }
  // Every simulated scene object, in creation order (loaded scenes and the persistent one).
  std::vector<GameObject*> AllGameObjects() const;

  Scene& activeScene() { return *activeScene_; }
  Scene& persistentScene() { return *persistentScene_; }
  Scene& templateScene() { return *templateScene_; }
  // Replaces the active scene's objects (persistent ones stay). Used by the scene manager.
  void UnloadActiveScene(std::string nextName);
  // Moves objects built in the template store (not yet awake) into `scene` and wakes them.
  void AdoptIntoScene(const std::vector<GameObject*>& roots, Scene& scene);

  // For loaders: a copy of `original` built in the template store (nothing awake, no scene yet),
  // a new object there, and a component attached without waking it.
  GameObject& CloneIntoTemplates(const GameObject& original);
  GameObject& NewTemplateObject(std::string name) { return NewObject(std::move(name), *templateScene_); }
  void AttachBuilt(GameObject& object, std::unique_ptr<Component> component);

  // Raises application pause/focus on every live component.
  void SetApplicationPaused(bool paused);
  void SetApplicationFocused(bool focused);

private:
  friend class GameObject;
  friend class Component;
  struct ModuleEntry {
    std::type_index type;
    std::unique_ptr<EngineModule> module;
  };
  struct PendingDestroy {
    Object* object;
    std::shared_ptr<ObjectHandle> handle;
    double at;
  };

  void RefuseSecondModule(const std::type_info& type);
  GameObject& NewObject(std::string name, Scene& scene);
  void Register(Component& c);
  void Activate(GameObject& root);
  void Deactivate(GameObject& root);
  void EnableComponent(Component& c);
  void DisableComponent(Component& c);
  void RunPendingStarts();
  void RunDestruction();
  // A frame while paused: drawing and the GUI only.
  void PausedFrame();
  void Free(GameObject& object);
  void FreeComponent(Component& component);
  // Bookkeeping of the live component list and the start queue, each step O(1).
  void AddBehaviour(Component& c);
  void DropBehaviour(Component& c);
  void CompactBehaviours();
  void DropFromStartQueue(Component& c);
  template <class F>
  void ForEachLive(FramePhase phase, F&& fn);

  EngineSettings settings_;
  std::shared_ptr<Clock> clock_;
  Time time_;
  double lastRealTime_ = 0;
  double fixedAccumulator_ = 0;
  Random random_;
  std::uint64_t hierarchyStamp_ = 0;
  ComponentRegistry registry_;
  RoutineScheduler routines_;
  std::unique_ptr<Resources> resources_;
  std::unique_ptr<SceneManager> sceneManager_;
  std::vector<ModuleEntry> modules_;  // in the order they run each frame
  std::unordered_map<std::type_index, EngineModule*> modulesByType_;
  std::unique_ptr<Scene> activeScene_;
  std::unique_ptr<Scene> persistentScene_;
  std::unique_ptr<Scene> templateScene_;
  std::vector<Component*> behaviours_;  // live components (not Transforms) of simulated scenes
  // For each frame pass, the slots in behaviours_ of the components with that hook, in order.
  static constexpr int kFramePhaseCount = 4;
  static constexpr size_t PhaseIndex(FramePhase phase) {
    return phase == kFixedUpdatePhase ? 0 : phase == kUpdatePhase ? 1 : phase == kLateUpdatePhase ? 2 : 3;
  }
  std::array<std::vector<size_t>, kFramePhaseCount> phaseSlots_;
  std::vector<Component*> pendingStart_;
  std::vector<Component*> startBatch_;  // the part of the queue being started now
  std::vector<PendingDestroy> pendingDestroy_;
  bool quitRequested_ = false;
  int exitCode_ = 0;
  bool paused_ = false;
  int targetFrameRate_ = -1;
  bool compactBehaviours_ = false;
  bool tearingDown_ = false;  // in the destructor: freed objects stay as shells until the end
};

}  // namespace vel
