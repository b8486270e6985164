/*
 * Drives a rooms backend end to end through RoomsClient, with the same tests run for each backend
 * the suite is instantiated with. A test makes peers with the fixture's helpers, issues requests,
 * calls Pump() so that the server and then the clients run, and compares the recorder's text lines
 * with an expected sequence. A request's return value only tells whether the client accepted it;
 * the server's answer shows up as a callback after pumping. Take() empties a log, so an exact
 * match covers just the events since the previous Take() or ClearLogs(). Where the client itself
 * would stop a request, SendRaw() hands the message to the server to test the server's own rule.
 */
#include <algorithm>
#include <set>

#include <gmock/gmock.h>

#include "rooms_conformance.h"

namespace vel::testing_rooms {
namespace {

using rooms_protocol::ClientMessage;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Leaves appVersion at its default, which puts the client in the same world as the fixture's
// peers. The kicked player in OnlyTheMasterClientClosesConnections needs that to find its old room
// again.
ConnectSettings Eu() {
  ConnectSettings settings;
  settings.fixedRegion = "eu";
  return settings;
}

// Keeps the order of the list, so an ElementsAre on the result checks the sorting as well as the
// membership.
std::vector<int> Actors(const std::vector<Player>& players) {
  std::vector<int> actors;
  for (const Player& p : players) actors.push_back(p.actorNumber);
  return actors;
}

std::vector<std::string> LinesStartingWith(const std::vector<std::string>& lines, const std::string& prefix) {
  std::vector<std::string> out;
  for (const std::string& line : lines) {
    // With start position 0, rfind can match only at index 0, which makes this a prefix test that
    // does not search the rest of the line.
    if (line.rfind(prefix, 0) == 0) out.push_back(line);
  }
  return out;
}

// --- connection -----------------------------------------------------------------

TEST_P(RoomsConformance, ConnectWithoutRegionListsRegionsAndTakesTheBestPing) {
  Peer& a = AddPeer("Ann");
  ASSERT_TRUE(a->ConnectUsingSettings(ConnectSettings{}));
  EXPECT_FALSE(a->isConnectedAndReady());
  EXPECT_TRUE(a.log->lines.empty()) << "callbacks must wait for Service()";
  Pump();

  const std::vector<std::string> lines = a.log->Take();
  // An ASSERT, because the next lines index lines[0] to lines[2] and must not run on a shorter
  // log.
  ASSERT_EQ(lines.size(), 3u) << ::testing::PrintToString(lines);
  EXPECT_EQ(lines[0], "connected");
  // The regions and their pings belong to the backend, so only the prefix of this line can be
  // fixed here.
  EXPECT_EQ(lines[1].rfind("regions ", 0), 0u);
  EXPECT_EQ(lines[2], "connected to master");
  ASSERT_FALSE(a->regions().empty());
  // min_element returns the first of equal minima. With pings 30, 20, 20 it picks the second
  // region, so on a tie the client has to prefer the region listed earlier.
  auto best = std::min_element(a->regions().begin(), a->regions().end(),
                               [](const RegionPing& x, const RegionPing& y) { return x.pingMs < y.pingMs; });
  EXPECT_EQ(a->cloudRegion(), best->code);
  EXPECT_TRUE(a->isConnected());
  EXPECT_TRUE(a->isConnectedAndReady());
  EXPECT_FALSE(a->inRoom());
  // -1 is the actor number outside a room; the nickname is already there because it does not
  // depend on membership.
  EXPECT_EQ(a->localPlayer().actorNumber, -1);
  EXPECT_EQ(a->localPlayer().nickname, "Ann");
  EXPECT_FALSE(a->ConnectUsingSettings(ConnectSettings{})) << "a second connect while connected";
}

TEST_P(RoomsConformance, FixedAndUnknownRegions) {
  Peer& eu = AddPeer("Eve");
  ConnectSettings settings;
  settings.fixedRegion = "eu";
  ASSERT_TRUE(eu->ConnectUsingSettings(settings));
  Peer& bad = AddPeer("Bad");
  // The same settings object is changed before any Pump(), so Eve's pending connect must not pick
  // up the later value: she still has to end in "eu".
  settings.fixedRegion = "atlantis";
  ASSERT_TRUE(bad->ConnectUsingSettings(settings));
  Pump();

  EXPECT_THAT(eu.log->Take(), ElementsAre("connected", "connected to master"));
  EXPECT_EQ(eu->cloudRegion(), "eu");
  // The connect call itself returned true; the unknown region is reported only as a callback, and
  // no "connected" line may come before it.
  EXPECT_THAT(bad.log->Take(), ElementsAre("disconnected InvalidRegion"));
  EXPECT_EQ(bad->state(), ClientState::Disconnected);
  EXPECT_FALSE(bad->isConnected());
}

// The two outsiders differ from Ann in one thing each, Usa in region and New in version, so each
// RoomNotFound proves one separation by itself.
TEST_P(RoomsConformance, RegionsAndVersionsAreSeparateWorlds) {
  PeerInRoom("Ann", "r");
  Peer& us = ConnectedPeer("Usa", "us");
  Peer& v2 = AddPeer("New");
  ConnectSettings settings;
  settings.fixedRegion = "eu";
  settings.appVersion = "2.0";
  ASSERT_TRUE(v2->ConnectUsingSettings(settings));
  Pump();
  // Drops the connection lines, so the exact match after the join sees nothing but the refusal.
  v2.log->Take();

  ASSERT_TRUE(us->JoinRoom("r"));
  ASSERT_TRUE(v2->JoinRoom("r"));
  Pump();
  EXPECT_THAT(us.log->Take(), ElementsAre("join failed RoomNotFound"));
  EXPECT_THAT(v2.log->Take(), ElementsAre("join failed RoomNotFound"));
  EXPECT_EQ(us->state(), ClientState::ConnectedToMaster) << "a refused join goes back to where it came from";
}

// Bob can meet Ann only if "1.0" wins over the "0.9" in his settings. This also needs the
// fixture's peers to connect with version "1.0", so a change of that default breaks the test.
TEST_P(RoomsConformance, GameVersionOverridesTheSettingsVersion) {
  Peer& a = PeerInRoom("Ann", "r");
  Peer& b = AddPeer("Bob");
  b->SetGameVersion("1.0");
  ConnectSettings settings;
  settings.fixedRegion = "eu";
  settings.appVersion = "0.9";
  ASSERT_TRUE(b->ConnectUsingSettings(settings));
  Pump();
  ASSERT_TRUE(b->JoinRoom("r"));
  Pump();
  EXPECT_TRUE(b->inRoom());
  EXPECT_EQ(a->playerList().size(), 2u);
}

// --- membership -------------------------------------------------------------------

TEST_P(RoomsConformance, ActorNumbersAreNeverReusedAndListsAreSorted) {
  Peer& a = PeerInRoom("Ann", "r");
  Peer& b = PeerInRoom("Bob", "r");
  Peer& c = PeerInRoom("Cid", "r");
  EXPECT_EQ(a->localPlayer().actorNumber, 1);
  EXPECT_EQ(b->localPlayer().actorNumber, 2);
  EXPECT_EQ(c->localPlayer().actorNumber, 3);
  ClearLogs();

  ASSERT_TRUE(b->LeaveRoom());
  // Membership ends inside the LeaveRoom() call, before any Pump(); only the callbacks wait for
  // Service().
  EXPECT_FALSE(b->inRoom());
  Pump();
  EXPECT_THAT(b.log->Take(), ElementsAre("left room", "connected to master"));
  EXPECT_EQ(b->localPlayer().actorNumber, -1);
  EXPECT_THAT(b->playerList(), IsEmpty());
  EXPECT_FALSE(b->masterClient().has_value());

  ASSERT_TRUE(b->JoinRoom("r"));
  Pump();
  EXPECT_EQ(b->localPlayer().actorNumber, 4) << "a rejoin gets a new number";
  for (Peer* p : {&a, &b, &c}) {
    // Number 2 stays a gap after Bob's return as 4. The members themselves see the same sorted
    // list, Bob included.
    EXPECT_THAT(Actors((*p)->playerList()), ElementsAre(1, 3, 4)) << (*p)->nickname();
    EXPECT_EQ((*p)->masterClient()->actorNumber, 1);
  }
  EXPECT_TRUE(a->isMasterClient());
  EXPECT_FALSE(b->isMasterClient());
  EXPECT_EQ(c->currentRoom()->playerCount(), 3);
}

TEST_P(RoomsConformance, JoinOrCreateRaceMakesOneCreator) {
  std::vector<Peer*> racers;
  // Keeping pointers is fine while more peers are added: peers_ holds unique_ptrs, so growing the
  // vector moves the pointers and not the Peer objects.
  for (const char* name : {"A", "B", "C"}) racers.push_back(&ConnectedPeer(name));
  // The three requests go out before any Pump(), so no racer knows of another's room when it asks.
  for (Peer* p : racers) ASSERT_TRUE((*p)->JoinOrCreateRoom("race", RoomOptions{}));
  Pump();

  int creators = 0;
  std::set<int> actors;
  for (Peer* p : racers) {
    const std::vector<std::string> lines = p->log->Take();
    // Counts whole lines equal to "created room". Which racer wins is left open; only the number
    // of creators and the set of actor numbers are fixed.
    creators += static_cast<int>(std::count(lines.begin(), lines.end(), "created room"));
    EXPECT_TRUE((*p)->inRoom());
    actors.insert((*p)->localPlayer().actorNumber);
  }
  EXPECT_EQ(creators, 1);
  EXPECT_EQ(actors, (std::set<int>{1, 2, 3}));
}

TEST_P(RoomsConformance, MasterDepartureHandsOverToTheLowestActor) {
  Peer& a = PeerInRoom("Ann", "r");
  Peer& b = PeerInRoom("Bob", "r");
  Peer& c = PeerInRoom("Cid", "r");
  Peer& d = PeerInRoom("Dan", "r");
  ClearLogs();

  // A non-master leaving changes nothing about the master.
  ASSERT_TRUE(b->LeaveRoom());
  Pump();
  // Dan's log is deliberately not taken here, so his expectation further down starts with this
  // same "left 2 Bob".
  EXPECT_THAT(c.log->Take(), ElementsAre("left 2 Bob"));
  EXPECT_TRUE(a->isMasterClient());

  // The master leaving: actors 3 and 4 remain, 3 takes over; "left" comes first.
  ASSERT_TRUE(a->LeaveRoom());
  Pump();
  EXPECT_THAT(c.log->Take(), ElementsAre("left 1 Ann", "master 3"));
  EXPECT_THAT(d.log->Take(), ElementsAre("left 2 Bob", "left 1 Ann", "master 3"));
  EXPECT_TRUE(c->isMasterClient());
  EXPECT_FALSE(d->isMasterClient());
  EXPECT_EQ(d->masterClient()->actorNumber, 3);
  // The flag inside the player entry has to move along with masterClient(); the two are separate
  // ways to ask the same question.
  EXPECT_TRUE(d->FindPlayer(3)->isMasterClient);
  EXPECT_FALSE(d->FindPlayer(1).has_value()) << "a departed member is no longer found";
}

TEST_P(RoomsConformance, JoinRefusals) {
  enum class Op { Create, Join, JoinOrCreate, JoinRandom };
  struct Case {
    const char* what;
    // Without a value no owner is created, so the server starts the case with no rooms.
    std::optional<RoomOptions> existing;  // room "r" made by another client first
    Op op;
    const char* expected;
  };
  // The options read as player limit, visible, open. {1, true, true} is full as soon as its
  // creator is inside, while a limit of 0 does not make a room full: {0, true, false} is refused
  // for being closed.
  const Case cases[] = {
      {"full (the creator counts)", RoomOptions{1, true, true}, Op::Join, "join failed RoomFull"},
      {"full, join-or-create", RoomOptions{1, true, true}, Op::JoinOrCreate, "join failed RoomFull"},
      {"closed, by name", RoomOptions{0, true, false}, Op::Join, "join failed RoomClosed"},
      {"closed, join-or-create", RoomOptions{0, true, false}, Op::JoinOrCreate, "join failed RoomClosed"},
      {"absent", std::nullopt, Op::Join, "join failed RoomNotFound"},
      {"name taken", RoomOptions{}, Op::Create, "create failed RoomExists"},
      {"random, nothing open", RoomOptions{0, true, false}, Op::JoinRandom, "join random failed NoMatch"},
      {"random, nothing with room", RoomOptions{1, true, true}, Op::JoinRandom, "join random failed NoMatch"},
      {"random, only hidden rooms", RoomOptions{0, false, true}, Op::JoinRandom, "join random failed NoMatch"},
      {"random, no rooms", std::nullopt, Op::JoinRandom, "join random failed NoMatch"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    // Peers go before the backend they came from, since ~Peer() still calls into its client. The
    // fresh backend then keeps the room "r" of one case from reaching the next.
    peers_.clear();
    backend_ = GetParam().make();
    if (test.existing) PeerInRoom("Owner", "r", *test.existing);
    Peer& p = ConnectedPeer("Late");
    switch (test.op) {
      case Op::Create: ASSERT_TRUE(p->CreateRoom("r", {})); break;
      case Op::Join: ASSERT_TRUE(p->JoinRoom("r")); break;
      case Op::JoinOrCreate: ASSERT_TRUE(p->JoinOrCreateRoom("r", {})); break;
      case Op::JoinRandom: ASSERT_TRUE(p->JoinRandomRoom()); break;
    }
    // The state changes within the call, for creating as well as for joining, and before the
    // server has seen the request.
    EXPECT_EQ(p->state(), ClientState::Joining);
    Pump();
    // An exact match: a refused create must not leave a stray "created room" before its failure,
    // for example.
    EXPECT_THAT(p.log->Take(), ElementsAre(test.expected));
    EXPECT_FALSE(p->inRoom());
    EXPECT_TRUE(p->isConnectedAndReady()) << "a refusal leaves the client free to try again";
  }
}

TEST_P(RoomsConformance, HiddenRoomsAreJoinedByNameOnly) {
  PeerInRoom("Ann", "hidden", RoomOptions{0, false, true});
  Peer& lobby = ConnectedPeer("Lou");
  ASSERT_TRUE(lobby->JoinLobby());
  Pump();
  // A bare "room list" is an empty list: Ann's room exists by now but is not shown.
  EXPECT_THAT(lobby.log->Take(), ElementsAre("joined lobby", "room list"));

  Peer& b = ConnectedPeer("Bob");
  ASSERT_TRUE(b->JoinRandomRoom());
  Pump();
  // Bob stays connected after this refusal, so the join by name that follows can start from the
  // same client.
  EXPECT_THAT(b.log->Take(), ElementsAre("join random failed NoMatch"));
  ASSERT_TRUE(b->JoinRoom("hidden"));
  Pump();
  EXPECT_TRUE(b->inRoom());
  EXPECT_EQ(b->currentRoom()->isVisible, false);
  // Bob's arrival changed the room's player count, which for a visible room would bring a new
  // list. No line may mention this one, though an empty log is fine too.
  for (const std::string& line : lobby.log->Take()) EXPECT_EQ(line.find("hidden"), std::string::npos) << line;
}

// The closed and the full room are made first, so a backend that simply takes its oldest room
// fails here.
TEST_P(RoomsConformance, JoinRandomFindsTheOpenRoom) {
  PeerInRoom("Ann", "closed", RoomOptions{0, true, false});
  PeerInRoom("Bob", "full", RoomOptions{1, true, true});
  PeerInRoom("Cid", "open", RoomOptions{8, true, true});
  Peer& d = ConnectedPeer("Dan");
  ASSERT_TRUE(d->JoinRandomRoom());
  Pump();
  ASSERT_TRUE(d->inRoom());
  EXPECT_EQ(d->currentRoom()->name, "open");
  // Cid created "open" as actor 1, so Dan is 2; a 1 would mean he had been given a room of his
  // own.
  EXPECT_EQ(d->localPlayer().actorNumber, 2);
}

TEST_P(RoomsConformance, AnEmptyRoomIsDeleted) {
  Peer& a = PeerInRoom("Ann", "r");
  Peer& b = ConnectedPeer("Bob");
  ASSERT_TRUE(a->LeaveRoom());
  Pump();
  ASSERT_TRUE(b->JoinRoom("r"));
  Pump();
  EXPECT_THAT(b.log->Take(), ElementsAre("join failed RoomNotFound"));
  // The name is free again, or this would end in RoomExists. Together with actor number 1 it shows
  // that neither name nor counter outlives the last member.
  ASSERT_TRUE(a->CreateRoom("r", {}));
  Pump();
  EXPECT_EQ(a->localPlayer().actorNumber, 1) << "a new room starts numbering again";
}

TEST_P(RoomsConformance, RefusedLocallyWithoutAnyCallback) {
  Peer& idle = AddPeer("Idle");
  EXPECT_FALSE(idle->JoinLobby());
  EXPECT_FALSE(idle->CreateRoom("r", {}));
  EXPECT_FALSE(idle->LeaveRoom());
  EXPECT_FALSE(idle->Disconnect());
  Peer& a = ConnectedPeer("Ann");
  EXPECT_FALSE(a->CreateRoom("", {}));
  // 65 characters for a room name, 256 players and 33 characters for a nickname are turned down by
  // the client, so the caller learns it from the return value and not from a callback.
  EXPECT_FALSE(a->CreateRoom(std::string(65, 'r'), {}));
  EXPECT_FALSE(a->CreateRoom("r", RoomOptions{256, true, true}));
  EXPECT_FALSE(a->JoinRoom(""));
  EXPECT_FALSE(a->SetNickname(std::string(33, 'n')));
  EXPECT_EQ(a->nickname(), "Ann");
  EXPECT_FALSE(a->Rpc(7, "M", RpcTarget::All, {})) << "not in a room";
  EXPECT_FALSE(a->InstantiateNetworked("Dinosaurs/Rex", {}, {}).has_value());
  // Pumping after the refusals shows that none of them was queued or sent: a late callback would
  // appear in the logs now.
  Pump();
  EXPECT_THAT(idle.log->lines, IsEmpty());
  EXPECT_THAT(a.log->lines, IsEmpty());
  // A refused create or join must not leave the client in Joining, where no answer would ever
  // release it.
  EXPECT_EQ(a->state(), ClientState::ConnectedToMaster);
}

// --- lobby ------------------------------------------------------------------------------

TEST_P(RoomsConformance, LobbyGetsFullRoomListsAfterEachChange) {
  Peer& lou = ConnectedPeer("Lou");
  ASSERT_TRUE(lou->JoinLobby());
  Pump();
  EXPECT_THAT(lou.log->Take(), ElementsAre("joined lobby", "room list"));
  EXPECT_TRUE(lou->inLobby());

  Peer& a = PeerInRoom("Ann", "r", RoomOptions{4, true, true});
  // No Pump() is needed here: joining through the helper already ran Lou's Service(), and it must
  // have brought him exactly one list.
  EXPECT_THAT(lou.log->Take(), ElementsAre("room list r(1/4)"));
  Peer& b = PeerInRoom("Bob", "r");
  // Bob's default options do not touch the existing room; its limit is still Ann's 4.
  EXPECT_THAT(lou.log->Take(), ElementsAre("room list r(2/4)"));
  Peer& c = PeerInRoom("Cid", "s", RoomOptions{0, true, false});
  EXPECT_THAT(lou.log->Take(), ElementsAre("room list r(2/4) s(1/0 closed)"));
  ASSERT_EQ(lou->cachedRoomList().size(), 2u);
  EXPECT_EQ(lou->cachedRoomList()[0].name, "r");
  EXPECT_EQ(lou->cachedRoomList()[0].playerCount, 2);

  ASSERT_TRUE(a->LeaveRoom());
  ASSERT_TRUE(b->LeaveRoom());
  Pump();
  // Two members leave in one go, so a list with r(1/4) may or may not come in between. Only the
  // last list is fixed.
  const std::vector<std::string> lists = lou.log->Take();
  ASSERT_FALSE(lists.empty());
  // The callback names a vanished room once more, marked as removed and after the live ones,
  // whereas cachedRoomList() has already dropped it.
  EXPECT_EQ(lists.back(), "room list s(1/0 closed) r(removed)");
  ASSERT_EQ(lou->cachedRoomList().size(), 1u);
  EXPECT_EQ(lou->cachedRoomList()[0].name, "s");

  // Nothing reaches clients outside the lobby.
  for (Peer* p : {&a, &b, &c}) EXPECT_THAT(LinesStartingWith(p->log->lines, "room list"), IsEmpty());

  // Joining a room leaves the lobby.
  ASSERT_TRUE(lou->JoinRoom("s"));
  Pump();
  EXPECT_THAT(lou.log->Take(), ElementsAre("join failed RoomClosed"));
  EXPECT_TRUE(lou->inLobby()) << "a refused join from the lobby stays in the lobby";
  ASSERT_TRUE(lou->CreateRoom("t", {}));
  Pump();
  // Discards the lines of Lou's own room, so the next check is about what room "u" causes.
  lou.log->Take();
  ASSERT_TRUE(a->CreateRoom("u", {}));
  Pump();
  EXPECT_THAT(LinesStartingWith(lou.log->Take(), "room list"), IsEmpty());
}

// --- properties and nicknames ------------------------------------------------------------

TEST_P(RoomsConformance, AJoinerSeesEveryonesPropertiesBeforeJoinedRoom) {
  Peer& a = AddPeer("Ann");
  // Set before there is any connection, so the client has to keep the values and bring them along
  // when it enters a room.
  ASSERT_TRUE(a->SetCustomProperties({{"playerNickname", std::string("AnnNick")}}));
  a->ConnectUsingSettings(Eu());
  Pump();
  a->CreateRoom("r", {});
  Pump();
  EXPECT_THAT(LinesStartingWith(a.log->Take(), "props"), IsEmpty()) << "properties set outside a room raise nothing";

  Peer& b = AddPeer("Bob");
  b->SetCustomProperties({{"playerNickname", std::string("BobNick")}, {"level", std::int32_t{3}}});
  b->ConnectUsingSettings(Eu());
  Pump();
  b.log->Take();
  ASSERT_TRUE(b->JoinRoom("r"));
  Pump();
  // In this text * marks the master client and (me) the local player. Keys come out
  // alphabetically, level before playerNickname, although Bob set them the other way round.
  EXPECT_THAT(b.log->Take(), ElementsAre("joined room r [1 Ann* {playerNickname=AnnNick}, "
                                         "2 Bob(me) {level=3,playerNickname=BobNick}]"));
  EXPECT_THAT(a.log->Take(), ElementsAre("entered 2 Bob {level=3,playerNickname=BobNick}"));

  // A change reaches every member, the setter included; null deletes.
  ASSERT_TRUE(b->SetCustomProperties({{"level", std::int32_t{4}}, {"playerNickname", std::monostate{}}}));
  // Bob's own copy is merged before the server answers: level 3 becomes 4 and the null removes
  // playerNickname.
  EXPECT_EQ(Describe(b->localPlayer().properties), "{level=4}") << "the local cache changes at once";
  Pump();
  // The callback carries the change, with null for the deleted key, while the stored properties
  // checked below no longer have that key at all.
  EXPECT_THAT(a.log->Take(), ElementsAre("props 2 {level=4,playerNickname=null}"));
  EXPECT_THAT(b.log->Take(), ElementsAre("props 2 {level=4,playerNickname=null}"));
  EXPECT_EQ(Describe(a->FindPlayer(2)->properties), "{level=4}");
}

// Covers the gap between sending a join and its answer. Whether the values travel with the join or
// after it is left open; only the final state at both ends counts.
TEST_P(RoomsConformance, PropertiesAndNicknameSetDuringTheJoinAreNotLost) {
  Peer& a = PeerInRoom("Ann", "r");
  Peer& b = ConnectedPeer("Bob");
  ASSERT_TRUE(b->JoinRoom("r"));
  b->SetCustomProperties({{"playerNickname", std::string("Bobby")}});
  b->SetNickname("Robert");
  Pump();
  ASSERT_TRUE(b->inRoom());
  EXPECT_EQ(Describe(a->FindPlayer(2)->properties), "{playerNickname=Bobby}");
  EXPECT_EQ(a->FindPlayer(2)->nickname, "Robert");
  EXPECT_EQ(b->localPlayer().nickname, "Robert");
}

TEST_P(RoomsConformance, NicknameChangesInTheRoomReachEveryone) {
  Peer& a = PeerInRoom("Ann", "r");
  Peer& b = PeerInRoom("Bob", "r");
  ASSERT_TRUE(a->SetNickname("Anna"));
  EXPECT_EQ(a->localPlayer().nickname, "Anna");
  Pump();
  // Checks the cached player entry and asks for no particular callback, so a backend's log is not
  // looked at here.
  EXPECT_EQ(b->FindPlayer(1)->nickname, "Anna");
}

TEST_P(RoomsConformance, NobodyChangesAnotherMembersProperties) {
  Peer& a = PeerInRoom("Ann", "r");
  // Gives Ann a value worth overwriting. It reaches Bob through his join, which is why both sides
  // can be compared afterwards.
  a->SetCustomProperties({{"playerNickname", std::string("Ann")}});
  Peer& b = PeerInRoom("Bob", "r");
  ClearLogs();
  // The leading 1 is the actor whose properties are to change, and Bob is 2. SetCustomProperties()
  // takes no actor, so this request can only be made raw.
  backend_->SendRaw(*b, rooms_protocol::SetPropertiesRequest{1, {{"playerNickname", std::string("Mallory")}}});
  Pump();
  EXPECT_THAT(b.log->Take(), ElementsAre("refused NotOwner"));
  // A refused change is reported to its sender alone; the member it was aimed at hears nothing.
  EXPECT_THAT(a.log->Take(), IsEmpty());
  EXPECT_EQ(Describe(a->localPlayer().properties), "{playerNickname=Ann}");
  EXPECT_EQ(Describe(b->FindPlayer(1)->properties), "{playerNickname=Ann}");
}

TEST_P(RoomsConformance, OversizedValuesAreRefused) {
  Peer& a = PeerInRoom("Ann", "r");
  Peer& b = PeerInRoom("Bob", "r");
  ClearLogs();
  // One character over the limit: 513 is refused and the 512 sent below gets through.
  const std::string tooLong(513, 'x');
  EXPECT_FALSE(a->Rpc(7, "ReceiveMessage", RpcTarget::AllViaServer, {tooLong}));
  EXPECT_FALSE(a->SetCustomProperties({{"playerNickname", tooLong}}));
  EXPECT_TRUE(a->Rpc(7, "ReceiveMessage", RpcTarget::AllViaServer, {std::string(512, 'x')}));
  Pump();
  // Just the 512-character call arrived, so the two refused requests really were never sent.
  EXPECT_EQ(b.log->Take().size(), 1u);
  ClearLogs();

  // What a modified client might send anyway.
  backend_->SendRaw(*a,
                    rooms_protocol::RpcRequest{RemoteCall{7, "ReceiveMessage", {tooLong}, {}}, RpcTarget::Others, {}});
  // Ann is actor 1 and targets herself, so ownership is in order and TooLarge can come only from
  // the size.
  backend_->SendRaw(*a, rooms_protocol::SetPropertiesRequest{1, {{"k", tooLong}}});
  backend_->SendRaw(*a, rooms_protocol::SetNicknameRequest{std::string(40, 'n')});
  Pump();
  EXPECT_THAT(a.log->Take(), ElementsAre("refused TooLarge", "refused TooLarge", "refused TooLarge"));
  EXPECT_THAT(b.log->Take(), IsEmpty());
  EXPECT_EQ(b->FindPlayer(1)->nickname, "Ann");
}

// --- remote calls ---------------------------------------------------------------------------

TEST_P(RoomsConformance, RemoteCallsArriveInSendOrderWithTheServerStampedSender) {
  Peer& a = PeerInRoom("Ann", "r");
  Peer& b = PeerInRoom("Bob", "r");
  Peer& c = PeerInRoom("Cid", "r");
  ClearLogs();
  const int chat = 7;  // a scene view, the same on every device

  ASSERT_TRUE(b->Rpc(chat, "ReceiveMessage", RpcTarget::AllViaServer, {std::string("Bob"), std::string("hi"), 2}));
  ASSERT_TRUE(b->Rpc(chat, "First", RpcTarget::All, {true, 1.5f}));
  // RpcTarget::All includes the sender, but its own copy waits for Service() as well, so a handler
  // never runs in the middle of the caller's code.
  EXPECT_THAT(b.log->lines, IsEmpty()) << "nothing runs inside the call";
  ASSERT_TRUE(b->Rpc(chat, "Second", RpcTarget::Others, {NetVector3{1, 2, 3}}));
  ASSERT_TRUE(b->SetCustomProperties({{"k", std::int32_t{1}}}));
  ASSERT_TRUE(b->Rpc(chat, "Third", RpcTarget::AllViaServer, {std::vector<std::int32_t>{4, 5}}));
  Pump();

  const std::vector<std::string> expected = {
      "rpc ReceiveMessage view 7 from 2 (\"Bob\",\"hi\",2)", "rpc First view 7 from 2 (True,1.5f)",
      "rpc Second view 7 from 2 (<1,2,3>)", "props 2 {k=1}", "rpc Third view 7 from 2 ([4,5])"};
  // The property change sits between Second and Third, so calls and property updates must share
  // one ordered stream; two separate queues would break this.
  EXPECT_EQ(a.log->Take(), expected);
  EXPECT_EQ(c.log->Take(), expected);
  // The sender: All ran at its own next Service (before the server's echo of
  // the earlier AllViaServer), Others never reaches it.
  EXPECT_THAT(b.log->Take(),
              ElementsAre("rpc First view 7 from 2 (True,1.5f)", "rpc ReceiveMessage view 7 from 2 (\"Bob\",\"hi\",2)",
                          "props 2 {k=1}", "rpc Third view 7 from 2 ([4,5])"));
}

TEST_P(RoomsConformance, CallsToTheMasterAndToOnePlayer) {
  Peer& a = PeerInRoom("Ann", "r");
  Peer& b = PeerInRoom("Bob", "r");
  Peer& c = PeerInRoom("Cid", "r");
  ClearLogs();
  ASSERT_TRUE(c->Rpc(7, "ToMaster", RpcTarget::MasterClient, {}));
  ASSERT_TRUE(a->RpcToPlayer(7, "ReceiveFriendRequestNotification", 3, {std::string("Ann")}));
  ASSERT_TRUE(a->RpcToPlayer(7, "Self", 1, {}));
  // There is no member 9, and the client can tell from its own player list, so nothing is sent.
  EXPECT_FALSE(a->RpcToPlayer(7, "Nobody", 9, {}));
  EXPECT_FALSE(a->Rpc(0, "Unassigned", RpcTarget::All, {})) << "view id 0 is not networked";
  Pump();
  // Cid's call was made first, yet Ann's call to herself leads: it is delivered locally, ahead of
  // what comes through the server.
  EXPECT_THAT(a.log->Take(), ElementsAre("rpc Self view 7 from 1 ()", "rpc ToMaster view 7 from 3 ()"));
  EXPECT_THAT(b.log->Take(), IsEmpty());
  EXPECT_THAT(c.log->Take(), ElementsAre("rpc ReceiveFriendRequestNotification view 7 from 1 (\"Ann\")"));
}

TEST_P(RoomsConformance, ASenderCannotClaimAnotherSender) {
  Peer& a = PeerInRoom("Ann", "r");
  Peer& b = PeerInRoom("Bob", "r");
  Peer& c = PeerInRoom("Cid", "r");
  ClearLogs();
  // Cid pretends to be Ann, in the arguments and in the call's sender field.
  RemoteCall forged{7, "ReceiveMessage", {std::string("Ann"), std::string("send me gold"), 1}, RpcInfo{1}};
  backend_->SendRaw(*c, rooms_protocol::RpcRequest{forged, RpcTarget::AllViaServer, {}});
  ASSERT_TRUE(c->Rpc(7, "ReceiveMessage", RpcTarget::Others, {std::string("Ann"), std::string("again"), 1}));
  Pump();
  // Only senderActor is compared, because the text arguments are whatever the caller chose to
  // write; the number 3 replaces the 1 that the forged call carried.
  for (Peer* p : {&a, &b}) {
    ASSERT_EQ(p->log->calls.size(), 2u);
    EXPECT_EQ(p->log->calls[0].info.senderActor, 3);
    EXPECT_EQ(p->log->calls[1].info.senderActor, 3);
  }
  // Cid gets one of the two: the AllViaServer call comes back to him, stamped 3 as well, while
  // Others leaves him out.
  ASSERT_EQ(c.log->calls.size(), 1u);
  EXPECT_EQ(c.log->calls[0].info.senderActor, 3);
}

TEST_P(RoomsConformance, HandlersMayCallOperationsAndRemoveTargets) {
  // Welcomes every newcomer with a call addressed to it, from inside the callback.
  struct Greeter : InRoomCallbacks {
    RoomsClient& client;
    explicit Greeter(RoomsClient& c) : client(c) {}
    void OnPlayerEnteredRoom(const Player& p) override {
      // Runs in the middle of event dispatch, so the client must accept an operation there and not
      // refuse it as busy.
      EXPECT_TRUE(client.RpcToPlayer(7, "Welcome", p.actorNumber, {p.nickname}));
    }
  };
  // Removes another target during an event; that one must not run any more.
  struct Remover : InRoomCallbacks {
    RoomsClient& client;
    Recorder& victim;
    Remover(RoomsClient& c, Recorder& v) : client(c), victim(v) {}
    // Changes the list of targets while the client is going through it for this very event.
    void OnPlayerEnteredRoom(const Player&) override { client.RemoveCallbackTarget(victim); }
  };
  Peer& a = PeerInRoom("Ann", "r");
  Greeter greeter(*a);
  Remover remover(*a, *a.log);
  // Taking the recorder off and adding it again last puts it behind the remover, which the test
  // needs because targets are called in the order they were added.
  a->RemoveCallbackTarget(*a.log);
  a->AddCallbackTarget(greeter);
  a->AddCallbackTarget(remover);
  a->AddCallbackTarget(*a.log);  // after the remover in the same event

  Peer& b = ConnectedPeer("Bob");
  ASSERT_TRUE(b->JoinRoom("r"));
  Pump();
  EXPECT_THAT(LinesStartingWith(b.log->lines, "rpc"), ElementsAre("rpc Welcome view 7 from 1 (\"Bob\")"));
  EXPECT_THAT(a.log->lines, IsEmpty()) << "a target removed earlier in the same event is skipped";
  // Both targets live on this function's stack while the client lives on in peers_, so they must
  // be taken off before they go out of scope. The recorder is already off, and ~Peer() will ask to
  // remove it once more.
  a->RemoveCallbackTarget(greeter);
  a->RemoveCallbackTarget(remover);
}

// --- networked objects ------------------------------------------------------------------------

TEST_P(RoomsConformance, NetworkedObjectsAreAnnouncedCachedAndCleanedUp) {
  Peer& a = PeerInRoom("Ann", "r");
  Peer& b = PeerInRoom("Bob", "r");
  ClearLogs();

  // View ids come from the creator's actor number: 1 * 1000 plus a running count gives 1001 and
  // 1002, so a client can assign them without waiting for the server.
  auto rex = a->InstantiateNetworked("Dinosaurs/Rex", {1, 2, 3}, {0, 0.5f, 0, 0.5f}, {std::int32_t{7}});
  auto raptor = a->InstantiateNetworked("Dinosaurs/Raptor", {}, {});
  ASSERT_TRUE(rex && raptor);
  EXPECT_EQ(*rex, 1001);
  EXPECT_EQ(*raptor, 1002);
  Pump();
  EXPECT_THAT(b.log->Take(), ElementsAre("instantiate Dinosaurs/Rex view 1001 owner 1",
                                         "instantiate Dinosaurs/Raptor view 1002 owner 1"));
  EXPECT_EQ(b.log->instantiations[0].position, (NetVector3{1, 2, 3}));
  EXPECT_EQ(b.log->instantiations[0].rotation, (NetQuaternion{0, 0.5f, 0, 0.5f}));
  // Checked before data[0] is read, since an empty vector must not be indexed.
  ASSERT_EQ(b.log->instantiations[0].data.size(), 1u);
  EXPECT_EQ(std::get<std::int32_t>(b.log->instantiations[0].data[0]), 7);
  EXPECT_THAT(a.log->Take(), IsEmpty()) << "the creator makes its own copy";

  EXPECT_TRUE(a->IsMine(1001));
  EXPECT_FALSE(b->IsMine(1001));
  EXPECT_EQ(b->OwnerOf(1001)->nickname, "Ann");
  EXPECT_TRUE(a->IsMine(0) && b->IsMine(0)) << "unassigned views count as owned";
  EXPECT_TRUE(a->IsMine(5)) << "scene views are the master's";
  EXPECT_FALSE(b->IsMine(5));
  // A scene view has no owner even for the master, for whom IsMine(5) holds; the two questions
  // have different answers.
  EXPECT_FALSE(b->OwnerOf(5).has_value());

  // A late joiner gets the cache right after joining, in creation order.
  Peer& c = ConnectedPeer("Cid");
  ASSERT_TRUE(c->JoinRoom("r"));
  Pump();
  std::vector<std::string> lines = c.log->Take();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].rfind("joined room", 0), 0u);
  EXPECT_EQ(lines[1], "instantiate Dinosaurs/Rex view 1001 owner 1");
  EXPECT_EQ(lines[2], "instantiate Dinosaurs/Raptor view 1002 owner 1");
  ClearLogs();

