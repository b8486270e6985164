#include "app/registration.h"

#include "platform/core/engine.h"

namespace vel {

void RegisterGame(Engine& engine) { (void)engine; }

}  // namespace vel
