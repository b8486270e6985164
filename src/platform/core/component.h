#pragma once

#include <cstddef>
#include <cstdint>

#include <string>
#include <string_view>
#include <type_traits>

#include "platform/core/field_visitor.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"

namespace vel {

class Engine;
class GameObject;
class Transform;
struct Collision;
class Collider;

// The engine's per-frame passes, as bits.
enum FramePhase : std::uint8_t {
  kFixedUpdatePhase = 1,
  kUpdatePhase = 2,
  kLateUpdatePhase = 4,
  kGuiPhase = 8,
  kAllFramePhases = 15,
};

// A behaviour attached to a GameObject. The engine calls the hooks; a disabled component, or
// one on an inactive object, gets none of the per-frame, physics, pointer or contact calls.
// Pointer events come through the UI's handler interfaces (platform/ui/pointer_handlers.h),
// which a component derives from next to this class.
class Component : public Object {
public:
  ~Component() override;

  GameObject& gameObject() const { return *gameObject_; }
  Transform& transform() const;
  Engine& engine() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool value);
  // Enabled and on an object that is active in the hierarchy.
  bool isActiveAndEnabled() const;

  // The registered type name ("Creature", "Rigidbody"), or the C++ type name when unregistered.
  std::string_view typeName() const;

  // Fields visible to scene data, cloning and lookups.
  virtual void Visit(FieldVisitor&) {}
  // Called by the scene loader once the fields are read, to load and check the data files they
  // name: false, with *error naming the file, fails the scene (or template) load.
  virtual bool LoadData(std::string* /*error*/) { return true; }

  // Lifecycle.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void FixedUpdate() {}
  virtual void LateUpdate() {}
  virtual void OnGUI() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationFocus(bool /*focused*/) {}
  virtual void OnApplicationQuit() {}
  // Physics.
  virtual void OnCollisionEnter(const Collision&) {}
  virtual void OnCollisionStay(const Collision&) {}
  virtual void OnCollisionExit(const Collision&) {}
  virtual void OnTriggerEnter(Collider&) {}
  virtual void OnTriggerStay(Collider&) {}
  virtual void OnTriggerExit(Collider&) {}
  // Whether the physics messages above are delivered to this component: not to the physics
  // parts themselves (colliders, bodies, terrains) nor to the transform.
  virtual bool HearsPhysicsMessages() const { return true; }

  // Routines owned by this component: stopped when it is disabled or destroyed.
  RoutineId StartRoutine(Routine routine);
  void StopRoutine(RoutineId id);
  void StopAllRoutines();

  // Shorthands for the owner's lookups.
  template <class T>
  T* GetComponent() const;

  bool started() const { return started_; }

private:
  friend class GameObject;
  friend class Engine;
  friend class ComponentRegistry;
  // The flags first: they fit in the padding at the end of Object, which keeps every
  // component (a transform per object) 8 bytes smaller.
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool onEnableCalled_ = false;                 // OnEnable ran and OnDisable has not yet
  bool startQueued_ = false;                    // waiting in the engine's start queue
  std::uint8_t framePhases_ = kAllFramePhases;  // FramePhasesOf its type, once made
  GameObject* gameObject_ = nullptr;
  // Index in the engine's list of live components, or kNoSlot.
  static constexpr size_t kNoSlot = static_cast<size_t>(-1);
  size_t behaviourSlot_ = kNoSlot;
};

// The per-frame hooks a component type has of its own (or from a base that has them). The
// engine's passes call only those: most components (colliders, bodies, sounds, renderers)
// have none, and skipping them keeps each pass from touching every component in the world.
template <class T>
constexpr std::uint8_t FramePhasesOf() {
  using Hook = void (Component::*)();
  auto own = [](bool inherited, FramePhase phase) { return inherited ? 0 : static_cast<int>(phase); };
  return static_cast<std::uint8_t>(own(std::is_same_v<decltype(&T::FixedUpdate), Hook>, kFixedUpdatePhase) |
                                   own(std::is_same_v<decltype(&T::Update), Hook>, kUpdatePhase) |
                                   own(std::is_same_v<decltype(&T::LateUpdate), Hook>, kLateUpdatePhase) |
                                   own(std::is_same_v<decltype(&T::OnGUI), Hook>, kGuiPhase));
}

}  // namespace vel
