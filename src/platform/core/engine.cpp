/*
 * Runs the life of every game object and component, from creation through wake-up, start and frame
 * passes to destruction. Frame drives the modules, component hooks and routines in a fixed order,
 * and leaves deferred destruction and scene changes to its end. Live components sit in behaviours_
 * and are reached through per-pass lists of slot numbers, so a freed component leaves a null there
 * until CompactBehaviours renumbers the rest. Awake and OnEnable run at once on activation, while
 * Start waits in pendingStart_ for the next RunPendingStarts. Objects in a scene that is not
 * simulated stay out of all this until AdoptIntoScene moves them.
 */
#include "platform/core/engine.h"

#include <algorithm>
#include <thread>

#include "platform/core/assert.h"
#include "platform/core/field_report.h"
#include "platform/log/log.h"

namespace vel {

// Members initialise in the order the header declares them, so settings_ is filled before clock_
// and random_ read it, and time_ exists before routines_ takes it.
Engine::Engine(EngineSettings settings)
    : settings_(std::move(settings)),
      clock_(settings_.clock ? settings_.clock : std::make_shared<ManualClock>()),
      random_(settings_.randomSeed),
      routines_(time_) {
  registry_.Register<Transform>("Transform");
  registry_.Register<FieldReport>("FieldReport");
  // Both constructors receive an engine whose three scenes are still null, so they must not reach
  // for a scene through it.
  resources_ = std::make_unique<Resources>(*this, settings_.assetRoot);
  sceneManager_ = std::make_unique<SceneManager>(*this);
  activeScene_ = std::make_unique<Scene>("Untitled");
  persistentScene_ = std::make_unique<Scene>("DontDestroyOnLoad");
  templateScene_ = std::make_unique<Scene>("Templates", false);
  lastRealTime_ = clock_->Now();
}

Engine::~Engine() {
  // Destroy game objects while the modules they talk to still exist: each root with its
  // children, in creation order. Freed objects stay in their scene as empty shells until the
  // scene is cleared (lookups pass over them), so each one costs the same however many remain.
  tearingDown_ = true;
  for (Scene* s : {activeScene_.get(), persistentScene_.get(), templateScene_.get()}) {
    // Objects made during the teardown join the end of the list and are reached too.
    for (size_t i = 0; i < s->objects_.size(); ++i) {
      // Free clears transform_, so a non-null one marks an object that is still whole. Freeing a
      // root takes its children with it.
      GameObject& g = *s->objects_[i];
      if (g.transform_ && !g.transform_->parent()) Free(g);
    }
    // Sweeps up what the first pass left, such as an object whose parent was still set when its
    // index was visited. Going through the root frees the entire tree it hangs in.
    for (size_t i = 0; i < s->objects_.size(); ++i) {
      GameObject& g = *s->objects_[i];
      if (g.transform_) Free(g.transform_->root().gameObject());
    }
    s->objects_.clear();
  }
  routines_.StopAll(nullptr);
  // Modules go only after all objects, because Free reports each component and object to every
  // module.
  modules_.clear();
  modulesByType_.clear();
}

void Engine::RefuseSecondModule(const std::type_info& type) {
  Debug::LogError(Format("Engine: a second module of type {0} was refused; the first one stays", type.name()));
}

// ---------------------------------------------------------------- frame loop

template <class F>
void Engine::ForEachLive(FramePhase phase, F&& fn) {
  // Components added during the pass wait for the next one.
  const std::vector<size_t>& slots = phaseSlots_[PhaseIndex(phase)];
  // The count is fixed up front, and access is by index because a hook that adds a component may
  // make both vectors reallocate.
  const size_t n = slots.size();
  for (size_t i = 0; i < n; ++i) {
    // A component freed earlier in this pass reads as null here. One whose Start has not run yet
    // is skipped, so no frame hook comes before Start.
    Component* c = behaviours_[slots[i]];
    if (!c || !c->started_ || !c->isActiveAndEnabled()) continue;
    fn(*c);
  }
}

void Engine::Frame(float unscaledDt) {
  if (unscaledDt < 0) unscaledDt = 0;
  time_.frameCount++;
  time_.unscaledDeltaTime = unscaledDt;
  time_.unscaledTime += unscaledDt;
  time_.realtimeSinceStartup = clock_->Now();
  // The cap applies before the scale: with a maximum of 0.1 and a time scale of 0.5, a frame of
  // 0.3 seconds simulates 0.05.
  const float simDt = std::min(unscaledDt, time_.maximumDeltaTime) * time_.timeScale;

  // Runs even while paused, since input has to be read for the pause to be lifted.
  for (auto& m : modules_) m.module->EarlyUpdate(*this);
  if (paused_) {
    PausedFrame();
    return;
  }
  RunPendingStarts();

  // Fixed steps.
  fixedAccumulator_ += simDt;
  int steps = 0;
  // Whole steps are taken out and the rest is carried over: with a step of 0.02, an accumulator of
  // 0.05 gives two steps and keeps 0.01. The small tolerance stops rounding error from delaying a
  // step that is due. At time scale 0 no step runs, even if a full one is left over.
  while (time_.timeScale > 0 && fixedAccumulator_ >= time_.fixedDeltaTime - 1e-7 &&
         steps < settings_.maxFixedStepsPerFrame) {
    fixedAccumulator_ -= time_.fixedDeltaTime;
    ++steps;
    time_.inFixedTimeStep = true;
    time_.deltaTime = time_.fixedDeltaTime;
    time_.fixedTime += time_.fixedDeltaTime;
    const double frameTime = time_.time;
    // During a step, time reads as the fixed clock, so hooks, modules and routines see evenly
    // spaced values. The frame's own time is put back afterwards.
    time_.time = time_.fixedTime;
    // Repeated for each step, so a component added in one step has started before the next step's
    // pass.
    RunPendingStarts();
    ForEachLive(kFixedUpdatePhase, [](Component& c) { c.FixedUpdate(); });
    for (auto& m : modules_) m.module->FixedStep(*this, time_.fixedDeltaTime);
    routines_.Resume(RoutineScheduler::Phase::FixedUpdate);
    time_.time = frameTime;
    time_.inFixedTimeStep = false;
  }
  // Hitting the step limit drops the backlog, so that a slow frame does not burden the ones after
  // it. With a limit of 8 and a step of 0.02, an accumulator of 0.3 spends 0.16, and the remaining
  // 0.14 is cut to 0.02.
  if (steps == settings_.maxFixedStepsPerFrame)
    fixedAccumulator_ = std::min<double>(fixedAccumulator_, time_.fixedDeltaTime);

  // Update.
  time_.deltaTime = simDt;
  time_.time += simDt;
  // Keeps game time from trailing the fixed clock by more than one step. With fixedTime at 1.00
  // and a step of 0.02, a time of 0.97 jumps to 1.00, while 0.99 stays.
  if (time_.time < time_.fixedTime - time_.fixedDeltaTime) time_.time = time_.fixedTime;
  RunPendingStarts();
  ForEachLive(kUpdatePhase, [](Component& c) { c.Update(); });
  routines_.Resume(RoutineScheduler::Phase::Update);

  for (auto& m : modules_) m.module->Animate(*this, simDt);
  ForEachLive(kLateUpdatePhase, [](Component& c) { c.LateUpdate(); });
  for (auto& m : modules_) m.module->Render(*this);
  ForEachLive(kGuiPhase, [](Component& c) { c.OnGUI(); });
  for (auto& m : modules_) m.module->EndFrame(*this);
  routines_.Resume(RoutineScheduler::Phase::EndOfFrame);

  // Destruction waits until every pass is over, because compaction changes the slot numbers the
  // passes walk by. The scene change comes last, when no hook of this frame is still to run.
  RunDestruction();
  sceneManager_->ProcessRequests();
}

void Engine::PausedFrame() {
  // Game time does not advance here, so delayed destructions keep waiting, and components added
  // while paused are not started until the pause ends.
  time_.deltaTime = 0;
  for (auto& m : modules_) m.module->Render(*this);
  ForEachLive(kGuiPhase, [](Component& c) { c.OnGUI(); });
  for (auto& m : modules_) m.module->EndFrame(*this);
  RunDestruction();
  sceneManager_->ProcessRequests();
}

void Engine::SetPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  Debug::Log(paused ? "[Engine] Paused (Pause resumes)" : "[Engine] Resumed");
}