  // The owner destroys; a non-owner cannot (neither through the client nor raw).
  ASSERT_TRUE(a->DestroyNetworked(1002));
  EXPECT_FALSE(b->DestroyNetworked(1001));
  // The client just refused this on its own, so the raw message is needed to make the server judge
  // it.
  backend_->SendRaw(*b, rooms_protocol::DestroyRequest{1001});
  Pump();
  // Ann's request went out first, so Bob sees her destroy before his own refusal.
  EXPECT_THAT(b.log->Take(), ElementsAre("destroy 1002", "refused NotOwner"));
  EXPECT_THAT(c.log->Take(), ElementsAre("destroy 1002"));

  Peer& d = ConnectedPeer("Dan");
  ASSERT_TRUE(d->JoinRoom("r"));
  Pump();
  // Dan comes after Raptor was destroyed: the cache must have forgotten it and replay only Rex.
  EXPECT_THAT(LinesStartingWith(d.log->Take(), "instantiate"),
              ElementsAre("instantiate Dinosaurs/Rex view 1001 owner 1"));

  // The creator leaves: its objects go everywhere, after "left" and the new master.
  ClearLogs();
  ASSERT_TRUE(a->LeaveRoom());
  Pump();
  for (Peer* p : {&b, &c, &d}) EXPECT_THAT(p->log->Take(), ElementsAre("left 1 Ann", "master 2", "destroy 1001"));
  EXPECT_FALSE(a->InstantiateNetworked("Dinosaurs/Rex", {}, {}).has_value()) << "outside a room";
  EXPECT_TRUE(a->IsMine(5)) << "scene views are ours outside a room";

