#pragma once

#include <optional>

#include "platform/multiplayer/loopback_rooms_server.h"
#include "platform/multiplayer/session_rooms_client.h"

namespace vel {

// A rooms client talking to a LoopbackRoomsServer in the same process. Without
// a server it still serves offline mode (connecting fails with ConnectFailed).
class LoopbackRoomsClient final : public SessionRoomsClient {
public:
  LoopbackRoomsClient();
  explicit LoopbackRoomsClient(LoopbackRoomsServer& server);

  // The server-side connection while one is open (tools and tests address
  // the server with it).
  std::optional<LoopbackConnectionId> connectionId() const;
};

}  // namespace vel