void Engine::Step(float dt) {
  if (auto* manual = dynamic_cast<ManualClock*>(clock_.get())) manual->Advance(dt);
  Frame(dt);
}

void Engine::Run(std::optional<double> maxSeconds, int targetFps) {
  // On a manual clock every frame is exactly one frame length long and nobody waits: a scripted
  // run plays the same however slow the machine is.
  auto* manual = dynamic_cast<ManualClock*>(clock_.get());
  // A target of 0 or less means no frame length: a real clock then does not wait unless
  // targetFrameRate_ is set, and a manual clock falls back to 1/60.
  const double frameLength = targetFps > 0 ? 1.0 / targetFps : 0;
  const double start = clock_->Now();
  double last = start;
  while (!quitRequested_) {
    if (manual) manual->Advance(frameLength > 0 ? frameLength : 1.0 / 60);
    const double now = clock_->Now();
    // The frame that would reach the limit is not run. On a manual clock with a limit of 0.5 and 4
    // frames per second, the frame at 0.25 runs and the loop ends at 0.5.
    if (maxSeconds && now - start >= *maxSeconds) break;
    Frame(static_cast<float>(now - last));
    last = now;
    if (manual) continue;
    // Game code may set its own target; the window's vSync only ever caps from above.
    const double length = targetFrameRate_ > 0 ? 1.0 / targetFrameRate_ : frameLength;
    const double spent = clock_->Now() - now;
    if (length > spent) std::this_thread::sleep_for(std::chrono::duration<double>(length - spent));
  }
  // Tests for awoken rather than active, so a component that is disabled at this moment still
  // hears of the quit.
  for (Component* c : behaviours_)
    if (c && c->awoken_) c->OnApplicationQuit();
}

