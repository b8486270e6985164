// The server and its clients on hosts of their own (network namespaces joined by a bridge),
// with the network between them failing: a client cut off for a while, and packets lost.
#include <chrono>
#include <functional>
#include <thread>

#include <gmock/gmock.h>

#include "fixtures/host_network.h"
#include "fixtures/rooms_server.h"
#include "platform/multiplayer/networked_rooms_client.h"
#include "rooms_conformance.h"

namespace vel::testing_rooms {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A client on a host: everything it does runs inside that host's namespace, where its sockets
// are made.
struct HostedMember {
  test::HostNetwork& network;
  std::string host;
  std::unique_ptr<NetworkedRoomsClient> client;
  std::unique_ptr<Recorder> log;

  HostedMember(test::HostNetwork& net, std::string onHost, const test::PrivateRoomsServer& server,
               std::chrono::milliseconds timeout, std::chrono::milliseconds heartbeat, const std::string& nickname)
      : network(net), host(std::move(onHost)) {
    NetworkedRoomsOptions options = server.ClientOptions();
    options.timeout = timeout;
    options.heartbeat = heartbeat;
    client = std::make_unique<NetworkedRoomsClient>(options);
    log = std::make_unique<Recorder>(*client);
    client->AddCallbackTarget(*log);
    client->SetNickname(nickname);
  }
  ~HostedMember() { client->RemoveCallbackTarget(*log); }

  template <typename F>
  auto On(F&& action) {
    test::HostNetwork::Inside inside(network, host);
    return action(*client);
  }
  // Takes in what arrived (waiting up to `wait`) and dispatches it.
  void Step(std::chrono::milliseconds wait = 0ms) {
    On([wait](NetworkedRoomsClient& c) {
      c.PollNetwork(wait);
      c.Service();
    });
  }
};

// Steps every member until `done` holds or `limit` has passed; true when it held.
bool StepUntil(std::initializer_list<HostedMember*> members, std::chrono::milliseconds limit,
               const std::function<bool()>& done) {
  const auto deadline = Clock::now() + limit;
  while (!done()) {
    if (Clock::now() >= deadline) return false;
    for (HostedMember* m : members) m->Step(5ms);
  }
  return true;
}

bool Seen(const HostedMember& m, const std::string& line) {
  return std::find(m.log->lines.begin(), m.log->lines.end(), line) != m.log->lines.end();
}

int MasterOf(const HostedMember& m) {
  const auto master = m.client->masterClient();
  return master ? master->actorNumber : 0;
}

void ConnectAndJoin(HostedMember& m, std::initializer_list<HostedMember*> all) {
  ConnectSettings settings;
  settings.fixedRegion = "eu";
  ASSERT_TRUE(m.On([&](NetworkedRoomsClient& c) { return c.ConnectUsingSettings(settings); }));
  ASSERT_TRUE(StepUntil(all, 10s, [&] { return m.client->state() == ClientState::ConnectedToMaster; }))
      << ::testing::PrintToString(m.log->lines);
  ASSERT_TRUE(m.On([](NetworkedRoomsClient& c) { return c.JoinOrCreateRoom("r", {}); }));
  ASSERT_TRUE(StepUntil(all, 10s, [&] { return m.client->inRoom(); })) << ::testing::PrintToString(m.log->lines);
}

class NetworkedRoomsBetweenHosts : public ::testing::Test {
protected:
  void SetUp() override {
    if (!network_.skipReason().empty()) GTEST_SKIP() << network_.skipReason();
    ASSERT_TRUE(network_.error().empty()) << network_.error();
    ASSERT_TRUE(network_.AddHost("server") && network_.AddHost("ann") && network_.AddHost("bob")) << network_.error();
  }

  void StartServer(std::map<std::string, std::string> environment) {
    server_ = std::make_unique<test::PrivateRoomsServer>(network_, "server", std::move(environment));
    ASSERT_TRUE(server_->ok()) << server_->error();
  }

