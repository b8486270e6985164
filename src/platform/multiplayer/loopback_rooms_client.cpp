/*
 * Builds a session client over a loopback link, with or without a server behind it.
 */
#include "platform/multiplayer/loopback_rooms_client.h"

#include "platform/multiplayer/loopback_link.h"

namespace vel {

LoopbackRoomsClient::LoopbackRoomsClient() : SessionRoomsClient(std::make_unique<rooms_internal::LoopbackLink>()) {}

LoopbackRoomsClient::LoopbackRoomsClient(LoopbackRoomsServer& server)
    : SessionRoomsClient(std::make_unique<rooms_internal::LoopbackLink>(server.core_)) {}

std::optional<LoopbackConnectionId> LoopbackRoomsClient::connectionId() const {
  // The cast holds because both constructors install a LoopbackLink.
  return static_cast<const rooms_internal::LoopbackLink&>(link()).connection();
}

}  // namespace vel
