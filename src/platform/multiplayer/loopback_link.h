#pragma once

#include <deque>
#include <memory>

#include "platform/multiplayer/loopback_rooms_server.h"
#include "platform/multiplayer/rooms_protocol.h"

// Private to platform/multiplayer: what the loopback client and server share.
namespace vel::rooms_internal {

// One entry of a client's inbox. The server appends events; the client
// appends its own notices (local deliveries, offline-room events, the
// results of Disconnect) whose effects it has already applied.
struct Delivery {
  rooms_protocol::ServerEvent event;
  bool local = false;
};
using Inbox = std::deque<Delivery>;

// Opens a connection whose events are appended to `inbox`.
LoopbackConnectionId OpenConnection(LoopbackServerCore& core, std::shared_ptr<Inbox> inbox);
void SubmitMessage(LoopbackServerCore& core, LoopbackConnectionId connection, rooms_protocol::ClientMessage message);

}  // namespace vel::rooms_internal