// ---------------------------------------------------------------- objects

GameObject& Engine::NewObject(std::string name, Scene& scene) {
  auto go = std::make_unique<GameObject>(GameObject::Key{});
  go->name_ = std::move(name);
  go->engine_ = this;
  go->scene_ = &scene;
  // The reference outlives the move below, because the scene's vector owns pointers and the object
  // itself stays where it is.
  GameObject& ref = *go;
  scene.objects_.push_back(std::move(go));
  auto t = std::make_unique<Transform>();
  t->gameObject_ = &ref;
  // Marked as already awoken and started, since transforms take no part in the Awake and Start
  // machinery.
  t->awoken_ = t->started_ = true;
  ref.transform_ = t.get();
  // The transform must be the first component: Free removes the others from the back and counts on
  // it being the one left.
  ref.components_.push_back(std::move(t));
  return ref;
}

GameObject& Engine::CreateGameObject(std::string name, Transform* parent) {
  // A child always joins its parent's scene; only an object without a parent goes to the active
  // one.
  Scene& scene = parent ? *parent->gameObject().scene() : *activeScene_;
  GameObject& go = NewObject(std::move(name), scene);
  if (parent) {
    go.transform_->parent_ = parent;
    parent->children_.push_back(go.transform_);
    go.ForgetActiveInHierarchy();
  }
  if (scene.simulated() && go.activeInHierarchy()) Activate(go);
  return go;
}

// Lists a newly added component and wakes it if its object is active. In a scene that is not
// simulated it does neither, and AdoptIntoScene lists it later. On an inactive object it is listed
// now but awakes only on activation.
void Engine::Register(Component& c) {
  if (dynamic_cast<Transform*>(&c)) return;
  GameObject& go = c.gameObject();
  if (!go.scene_ || !go.scene_->simulated()) return;
  AddBehaviour(c);
  if (go.activeInHierarchy()) EnableComponent(c);
}

