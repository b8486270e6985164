// What only a real server can show: a member flooding the room, and a server
// that stops answering, stops, or dies under its members.
#include <signal.h>

#include <chrono>
#include <thread>

#include <gmock/gmock.h>

#include "fixtures/rooms_server.h"
#include "platform/multiplayer/networked_rooms_client.h"
#include "rooms_conformance.h"

namespace vel::testing_rooms {
namespace {

using namespace std::chrono_literals;
using ::testing::Contains;
using ::testing::ElementsAre;

// Runs clients against a real rooms server process that gets flooded, stopped or killed, or
// against a port with no server, and compares the lines each client's Recorder wrote. Callbacks
// run only when Service() dispatches them, so the tests drive the clients by hand, mostly through
// Pump. EnterRoom connects, joins and empties the log, leaving only what the fault causes. A
// Member's log is built on its client, so the client is declared first and destroyed last.
struct Member {
  std::unique_ptr<NetworkedRoomsClient> client;
  std::unique_ptr<Recorder> log;
  Member(const test::PrivateRoomsServer& server, std::chrono::milliseconds timeout, const std::string& nickname) {
    NetworkedRoomsOptions options = server.ClientOptions();
    options.timeout = timeout;
    options.heartbeat = 200ms;
    client = std::make_unique<NetworkedRoomsClient>(options);
    log = std::make_unique<Recorder>(*client);
    client->AddCallbackTarget(*log);
    client->SetNickname(nickname);
  }
  ~Member() { client->RemoveCallbackTarget(*log); }
  NetworkedRoomsClient* operator->() { return client.get(); }
};

// Settles and dispatches every member, `rounds` times.
void Pump(std::initializer_list<Member*> members, int rounds = 3) {
  // Members settle one after another, so what Bob sent may reach the server only after Ann has
  // settled; the next round brings it to her.
  for (int i = 0; i < rounds; ++i) {
    for (Member* m : members) (*m)->Settle(3s);
    for (Member* m : members) (*m)->Service();
  }
}

// `all` must name `m` itself, or Pump would not serve it. A failed ASSERT leaves only this
// function, not the test that called it.
void EnterRoom(Member& m, std::initializer_list<Member*> all) {
  ConnectSettings settings;
  settings.fixedRegion = "eu";
  ASSERT_TRUE(m->ConnectUsingSettings(settings));
  Pump(all);
  ASSERT_TRUE(m->JoinOrCreateRoom("r", {}));
  Pump(all);
  ASSERT_TRUE(m->inRoom());
  m.log->Take();
}

TEST(NetworkedRooms, AFloodingMemberIsDisconnectedAndTheRoomGoesOn) {
  test::PrivateRoomsServer server({{"VELDARRA_ROOMS_RATE", "20"}, {"VELDARRA_ROOMS_FLOOD_FACTOR", "3"}});
  ASSERT_TRUE(server.ok()) << server.error();
  Member a(server, 10s, "Ann"), b(server, 10s, "Bob");
  EnterRoom(a, {&a, &b});
  EnterRoom(b, {&a, &b});
  a.log->Take();

  // 100 calls in one burst are above the rate of 20 and also above 20 times 3, which is 60.
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(b->Rpc(7, "Spam", RpcTarget::Others, {i}));
  Pump({&a, &b}, 4);
  EXPECT_THAT(b.log->Take(), Contains("disconnected Kicked"));
  EXPECT_FALSE(b->inRoom());
  EXPECT_LE(a.log->calls.size(), 20u) << "beyond the budget nothing is relayed";
  EXPECT_THAT(a.log->lines, Contains("left 2 Bob"));
  EXPECT_TRUE(a->inRoom());

  // The room goes on: a newcomer joins it and hears the remaining member.
  Member c(server, 10s, "Cid");
  EnterRoom(c, {&a, &c});
  EXPECT_EQ(c->playerList().size(), 2u);
  ASSERT_TRUE(a->Rpc(7, "Hello", RpcTarget::Others, {}));
  Pump({&a, &c});
  EXPECT_THAT(c.log->Take(), ElementsAre("rpc Hello view 7 from 1 ()"));
}

TEST(NetworkedRooms, ALostServerEndsTheSessionWithItsCause) {
  struct Case {
    const char* what;
    int signal;
    const char* expected;
  };
  // SIGSTOP freezes the process with its sockets still open, so only the client's own time-out can
  // tell. The other two end the process, which closes the connection, and the client reports both
  // alike.
  const Case cases[] = {
      {"stops answering", SIGSTOP, "disconnected ClientTimeout"},
      {"shuts down", SIGTERM, "disconnected ServerShutdown"},
      {"dies", SIGKILL, "disconnected ServerShutdown"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    test::PrivateRoomsServer server;
    ASSERT_TRUE(server.ok()) << server.error();
    Member a(server, 1s, "Ann");
    EnterRoom(a, {&a});
    const int pid = server.Pid();
    // kill() with pid 0 would signal the test's own process group, and with -1 every process it
    // may signal.
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, test.signal), 0);

    // Never a hang: the callback comes within the client's time-out.
    const auto start = std::chrono::steady_clock::now();
    while (a->isConnected() && std::chrono::steady_clock::now() - start < 3s) {
      a->PollNetwork(10ms);
      a->Service();
    }
    EXPECT_THAT(a.log->Take(), ElementsAre("left room", test.expected));
    // The bound lies below the loop's 3 s limit, so a client that never noticed cannot pass.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    EXPECT_EQ(a->state(), ClientState::Disconnected);
    // A stopped process does not act on a signal such as SIGTERM until it is continued, so it is
    // woken before Down().
    if (test.signal == SIGSTOP) kill(pid, SIGCONT);

    // The server back: the client connects again.
    server.Down();
    ASSERT_TRUE(server.Up()) << server.error();
    ConnectSettings settings;
    settings.fixedRegion = "eu";
    ASSERT_TRUE(a->ConnectUsingSettings(settings));
    Pump({&a});
    EXPECT_EQ(a->state(), ClientState::ConnectedToMaster);
  }
}

TEST(NetworkedRooms, NoServerMeansConnectFailed) {
  NetworkedRoomsOptions options;
  options.regions = {{"eu", "ws://127.0.0.1:" + std::to_string(test::FreeLoopbackPort(32800, 32900))}};
  NetworkedRoomsClient client(options);
  Recorder log(client);
  client.AddCallbackTarget(log);
  ConnectSettings settings;
  settings.fixedRegion = "eu";
  // Starting the attempt succeeds even with nobody listening; the failure arrives later, as a
  // callback.
  ASSERT_TRUE(client.ConnectUsingSettings(settings));
  client.Settle(3s);
  client.Service();
  EXPECT_THAT(log.Take(), ElementsAre("disconnected ConnectFailed"));
  client.RemoveCallbackTarget(log);
}

}  // namespace
}  // namespace vel::testing_rooms
