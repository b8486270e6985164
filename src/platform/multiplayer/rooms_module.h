#pragma once

#include <memory>

#include "platform/core/engine_module.h"
#include "platform/multiplayer/loopback_rooms_client.h"
#include "platform/multiplayer/loopback_rooms_server.h"
#include "platform/multiplayer/network_objects.h"

namespace vel {

class Engine;

// The rooms-service client the game talks to, serviced at the start of every frame so its
// callbacks run on the main thread before the updates, and the networked objects on top of it.
// Until a networked backend exists the client talks to an in-process server, which also serves
// offline mode. Several engines in one process (tests of several players) may share one server.
class RoomsModule final : public EngineModule {
public:
  explicit RoomsModule(Engine& engine,
                       std::shared_ptr<LoopbackRoomsServer> server = std::make_shared<LoopbackRoomsServer>());
  RoomsClient& client() { return *client_; }
  LoopbackRoomsServer& server() { return *server_; }
  NetworkObjects& objects() { return *objects_; }
  void EarlyUpdate(Engine&) override {
    server_->Service();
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

}  // namespace vel
