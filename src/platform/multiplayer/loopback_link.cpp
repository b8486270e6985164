/*
 * Carries a client's messages straight into the in-process server's queue and holds the connection
 * id that stands for being open. The server is held weakly, so opening and sending lock it first.
 */
#include "platform/multiplayer/loopback_link.h"

namespace vel::rooms_internal {

bool LoopbackLink::Open(std::shared_ptr<Inbox> inbox) {
  auto core = server_.lock();
  if (!core) return false;
  inbox_ = std::move(inbox);
  connection_ = OpenConnection(*core, inbox_);
  return true;
}

void LoopbackLink::Send(rooms_protocol::ClientMessage message) {
  if (!connection_) return;
  if (auto core = server_.lock()) SubmitMessage(*core, *connection_, std::move(message));
}

// A server that is gone takes the session with it.
void LoopbackLink::Poll() {
  if (connection_ && server_.expired()) {
    // With the id cleared, later polls do not report the loss again.
    connection_.reset();
    inbox_->push_back(Delivery{rooms_protocol::DisconnectedEvent{DisconnectCause::ServerShutdown}, false});
  }
}

}  // namespace vel::rooms_internal
