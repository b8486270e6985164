/*
 * Looks up the engine's module on each call and returns a reference to its settings.
 */
#include "platform/device/application.h"

#include "platform/core/engine.h"

namespace vel {

ApplicationSettings& ApplicationOf(Engine& engine) {
  if (ApplicationModule* m = engine.GetModule<ApplicationModule>()) return m->settings();
  return engine.AddModule<ApplicationModule>().settings();
}

}  // namespace vel
