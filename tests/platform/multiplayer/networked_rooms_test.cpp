#include <algorithm>
#include <vector>

#include "fixtures/rooms_server.h"
#include "platform/multiplayer/networked_rooms_client.h"
#include "rooms_conformance.h"

namespace vel::testing_rooms {
namespace {

using namespace std::chrono_literals;

class NetworkedBackend;

// A client the backend can reach until it is destroyed.
class TrackedClient final : public NetworkedRoomsClient {
public:
  TrackedClient(NetworkedRoomsOptions options, std::vector<TrackedClient*>& live)
      : NetworkedRoomsClient(std::move(options)), live_(live) {
    live_.push_back(this);
  }
  ~TrackedClient() override { std::erase(live_, this); }

private:
  std::vector<TrackedClient*>& live_;
};

// The conformance suite against a real server process of its own. The server
// drops a silent member after 1.5 s here (10 s in play), so that the time-out
// case does not wait long.
class NetworkedBackend final : public RoomsBackend {
public:
  NetworkedBackend() : server_({{"VELDARRA_ROOMS_TIMEOUT_MS", "1500"}, {"VELDARRA_ROOMS_HEARTBEAT_MS", "250"}}) {
    EXPECT_TRUE(server_.ok()) << server_.error();
  }

  std::unique_ptr<RoomsClient> NewClient() override {
    NetworkedRoomsOptions options = server_.ClientOptions();
    options.heartbeat = 250ms;
    return std::make_unique<TrackedClient>(std::move(options), live_);
  }

  // Twice over every client: the first round trips make sure the server has
  // handled everything sent so far, the second that all it sent back arrived.
  void ServiceServer() override {
    for (int pass = 0; pass < 2; ++pass) {
      for (TrackedClient* client : live_) EXPECT_TRUE(client->Settle()) << "a client did not settle";
    }
  }

  void TimeOut(RoomsClient& client) override {
    auto& c = static_cast<TrackedClient&>(client);
    c.FallSilent();
    // The others keep their heartbeats going meanwhile.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (c.hasRoomConnection() && std::chrono::steady_clock::now() < deadline) {
      for (TrackedClient* other : live_) other->PollNetwork(other == &c ? 10ms : 0ms);
    }
    EXPECT_FALSE(c.hasRoomConnection()) << "the server did not drop a silent client";
  }

  void SendRaw(RoomsClient& client, rooms_protocol::ClientMessage message) override {
    static_cast<TrackedClient&>(client).SendRaw(std::move(message));
  }

private:
  test::PrivateRoomsServer server_;
  std::vector<TrackedClient*> live_;
};

INSTANTIATE_TEST_SUITE_P(Networked, RoomsConformance,
                         ::testing::Values(RoomsBackendParam{"Networked",
                                                             [] { return std::make_unique<NetworkedBackend>(); }}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace vel::testing_rooms
