/*
 * Passes a component's requests on to its GameObject and the engine, both reached through
 * gameObject_. The component must therefore be attached before transform(), engine() or typeName()
 * is used, while isActiveAndEnabled() is simply false without an object.
 */
#include "platform/core/component.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"

namespace vel {

Component::~Component() = default;

Transform& Component::transform() const { return gameObject_->transform(); }
Engine& Component::engine() const { return gameObject_->engine(); }

void Component::SetEnabled(bool value) {
  if (enabled_ == value) return;
  // Stored before the engine is told, so code run by OnEnabledChanged already sees the new state.
  enabled_ = value;
  engine().OnEnabledChanged(*this);
}

bool Component::isActiveAndEnabled() const { return enabled_ && gameObject_ && gameObject_->activeInHierarchy(); }

std::string_view Component::typeName() const { return engine().components().NameOf(typeid(*this)); }

// Returns 0 when nothing was started.
RoutineId Component::StartRoutine(Routine routine) {
  // An inactive component cannot run routines, as with a disabled one.
  if (!isActiveAndEnabled() || destroyRequested()) return 0;
  return engine().routines().Start(this, std::move(routine));
}

void Component::StopRoutine(RoutineId id) { engine().routines().Stop(id); }
void Component::StopAllRoutines() { engine().routines().StopAll(this); }

}  // namespace vel
