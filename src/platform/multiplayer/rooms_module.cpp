/*
 * Creates the rooms module with either an in-process or a networked client, and adds it to the
 * engine at most once. Whichever registration runs first decides the kind of client, since later
 * calls return that module and ignore their arguments.
 */
#include "platform/multiplayer/rooms_module.h"

#include "platform/core/engine.h"
#include "platform/multiplayer/network_view.h"
#include "platform/multiplayer/networked_rooms_client.h"

namespace vel {

RoomsModule::RoomsModule(Engine& engine, std::shared_ptr<LoopbackRoomsServer> server)
    : server_(std::move(server)),
      client_(std::make_unique<LoopbackRoomsClient>(*server_)),
      objects_(std::make_unique<NetworkObjects>(engine, *client_)) {}

RoomsModule::RoomsModule(Engine& engine, NetworkedRoomsOptions networked)
    : client_(std::make_unique<NetworkedRoomsClient>(std::move(networked))),
      objects_(std::make_unique<NetworkObjects>(engine, *client_)) {}

RoomsModule& RegisterNetworkedRooms(Engine& engine, NetworkedRoomsOptions options) {
  if (RoomsModule* m = engine.GetModule<RoomsModule>()) return *m;
  engine.components().Register<NetworkView>("NetworkView");
  return engine.AddModule<RoomsModule>(engine, std::move(options));
}

RoomsModule& RegisterRooms(Engine& engine, std::shared_ptr<LoopbackRoomsServer> server) {
  if (RoomsModule* m = engine.GetModule<RoomsModule>()) return *m;
  engine.components().Register<NetworkView>("NetworkView");
  // Leaving the argument out lets the constructor's default make a new server. Passing the null
  // pointer on would make the constructor dereference it.
  if (!server) return engine.AddModule<RoomsModule>(engine);
  return engine.AddModule<RoomsModule>(engine, std::move(server));
}

}  // namespace vel