  // Declared first, so that it goes last: the server stops before its host does.
  test::HostNetwork network_;
  std::unique_ptr<test::PrivateRoomsServer> server_;
};

TEST_F(NetworkedRoomsBetweenHosts, AClientCutOffForTenSecondsTimesOutAndConnectsAgain) {
  // Time-outs shorter than the cut-off, on both sides, so that both ends notice within it.
  constexpr auto kTimeout = 3s;
  StartServer({{"VELDARRA_ROOMS_TIMEOUT_MS", "3000"}, {"VELDARRA_ROOMS_HEARTBEAT_MS", "500"}});
  HostedMember ann(network_, "ann", *server_, kTimeout, 500ms, "Ann");
  HostedMember bob(network_, "bob", *server_, kTimeout, 500ms, "Bob");
  ConnectAndJoin(ann, {&ann, &bob});
  ConnectAndJoin(bob, {&ann, &bob});
  ASSERT_TRUE(StepUntil({&ann, &bob}, 5s, [&] { return Seen(ann, "entered 2 Bob {}"); }))
      << ::testing::PrintToString(ann.log->lines);
  ASSERT_EQ(MasterOf(ann), 1);
  ann.log->Take();
  bob.log->Take();

  ASSERT_TRUE(network_.CutOff("ann")) << network_.error();
  const auto cut = Clock::now();

  // Ann hears nothing more and ends the session with its cause, within the time-out.
  EXPECT_TRUE(StepUntil({&ann, &bob}, kTimeout + 2s, [&] { return !ann.client->isConnected(); }));
  const auto noticed = Clock::now() - cut;
  RecordProperty("noticed_ms", std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(noticed).count()));
  EXPECT_THAT(ann.log->Take(), ElementsAre("left room", "disconnected ClientTimeout"));
  EXPECT_GE(noticed, kTimeout - 1s) << "the session ended before the time-out";
  EXPECT_LE(noticed, kTimeout + 1s);
  EXPECT_EQ(ann.client->state(), ClientState::Disconnected);

  // The others see Ann leave, and the master hands over to Bob.
  EXPECT_TRUE(StepUntil({&ann, &bob}, kTimeout + 2s, [&] { return Seen(bob, "master 2"); }))
      << ::testing::PrintToString(bob.log->lines);
  EXPECT_TRUE(InOrder(bob.log->Take(), {"left 1 Ann", "master 2"}));
  EXPECT_TRUE(bob.client->inRoom());

  // While still cut off, connecting fails within the time-out rather than hanging.
  ConnectSettings settings;
  settings.fixedRegion = "eu";
  ASSERT_TRUE(ann.On([&](NetworkedRoomsClient& c) { return c.ConnectUsingSettings(settings); }));
  const auto tried = Clock::now();
  EXPECT_TRUE(StepUntil({&ann, &bob}, kTimeout + 2s, [&] { return ann.client->state() == ClientState::Disconnected; }));
  EXPECT_LE(Clock::now() - tried, kTimeout + 1s);
  EXPECT_THAT(ann.log->Take(), ElementsAre("disconnected ConnectFailed"));

  // Ten seconds after the cut Ann's host is back; Bob has kept his session all along.
  StepUntil({&ann, &bob}, std::chrono::duration_cast<std::chrono::milliseconds>(10s - (Clock::now() - cut)),
            [] { return false; });
  ASSERT_TRUE(network_.Reconnect("ann")) << network_.error();
  EXPECT_TRUE(bob.client->inRoom());
  EXPECT_THAT(bob.log->Take(), IsEmpty());

  // Ann connects again and finds the room under its new master; she is a new actor there.
  ConnectAndJoin(ann, {&ann, &bob});
  EXPECT_EQ(MasterOf(ann), 2);
  EXPECT_EQ(ann.client->localPlayer().actorNumber, 3);
  ASSERT_TRUE(ann.On([](NetworkedRoomsClient& c) { return c.Rpc(1, "Back", RpcTarget::Others, {}); }));
  EXPECT_TRUE(StepUntil({&ann, &bob}, 5s, [&] { return Seen(bob, "rpc Back view 1 from 3 ()"); }))
      << ::testing::PrintToString(bob.log->lines);
  EXPECT_TRUE(InOrder(bob.log->lines, {"entered 3 Ann {}", "rpc Back view 1 from 3 ()"}));
}