void Engine::EnableComponent(Component& c) {
  if (!c.awoken_) {
    c.awoken_ = true;
    c.Awake();
  }
  // Checked after Awake, which may itself have disabled the component or deactivated its object.
  // The onEnableCalled_ flag pairs each OnEnable with one OnDisable.
  if (c.enabled_ && !c.onEnableCalled_ && c.gameObject().activeInHierarchy()) {
    c.onEnableCalled_ = true;
    c.OnEnable();
    // startQueued_ keeps a component that is switched off and on before its Start from entering
    // the queue twice.
    if (!c.started_ && !c.startQueued_) {
      c.startQueued_ = true;
      pendingStart_.push_back(&c);
    }
  }
}

void Engine::DisableComponent(Component& c) {
  if (!c.onEnableCalled_) return;
  // Cleared before the hook, so a nested call from inside OnDisable returns at once. A waiting
  // Start stays queued for the next enable.
  c.onEnableCalled_ = false;
  routines_.StopAll(&c);
  c.OnDisable();
}

void Engine::Activate(GameObject& root) {
  // Awake and OnEnable for each newly active object, self first, then children.
  std::vector<GameObject*> order;
  // The walk is finished before any hook runs, so an Awake that adds or moves children cannot
  // disturb it.
  root.ForEachInHierarchy(false, [&](GameObject& g) {
    order.push_back(&g);
    return true;
  });
  for (GameObject* g : order) {
    // An earlier object's Awake or OnEnable may have deactivated this one in the meantime.
    if (!g->activeInHierarchy()) continue;
    // Copy: Awake may add components.
    std::vector<Component*> comps;
    for (auto& c : g->components_) comps.push_back(c.get());
    for (Component* c : comps)
      if (!dynamic_cast<Transform*>(c)) EnableComponent(*c);
  }
}

void Engine::Deactivate(GameObject& root) {
  root.ForEachInHierarchy(true, [&](GameObject& g) {
    for (auto& c : g.components_) DisableComponent(*c);
    return true;
  });
}

void Engine::OnActiveChanged(GameObject& object, bool wasActiveInHierarchy) {
  if (!object.scene_ || !object.scene_->simulated()) return;
  const bool now = object.activeInHierarchy();
  // Only a change of the effective state counts: switching on a child under an inactive parent
  // leaves it inactive, and no hook runs.
  if (now == wasActiveInHierarchy) return;
  if (now)
    Activate(object);
  else
    Deactivate(object);
}

void Engine::OnEnabledChanged(Component& c) {
  GameObject& go = c.gameObject();
  if (!go.scene_ || !go.scene_->simulated()) return;
  if (c.enabled_)
    EnableComponent(c);
  else
    DisableComponent(c);
}

void Engine::RunPendingStarts() {
  while (!pendingStart_.empty()) {
    startBatch_.clear();
    // A Start that creates components fills pendingStart_ while this batch is being walked; the
    // outer loop then takes them up in the same call.
    startBatch_.swap(pendingStart_);
    // A component freed during another's Start leaves a null here.
    for (size_t i = 0; i < startBatch_.size(); ++i) {
      Component* c = startBatch_[i];
      if (!c) continue;
      if (c->started_ || !c->isActiveAndEnabled()) {
        if (c->started_)
          c->startQueued_ = false;
        else
          pendingStart_.push_back(c);  // starts when enabled again
        continue;
      }
      VEL_ASSERT(c->startQueued_, "a component waiting to start is marked as queued");
      VEL_ASSERT(c->awoken_, "Start comes after Awake");
      // Both flags are set before Start runs, so nothing that Start triggers can queue or start
      // the component again.
      c->startQueued_ = false;
      c->started_ = true;
      c->Start();
    }
    startBatch_.clear();
    // Components that stay disabled wait in the list without looping here.
    bool anyReady = false;
    // Without this test, one disabled component would be put back each round and the outer loop
    // would never end.
    for (Component* c : pendingStart_)
      if (!c->started_ && c->isActiveAndEnabled()) anyReady = true;
    if (!anyReady) break;
  }
}

