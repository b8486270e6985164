/*
 * Runs the shared rooms conformance suite against the in-process server, then covers cases that
 * only this pairing can show, such as a server that goes away before its clients. Nothing moves by
 * itself: requests and callbacks progress only when the server and the clients are serviced, which
 * Pump does in turn. A Member ties a client to the recorder of its callbacks, and tests compare
 * the recorded lines after taking them out. The last tests check name, length and property helpers
 * and need no server.
 */
#include <gmock/gmock.h>

#include "platform/multiplayer/loopback_rooms_client.h"
#include "platform/multiplayer/loopback_rooms_server.h"
#include "platform/multiplayer/rooms_limits.h"
#include "rooms_conformance.h"

namespace vel::testing_rooms {
namespace {

using ::testing::ElementsAre;

class LoopbackBackend final : public RoomsBackend {
public:
  std::unique_ptr<RoomsClient> NewClient() override { return std::make_unique<LoopbackRoomsClient>(server_); }
  void ServiceServer() override { server_.Service(); }
  // Dropping the connection on the server side imitates a timeout without waiting for one.
  void TimeOut(RoomsClient& client) override { server_.DropConnection(Id(client), DisconnectCause::ServerTimeout); }
  void SendRaw(RoomsClient& client, rooms_protocol::ClientMessage message) override {
    server_.Submit(Id(client), std::move(message));
  }

private:
  // The cast relies on the client having come from NewClient, which makes no other type.
  static LoopbackConnectionId Id(RoomsClient& client) {
    auto id = static_cast<LoopbackRoomsClient&>(client).connectionId();
    EXPECT_TRUE(id.has_value()) << "the client has no connection";
    // A failed EXPECT does not leave the function, so a value is still needed here; 0 stands for
    // no connection.
    return id.value_or(0);
  }
  LoopbackRoomsServer server_;
};

INSTANTIATE_TEST_SUITE_P(Loopback, RoomsConformance,
                         ::testing::Values(RoomsBackendParam{"Loopback",
                                                             [] { return std::make_unique<LoopbackBackend>(); }}),
                         [](const auto& info) { return info.param.name; });

// A client and its recorder, for the loopback-only cases below.
struct Member {
  std::unique_ptr<LoopbackRoomsClient> client;
  // Built from *client, so it must stay declared after it: members are initialised in declaration
  // order and destroyed in reverse.
  std::unique_ptr<Recorder> log;
  explicit Member(std::unique_ptr<LoopbackRoomsClient> c)
      : client(std::move(c)), log(std::make_unique<Recorder>(*client)) {
    client->AddCallbackTarget(*log);
  }
  // Both objects live on the heap, so the recorder registered with the client keeps its address
  // when a Member is returned by value. The moved-from Member holds nulls, which is why the
  // destructor tests them before unregistering.
  Member(Member&&) = default;
  ~Member() {
    if (client && log) client->RemoveCallbackTarget(*log);
  }
};

// The server goes first in each round so that members can collect its output in the same round.
// Connecting or joining may take several exchanges, hence more than one round by default.
void Pump(LoopbackRoomsServer& server, std::initializer_list<Member*> members, int rounds = 4) {
  for (int i = 0; i < rounds; ++i) {
    server.Service();
    for (Member* m : members) m->client->Service();
  }
}

// Connects, joins or creates the room, and empties the new member's log so that a test starts with
// a clean record. Only the new member is serviced here; members already in the room hear of the
// arrival at their own next pump, so tests pump and empty their logs again.
Member JoinedMember(LoopbackRoomsServer& server, const char* nickname, const char* room) {
  Member m(std::make_unique<LoopbackRoomsClient>(server));
  m.client->SetNickname(nickname);
  ConnectSettings settings;
  settings.fixedRegion = "eu";
  EXPECT_TRUE(m.client->ConnectUsingSettings(settings));
  Pump(server, {&m});
  EXPECT_TRUE(m.client->JoinOrCreateRoom(room, {}));
  Pump(server, {&m});
  EXPECT_TRUE(m.client->inRoom());
  m.log->Take();
  return m;
}

TEST(LoopbackRooms, ClientsOutliveTheServer) {
  auto server = std::make_unique<LoopbackRoomsServer>();
  Member a = JoinedMember(*server, "Ann", "r");
  // The client outlives the server and learns of the shutdown only when it is next serviced, as
  // leaving the room first and then disconnecting.
  server.reset();
  a.client->Service();
  EXPECT_THAT(a.log->Take(), ElementsAre("left room", "disconnected ServerShutdown"));
  EXPECT_EQ(a.client->state(), ClientState::Disconnected);
  // Returning true means that the attempt was started; the failure arrives later as a callback.
  EXPECT_TRUE(a.client->ConnectUsingSettings());
  a.client->Service();
  EXPECT_THAT(a.log->Take(), ElementsAre("disconnected ConnectFailed"));
}

TEST(LoopbackRooms, WithoutAServerOnlyOfflineModeWorks) {
  Member solo(std::make_unique<LoopbackRoomsClient>());
  ASSERT_TRUE(solo.client->ConnectUsingSettings());
  solo.client->Service();
  EXPECT_THAT(solo.log->Take(), ElementsAre("disconnected ConnectFailed"));
  // The same client can switch over after its failed attempt, and creating a room then needs no
  // connect call.
  solo.client->SetOfflineMode(true);
  ASSERT_TRUE(solo.client->CreateRoom("TutorialRoom", {}));
  solo.client->Service();
  EXPECT_THAT(solo.log->Take(),
              ElementsAre("connected to master", "created room", "joined room TutorialRoom [1 *(me) {}]"));
}

TEST(LoopbackRooms, DestroyingAClientIsADeparture) {
  LoopbackRoomsServer server;
  Member a = JoinedMember(server, "Ann", "r");
  {
    // Bob goes out of scope while still in the room and without calling LeaveRoom, so his client's
    // destruction alone must tell the server.
    Member b = JoinedMember(server, "Bob", "r");
    Pump(server, {&a});
    EXPECT_EQ(server.connectionCount(), 2);
    a.log->Take();
  }
  Pump(server, {&a});
  EXPECT_THAT(a.log->Take(), ElementsAre("left 2 Bob"));
  EXPECT_EQ(server.connectionCount(), 1);
  ASSERT_EQ(server.AllRooms().size(), 1u);
  EXPECT_EQ(server.AllRooms()[0].playerCount, 1);
}

TEST(LoopbackRooms, TooManyMessagesAreDroppedUntilTheNextSecond) {
  // Time stands still until a test line changes this variable. It is declared before the server
  // because the server's clock reads it by reference.
  double now = 0;
  LoopbackServerOptions options;
  options.messagesPerSecond = 3;
  options.clock = [&] { return now; };
  LoopbackRoomsServer server(options);
  Member a = JoinedMember(server, "Ann", "r");
  Member b = JoinedMember(server, "Bob", "r");
  Pump(server, {&a, &b});
  a.log->Take();

  // All five calls return true, since the limit is applied by the server. Calls 0, 1 and 2 pass
  // and 3 and 4 are dropped, so joining in the same second did not use up the allowance.
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(b.client->Rpc(7, "Tick", RpcTarget::Others, {i}));
  Pump(server, {&a, &b});
  EXPECT_THAT(a.log->Take(),
              ElementsAre("rpc Tick view 7 from 2 (0)", "rpc Tick view 7 from 2 (1)", "rpc Tick view 7 from 2 (2)"));
  EXPECT_THAT(b.log->Take(), ElementsAre("refused RateLimited")) << "one notice per window, not one per message";

  // A new window opens, and only call 5 arrives: dropped messages are not kept for later.
  now = 1.0;
  ASSERT_TRUE(b.client->Rpc(7, "Tick", RpcTarget::Others, {5}));
  Pump(server, {&a, &b});
  EXPECT_THAT(a.log->Take(), ElementsAre("rpc Tick view 7 from 2 (5)"));
}

TEST(LoopbackRooms, JoinRandomSpreadsOverTheCandidates) {
  LoopbackRoomsServer server;
  Member x = JoinedMember(server, "X", "x");
  Member y = JoinedMember(server, "Y", "y");
  std::set<std::string> picked;
  // Were each pick an even, independent choice, all 20 would land in one room about twice in a
  // million runs. The joining member is destroyed at the end of each turn, leaving the same two
  // rooms for the next.
  for (int i = 0; i < 20; ++i) {
    Member m(std::make_unique<LoopbackRoomsClient>(server));
    ConnectSettings settings;
    settings.fixedRegion = "eu";
    m.client->ConnectUsingSettings(settings);
    Pump(server, {&m});
    ASSERT_TRUE(m.client->JoinRandomRoom());
    Pump(server, {&m});
    ASSERT_TRUE(m.client->inRoom());
    picked.insert(m.client->currentRoom()->name);
  }
  EXPECT_EQ(picked, (std::set<std::string>{"x", "y"}));
}

TEST(RoomsStatus, CauseAndErrorNamesAreStable) {
  const std::pair<DisconnectCause, const char*> causes[] = {
      {DisconnectCause::None, "None"},
      {DisconnectCause::ClientRequest, "ClientRequest"},
      {DisconnectCause::ConnectFailed, "ConnectFailed"},
      {DisconnectCause::ClientTimeout, "ClientTimeout"},
      {DisconnectCause::ServerTimeout, "ServerTimeout"},
      {DisconnectCause::Kicked, "Kicked"},
      {DisconnectCause::InvalidRegion, "InvalidRegion"},
      {DisconnectCause::InvalidAuthentication, "InvalidAuthentication"},
      {DisconnectCause::ServerFull, "ServerFull"},
      {DisconnectCause::ServerShutdown, "ServerShutdown"},
  };
  for (auto [cause, name] : causes) EXPECT_EQ(DisconnectCauseName(cause), name);
  EXPECT_EQ(RoomsErrorName(RoomsError::RoomFull), "RoomFull");
  EXPECT_EQ(RoomsErrorName(RoomsError::NoMatch), "NoMatch");
  EXPECT_EQ(ClientStateName(ClientState::ConnectedToMaster), "ConnectedToMaster");
}

TEST(RoomsLimits, LengthsCountUtf16Units) {
  // The dinosaur needs a surrogate pair and counts 2, though it takes four bytes in UTF-8, and an
  // invalid byte counts 1. The last literal is split because b would otherwise be read as part of
  // the hex escape.
  const std::pair<const char*, std::size_t> cases[] = {
      {"", 0},
      {"abc", 3},
      {"Japón", 5},
      {"Привет", 6},
      {"日本", 2},
      {"🦖", 2},
      {"a\xff"
       "b",
       3},
  };
  for (auto [text, units] : cases) EXPECT_EQ(rooms_limits::Utf16Length(text), units) << text;
  // An empty result means accepted: 16 letters plus 8 * 2 units make exactly 32. One more letter
  // makes 33 and is refused.
  EXPECT_FALSE(rooms_limits::CheckNickname(std::string(16, 'x') + "🦖🦖🦖🦖🦖🦖🦖🦖").has_value())
      << "32 units";
  EXPECT_TRUE(rooms_limits::CheckNickname(std::string(17, 'x') + "🦖🦖🦖🦖🦖🦖🦖🦖").has_value())
      << "33 units";
}

TEST(RoomsProperties, TextFormsAndMerging) {
  EXPECT_EQ(PropertyText(true), "True");
  EXPECT_EQ(PropertyText(false), "False");
  EXPECT_EQ(PropertyText(std::int32_t{-12}), "-12");
  EXPECT_EQ(PropertyText(0.1f), "0.1");
  EXPECT_EQ(PropertyText(std::string("Ann")), "Ann");
  EXPECT_EQ(PropertyText(std::monostate{}), "");

  Properties p{{"a", std::int32_t{1}}, {"b", std::string("x")}};
  // Merging an empty value deletes the key, and doing so for an absent key changes nothing: a
  // goes, b stays, c is added.
  MergeProperties(p, {{"a", std::monostate{}}, {"c", true}, {"missing", std::monostate{}}});
  EXPECT_EQ(Describe(p), "{b=x,c=True}");
  EXPECT_EQ(FindTextProperty(p, "b"), "x");
  EXPECT_FALSE(FindTextProperty(p, "c").has_value()) << "not text";
  EXPECT_FALSE(FindTextProperty(p, "zz").has_value());
}

}  // namespace
}  // namespace vel::testing_rooms
