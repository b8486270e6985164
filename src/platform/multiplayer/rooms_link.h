#pragma once

#include <deque>
#include <memory>

#include "platform/multiplayer/rooms_protocol.h"

// Private to platform/multiplayer: what a rooms client and its transport share.
namespace vel::rooms_internal {

// One entry of a client's inbox. The transport appends the server's events;
// the client appends its own notices (local deliveries, offline-room events,
// the results of Disconnect) whose effects it has already applied.
struct Delivery {
  rooms_protocol::ServerEvent event;
  bool local = false;
};
using Inbox = std::deque<Delivery>;

// The way from a rooms client to its server: the in-process server or the
// network. The client speaks protocol messages; the link delivers the server's
// events into the inbox it was opened with, never inside a client call.
class RoomsLink {
public:
  virtual ~RoomsLink() = default;
  // Starts a session; false when there is no server at all (the client then
  // reports "disconnected(ConnectFailed)" itself).
  virtual bool Open(std::shared_ptr<Inbox> inbox) = 0;
  virtual bool open() const = 0;
  // Only while open; a message the server cannot get is dropped.
  virtual void Send(rooms_protocol::ClientMessage message) = 0;
  // Forgets the session at once (after a Goodbye, or when the client has
  // seen it end); nothing more reaches the inbox.
  virtual void Close() = 0;
  // Moves what has arrived into the inbox, and notices a session that ended.
  // The client calls it at the start of every Service().
  virtual void Poll() = 0;
  // Hands queued messages to the transport now.
  virtual void Flush() {}
};

}  // namespace vel::rooms_internal
