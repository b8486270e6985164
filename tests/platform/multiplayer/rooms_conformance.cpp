/*
 * Turns what a rooms client reports into short text lines, and sets up the peers whose lines the
 * conformance tests compare. A Recorder is registered as its client's callback target and appends
 * one line per callback, using the Describe functions for properties, arguments and players; tests
 * drain the lines with Take or check their order with InOrder. RoomsConformance owns a backend and
 * the peers made from it, and Pump moves the traffic between them.
 */
#include "rooms_conformance.h"

#include <charconv>
#include <sstream>

namespace vel::testing_rooms {

namespace {

// Without a precision, to_chars writes the shortest text that reads back as the same float,
// whatever the locale: 0.1f gives 0.1 and 1.0f gives 1. It adds no terminating zero, so the string
// is cut at `end`.
std::string FloatText(float f) {
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, f);
  return std::string(buffer, end);
}

// The text keeps the type visible, so a value that arrives as the wrong type fails the comparison:
// the integer 1 gives 1, the float 1f and the string "1" in quotes.
std::string ArgText(const RpcArg& arg) {
  struct V {
    std::string operator()(bool b) const { return b ? "True" : "False"; }
    std::string operator()(std::int32_t i) const { return std::to_string(i); }
    std::string operator()(float f) const { return FloatText(f) + "f"; }
    std::string operator()(const std::string& s) const { return "\"" + s + "\""; }
    std::string operator()(const NetVector3& v) const {
      return "<" + FloatText(v.x) + "," + FloatText(v.y) + "," + FloatText(v.z) + ">";
    }
    std::string operator()(const NetQuaternion& q) const {
      return "<" + FloatText(q.x) + "," + FloatText(q.y) + "," + FloatText(q.z) + "," + FloatText(q.w) + ">";
    }
    std::string operator()(const std::vector<std::int32_t>& a) const {
      std::string text = "[";
      for (std::size_t i = 0; i < a.size(); ++i) text += (i ? "," : "") + std::to_string(a[i]);
      return text + "]";
    }
  };
  return std::visit(V{}, arg);
}

}  // namespace

std::string Describe(const Properties& properties) {
  std::string text = "{";
  bool first = true;
  for (const auto& [key, value] : properties) {
    // An empty value is written here as null and never reaches PropertyText.
    text += (first ? "" : ",") + key + "=" +
            (std::holds_alternative<std::monostate>(value) ? std::string("null") : PropertyText(value));
    first = false;
  }
  return text + "}";
}

std::string Describe(const RpcArgs& args) {
  std::string text = "(";
  for (std::size_t i = 0; i < args.size(); ++i) text += (i ? "," : "") + ArgText(args[i]);
  return text + ")";
}

// A master Ann seen by Bob's client, neither with properties, gives [1 Ann* {}, 2 Bob(me) {}].
std::string Describe(const std::vector<Player>& players) {
  std::string text = "[";
  for (std::size_t i = 0; i < players.size(); ++i) {
    const Player& p = players[i];
    text += (i ? ", " : "") + std::to_string(p.actorNumber) + " " + p.nickname + (p.isMasterClient ? "*" : "") +
            (p.isLocal ? "(me)" : "") + " " + Describe(p.properties);
  }
  return text + "]";
}

::testing::AssertionResult InOrder(const std::vector<std::string>& lines, const std::vector<std::string>& expected) {
  // `next` counts the expected lines found so far; other lines may stand between them. Expecting
  // "left 1 Ann", "master 2" from a log with the two reversed, it stops at 1 and "master 2" is
  // reported missing.
  std::size_t next = 0;
  for (const std::string& line : lines) {
    if (next < expected.size() && line == expected[next]) ++next;
  }
  if (next == expected.size()) return ::testing::AssertionSuccess();
  std::ostringstream out;
  out << "missing \"" << expected[next] << "\" (in order) in:";
  for (const std::string& line : lines) out << "\n    " << line;
  return ::testing::AssertionFailure() << out.str();
}

// Only `lines` is emptied; `calls` and `instantiations` keep growing for the Recorder's whole
// life.
std::vector<std::string> Recorder::Take() {
  std::vector<std::string> taken;
  taken.swap(lines);
  return taken;
}

void Recorder::OnConnected() { lines.push_back("connected"); }

void Recorder::OnRegionListReceived(const std::vector<RegionPing>& regions) {
  std::string line = "regions";
  for (const RegionPing& r : regions) line += " " + r.code + ":" + std::to_string(r.pingMs);
  lines.push_back(line);
}

void Recorder::OnConnectedToMaster() { lines.push_back("connected to master"); }

void Recorder::OnDisconnected(DisconnectCause cause) {
  lines.push_back("disconnected " + std::string(DisconnectCauseName(cause)));
}

void Recorder::OnJoinedLobby() { lines.push_back("joined lobby"); }

void Recorder::OnRoomListUpdate(const std::vector<RoomInfo>& rooms) {
  std::string line = "room list";
  for (const RoomInfo& r : rooms) {
    // An open room with one of four players reads shared(1/4), a closed one shared(1/4 closed); a
    // removed room shows no counts.
    line += " " + r.name +
            (r.removed ? "(removed)"
                       : "(" + std::to_string(r.playerCount) + "/" + std::to_string(r.maxPlayers) +
                             (r.isOpen ? "" : " closed") + ")");
  }
  lines.push_back(line);
}

