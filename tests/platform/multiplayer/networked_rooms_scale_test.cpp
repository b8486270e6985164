// Two rooms server processes on one Redis serve one lobby and one set of rooms: a client of
// either sees and joins the rooms made through the other.
#include <chrono>

#include <gmock/gmock.h>

#include "fixtures/rooms_server.h"
#include "platform/multiplayer/networked_rooms_client.h"
#include "rooms_conformance.h"

namespace vel::testing_rooms {
namespace {

using namespace std::chrono_literals;
using ::testing::Contains;
using ::testing::ElementsAre;

struct Member {
  std::unique_ptr<NetworkedRoomsClient> client;
  std::unique_ptr<Recorder> log;
  Member(const test::PrivateRoomsServer& server, const std::string& nickname) {
    client = std::make_unique<NetworkedRoomsClient>(server.ClientOptions());
    log = std::make_unique<Recorder>(*client);
    client->AddCallbackTarget(*log);
    client->SetNickname(nickname);
  }
  ~Member() { client->RemoveCallbackTarget(*log); }
  NetworkedRoomsClient* operator->() { return client.get(); }
};

// Redis carries the lobby's news between processes, so a round trip alone does not
// prove it arrived: settle, dispatch, and wait a little, until `done` or a deadline.
template <class Done>
bool PumpUntil(std::initializer_list<Member*> members, Done done) {
  // Generous: a loaded machine (a parallel test run) delays Redis' messages.
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (std::chrono::steady_clock::now() < deadline) {
    for (Member* m : members) (*m)->Settle(2s);
    for (Member* m : members) (*m)->Service();
    if (done()) return true;
    for (Member* m : members) (*m)->PollNetwork(20ms);
  }
  return false;
}

TEST(NetworkedRoomsScaleOut, TwoServerProcessesShareOneLobbyAndTheirRooms) {
  test::PrivateRedis redis;
  ASSERT_TRUE(redis.ok()) << redis.error();
  test::PrivateRoomsServer one({{"VELDARRA_ROOMS_REDIS_URL", redis.url()}});
  test::PrivateRoomsServer two({{"VELDARRA_ROOMS_REDIS_URL", redis.url()}});
  ASSERT_TRUE(one.ok()) << one.error();
  ASSERT_TRUE(two.ok()) << two.error();

  Member ann(one, "Ann"), lou(two, "Lou"), bob(two, "Bob");
  ConnectSettings eu;
  eu.fixedRegion = "eu";
  for (Member* m : {&ann, &lou, &bob}) ASSERT_TRUE((*m)->ConnectUsingSettings(eu));
  ASSERT_TRUE(PumpUntil({&ann, &lou, &bob}, [&] { return bob->isConnectedAndReady() && lou->isConnectedAndReady(); }));
  ASSERT_TRUE(lou->JoinLobby());
  ASSERT_TRUE(PumpUntil({&lou}, [&] { return lou->inLobby(); }));

  // Ann makes a room through the first process; Lou, in the second's lobby, sees it.
  ASSERT_TRUE(ann->CreateRoom("shared", RoomOptions{4, true, true}));
  ASSERT_TRUE(PumpUntil({&ann, &lou}, [&] {
    return ann->inRoom() && !lou->cachedRoomList().empty() && lou->cachedRoomList()[0].playerCount == 1;
  })) << ::testing::PrintToString(lou.log->lines);
  EXPECT_EQ(lou->cachedRoomList()[0].name, "shared");

  // Bob, a client of the second process, joins it; its name stays taken on both.
  ASSERT_TRUE(bob->JoinRoom("shared"));
  ASSERT_TRUE(PumpUntil({&ann, &bob, &lou}, [&] { return bob->inRoom() && ann->playerList().size() == 2u; }));
  EXPECT_EQ(bob->localPlayer().actorNumber, 2);
  EXPECT_EQ(bob->masterClient()->actorNumber, 1);
  EXPECT_TRUE(PumpUntil(
      {&lou}, [&] { return lou->cachedRoomList().size() == 1u && lou->cachedRoomList()[0].playerCount == 2; }));

  ann.log->Take();
  ASSERT_TRUE(bob->Rpc(7, "ReceiveMessage", RpcTarget::AllViaServer, {std::string("hola")}));
  ASSERT_TRUE(PumpUntil({&ann, &bob}, [&] { return !ann.log->calls.empty(); }));
  EXPECT_THAT(ann.log->Take(), ElementsAre("rpc ReceiveMessage view 7 from 2 (\"hola\")"));

  ASSERT_TRUE(lou->CreateRoom("shared", {}));
  ASSERT_TRUE(PumpUntil(
      {&lou}, [&] { return !lou.log->lines.empty() && lou.log->lines.back().rfind("create failed", 0) == 0; }));
  EXPECT_THAT(lou.log->lines, Contains("create failed RoomExists"));

  // The room goes when its last member leaves, for the lobby of either process.
  ASSERT_TRUE(ann->LeaveRoom());
  ASSERT_TRUE(bob->LeaveRoom());
  EXPECT_TRUE(PumpUntil({&ann, &bob}, [&] { return !ann->inRoom() && !bob->inRoom(); }));
  Member late(one, "Late");
  ASSERT_TRUE(late->ConnectUsingSettings(eu));
  ASSERT_TRUE(PumpUntil({&late}, [&] { return late->isConnectedAndReady(); }));
  ASSERT_TRUE(late->JoinLobby());
  EXPECT_TRUE(PumpUntil({&late}, [&] { return late->inLobby(); }));
  EXPECT_TRUE(PumpUntil({&late}, [&] { return late->cachedRoomList().empty(); }));
}

}  // namespace
}  // namespace vel::testing_rooms
