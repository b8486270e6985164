#pragma once

#include <memory>
#include <optional>

#include "platform/multiplayer/loopback_rooms_server.h"
#include "platform/multiplayer/rooms_link.h"

// Private to platform/multiplayer: what the loopback client and server share.
namespace vel::rooms_internal {

// Opens a connection whose events are appended to `inbox`.
LoopbackConnectionId OpenConnection(LoopbackServerCore& core, std::shared_ptr<Inbox> inbox);
void SubmitMessage(LoopbackServerCore& core, LoopbackConnectionId connection, rooms_protocol::ClientMessage message);

// The link to a server in this process. Without a server, opening fails.
class LoopbackLink final : public RoomsLink {
public:
  LoopbackLink() = default;
  explicit LoopbackLink(std::weak_ptr<LoopbackServerCore> server) : server_(std::move(server)) {}

  bool Open(std::shared_ptr<Inbox> inbox) override;
  bool open() const override { return connection_.has_value(); }
  void Send(rooms_protocol::ClientMessage message) override;
  void Close() override { connection_.reset(); }
  void Poll() override;

  std::optional<LoopbackConnectionId> connection() const { return connection_; }

private:
  std::weak_ptr<LoopbackServerCore> server_;
  std::shared_ptr<Inbox> inbox_;
  std::optional<LoopbackConnectionId> connection_;
};

}  // namespace vel::rooms_internal
