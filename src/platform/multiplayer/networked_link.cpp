/*
 * Runs the client side of a rooms session: HTTP requests obtain a seat, the seat opens a lobby or
 * room WebSocket, and what arrives is decoded into events for the inbox given to Open. Requests
 * enter through Send, which does nothing before Open. Progress depends on regular calls to Poll,
 * which runs the event loop, drains both sockets and then checks for silence. generation_ rises
 * whenever a session ends, so late answers to its requests are ignored. Close ends a session
 * without an event, while Lost also reports a DisconnectedEvent.
 */
#include "platform/multiplayer/networked_link.h"

#include <algorithm>

#include "platform/multiplayer/rooms_log.h"
#include "platform/multiplayer/rooms_wire.h"

namespace vel::rooms_internal {

using namespace rooms_protocol;
using nlohmann::json;

namespace {

std::string OneByte(std::uint8_t b) { return std::string(1, static_cast<char>(b)); }

}  // namespace

NetworkedLink::NetworkedLink(NetworkedRoomsOptions options) : options_(std::move(options)) {}

NetworkedLink::~NetworkedLink() { Close(); }

// Ends any earlier session before switching inboxes. No connection is made yet; the first request
// goes out when a Hello is sent.
bool NetworkedLink::Open(std::shared_ptr<Inbox> inbox) {
  Close();
  inbox_ = std::move(inbox);
  open_ = true;
  return true;
}

void NetworkedLink::Push(ServerEvent event) {
  // Events are only queued, so no receiver runs in the middle of a handler here. Before the first
  // Open there is no inbox and the event is dropped.
  if (inbox_) inbox_->push_back(Delivery{std::move(event), false});
}

void NetworkedLink::Close() {
  // Must precede the Poll below, which can run the handlers of finished HTTP requests. They
  // compare generations and return without touching the state that has just been reset.
  ++generation_;
  open_ = false;
  joinMode_.reset();
  pendingRequests_ = 0;
  // A room member leaves with a close frame, so the others hear of it at once.
  for (Connection* c : {&lobby_, &room_}) {
    if (c->socket) c->socket->Close(rooms_wire::kCloseConsented);
    *c = Connection{};
  }
  // Gives the queued close frames a chance to go out now, since the caller may not poll again, as
  // in the destructor.
  loop_.Poll();
}

// Ends the session from this side's handlers after a failure. Unlike Close it aborts the sockets
// without a close frame and does not poll, as it is itself reached from inside loop_.Poll() or
// Drain.
void NetworkedLink::Lost(DisconnectCause cause) {
  for (Connection* c : {&lobby_, &room_}) {
    if (c->socket) c->socket->Abort();
    *c = Connection{};
  }
  Push(DisconnectedEvent{cause});
  ++generation_;
  open_ = false;
  joinMode_.reset();
  pendingRequests_ = 0;
}

void NetworkedLink::Send(ClientMessage message) {
  if (!open_) return;
  if (auto* m = std::get_if<rooms_protocol::Hello>(&message)) return Hello(*m);
  if (std::holds_alternative<Goodbye>(message)) return Close();
  if (std::holds_alternative<JoinLobbyRequest>(message)) return JoinLobby();
  if (auto* m = std::get_if<JoinRequest>(&message)) return Join(*m);
  if (std::holds_alternative<LeaveRoomRequest>(message)) return LeaveRoom();
  auto request = rooms_wire::EncodeRoomRequest(message);
  // Anything that is not a session request belongs to a joined room. Before the "joined" message
  // arrives, or without a room, it is dropped silently.
  if (!request || !room_.socket || !room_.joined) return;
  room_.socket->Send(rooms_wire::FrameRoomMessage(*request));
  // Ordinary traffic also counts as a sign of life, so it postpones the next heartbeat.
  room_.lastSent = Clock::now();
}

// Posts to the current server_ and calls `done` with the JSON object of a 200 answer, or with
// nothing for a transport failure, another status or a body that is not an object. `done` is
// skipped altogether when the session has ended in between.
void NetworkedLink::PostJson(const std::string& target, json body,
                             std::function<void(const std::optional<json>&)> done) {
  ++pendingRequests_;
  const std::uint64_t generation = generation_;
  loop_.PostJson(server_, target, body.dump(), options_.timeout,
                 [this, generation, done = std::move(done)](net_io::HttpResult result) {
                   // The counter is left alone here because Close and Lost already set it to zero;
                   // lowering it would corrupt the count of a newer session.
                   if (generation != generation_) return;  // the session ended meanwhile
                   --pendingRequests_;
                   std::optional<json> answer;
                   if (result.ok && result.status == 200) {
                     // With exceptions turned off, a syntax error yields a discarded value, which
                     // the next line turns into no answer.
                     answer = json::parse(result.body, nullptr, false);
                     if (answer->is_discarded() || !answer->is_object()) answer.reset();
                   }
                   if (!answer) {
                     RoomsLog(LogLevel::Warning, "rooms server request " +
                                                     std::string(result.ok ? "answered " : "failed: ") +
                                                     (result.ok ? std::to_string(result.status) : result.error));
                   }
                   done(answer);
                 });
}

// --- connecting ---------------------------------------------------------------------

void NetworkedLink::Hello(const rooms_protocol::Hello& m) {
  if (m.region.empty()) return PingRegions(m);
  auto region = std::find_if(options_.regions.begin(), options_.regions.end(),
                             [&](const RoomsServerRegion& r) { return r.code == m.region; });
  // An unknown region code and an address that does not parse both end the session as
  // InvalidRegion, before any request is sent.
  auto address = region == options_.regions.end() ? std::nullopt : net_io::ParseAddress(region->address);
  if (!address) return Lost(DisconnectCause::InvalidRegion);
  server_ = *address;
  cluster_ = rooms_wire::ClusterJson(m.appId, m.appVersion, m.region);
  PostJson("/veldarra/hello", {{"cluster", cluster_}, {"userId", m.userId}},
           [this, region = m.region](const std::optional<json>& answer) {
             if (!answer || !answer->value("ok", false)) return Lost(DisconnectCause::ConnectFailed);
             userId_ = answer->value("userId", "");
             Push(ConnectedEvent{});
             Push(ConnectedToMasterEvent{region, userId_});
           });
}

// Without a fixed region: every region's server is asked once, and the one that
// answers first after the others is... the one with the shortest round trip.
void NetworkedLink::PingRegions(const rooms_protocol::Hello& m) {
  struct Pings {
    std::size_t waiting = 0;
    std::vector<RegionPing> answered;
    std::string userId;
  };
  // Shared by all the answer handlers, which outlive this call. They run only while the loop is
  // polled, so `waiting` has its full count before the first one lowers it.
  auto pings = std::make_shared<Pings>();
  const auto started = Clock::now();
  for (const RoomsServerRegion& region : options_.regions) {
    auto address = net_io::ParseAddress(region.address);
    if (!address) continue;
    // PostJson sends to server_, so it is pointed at each region in turn. The last handler sets it
    // again to the chosen region.
    server_ = *address;
    ++pings->waiting;
    PostJson("/veldarra/hello",
             {{"cluster", rooms_wire::ClusterJson(m.appId, m.appVersion, region.code)}, {"userId", m.userId}},
             [this, pings, started, code = region.code, address = *address, m](const std::optional<json>& answer) {
               if (answer && answer->value("ok", false)) {
                 const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
                 pings->answered.push_back(RegionPing{code, static_cast<int>(ms.count())});
                 pings->userId = answer->value("userId", "");
               }
               // The choice waits for the slowest region, or for its request to fail. With eu
               // answering after 40 ms and us after 120 ms, eu is chosen, but only once us has
               // answered too. A failed region just lowers the count.
               if (--pings->waiting > 0) return;
               if (pings->answered.empty()) return Lost(DisconnectCause::ConnectFailed);
               const RegionPing best =
                   *std::min_element(pings->answered.begin(), pings->answered.end(),
                                     [](const RegionPing& a, const RegionPing& b) { return a.pingMs < b.pingMs; });
               auto chosen = std::find_if(options_.regions.begin(), options_.regions.end(),
                                          [&](const RoomsServerRegion& r) { return r.code == best.code; });
               server_ = *net_io::ParseAddress(chosen->address);
               cluster_ = rooms_wire::ClusterJson(m.appId, m.appVersion, best.code);
               userId_ = m.userId.empty() ? pings->userId : m.userId;
               Push(ConnectedEvent{});
               if (m.wantRegionList) Push(RegionListEvent{pings->answered});
               Push(ConnectedToMasterEvent{best.code, userId_});
             });
  }
  // No region had a usable address, so no handler will ever run to report the outcome.
  if (pings->waiting == 0) Lost(DisconnectCause::InvalidRegion);
}

// --- lobby and rooms ----------------------------------------------------------------------

void NetworkedLink::JoinLobby() {
  PostJson("/veldarra/lobby", {{"cluster", cluster_}}, [this](const std::optional<json>& answer) {
    if (!answer || !answer->value("ok", false)) return Lost(DisconnectCause::ConnectFailed);
    Connect(Which::Lobby, *answer);
  });
}

// Failure has two levels: no usable answer ends the whole session, while a refusal by the server
// only reports JoinFailedEvent and keeps the session open for another attempt. joinMode_ stays set
// after a successful answer because the room socket can still fail the join, and HandleFrame needs
// the mode to report it.
void NetworkedLink::Join(const JoinRequest& m) {
  joinMode_ = m.mode;
  PostJson("/veldarra/join", rooms_wire::JoinJson(m, cluster_, userId_),
           [this, mode = m.mode](const std::optional<json>& answer) {
             if (!answer) return Lost(DisconnectCause::ConnectFailed);
             if (!answer->value("ok", false)) {
               joinMode_.reset();
               return Push(JoinFailedEvent{mode, rooms_wire::ErrorFromName(answer->value("code", "")),
                                           answer->value("message", "")});
             }
             Connect(Which::Room, *answer);
           });
}

// Turns a seat into a WebSocket, replacing any connection in that slot. Process "p1", room "r7"
// and session "s3" give the path "/p1/r7?sessionId=s3". If the seat's address does not parse, the
// socket goes to server_.
void NetworkedLink::Connect(Which which, const json& seat) {
  const std::string sessionId = seat.value("sessionId", "");
  const std::string roomId = seat.value("roomId", "");
  const std::string processId = seat.value("processId", "");
  // Several server processes: the seat names the one holding the room.
  auto address = net_io::ParseAddress(seat.value("address", ""));
  Connection& c = Of(which);
  if (c.socket) c.socket->Abort();
  c = Connection{};
  c.socket = loop_.OpenWebSocket(address.value_or(server_), "/" + processId + "/" + roomId + "?sessionId=" + sessionId,
                                 options_.timeout);
  c.lastHeard = c.lastSent = Clock::now();
}

void NetworkedLink::LeaveRoom() {
  if (!room_.socket) return;
  // The room is not left yet: LeftRoomEvent follows when the server closes the socket with the
  // consented code. Until then busy() stays true.
  room_.leaving = true;
  room_.socket->Send(OneByte(rooms_wire::kLeaveRoom));
}

// --- the lobby's room list ---------------------------------------------------------------

namespace {

// Reads one room from the lobby's data, or nothing when it has no metadata object or no name. A
// missing or non-integer client count becomes 0, which keeps the room out of the published list.
std::optional<RoomInfo> ListedRoom(const json& listing) {
  if (!listing.is_object() || !listing.contains("metadata") || !listing["metadata"].is_object()) return std::nullopt;
  const json& meta = listing["metadata"];
  if (!meta.contains("name") || !meta["name"].is_string()) return std::nullopt;
  const int clients =
      listing.contains("clients") && listing["clients"].is_number_integer() ? listing["clients"].get<int>() : 0;
  return RoomInfo{meta["name"].get<std::string>(), clients, meta.value("maxPlayers", 0), meta.value("isOpen", true),
                  meta.value("isVisible", true),   false};
}

}  // namespace

// The server's lobby sends the whole list once, then one room at a time; the
// client gets a full list after each change, rooms gone since the last one
// marked removed. A room appears once it has a member.
void NetworkedLink::LobbyUpdate(const rooms_wire::RoomMessage& message) {
  const json& body = message.body;
  if (message.type == "rooms") {
    // Only the first full list of a connection is accepted; it also marks the lobby as joined.
    if (lobby_.joined || !body.is_array()) return;
    lobby_.joined = true;
    lobbyRooms_.clear();
    lobbyListed_.clear();
    for (const json& listing : body) {
      if (auto info = ListedRoom(listing); info && listing.contains("roomId") && listing["roomId"].is_string())
        lobbyRooms_[listing["roomId"].get<std::string>()] = *info;
    }
    Push(JoinedLobbyEvent{});
  } else if (message.type == "+" && body.is_array() && body.size() == 2 && body[0].is_string()) {
    // Adds a room or replaces its entry. If the new data cannot be read, the previous entry stays.
    if (auto info = ListedRoom(body[1])) lobbyRooms_[body[0].get<std::string>()] = *info;
  } else if (message.type == "-" && body.is_string()) {
    lobbyRooms_.erase(body.get<std::string>());
  } else {
    return;
  }
  // Rooms are stored by server identifier but published by name, so two rooms sharing a name show
  // up as one. The map also sorts the names, which lets the comparison with lobbyListed_ below
  // work element by element.
  std::map<std::string, RoomInfo> byName;
  for (const auto& [id, info] : lobbyRooms_) {
    if (info.isVisible && info.playerCount > 0) byName[info.name] = info;
  }
  RoomListEvent list;
  std::vector<std::string> names;
  for (const auto& [name, info] : byName) {
    list.rooms.push_back(info);
    names.push_back(name);
  }
  for (const std::string& name : lobbyListed_) {
    // A vanished room is reported once. If A and B were listed and B goes, this list holds A and a
    // removed B; lobbyListed_ then becomes just A, so the next list does not mention B.
    if (!byName.contains(name)) list.rooms.push_back(RoomInfo{name, 0, 0, false, false, true});
  }
  const bool first = message.type == "rooms";
  const bool same = names == lobbyListed_ && std::all_of(list.rooms.begin(), list.rooms.end(), [&](const RoomInfo& r) {
                      auto it = lobbyLast_.find(r.name);
                      return it != lobbyLast_.end() && it->second.playerCount == r.playerCount &&
                             it->second.maxPlayers == r.maxPlayers && it->second.isOpen == r.isOpen;
                    });
  // The first list goes out even when empty. Later ones are skipped if names, player counts,
  // limits and open flags are unchanged.
  if (!first && same) return;
  lobbyListed_ = std::move(names);
  lobbyLast_ = std::move(byName);
  Push(std::move(list));
}

// What a member of a networked room sees of the others, for the log.
void NetworkedLink::LogRoomEvent(const ServerEvent& event) {
  std::string line;
  if (auto* e = std::get_if<PlayerEnteredEvent>(&event))
    line = "player " + std::to_string(e->player.actorNumber) + " entered";
  if (auto* e = std::get_if<PlayerLeftEvent>(&event)) line = "player " + std::to_string(e->actor) + " left";
  if (auto* e = std::get_if<MasterSwitchedEvent>(&event))
    line = "player " + std::to_string(e->actor) + " is the master";
  if (auto* e = std::get_if<RemoteCallEvent>(&event)) {
    // Once per sender and method: calls can come many times a second.
    if (!loggedCalls_.insert({e->call.info.senderActor, e->call.method}).second) return;
    line = "remote call " + e->call.method + " from player " + std::to_string(e->call.info.senderActor);
  }
  if (auto* e = std::get_if<InstantiateEvent>(&event))
    line = "\"" + e->object.templateName + "\" created by player " + std::to_string(e->object.ownerActor);
  if (!line.empty()) RoomsLog(LogLevel::Info, "[Rooms] " + line);
}

// --- what arrives -----------------------------------------------------------------------

void NetworkedLink::Poll() {
  // The loop runs first so that the sockets have events to drain, and Beat comes last so that
  // messages already waiting refresh lastHeard before silence is judged. After a long frame, this
  // order prevents a false timeout.
  loop_.Poll();
  Drain(Which::Lobby);
  Drain(Which::Room);
  Beat();
}

void NetworkedLink::Drain(Which which) {
  const std::uint64_t generation = generation_;
  // Handling an event can clear the slot or end the session, so both are checked again before each
  // further event.
  while (Of(which).socket && generation == generation_) {
    Connection& c = Of(which);
    auto event = c.socket->Next();
    if (!event) break;
    switch (event->kind) {
      case net_io::WebSocket::Event::Kind::Opened: break;
      case net_io::WebSocket::Event::Kind::Message:
        c.lastHeard = Clock::now();
        HandleFrame(which, event->data);
        break;
      case net_io::WebSocket::Event::Kind::Closed: HandleClosed(which, *event); break;
    }
  }
}

void NetworkedLink::HandleFrame(Which which, const std::string& frame) {
  Connection& c = Of(which);
  if (frame.empty()) return;
  switch (static_cast<std::uint8_t>(frame[0])) {
    case rooms_wire::kJoinRoom:
      // The seat is taken: confirm, and the server sends what waited for us.
      c.socket->Send(OneByte(rooms_wire::kJoinRoom));
      return;
    case rooms_wire::kError:
      c.errorSeen = true;
      RoomsLog(LogLevel::Warning, "rooms server error: " + rooms_wire::ParseErrorMessage(frame));
      // An error before the room state arrives means the join failed, and it is reported as
      // RoomNotFound whatever the text says. Clearing joinMode_ prevents a second report, and
      // errorSeen lets HandleClosed pass over the close that follows.
      if (which == Which::Room && !c.joined && joinMode_) {
        Push(JoinFailedEvent{*joinMode_, RoomsError::RoomNotFound, rooms_wire::ParseErrorMessage(frame)});
        joinMode_.reset();
      }
      return;
    case rooms_wire::kRoomData: break;
    default: return;
  }
  auto message = rooms_wire::ParseRoomMessage(frame);
  if (!message) {
    RoomsLog(LogLevel::Warning, "malformed message from the rooms server dropped");
    return;
  }
  // A heartbeat needs no handling, as Drain has already updated lastHeard.
  if (message->type == "hb") return;
  if (message->type == "sync") {
    // Taking the maximum means a late answer cannot move the count back: after n=2, an n=1 changes
    // nothing.
    if (message->body.is_object()) c.syncSeen = std::max(c.syncSeen, message->body.value("n", 0));
    return;
  }
  if (which == Which::Lobby) return LobbyUpdate(*message);
  if (message->type == "joined") {
    auto events = rooms_wire::ParseJoined(message->body);
    if (!events) return RoomsLog(LogLevel::Warning, "malformed room state from the rooms server dropped");
    c.joined = true;
    joinMode_.reset();
    // The once-per-sender logging starts anew with each room, where the same actor numbers can
    // mean other players.
    loggedCalls_.clear();
    // Refers into the event list, so the log line has to be written before the loop below moves
    // the events out.
    const auto& joined = std::get<JoinedRoomEvent>(events->front());
    RoomsLog(LogLevel::Info, "[Rooms] in room \"" + joined.room.name + "\" as player " +
                                 std::to_string(joined.localActor) + " of " +
                                 std::to_string(joined.room.players.size()) + ", master " +
                                 std::to_string(joined.room.masterClientActor));
    // In a room the lobby's lists stop.
    if (lobby_.socket) lobby_.socket->Close(rooms_wire::kCloseConsented);
    // Emptying the slot also keeps the socket's Closed event from being drained; HandleClosed
    // would take a lobby close for a lost session.
    lobby_ = Connection{};
    for (ServerEvent& e : *events) Push(std::move(e));
    return;
  }
  if (auto event = rooms_wire::ParseRoomEvent(*message)) {
    LogRoomEvent(*event);
    Push(std::move(*event));
  } else {
    RoomsLog(LogLevel::Warning, "unknown message \"" + message->type + "\" from the rooms server dropped");
  }
}

void NetworkedLink::HandleClosed(Which which, const net_io::WebSocket::Event& event) {
  // The slot is emptied first, so a following Lost aborts only the other connection.
  Connection closed = std::move(Of(which));
  Of(which) = Connection{};
  if (which == Which::Room && closed.leaving && event.closeCode == rooms_wire::kCloseConsented) {
    return Push(LeftRoomEvent{});
  }
  // The session stays open after a failed join, so another room can be tried.
  if (which == Which::Room && !closed.joined && closed.errorSeen) return;  // a failed join, reported already
  RoomsLog(LogLevel::Warning,
           std::string("rooms server connection ended (") + std::to_string(event.closeCode) + ", " + event.data + ")");
  // A connection that broke without a close code before joining never really worked, so it counts
  // as ConnectFailed. In the remaining cases the cause comes from the close code, which includes a
  // requested leave that ended with a different code.
  if (!closed.joined && event.closeCode == 0) return Lost(DisconnectCause::ConnectFailed);
  Lost(rooms_wire::CauseOfClose(event.closeCode));
}

void NetworkedLink::Beat() {
  const auto now = Clock::now();
  for (Which which : {Which::Lobby, Which::Room}) {
    Connection& c = Of(which);
    if (!c.socket || !c.joined) continue;
    // Silence is judged only after joining. Before that, the timeout passed to OpenWebSocket
    // applies.
    if (now - c.lastHeard > options_.timeout) {
      RoomsLog(LogLevel::Warning, "the rooms server has been silent too long");
      return Lost(DisconnectCause::ClientTimeout);
    }
    // Sent only when nothing else was lately. With a heartbeat of 5 s and a room message 3 s ago,
    // the next one is due in 2 s.
    if (!silent_ && now - c.lastSent >= options_.heartbeat) {
      c.socket->Send(rooms_wire::FrameRoomMessage({"hb", nullptr}));
      c.lastSent = now;
    }
  }
}

// --- waiting on the network -----------------------------------------------------------------

bool NetworkedLink::busy() const {
  // True while something is still expected from the server: an HTTP answer, the join of an open
  // socket, the end of a leave, or the answer to a round trip.
  if (pendingRequests_ > 0) return true;
  for (const Connection* c : {&lobby_, &room_}) {
    if (!c->socket) continue;
    if (!c->joined || c->leaving) return true;
    if (!silent_ && c->syncSeen < c->syncWanted) return true;
  }
  return false;
}

void NetworkedLink::StartRoundTrips() {
  if (silent_) return;
  for (Connection* c : {&lobby_, &room_}) {
    if (!c->socket || !c->joined || c->leaving) continue;
    // Numbers each round trip so that busy() can tell when it is back. Two calls in a row send n=1
    // and n=2, and the answer to 2 settles both, since syncSeen then equals syncWanted.
    ++c->syncWanted;
    c->socket->Send(rooms_wire::FrameRoomMessage({"sync", {{"n", c->syncWanted}}}));
    c->lastSent = Clock::now();
  }
}

}  // namespace vel::rooms_internal