void Engine::AddBehaviour(Component& c) {
  c.behaviourSlot_ = behaviours_.size();
  behaviours_.push_back(&c);
  // Bit p has to stand for the same pass that PhaseIndex maps to p, so the two must change
  // together. A framePhases_ of 6 enters lists 1 and 2, update and late update.
  for (int p = 0; p < kFramePhaseCount; ++p)
    if (c.framePhases_ & (1 << p)) phaseSlots_[static_cast<size_t>(p)].push_back(c.behaviourSlot_);
}

void Engine::DropBehaviour(Component& c) {
  if (c.behaviourSlot_ < behaviours_.size() && behaviours_[c.behaviourSlot_] == &c) {
    // The slot is emptied rather than erased, which keeps every other slot number valid during a
    // running pass.
    behaviours_[c.behaviourSlot_] = nullptr;
    compactBehaviours_ = true;
  }
  c.behaviourSlot_ = Component::kNoSlot;
}

// Closes the gaps and keeps the order: A, null, B becomes A, B, and B moves from slot 2 to 1. The
// pass lists hold slot numbers, so they are rebuilt as well. It must not run inside ForEachLive,
// which is walking those numbers.
void Engine::CompactBehaviours() {
  size_t n = 0;
  for (Component* c : behaviours_)
    if (c) {
      c->behaviourSlot_ = n;
      behaviours_[n++] = c;
    }
  behaviours_.resize(n);
  for (int p = 0; p < kFramePhaseCount; ++p) {
    std::vector<size_t>& slots = phaseSlots_[static_cast<size_t>(p)];
    slots.clear();
    for (size_t i = 0; i < n; ++i)
      if (behaviours_[i]->framePhases_ & (1 << p)) slots.push_back(i);
  }
  compactBehaviours_ = false;
}

void Engine::DropFromStartQueue(Component& c) {
  if (!c.startQueued_) return;
  c.startQueued_ = false;
  std::erase(pendingStart_, &c);
  // The batch may be in the middle of its walk in RunPendingStarts, so the entry turns null
  // instead of shifting those behind it.
  std::replace(startBatch_.begin(), startBatch_.end(), &c, static_cast<Component*>(nullptr));
}

void Engine::Destroy(Object* object, float delay) {
  if (!object) return;
  const double at = time_.time + std::max(0.0f, delay);
  // The handle is checked along with the address, because a new object may occupy the memory of a
  // freed one whose entry is still listed. For a repeated request the earlier time wins: 5 seconds
  // and then 2 gives 2.
  for (auto& p : pendingDestroy_)
    if (p.object == object && p.handle->object) {
      p.at = std::min(p.at, at);
      return;
    }
  if (delay <= 0) object->destroyRequested_ = true;
  pendingDestroy_.push_back({object, object->handle(), at});
}

void Engine::DestroyImmediate(Object* object) {
  if (!object) return;
  if (auto* go = dynamic_cast<GameObject*>(object))
    Free(*go);
  else if (auto* c = dynamic_cast<Component*>(object))
    FreeComponent(*c);
}

void Engine::RunDestruction() {
  if (pendingDestroy_.empty()) {
    // DestroyImmediate can leave empty slots without any queued request, so they are closed here
    // too.
    if (compactBehaviours_) CompactBehaviours();
    return;
  }
  std::vector<PendingDestroy> due;
  std::vector<PendingDestroy> later;
  for (auto& p : pendingDestroy_) {
    if (!p.handle->object) continue;  // already gone with a parent
    (p.at <= time_.time + 1e-5 ? due : later).push_back(p);
  }
  // The queue is replaced before anything is freed: an OnDestroy that calls Destroy adds to the
  // new list, which is handled in a later frame, and the loop below is not disturbed.
  pendingDestroy_ = std::move(later);
  for (auto& p : due) {
    // Tested again because an earlier entry of this same batch may have freed the object, for
    // instance as its parent.
    if (!p.handle->object) continue;
    DestroyImmediate(p.object);
  }
  CompactBehaviours();
}

