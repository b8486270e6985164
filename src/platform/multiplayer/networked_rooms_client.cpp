/*
 * Pumps the network link around the session client's own Service(), which runs after any waiting
 * is over. The waiting loops alternate Poll() with short runs of the network loop until the link
 * is idle or a steady-clock deadline passes.
 */
#include "platform/multiplayer/networked_rooms_client.h"

#include "platform/multiplayer/networked_link.h"

namespace vel {

using Clock = std::chrono::steady_clock;

// The options are copied into the link, not moved, because waitInService_ still reads them after
// the base is built.
NetworkedRoomsClient::NetworkedRoomsClient(NetworkedRoomsOptions options)
    : SessionRoomsClient(std::make_unique<rooms_internal::NetworkedLink>(options)),
      waitInService_(options.waitInService) {}

void NetworkedRoomsClient::Service() {
  if (waitInService_.count() > 0) {
    const auto deadline = Clock::now() + waitInService_;
    net().Poll();
    while (net().busy() && Clock::now() < deadline) {
      net().RunFor(std::chrono::milliseconds(1));
      net().Poll();
    }
  }
  SessionRoomsClient::Service();
}

rooms_internal::NetworkedLink& NetworkedRoomsClient::net() {
  // The cast holds because the constructor hands the base a NetworkedLink.
  return static_cast<rooms_internal::NetworkedLink&>(link());
}

bool NetworkedRoomsClient::Settle(std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  net().Poll();
  // Must come before the loop: a pending round trip keeps busy() true until the server has
  // answered.
  net().StartRoundTrips();
  while (Clock::now() < deadline) {
    net().Poll();
    if (!net().busy()) return true;
    net().RunFor(std::chrono::milliseconds(5));
  }
  return false;
}

void NetworkedRoomsClient::FallSilent() { net().FallSilent(); }

void NetworkedRoomsClient::PollNetwork(std::chrono::milliseconds wait) {
  if (wait.count() > 0) net().RunFor(wait);
  net().Poll();
}

bool NetworkedRoomsClient::hasRoomConnection() { return net().inRoomConnection(); }

void NetworkedRoomsClient::SendRaw(rooms_protocol::ClientMessage message) { net().Send(std::move(message)); }

}  // namespace vel
