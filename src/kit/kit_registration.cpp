#include "kit/kit_registration.h"

#include "kit/kit_manager.h"
#include "platform/core/engine.h"

namespace vel {

void RegisterKit(Engine& engine) {
  ComponentRegistry& types = engine.components();
  types.Register<Manager>("Manager");
}

}  // namespace vel