void Engine::FreeComponent(Component& c) {
  if (dynamic_cast<Transform*>(&c)) {
    Debug::LogError("Destroying the transform component is not allowed");
    return;
  }
  GameObject& go = c.gameObject();
  // OnDisable comes before OnDestroy, and both run while the component is still listed and owned
  // by its object.
  DisableComponent(c);
  routines_.StopAll(&c);
  if (c.awoken_) c.OnDestroy();
  for (auto& m : modules_) m.module->OnObjectDestroyed(*this, c);
  DropBehaviour(c);
  DropFromStartQueue(c);
  auto& list = go.components_;
  auto owned = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == &c; });
  // Erasing the owning pointer deletes the component, so c must not be used past this point.
  if (owned != list.end()) list.erase(owned);
}

void Engine::Free(GameObject& object) {
  // Children first (their components see a live parent in OnDestroy).
  while (!object.transform_->children_.empty()) Free(object.transform_->children_.back()->gameObject());
  // Each stage covers all components before the next begins, so an OnDestroy can still reach its
  // siblings, which are disabled by then but not yet deleted.
  for (auto& c : object.components_) DisableComponent(*c);
  for (auto& c : object.components_) {
    routines_.StopAll(c.get());
    if (c->awoken_ && !dynamic_cast<Transform*>(c.get())) c->OnDestroy();
  }
  for (auto& c : object.components_) {
    for (auto& m : modules_) m.module->OnObjectDestroyed(*this, *c);
    DropBehaviour(*c);
    DropFromStartQueue(*c);
  }
  for (auto& m : modules_) m.module->OnObjectDestroyed(*this, object);
  if (Transform* p = object.transform_->parent_) {
    // Children go last first, so this is usually the last entry.
    auto& siblings = p->children_;
    if (!siblings.empty() && siblings.back() == object.transform_)
      siblings.pop_back();
    else
      std::erase(siblings, object.transform_);
  }
  Scene* scene = object.scene_;
  // Components go before the object so their destructors may still read it.
  while (object.components_.size() > 1) object.components_.pop_back();
  object.components_.clear();
  object.transform_ = nullptr;
  if (tearingDown_) {
    // The shell goes when its scene is cleared; to every Ref it is gone now.
    object.handle()->object = nullptr;
    return;
  }
  auto& objs = scene->objects_;
  auto it = std::find_if(objs.begin(), objs.end(), [&](auto& p) { return p.get() == &object; });
  // This deletes the object itself, so it has to be the last use of it.
  if (it != objs.end()) objs.erase(it);
}

void Engine::DontDestroyOnLoad(GameObject& object) {
  // The whole tree moves, starting from its root, so a child never ends up in a different scene
  // from its parent.
  GameObject& root = object.transform().root().gameObject();
  if (root.scene_ == persistentScene_.get() || !root.scene_ || !root.scene_->simulated()) return;
  Scene& from = *root.scene_;
  root.ForEachInHierarchy(true, [&](GameObject& g) {
    auto it = std::find_if(from.objects_.begin(), from.objects_.end(), [&](auto& p) { return p.get() == &g; });
    if (it != from.objects_.end()) {
      // Only ownership changes hands. The objects keep their addresses, so their entries in
      // behaviours_ stay valid and no hook runs.
      persistentScene_->objects_.push_back(std::move(*it));
      from.objects_.erase(it);
    }
    g.scene_ = persistentScene_.get();
    g.persistent_ = true;
    return true;
  });
}

void Engine::UnloadActiveScene(std::string nextName) {
  // Works from a separate list, because each Free erases entries from the scene's own. The loop
  // after it catches objects that were created by an OnDestroy on the way.
  std::vector<GameObject*> roots = activeScene_->rootObjects();
  for (GameObject* r : roots) Free(*r);
  while (!activeScene_->objects_.empty()) Free(*activeScene_->objects_.back());
  CompactBehaviours();
  // The Scene object is kept and only renamed, so references to the active scene remain valid
  // across a load.
  activeScene_->name_ = std::move(nextName);
}

