#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace vel {

// One region of the networked rooms service and the server that serves it.
struct RoomsServerRegion {
  std::string code;     // "eu", "us", ...
  std::string address;  // "ws://host:port" (or "host:port")
};

struct NetworkedRoomsOptions {
  std::vector<RoomsServerRegion> regions;
  // Server silence that ends the session with "disconnected(ClientTimeout)";
  // also the limit of every matchmaking request and connection attempt.
  std::chrono::milliseconds timeout{10000};
  // How often this client tells the server it is still there.
  std::chrono::milliseconds heartbeat{2000};
  // How long Service() may wait for answers already on their way (requests,
  // connections being made). 0 in play; a scripted run on a stepped clock sets
  // it, so that the network keeps pace with a clock far faster than real time.
  std::chrono::milliseconds waitInService{0};
};

}  // namespace vel
