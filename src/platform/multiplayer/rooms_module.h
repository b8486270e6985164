#pragma once

#include <memory>

#include "platform/core/engine_module.h"
#include "platform/multiplayer/loopback_rooms_client.h"
#include "platform/multiplayer/loopback_rooms_server.h"

namespace vel {

class Engine;

// The rooms-service client the game talks to, serviced at the start of every frame so its
// callbacks run on the main thread before the updates. Until a networked backend exists the
// client talks to an in-process server, which also serves offline mode. Several engines in one
// process (tests of two players) may share one server.
class RoomsModule final : public EngineModule {
public:
  explicit RoomsModule(std::shared_ptr<LoopbackRoomsServer> server = std::make_shared<LoopbackRoomsServer>())
      : server_(std::move(server)), client_(std::make_unique<LoopbackRoomsClient>(*server_)) {}
  RoomsClient& client() { return *client_; }
  LoopbackRoomsServer& server() { return *server_; }
  void EarlyUpdate(Engine&) override {
    server_->Service();
    client_->Service();
  }

private:
  std::shared_ptr<LoopbackRoomsServer> server_;
  std::unique_ptr<RoomsClient> client_;
};

// Adds the rooms module once (a later call returns the first); with `server`, its client talks
// to that server instead of one of its own.
RoomsModule& RegisterRooms(Engine& engine, std::shared_ptr<LoopbackRoomsServer> server = nullptr);

}  // namespace vel