// The numbers carried by the calls of `method` this member received, in arrival order.
std::vector<int> Received(const HostedMember& m, const std::string& method) {
  std::vector<int> numbers;
  for (const RemoteCall& call : m.log->calls) {
    if (call.method == method && call.args.size() == 1) numbers.push_back(std::get<std::int32_t>(call.args[0]));
  }
  return numbers;
}

std::vector<int> Numbers(int count, int step = 1) {
  std::vector<int> numbers;
  for (int i = 0; i < count; i += step) numbers.push_back(i);
  return numbers;
}

TEST_F(NetworkedRoomsBetweenHosts, RemoteCallsArriveOnceAndInOrderThroughPacketLoss) {
  StartServer({});
  HostedMember ann(network_, "ann", *server_, 10s, 2s, "Ann");
  HostedMember bob(network_, "bob", *server_, 10s, 2s, "Bob");
  ConnectAndJoin(ann, {&ann, &bob});
  ConnectAndJoin(bob, {&ann, &bob});
  ASSERT_TRUE(StepUntil({&ann, &bob}, 5s, [&] { return Seen(ann, "entered 2 Bob {}"); }));
  ann.log->Take();
  bob.log->Take();

  ASSERT_TRUE(network_.DropShare(10)) << network_.error();
  // Numbered calls from both, ten a second each (a third of the budget), by every route that
  // reaches the other: Ann is the master, so Bob's MasterClient calls go to her.
  constexpr int kCalls = 60;
  for (int i = 0; i < kCalls; ++i) {
    ASSERT_TRUE(ann.On([i](NetworkedRoomsClient& c) {
      switch (i % 3) {
        case 0: return c.Rpc(1, "FromAnn", RpcTarget::Others, {i});
        case 1: return c.Rpc(1, "FromAnn", RpcTarget::AllViaServer, {i});
        default: return c.RpcToPlayer(1, "FromAnn", 2, {i});
      }
    }));
    ASSERT_TRUE(bob.On([i](NetworkedRoomsClient& c) {
      switch (i % 3) {
        case 0: return c.Rpc(2, "FromBob", RpcTarget::MasterClient, {i});
        case 1: return c.Rpc(2, "FromBob", RpcTarget::AllViaServer, {i});
        default: return c.RpcToPlayer(2, "FromBob", 1, {i});
      }
    }));
    StepUntil({&ann, &bob}, 100ms, [] { return false; });
  }
  // Everything arrives in the end; more than the sent calls would show as a mismatch below.
  const auto all = [&] {
    return Received(bob, "FromAnn").size() >= kCalls && Received(ann, "FromBob").size() >= kCalls &&
           Received(ann, "FromAnn").size() >= kCalls / 3 && Received(bob, "FromBob").size() >= kCalls / 3;
  };
  EXPECT_TRUE(StepUntil({&ann, &bob}, 20s, all));
  StepUntil({&ann, &bob}, 500ms, [] { return false; });  // room for duplicates to show

  EXPECT_EQ(Received(bob, "FromAnn"), Numbers(kCalls));
  EXPECT_EQ(Received(ann, "FromBob"), Numbers(kCalls));
  // AllViaServer comes back to its sender too, in the server's order: 1, 4, 7, ...
  std::vector<int> viaServer;
  for (int i = 1; i < kCalls; i += 3) viaServer.push_back(i);
  EXPECT_EQ(Received(ann, "FromAnn"), viaServer);
  EXPECT_EQ(Received(bob, "FromBob"), viaServer);
  for (const HostedMember* m : {&ann, &bob}) {
    for (const RemoteCall& call : m->log->calls) EXPECT_EQ(call.info.senderActor, call.method == "FromAnn" ? 1 : 2);
    for (const std::string& line : m->log->lines) {
      EXPECT_TRUE(line.rfind("rpc ", 0) == 0) << m->host << " saw \"" << line << "\" under packet loss";
    }
    EXPECT_TRUE(m->client->inRoom());
  }
  const long dropped = network_.DroppedShare();
  RecordProperty("dropped_packets", std::to_string(dropped));
  EXPECT_GT(dropped, 0) << "no packet was lost";
}

}  // namespace
}  // namespace vel::testing_rooms
