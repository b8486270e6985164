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
// offline mode; several engines in one process (tests) may share one server instead.
class RoomsModule final : public EngineModule {
public:
  explicit RoomsModule(Engine& engine);
  RoomsModule(Engine& engine, LoopbackRoomsServer& sharedServer);
  RoomsClient& client() { return *client_; }
  NetworkObjects& objects() { return *objects_; }
  void EarlyUpdate(Engine&) override {
    if (server_) server_->Service();
    client_->Service();
  }

private:
  std::unique_ptr<LoopbackRoomsServer> server_;  // null with a shared server
  std::unique_ptr<RoomsClient> client_;
  std::unique_ptr<NetworkObjects> objects_;  // declared last: it leaves the client's targets first
};

RoomsModule& RegisterRooms(Engine& engine);
// A device of a multi-device test: its client connects to `sharedServer`, which the test services.
RoomsModule& RegisterRooms(Engine& engine, LoopbackRoomsServer& sharedServer);

}  // namespace vel