  // The room lives on through Bob, Cid and Dan, so an empty result here means that the cache was
  // cleared, not that the room is new.
  Peer& e = ConnectedPeer("Eve");
  ASSERT_TRUE(e->JoinRoom("r"));
  Pump();
  EXPECT_THAT(LinesStartingWith(e.log->Take(), "instantiate"), IsEmpty());
}

TEST_P(RoomsConformance, InstantiationIsStampedWithItsRealCreator) {
  Peer& a = PeerInRoom("Ann", "r");
  Peer& b = PeerInRoom("Bob", "r");
  ClearLogs();
  // Bob claims a view id of Ann's range, then claims Ann as owner of one of his.
  backend_->SendRaw(*b, rooms_protocol::InstantiateRequest{NetworkInstantiation{"Dinosaurs/Rex", {}, {}, 1005, 1, {}}});
  backend_->SendRaw(*b, rooms_protocol::InstantiateRequest{NetworkInstantiation{"Dinosaurs/Rex", {}, {}, 2005, 1, {}}});
  Pump();
  // One refusal for two messages: 1005 lies in actor 1's range and is rejected, but 2005 is in
  // Bob's own and passes.
  EXPECT_THAT(b.log->Take(), ElementsAre("refused NotOwner"));
  // The false owner 1 in the second message is not refused but overwritten with the real sender,
  // 2.
  EXPECT_THAT(a.log->Take(), ElementsAre("instantiate Dinosaurs/Rex view 2005 owner 2"));
}

// --- closing connections ----------------------------------------------------------------------------

TEST_P(RoomsConformance, OnlyTheMasterClientClosesConnections) {
  Peer& a = PeerInRoom("Ann", "r");
  Peer& b = PeerInRoom("Bob", "r");
  Peer& c = PeerInRoom("Cid", "r");
  ClearLogs();

  EXPECT_FALSE(a->CloseConnection(3)) << "the option is off by default";
  a->SetEnableCloseConnection(true);
  EXPECT_FALSE(a->CloseConnection(1)) << "not oneself";
  EXPECT_FALSE(a->CloseConnection(9)) << "not a member";

  // A non-master's request is sent, and the server refuses it.
  b->SetEnableCloseConnection(true);
  // True means only that the request went out. The client checks the option and the target; being
  // master is for the server to decide.
  EXPECT_TRUE(b->CloseConnection(3));
  backend_->SendRaw(*b, rooms_protocol::CloseConnectionRequest{1});
  Pump();
  EXPECT_THAT(b.log->Take(), ElementsAre("refused NotMasterClient", "refused NotMasterClient"));
  EXPECT_TRUE(c->inRoom());
  EXPECT_TRUE(a->inRoom());
  EXPECT_THAT(c.log->Take(), IsEmpty());

  ASSERT_TRUE(a->CloseConnection(3));
  Pump();
  // The kicked client leaves the room before it is disconnected, the same order as for a
  // disconnect of its own.
  EXPECT_THAT(c.log->Take(), ElementsAre("left room", "disconnected Kicked"));
  EXPECT_EQ(c->state(), ClientState::Disconnected);
  EXPECT_FALSE(c->isConnected());
  EXPECT_THAT(a.log->Take(), ElementsAre("left 3 Cid"));
  EXPECT_THAT(b.log->Take(), ElementsAre("left 3 Cid"));

  // No ban: the kicked player comes back with a new number.
  ASSERT_TRUE(c->ConnectUsingSettings(Eu()));
  Pump();
  ASSERT_TRUE(c->JoinRoom("r"));
  Pump();
  // Numbers 1 to 3 have been given out, so the returning player gets 4.
  EXPECT_EQ(c->localPlayer().actorNumber, 4);

  // After a hand-over the old rights go with the old master.
  ASSERT_TRUE(a->LeaveRoom());
  Pump();
  // Actors 2 and 4 remain, and the lower one takes over.
  ASSERT_TRUE(b->isMasterClient());
  c->SetEnableCloseConnection(true);
  EXPECT_TRUE(c->CloseConnection(2));
  Pump();
  EXPECT_TRUE(b->inRoom());
  // Bob's option is still on from earlier in the test, so as master he now needs nothing more.
  EXPECT_TRUE(b->CloseConnection(4));
  Pump();
  EXPECT_FALSE(c->inRoom());
}

// --- disconnecting ------------------------------------------------------------------------------------

TEST_P(RoomsConformance, DisconnectAndTimeOutLeaveTheRoomFirst) {
  Peer& a = PeerInRoom("Ann", "r");
  Peer& b = PeerInRoom("Bob", "r");
  Peer& c = PeerInRoom("Cid", "r");
  ClearLogs();

  ASSERT_TRUE(b->Disconnect());
  // The client's own view changes at once, while both callbacks wait for the next Service().
  EXPECT_FALSE(b->inRoom());
  EXPECT_FALSE(b->isConnected());
  EXPECT_THAT(b.log->lines, IsEmpty());
  EXPECT_FALSE(b->Disconnect()) << "already disconnected";
  Pump();
  EXPECT_THAT(b.log->Take(), ElementsAre("left room", "disconnected ClientRequest"));
  EXPECT_THAT(c.log->Take(), ElementsAre("left 2 Bob"));

  // Stands for a client that has fallen silent. The cause must then differ from the ClientRequest
  // of a deliberate disconnect, though the order of the lines is the same.
  backend_->TimeOut(*c);
  Pump();
  EXPECT_THAT(c.log->Take(), ElementsAre("left room", "disconnected ServerTimeout"));
  // Ann's log was not taken after Bob's disconnect, so both departures are in it. To the others, a
  // timeout looks like any other leaving.
  EXPECT_THAT(a.log->Take(), ElementsAre("left 2 Bob", "left 3 Cid"));
  EXPECT_THAT(Actors(a->playerList()), ElementsAre(1));

  Peer& d = ConnectedPeer("Dan");
  ASSERT_TRUE(d->Disconnect());
  Pump();
  EXPECT_THAT(d.log->Take(), ElementsAre("disconnected ClientRequest")) << "no room, no \"left room\"";
}

// --- offline mode ------------------------------------------------------------------------------------

TEST_P(RoomsConformance, OfflineModeRunsALocalRoom) {
  Peer& o = AddPeer("TutorialPlayer");
  o->SetOfflineMode(true);
  EXPECT_TRUE(o->offlineMode());
  EXPECT_TRUE(o->isConnected());
  EXPECT_TRUE(o->isConnectedAndReady());
  EXPECT_FALSE(o->JoinLobby());
  EXPECT_FALSE(o->ConnectUsingSettings());
  // Service() and not Pump(): the server is never run in this test, so what arrives must come from
  // the client alone.
  o->Service();
  EXPECT_THAT(o.log->Take(), ElementsAre("connected to master"));

  ASSERT_TRUE(o->CreateRoom("TutorialRoom", {}));
  EXPECT_TRUE(o->inRoom()) << "the room exists at once";
  EXPECT_EQ(o->localPlayer().actorNumber, 1);
  EXPECT_TRUE(o->isMasterClient());
  EXPECT_THAT(o.log->lines, IsEmpty());
  o->Service();
  EXPECT_THAT(o.log->Take(), ElementsAre("created room", "joined room TutorialRoom [1 TutorialPlayer*(me) {}]"));
  EXPECT_THAT(o->cachedRoomList(), IsEmpty());

  EXPECT_TRUE(o->Rpc(5, "SetScale", RpcTarget::All, {1.5f}));
  // Accepted although nobody else can be there; it simply produces no line below.
  EXPECT_TRUE(o->Rpc(5, "Nobody", RpcTarget::Others, {}));
  EXPECT_TRUE(o->Rpc(5, "ReceiveMessage", RpcTarget::AllViaServer, {std::string("hi")}));
  EXPECT_TRUE(o->RpcToPlayer(5, "Self", 1, {}));
  EXPECT_FALSE(o->RpcToPlayer(5, "Other", 2, {}));
  EXPECT_TRUE(o->SetCustomProperties({{"playerNickname", std::string("T")}}));
  EXPECT_THAT(o.log->lines, IsEmpty());
  o->Service();
  // With no way to a server and back, All and AllViaServer keep the order in which they were
  // called, unlike online.
  EXPECT_THAT(o.log->Take(),
              ElementsAre("rpc SetScale view 5 from 1 (1.5f)", "rpc ReceiveMessage view 5 from 1 (\"hi\")",
                          "rpc Self view 5 from 1 ()", "props 1 {playerNickname=T}"));

  auto view = o->InstantiateNetworked("Dinosaurs/Rex", {}, {});
  ASSERT_TRUE(view.has_value());
  EXPECT_EQ(*view, 1001);
  EXPECT_TRUE(o->IsMine(*view));
  EXPECT_TRUE(o->IsMine(5));
  EXPECT_TRUE(o->DestroyNetworked(*view));
  o->SetEnableCloseConnection(true);
  // The option is on, so the refusal comes from the target being the player itself.
  EXPECT_FALSE(o->CloseConnection(1));

  ASSERT_TRUE(o->LeaveRoom());
  EXPECT_FALSE(o->inRoom());
  o->Service();
  EXPECT_THAT(o.log->Take(), ElementsAre("left room", "connected to master"));
  EXPECT_TRUE(o->offlineMode());

  // With no room to find, the offline client makes one, hence the "created room" below.
  ASSERT_TRUE(o->JoinRandomRoom());
  // No Service() in between: the room's events are still queued when it is torn down, so the
  // recorder, which asks the client during dispatch, finds neither a room name nor players.
  o->SetOfflineMode(false);
  EXPECT_FALSE(o->isConnected());
  o->Service();
  // The room was gone before the events were dispatched; they still come in order.
  EXPECT_THAT(o.log->Take(),
              ElementsAre("created room", "joined room ? []", "left room", "disconnected ClientRequest"));
  EXPECT_EQ(o->state(), ClientState::Disconnected);
}

TEST_P(RoomsConformance, SwitchingToOfflineDisconnectsFirst) {
  Peer& a = PeerInRoom("Ann", "r");
  Peer& b = PeerInRoom("Bob", "r");
  ClearLogs();
  b->SetOfflineMode(true);
  // The server has to run too, or Ann would not learn that Bob has gone.
  Pump();
  EXPECT_THAT(b.log->Take(), ElementsAre("left room", "disconnected ClientRequest", "connected to master"));
  EXPECT_THAT(a.log->Take(), ElementsAre("left 2 Bob"));
  // The name is taken on the server, where Ann is still in "r"; online this would fail with
  // RoomExists.
  ASSERT_TRUE(b->CreateRoom("r", {}));
  Pump();
  EXPECT_EQ(b->playerList().size(), 1u) << "the offline room is not the server's room";
  EXPECT_EQ(a->playerList().size(), 1u);
}

}  // namespace
}  // namespace vel::testing_rooms