void Recorder::OnCreatedRoom() { lines.push_back("created room"); }

// The message text is dropped here and in the other failure callbacks, so tests depend on the
// error code alone.
void Recorder::OnCreateRoomFailed(RoomsError code, const std::string&) {
  lines.push_back("create failed " + std::string(RoomsErrorName(code)));
}

// The joiner's view of the room at the moment of the callback.
void Recorder::OnJoinedRoom() {
  // Read from the client rather than passed in, so the line also checks that its state is already
  // up to date when the callback runs. Without a room it says "?" instead of reading an empty
  // value.
  auto room = client_.currentRoom();
  lines.push_back("joined room " + (room ? room->name : std::string("?")) + " " + Describe(client_.playerList()));
}

void Recorder::OnJoinRoomFailed(RoomsError code, const std::string&) {
  lines.push_back("join failed " + std::string(RoomsErrorName(code)));
}

void Recorder::OnJoinRandomFailed(RoomsError code, const std::string&) {
  lines.push_back("join random failed " + std::string(RoomsErrorName(code)));
}

void Recorder::OnLeftRoom() { lines.push_back("left room"); }

void Recorder::OnPlayerEnteredRoom(const Player& player) {
  lines.push_back("entered " + std::to_string(player.actorNumber) + " " + player.nickname + " " +
                  Describe(player.properties));
}

void Recorder::OnPlayerLeftRoom(const Player& player) {
  lines.push_back("left " + std::to_string(player.actorNumber) + " " + player.nickname);
}

void Recorder::OnMasterClientSwitched(const Player& newMaster) {
  lines.push_back("master " + std::to_string(newMaster.actorNumber));
}

void Recorder::OnPlayerPropertiesUpdate(const Player& player, const Properties& changed) {
  lines.push_back("props " + std::to_string(player.actorNumber) + " " + Describe(changed));
}

void Recorder::OnRequestRefused(RoomsError code, const std::string&) {
  lines.push_back("refused " + std::string(RoomsErrorName(code)));
}

void Recorder::OnRemoteCall(const RemoteCall& call) {
  // The call is kept whole for tests that need its typed arguments, while the line places it among
  // the other events.
  calls.push_back(call);
  lines.push_back("rpc " + call.method + " view " + std::to_string(call.viewId) + " from " +
                  std::to_string(call.info.senderActor) + " " + Describe(call.args));
}

void Recorder::OnNetworkInstantiate(const NetworkInstantiation& object) {
  instantiations.push_back(object);
  lines.push_back("instantiate " + object.templateName + " view " + std::to_string(object.viewId) + " owner " +
                  std::to_string(object.ownerActor));
}

void Recorder::OnNetworkDestroy(int viewId) { lines.push_back("destroy " + std::to_string(viewId)); }

void RoomsConformance::SetUp() { backend_ = GetParam().make(); }

// Clients must go before the backend, which is destroyed later with the fixture: the networked one
// keeps a list from which each client removes itself in its destructor.
void RoomsConformance::TearDown() { peers_.clear(); }

RoomsConformance::Peer& RoomsConformance::AddPeer(const std::string& nickname) {
  auto peer = std::make_unique<Peer>();
  peer->client = backend_->NewClient();
  peer->log = std::make_unique<Recorder>(*peer->client);
  peer->client->AddCallbackTarget(*peer->log);
  peer->client->SetNickname(nickname);
  // Peers are held by pointer, so references returned earlier stay valid when the vector grows.
  peers_.push_back(std::move(peer));
  return *peers_.back();
}

RoomsConformance::Peer& RoomsConformance::ConnectedPeer(const std::string& nickname, std::string region) {
  Peer& peer = AddPeer(nickname);
  ConnectSettings settings;
  settings.fixedRegion = std::move(region);
  // EXPECT rather than ASSERT, which cannot be used in a function that returns a value; after a
  // failure the peer is still returned.
  EXPECT_TRUE(peer->ConnectUsingSettings(settings));
  Pump();
  EXPECT_EQ(peer->state(), ClientState::ConnectedToMaster) << nickname;
  peer.log->Take();
  return peer;
}

RoomsConformance::Peer& RoomsConformance::PeerInRoom(const std::string& nickname, const std::string& room,
                                                     RoomOptions options) {
  Peer& peer = ConnectedPeer(nickname);
  EXPECT_TRUE(peer->JoinOrCreateRoom(room, options));
  Pump();
  EXPECT_TRUE(peer->inRoom()) << nickname << " did not get into " << room;
  // Only the new peer's log is emptied. Peers already in the room keep the line about its arrival
  // until ClearLogs or their own Take.
  peer.log->Take();
  return peer;
}

void RoomsConformance::Pump(int rounds) {
  for (int i = 0; i < rounds; ++i) {
    // The backend goes first because Service only dispatches what has arrived. Anything a callback
    // sends in turn waits for the next round.
    backend_->ServiceServer();
    for (auto& peer : peers_) peer->client->Service();
  }
}

void RoomsConformance::ClearLogs() {
  for (auto& peer : peers_) peer->log->Take();
}

}  // namespace vel::testing_rooms