void Engine::AdoptIntoScene(const std::vector<GameObject*>& roots, Scene& scene) {
  for (GameObject* root : roots) {
    root->ForEachInHierarchy(true, [&](GameObject& g) {
      Scene* from = g.scene_;
      auto it = std::find_if(from->objects_.begin(), from->objects_.end(), [&](auto& p) { return p.get() == &g; });
      if (it != from->objects_.end()) {
        scene.objects_.push_back(std::move(*it));
        from->objects_.erase(it);
      }
      g.scene_ = &scene;
      // Components built in the template store were never listed, since Register passes over
      // scenes that are not simulated.
      for (auto& c : g.components_)
        if (!dynamic_cast<Transform*>(c.get())) AddBehaviour(*c);
      return true;
    });
  }
  if (!scene.simulated()) return;
  // Waking waits until every root has moved, so an Awake in the first tree can already look up
  // components in the last.
  for (GameObject* root : roots)
    if (root->activeInHierarchy()) Activate(*root);
}

// ---------------------------------------------------------------- lookups

std::vector<GameObject*> Engine::AllGameObjects() const {
  std::vector<GameObject*> out;
  for (Scene* s : {activeScene_.get(), persistentScene_.get()})
    for (auto& o : s->objects_)
      if (o->transform_) out.push_back(o.get());  // freed shells exist only during teardown
  return out;
}

namespace {

// The first active object at `path` below `from`, trying every child of each name along it: a
// hidden child (a pooled row, say) must not hide an active one of the same name after it.
GameObject* FindActiveBelow(const Transform& from, std::string_view path) {
  // Takes one name off the path per level: "a/b" matches a child "a" and searches below it for
  // "b". If that branch fails, the next child named "a" is tried.
  const size_t slash = path.find('/');
  const std::string_view part = path.substr(0, slash);
  for (Transform* child : from.children()) {
    GameObject& g = child->gameObject();
    if (g.name() != part || !g.activeInHierarchy()) continue;
    if (slash == std::string_view::npos) return &g;
    if (GameObject* found = FindActiveBelow(*child, path.substr(slash + 1))) return found;
  }
  return nullptr;
}

}  // namespace

GameObject* Engine::Find(std::string_view name) const {
  const size_t slash = name.find('/');
  const std::string_view first = name.substr(0, slash);
  for (GameObject* g : AllGameObjects()) {
    if (!g->activeInHierarchy()) continue;
    // A plain name matches at any depth, but a path must begin at a root: "Menu/Row" needs an
    // active root "Menu". If several roots share that name, each is tried in turn.
    if (slash == std::string_view::npos) {
      if (g->name() == name) return g;
    } else if (!g->transform().parent() && g->name() == first) {
      if (GameObject* found = FindActiveBelow(g->transform(), name.substr(slash + 1))) return found;
    }
  }
  return nullptr;
}

GameObject* Engine::FindWithTag(std::string_view tag) const {
  for (GameObject* g : AllGameObjects())
    if (g->activeInHierarchy() && g->CompareTag(tag)) return g;
  return nullptr;
}

std::vector<GameObject*> Engine::FindGameObjectsWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  for (GameObject* g : AllGameObjects())
    if (g->activeInHierarchy() && g->CompareTag(tag)) out.push_back(g);
  return out;
}

void Engine::SetApplicationPaused(bool paused) {
  // Walks a copy, because a handler that adds a component makes behaviours_ grow.
  for (Component* c : std::vector<Component*>(behaviours_))
    if (c && c->isActiveAndEnabled()) c->OnApplicationPause(paused);
}

void Engine::SetApplicationFocused(bool focused) {
  for (Component* c : std::vector<Component*>(behaviours_))
    if (c && c->isActiveAndEnabled()) c->OnApplicationFocus(focused);
}

std::vector<GameObject*> Scene::rootObjects() const {
  std::vector<GameObject*> out;
  // Freed shells have no transform and are passed over, which matters while the engine is being
  // torn down.
  for (auto& o : objects_)
    if (o->transform_ && !o->transform_->parent()) out.push_back(o.get());
  return out;
}

}  // namespace vel
