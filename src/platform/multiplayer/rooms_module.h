#pragma once

#include <memory>

#include "platform/core/engine_module.h"
#include "platform/multiplayer/loopback_rooms_client.h"
#include "platform/multiplayer/loopback_rooms_server.h"

namespace vel {

class Engine;

// The rooms-service client the game talks to, serviced at the start of every frame so its
// callbacks run on the main thread before the updates. Until a networked backend exists the
// client talks to an in-process server, which also serves offline mode.
class RoomsModule final : public EngineModule {
public:
  RoomsModule() : server_(std::make_unique<LoopbackRoomsServer>()), client_(std::make_unique<LoopbackRoomsClient>(*server_)) {}
  RoomsClient& client() { return *client_; }
  void EarlyUpdate(Engine&) override {
    server_->Service();
    client_->Service();
  }

private:
  std::unique_ptr<LoopbackRoomsServer> server_;
  std::unique_ptr<RoomsClient> client_;
};

RoomsModule& RegisterRooms(Engine& engine);

}  // namespace vel
