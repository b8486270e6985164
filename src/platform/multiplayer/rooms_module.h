#pragma once

#include <memory>

#include "platform/core/engine_module.h"
#include "platform/multiplayer/loopback_rooms_client.h"
#include "platform/multiplayer/loopback_rooms_server.h"
#include "platform/multiplayer/network_objects.h"
#include "platform/multiplayer/networked_rooms_options.h"

namespace vel {

class Engine;

// The rooms-service client the game talks to, serviced at the start of every frame so its
// callbacks run on the main thread before the updates, and the networked objects on top of it.
// The client talks either to an in-process server (the loopback service, which also serves
// offline mode; several engines in one process may share one) or to the networked rooms server
// of the regions given in the settings.
class RoomsModule final : public EngineModule {
public:
  explicit RoomsModule(Engine& engine,
                       std::shared_ptr<LoopbackRoomsServer> server = std::make_shared<LoopbackRoomsServer>());
  RoomsModule(Engine& engine, NetworkedRoomsOptions networked);
  RoomsClient& client() { return *client_; }
  // The in-process server; none when the client is networked.
  LoopbackRoomsServer* server() { return server_.get(); }
  NetworkObjects& objects() { return *objects_; }
  void EarlyUpdate(Engine&) override {
    if (server_) server_->Service();
    client_->Service();
  }

private:
  std::shared_ptr<LoopbackRoomsServer> server_;
  std::unique_ptr<RoomsClient> client_;
  std::unique_ptr<NetworkObjects> objects_;  // declared last: it leaves the client's targets first
};

// Adds the rooms module once (a later call returns the first); with `server`, its client talks
// to that server instead of one of its own.
RoomsModule& RegisterRooms(Engine& engine, std::shared_ptr<LoopbackRoomsServer> server = nullptr);
// Adds the rooms module once, its client networked to the regions of `options`.
RoomsModule& RegisterNetworkedRooms(Engine& engine, NetworkedRoomsOptions options);

}  // namespace vel
