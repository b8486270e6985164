#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/multiplayer/connect_settings.h"
#include "platform/multiplayer/room.h"
#include "platform/multiplayer/rooms_protocol.h"
#include "platform/multiplayer/rooms_status.h"

namespace vel {

using LoopbackConnectionId = std::uint32_t;

namespace rooms_internal {
class LoopbackServerCore;
}

struct LoopbackServerOptions {
  // Regions clients may connect to, with the ping reported in region lists.
  std::vector<RegionPing> regions = {{"us", 40},  {"usw", 60}, {"eu", 90},  {"asia", 160},
                                     {"jp", 150}, {"au", 200}, {"sa", 130}, {"cae", 50}};
  // Game messages (calls, property and nickname changes, instantiations,
  // destroys) accepted per client per second; beyond that they are dropped.
  // 0 disables the limit.
  int messagesPerSecond = 30;
  std::uint32_t seed = 1;         // join-random picks
  std::function<double()> clock;  // seconds; empty: a steady clock
};

// The rooms server in this process. LoopbackRoomsClient objects connect to
// it; messages wait in its inbound queue until Service(), which handles them
// in arrival order and queues the results for each client's own Service().
// Clients may outlive the server: they then see "disconnected(ServerShutdown)".
class LoopbackRoomsServer {
public:
  explicit LoopbackRoomsServer(LoopbackServerOptions options = {});
  ~LoopbackRoomsServer();
  LoopbackRoomsServer(const LoopbackRoomsServer&) = delete;
  LoopbackRoomsServer& operator=(const LoopbackRoomsServer&) = delete;

  void Service();

  // Queues a message as if it came from `connection`. Clients send through
  // this; tests use it to send what a modified client could send.
  void Submit(LoopbackConnectionId connection, rooms_protocol::ClientMessage message);
  // The server stops hearing `connection`: it drops it at once, as a
  // departure, and the client gets "disconnected(cause)".
  void DropConnection(LoopbackConnectionId connection, DisconnectCause cause = DisconnectCause::ServerTimeout);

  // While refusing, every new connection is turned away: its client gets
  // "disconnected(ConnectFailed)" (a service that is down or unreachable).
  void SetRefuseConnections(bool refuse);
  // While paused, Service() handles nothing: a server that has stopped answering.
  void SetPaused(bool paused) { paused_ = paused; }

  int connectionCount() const;
  // Every room of every cluster, visible or not.
  std::vector<RoomInfo> AllRooms() const;

private:
  friend class LoopbackRoomsClient;
  std::shared_ptr<rooms_internal::LoopbackServerCore> core_;
  bool paused_ = false;
};

}  // namespace vel
