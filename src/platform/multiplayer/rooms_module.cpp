#include "platform/multiplayer/rooms_module.h"

#include "platform/core/engine.h"
#include "platform/multiplayer/network_view.h"

namespace vel {

RoomsModule::RoomsModule(Engine& engine)
    : server_(std::make_unique<LoopbackRoomsServer>()),
      client_(std::make_unique<LoopbackRoomsClient>(*server_)),
      objects_(std::make_unique<NetworkObjects>(engine, *client_)) {}

RoomsModule::RoomsModule(Engine& engine, LoopbackRoomsServer& sharedServer)
    : client_(std::make_unique<LoopbackRoomsClient>(sharedServer)),
      objects_(std::make_unique<NetworkObjects>(engine, *client_)) {}

namespace {

void RegisterNetworkTypes(Engine& engine) { engine.components().Register<NetworkView>("NetworkView"); }

}  // namespace

RoomsModule& RegisterRooms(Engine& engine) {
  if (RoomsModule* m = engine.GetModule<RoomsModule>()) return *m;
  RegisterNetworkTypes(engine);
  return engine.AddModule<RoomsModule>(engine);
}

RoomsModule& RegisterRooms(Engine& engine, LoopbackRoomsServer& sharedServer) {
  if (RoomsModule* m = engine.GetModule<RoomsModule>()) return *m;
  RegisterNetworkTypes(engine);
  return engine.AddModule<RoomsModule>(engine, sharedServer);
}

}  // namespace vel
