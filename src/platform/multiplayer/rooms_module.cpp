#include "platform/multiplayer/rooms_module.h"

#include "platform/core/engine.h"

namespace vel {

RoomsModule& RegisterRooms(Engine& engine, std::shared_ptr<LoopbackRoomsServer> server) {
  if (RoomsModule* m = engine.GetModule<RoomsModule>()) return *m;
  if (!server) return engine.AddModule<RoomsModule>();
  return engine.AddModule<RoomsModule>(std::move(server));
}

}  // namespace vel
