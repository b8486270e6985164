#include "platform/multiplayer/rooms_module.h"

#include "platform/core/engine.h"

namespace vel {

RoomsModule& RegisterRooms(Engine& engine) {
  if (RoomsModule* m = engine.GetModule<RoomsModule>()) return *m;
  return engine.AddModule<RoomsModule>();
}

}  // namespace vel
