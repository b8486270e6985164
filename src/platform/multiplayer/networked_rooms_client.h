#pragma once

#include <chrono>

#include "platform/multiplayer/networked_rooms_options.h"
#include "platform/multiplayer/rooms_protocol.h"
#include "platform/multiplayer/session_rooms_client.h"

namespace vel {

namespace rooms_internal {
class NetworkedLink;
}

// A rooms client talking to the networked rooms server (server/rooms/): HTTP
// for matchmaking, a WebSocket for the lobby and for the room, all polled in
// Service(). A lost connection ends in "disconnected(cause)" within the
// options' time-out.
class NetworkedRoomsClient : public SessionRoomsClient {
public:
  explicit NetworkedRoomsClient(NetworkedRoomsOptions options);

  void Service() override;

  // --- for tools and tests that wait on the network --------------------------
  // Waits (up to `limit`) until everything this client sent has been handled
  // by the server and every answer has arrived; true when it got there. The
  // events wait for the next Service().
  bool Settle(std::chrono::milliseconds limit = std::chrono::seconds(5));
  // Stops every heartbeat and round trip, as a client that has gone quiet.
  void FallSilent();
  // Moves what has arrived into the inbox and sends due heartbeats, without
  // dispatching anything; waits up to `wait` for the network first.
  void PollNetwork(std::chrono::milliseconds wait = std::chrono::milliseconds(0));
  // True while this client has a connection to a room.
  bool hasRoomConnection();
  // Sends what a modified client could send, past every check of this one.
  void SendRaw(rooms_protocol::ClientMessage message);

private:
  rooms_internal::NetworkedLink& net();
  std::chrono::milliseconds waitInService_;
};

}  // namespace vel
