/*
 * Turns the game's calls into checked requests on a link, and the events that come back into state
 * changes and callbacks. A request tests its arguments and the client's state, then goes out
 * through Send; outcomes this client can settle itself are queued with Post in the inbox that the
 * link also receives. Callbacks run from Service, which polls the link and dispatches the inbox,
 * so the owner has to keep calling it. Offline mode sends nothing and answers with posted events,
 * so its callbacks arrive by the same route.
 */
#include "platform/multiplayer/session_rooms_client.h"

#include "platform/multiplayer/rooms_limits.h"
#include "platform/multiplayer/rooms_link.h"
#include "platform/multiplayer/rooms_log.h"

namespace vel {

using namespace rooms_protocol;
using rooms_internal::Delivery;
using rooms_internal::Inbox;
using rooms_internal::LogLevel;
using rooms_internal::RoomsLog;

namespace {

// Returning false lets a caller write a refusal as one return statement. Callers refuse before
// they change or send anything, so a refused call leaves the client as it was.
bool Refuse(std::string_view operation, std::string_view why) {
  RoomsLog(LogLevel::Warning, std::string(operation) + " refused: " + std::string(why));
  return false;
}

// A random join brings no name, so offline it enters a room called this; a named join keeps the
// name it was given.
constexpr const char* kOfflineRandomRoom = "OfflineRoom";

}  // namespace

SessionRoomsClient::SessionRoomsClient(std::unique_ptr<rooms_internal::RoomsLink> link)
    : link_(std::move(link)), inbox_(std::make_shared<Inbox>()) {}

SessionRoomsClient::~SessionRoomsClient() {
  // The goodbye has to precede Close, because Send drops messages once the link is not open.
  if (link_->open()) Send(Goodbye{});
  link_->Close();
}

// A message for a link that is not open is dropped with no log line and no result, so callers
// cannot learn from here whether it went out.
void SessionRoomsClient::Send(ClientMessage message) {
  if (link_->open()) link_->Send(std::move(message));
}

void SessionRoomsClient::SendAllOutgoingCommands() { link_->Flush(); }

void SessionRoomsClient::Post(ServerEvent event) { inbox_->push_back(Delivery{std::move(event), true}); }

// Swaps in a new queue instead of clearing the old one: a link opened earlier was given the old
// queue, and Service no longer reads that. The higher generation tells a Service loop already
// running to abandon the rest of its batch.
void SessionRoomsClient::FreshInbox() {
  inbox_ = std::make_shared<Inbox>();
  ++generation_;
}

// Posts no event and leaves the inbox alone; callers do both. They must read room_ beforehand if
// they need to know whether a room was left. Nickname, properties, user id and regions survive for
// the next session.
void SessionRoomsClient::ResetSession() {
  link_->Close();
  sessionOpen_ = false;
  state_ = ClientState::Disconnected;
  room_.reset();
  localActor_ = -1;
  cachedRoomList_.clear();
}

// --- connection ----------------------------------------------------------------

bool SessionRoomsClient::ConnectUsingSettings(const ConnectSettings& settings) {
  constexpr const char* op = "ConnectUsingSettings";
  if (offline_) return Refuse(op, "offline mode is on");
  if (state_ != ClientState::Disconnected) return Refuse(op, "already connected or connecting");
  FreshInbox();
  // A link that fails to open still yields true: the attempt was accepted, and its failure arrives
  // as OnDisconnected from the next Service. state_ is still Disconnected, so another attempt is
  // allowed at once.
  if (!link_->Open(inbox_)) {
    Post(DisconnectedEvent{DisconnectCause::ConnectFailed});
    return true;
  }
  // A gameVersion_ that is set wins over the settings: with "2.1" there and "2.0" in appVersion,
  // the hello carries "2.1".
  const std::string& version = gameVersion_.empty() ? settings.appVersion : gameVersion_;
  // The list is asked for just when a name server is used and no region is fixed; a fixed region
  // leaves nothing to choose.
  const bool wantRegionList = settings.useNameServer && settings.fixedRegion.empty();
  Send(Hello{settings.appId, version, settings.fixedRegion, settings.userId, nickname_, wantRegionList});
  state_ = settings.useNameServer ? ClientState::ConnectingToNameServer : ClientState::ConnectingToMaster;
  return true;
}

bool SessionRoomsClient::Disconnect() {
  if (offline_) {
    SetOfflineMode(false);
    return true;
  }
  if (state_ == ClientState::Disconnected) return Refuse("Disconnect", "not connected");
  Send(Goodbye{});
  // Read before ResetSession empties room_. Testing room_ instead of inRoom() means that a client
  // still in the Leaving state also gets its LeftRoomEvent.
  const bool wasInRoom = room_.has_value();
  ResetSession();
  // Must come before the two posts, which would otherwise be thrown away with the old inbox. When
  // called from a callback, the notices wait for the next Service.
  FreshInbox();
  if (wasInRoom) Post(LeftRoomEvent{});
  Post(DisconnectedEvent{DisconnectCause::ClientRequest});
  return true;
}

bool SessionRoomsClient::JoinLobby() {
  constexpr const char* op = "JoinLobby";
  if (offline_) return Refuse(op, "offline mode has no lobby");
  if (state_ != ClientState::ConnectedToMaster)
    return Refuse(op, std::string("state is ") + std::string(ClientStateName(state_)));
  state_ = ClientState::JoiningLobby;
  Send(JoinLobbyRequest{});
  return true;
}

void SessionRoomsClient::SetOfflineMode(bool on) {
  if (on == offline_) return;
  if (on) {
    // offline_ must still be false here: Disconnect then ends the networked session, whereas with
    // offline_ set it would turn around and switch offline mode off. Its notices are queued first,
    // so OnDisconnected precedes OnConnectedToMaster.
    if (state_ != ClientState::Disconnected) Disconnect();
    offline_ = true;
    state_ = ClientState::ConnectedToMaster;
    Post(ConnectedToMasterEvent{});
    return;
  }
  const bool wasInRoom = room_.has_value();
  offline_ = false;
  ResetSession();
  if (wasInRoom) Post(LeftRoomEvent{});
  Post(DisconnectedEvent{DisconnectCause::ClientRequest});
}

bool SessionRoomsClient::isConnectedAndReady() const {
  return state_ == ClientState::ConnectedToMaster || state_ == ClientState::InLobby || state_ == ClientState::InRoom;
}

// --- matchmaking ---------------------------------------------------------------

bool SessionRoomsClient::StartJoin(JoinMode mode, std::string_view name, const RoomOptions& options, const char* op) {
  // JoinRandom passes an empty name, so the name check is skipped for it. JoinRoom and
  // JoinRandomRoom pass default options, which still go through the check below.
  if (mode != JoinMode::JoinRandom) {
    if (auto error = rooms_limits::CheckRoomName(name)) return Refuse(op, error->message);
  }
  if (auto error = rooms_limits::CheckRoomOptions(options.maxPlayers)) return Refuse(op, error->message);
  if (offline_) {
    // Offline, ConnectedToMaster means "not in a room", since entering the offline room moves the
    // state to InRoom and leaving it moves the state back.
    if (state_ != ClientState::ConnectedToMaster) return Refuse(op, "already in the offline room");
    EnterOfflineRoom(mode == JoinMode::JoinRandom ? std::string(kOfflineRandomRoom) : std::string(name), options);
    return true;
  }
  if (state_ != ClientState::ConnectedToMaster && state_ != ClientState::InLobby) {
    return Refuse(op, std::string("not ready to join a room (state is ") + std::string(ClientStateName(state_)) + ")");
  }
  // Has to be noted before state_ is overwritten. If the join fails, JoinFailedEvent uses it to
  // put the client back in the lobby or on the master.
  joiningFromLobby_ = state_ == ClientState::InLobby;
  state_ = ClientState::Joining;
  Send(JoinRequest{mode, std::string(name), options, nickname_, properties_});
  return true;
}

bool SessionRoomsClient::CreateRoom(std::string_view name, const RoomOptions& options) {
  return StartJoin(JoinMode::Create, name, options, "CreateRoom");
}

bool SessionRoomsClient::JoinRoom(std::string_view name) { return StartJoin(JoinMode::Join, name, {}, "JoinRoom"); }

bool SessionRoomsClient::JoinRandomRoom() { return StartJoin(JoinMode::JoinRandom, {}, {}, "JoinRandomRoom"); }

bool SessionRoomsClient::JoinOrCreateRoom(std::string_view name, const RoomOptions& options) {
  return StartJoin(JoinMode::JoinOrCreate, name, options, "JoinOrCreateRoom");
}

// Builds a room with this client as actor 1, its sole player and master. State is complete before
// the event is posted, so queries made right after the call already see the room.
void SessionRoomsClient::EnterOfflineRoom(std::string name, const RoomOptions& options) {
  Room room{std::move(name), {}, 1, options.maxPlayers, options.isOpen, options.isVisible};
  room.players[1] = Player{1, nickname_, userId_, properties_, true, true};
  // room_ takes a copy, as the event below moves the local variable away.
  room_ = room;
  localActor_ = 1;
  nextViewIndex_ = 1;
  state_ = ClientState::InRoom;
  // The last argument marks the room as created, so offline even JoinRoom leads to OnCreatedRoom
  // and then OnJoinedRoom.
  Post(JoinedRoomEvent{std::move(room), 1, true});
}

bool SessionRoomsClient::LeaveRoom() {
  if (!inRoom()) return Refuse("LeaveRoom", "not in a room");
  if (offline_) {
    room_.reset();
    localActor_ = -1;
    state_ = ClientState::ConnectedToMaster;
    Post(LeftRoomEvent{});
    Post(ConnectedToMasterEvent{});
    return true;
  }
  // room_ stays filled until the server's LeftRoomEvent arrives, but inRoom() is false from here
  // on, so a second LeaveRoom or an Rpc is refused meanwhile.
  state_ = ClientState::Leaving;
  Send(LeaveRoomRequest{});
  return true;
}

// --- the local player ------------------------------------------------------------

bool SessionRoomsClient::SetNickname(std::string_view nickname) {
  if (auto error = rooms_limits::CheckNickname(nickname)) return Refuse("SetNickname", error->message);
  nickname_ = std::string(nickname);
  // Outside a room, storing the name is enough: the next Hello or JoinRequest carries it. Inside
  // one, the room's own copy of the player must change too, or localPlayer() would return the old
  // name.
  if (inRoom()) {
    room_->players[localActor_].nickname = nickname_;
    if (!offline_) Send(SetNicknameRequest{nickname_});
  }
  return true;
}

bool SessionRoomsClient::SetCustomProperties(const Properties& changes) {
  if (auto error = rooms_limits::CheckProperties(changes)) return Refuse("SetCustomProperties", error->message);
  // The changes go into two places: properties_, which is kept for later rooms, and the player
  // entry of the current room. Offline no server reports the change, so the event that leads to
  // OnPlayerPropertiesUpdate is posted here.
  MergeProperties(properties_, changes);
  if (inRoom()) {
    MergeProperties(room_->players[localActor_].properties, changes);
    if (offline_) {
      Post(PropertiesChangedEvent{localActor_, changes});
    } else {
      Send(SetPropertiesRequest{localActor_, changes});
    }
  }
  return true;
}

// What was set while the join was under way went out with neither the join nor
// a property message; send the difference now so nothing set is lost.
void SessionRoomsClient::SyncLocalPlayerAfterJoin() {
  Player& me = room_->players[localActor_];
  me.isLocal = true;
  // Holds what turns the room's view into properties_. If the room has {a:1, b:2} and properties_
  // is {a:1, c:3}, the result is c:3 from the first loop and b as std::monostate from the second;
  // a is equal and stays out.
  Properties difference;
  for (const auto& [key, value] : properties_) {
    auto it = me.properties.find(key);
    if (it == me.properties.end() || it->second != value) difference[key] = value;
  }
  for (const auto& [key, value] : me.properties) {
    if (!properties_.contains(key)) difference[key] = std::monostate{};
  }
  // Assigned after both loops, since they compare against the room's older values.
  me.properties = properties_;
  if (!difference.empty()) Send(SetPropertiesRequest{localActor_, std::move(difference)});
  if (me.nickname != nickname_) {
    me.nickname = nickname_;
    Send(SetNicknameRequest{nickname_});
  }
}

// --- remote calls ------------------------------------------------------------------

bool SessionRoomsClient::Rpc(int viewId, std::string_view method, RpcTarget target, RpcArgs args) {
  constexpr const char* op = "Rpc";
  if (!inRoom()) return Refuse(op, "not in a room");
  if (viewId == 0) return Refuse(op, "the view is not networked (view id 0)");
  if (auto error = rooms_limits::CheckName("method name", method)) return Refuse(op, error->message);
  if (auto error = rooms_limits::CheckArgs(args)) return Refuse(op, error->message);
  RemoteCall call{viewId, std::string(method), std::move(args), RpcInfo{localActor_}};
  // Alone in the room, this client is the receiver for any target except Others, which has no
  // receiver here and still counts as success.
  if (offline_) {
    if (target != RpcTarget::Others) Post(RemoteCallEvent{std::move(call)});
    return true;
  }
  // With All, the local call is queued at once instead of waiting for the server, and it runs in
  // the next Service, not inside Rpc. The event takes a copy because the request below moves the
  // call. Other targets are left to the server.
  if (target == RpcTarget::All) Post(RemoteCallEvent{call});
  Send(RpcRequest{std::move(call), target, std::nullopt});
  return true;
}

bool SessionRoomsClient::RpcToPlayer(int viewId, std::string_view method, int targetActor, RpcArgs args) {
  constexpr const char* op = "RpcToPlayer";
  if (!inRoom()) return Refuse(op, "not in a room");
  if (viewId == 0) return Refuse(op, "the view is not networked (view id 0)");
  if (auto error = rooms_limits::CheckName("method name", method)) return Refuse(op, error->message);
  if (auto error = rooms_limits::CheckArgs(args)) return Refuse(op, error->message);
  if (!room_->players.contains(targetActor))
    return Refuse(op, "no player " + std::to_string(targetActor) + " in the room");
  RemoteCall call{viewId, std::string(method), std::move(args), RpcInfo{localActor_}};
  // A call to oneself skips the server. That also covers offline mode, where actor 1 is the one
  // player the check above accepts.
  if (targetActor == localActor_) {
    Post(RemoteCallEvent{std::move(call)});
  } else {
    // The actor number in the last field is what singles out the receiver; Rpc leaves that field
    // empty.
    Send(RpcRequest{std::move(call), RpcTarget::All, targetActor});
  }
  return true;
}

// --- networked objects ---------------------------------------------------------------

std::optional<int> SessionRoomsClient::InstantiateNetworked(std::string_view templateName, NetVector3 position,
                                                            NetQuaternion rotation, RpcArgs data) {
  constexpr const char* op = "InstantiateNetworked";
  // Failures here are logged as errors, not warnings, and give an empty result because there is no
  // id to return.
  auto fail = [&](std::string_view why) -> std::optional<int> {
    RoomsLog(LogLevel::Error,
             std::string(op) + " of \"" + std::string(templateName) + "\" failed: " + std::string(why));
    return std::nullopt;
  };
  if (!inRoom()) return fail("not in a room");
  if (auto error = rooms_limits::CheckName("template name", templateName)) return fail(error->message);
  if (auto error = rooms_limits::CheckArgs(data)) return fail(error->message);
  // The index runs from 1 to kViewIdsPerActor - 1. One step further and the id would fall into the
  // next actor's range. Destroying an object does not give its index back.
  if (nextViewIndex_ >= kViewIdsPerActor) return fail("this player has used all its view ids in this room");
  // Ids are unique without asking the server, as each actor numbers its own block: actor 3's first
  // two objects get 3 * kViewIdsPerActor + 1 and + 2. The index advances after all checks, so a
  // failed call uses up no id.
  const int viewId = localActor_ * kViewIdsPerActor + nextViewIndex_++;
  if (!offline_) {
    Send(InstantiateRequest{
        NetworkInstantiation{std::string(templateName), position, rotation, viewId, localActor_, std::move(data)}});
  }
  return viewId;
}

bool SessionRoomsClient::DestroyNetworked(int viewId) {
  constexpr const char* op = "DestroyNetworked";
  if (!inRoom()) return Refuse(op, "not in a room");
  if (viewId <= 0) return Refuse(op, "the view is not networked");
  // Ids below kViewIdsPerActor lie under actor 1's block and belong to the scene, so the master
  // decides about them. Higher ids may be destroyed by the actor whose block they are in.
  if (viewId < kViewIdsPerActor) {
    if (!isMasterClient()) return Refuse(op, "only the master client may destroy scene views");
  } else if (ViewCreatorActor(viewId) != localActor_) {
    return Refuse(op,
                  "view " + std::to_string(viewId) + " belongs to player " + std::to_string(ViewCreatorActor(viewId)));
  }
  if (!offline_) Send(DestroyRequest{viewId});
  return true;
}

bool SessionRoomsClient::IsMine(int viewId) const {
  // A view that is not networked (id 0) is always the local player's. Scene views are too when
  // there is no room, and in a room they go to the master; views from an actor's block need a room
  // and a matching actor.
  if (viewId == 0) return true;
  if (viewId < kViewIdsPerActor) return !inRoom() || isMasterClient();
  return inRoom() && ViewCreatorActor(viewId) == localActor_;
}

std::optional<Player> SessionRoomsClient::OwnerOf(int viewId) const {
  // Scene views have no owning player, even though IsMine gives them to the master client.
  if (viewId < kViewIdsPerActor) return std::nullopt;
  return FindPlayer(ViewCreatorActor(viewId));
}

bool SessionRoomsClient::CloseConnection(int actorNumber) {
  constexpr const char* op = "CloseConnection";
  if (offline_) return Refuse(op, "offline mode");
  if (!enableCloseConnection_) return Refuse(op, "closing connections is not enabled on this client");
  if (!inRoom()) return Refuse(op, "not in a room");
  if (actorNumber == localActor_) return Refuse(op, "cannot close the local player's own connection");
  if (!room_->players.contains(actorNumber))
    return Refuse(op, "no player " + std::to_string(actorNumber) + " in the room");
  // The player stays in room_ until the server reports the departure with a PlayerLeftEvent.
  Send(CloseConnectionRequest{actorNumber});
  return true;
}

// --- queries ---------------------------------------------------------------------------

std::optional<Room> SessionRoomsClient::currentRoom() const {
  if (!inRoom()) return std::nullopt;
  return room_;
}

Player SessionRoomsClient::localPlayer() const {
  // at() throws if the room has no entry for localActor_, so that entry has to exist while in a
  // room. Outside a room the player is put together from the kept values, with actor -1.
  if (inRoom()) return room_->players.at(localActor_);
  return Player{-1, nickname_, userId_, properties_, false, true};
}

std::vector<Player> SessionRoomsClient::playerList() const {
  std::vector<Player> players;
  if (!inRoom()) return players;
  for (const auto& [actor, player] : room_->players) players.push_back(player);
  return players;
}

std::optional<Player> SessionRoomsClient::masterClient() const {
  if (!inRoom()) return std::nullopt;
  return room_->FindPlayer(room_->masterClientActor);
}

bool SessionRoomsClient::isMasterClient() const { return inRoom() && room_->masterClientActor == localActor_; }

std::optional<Player> SessionRoomsClient::FindPlayer(int actorNumber) const {
  if (!inRoom()) return std::nullopt;
  return room_->FindPlayer(actorNumber);
}

// --- dispatch --------------------------------------------------------------------------

void SessionRoomsClient::Service() {
  link_->Poll();
  Inbox batch;
  // Swapping keeps the loop steady while callbacks queue more: what they post goes to the next
  // Service. It also keeps the current event alive when a handler replaces the inbox.
  batch.swap(*inbox_);
  const std::uint64_t generation = generation_;
  for (Delivery& delivery : batch) {
    // For a batch of server events [disconnected, player entered], the first handler raises the
    // generation and the second event is dropped, as it belongs to a session that is over.
    if (generation_ != generation) break;  // the session ended inside a handler
    Dispatch(delivery);
  }
}

// One handler per event. `local` events were posted by this client, which has
// applied their effects already; the rest come from the server.
struct SessionRoomsClient::Handlers {
  SessionRoomsClient& c;
  bool local;

  bool InRoom() const { return c.state_ == ClientState::InRoom && c.room_.has_value(); }

  void operator()(const ConnectedEvent&) {
    // A connected notice counts just while connecting. On the direct path the state stays
    // ConnectingToMaster until ConnectedToMasterEvent arrives.
    if (c.state_ != ClientState::ConnectingToNameServer && c.state_ != ClientState::ConnectingToMaster) return;
    c.sessionOpen_ = true;
    if (c.state_ == ClientState::ConnectingToNameServer) c.state_ = ClientState::ConnectedToNameServer;
    c.Notify<ConnectionCallbacks>([](ConnectionCallbacks& t) { t.OnConnected(); });
  }
  void operator()(const RegionListEvent& e) {
    c.regions_ = e.regions;
    c.Notify<ConnectionCallbacks>([&](ConnectionCallbacks& t) { t.OnRegionListReceived(e.regions); });
  }
  void operator()(const ConnectedToMasterEvent& e) {
    // Offline, SetOfflineMode or LeaveRoom has set the state already, and the posted event has no
    // region or user id worth taking over.
    if (!local) {
      c.region_ = e.region;
      c.userId_ = e.userId;
      c.state_ = ClientState::ConnectedToMaster;
    }
    c.Notify<ConnectionCallbacks>([](ConnectionCallbacks& t) { t.OnConnectedToMaster(); });
  }
  void operator()(const DisconnectedEvent& e) {
    if (!local) {
      // Must be read before the reset. OnLeftRoom is called directly, ahead of OnDisconnected, the
      // same order in which Disconnect posts its notices.
      const bool wasInRoom = c.room_.has_value();
      c.ResetSession();
      c.FreshInbox();
      if (wasInRoom) c.Notify<MatchmakingCallbacks>([](MatchmakingCallbacks& t) { t.OnLeftRoom(); });
    }
    c.Notify<ConnectionCallbacks>([&](ConnectionCallbacks& t) { t.OnDisconnected(e.cause); });
  }
  void operator()(const JoinedLobbyEvent&) {
    if (c.state_ != ClientState::JoiningLobby) return;
    c.state_ = ClientState::InLobby;
    c.Notify<LobbyCallbacks>([](LobbyCallbacks& t) { t.OnJoinedLobby(); });
  }
  void operator()(const RoomListEvent& e) {
    if (c.state_ != ClientState::InLobby) return;
    // The list is rebuilt from each event, not merged. For rooms A and B with B marked removed,
    // the cache holds A, while the callback receives both.
    c.cachedRoomList_.clear();
    for (const RoomInfo& info : e.rooms) {
      if (!info.removed) c.cachedRoomList_.push_back(info);
    }
    c.Notify<LobbyCallbacks>([&](LobbyCallbacks& t) { t.OnRoomListUpdate(e.rooms); });
  }
  void operator()(const JoinedRoomEvent& e) {
    if (!local) {
      if (c.state_ != ClientState::Joining) return;
      c.room_ = e.room;
      c.localActor_ = e.localActor;
      // Restarts together with the new actor number, whose id block is unused by this client so
      // far.
      c.nextViewIndex_ = 1;
      c.state_ = ClientState::InRoom;
      c.cachedRoomList_.clear();
      // Runs before the callbacks, so they already see the nickname and properties set during the
      // join. It needs room_ and localActor_ from the lines above.
      c.SyncLocalPlayerAfterJoin();
    }
    if (e.created) c.Notify<MatchmakingCallbacks>([](MatchmakingCallbacks& t) { t.OnCreatedRoom(); });
    c.Notify<MatchmakingCallbacks>([](MatchmakingCallbacks& t) { t.OnJoinedRoom(); });
  }
  void operator()(const JoinFailedEvent& e) {
    if (c.state_ != ClientState::Joining) return;
    c.state_ = c.joiningFromLobby_ ? ClientState::InLobby : ClientState::ConnectedToMaster;
    c.Notify<MatchmakingCallbacks>([&](MatchmakingCallbacks& t) {
      switch (e.mode) {
        case JoinMode::Create: return t.OnCreateRoomFailed(e.code, e.message);
        case JoinMode::JoinRandom: return t.OnJoinRandomFailed(e.code, e.message);
        case JoinMode::Join:
        case JoinMode::JoinOrCreate: return t.OnJoinRoomFailed(e.code, e.message);
      }
    });
  }
  void operator()(const LeftRoomEvent&) {
    if (local) {
      c.Notify<MatchmakingCallbacks>([](MatchmakingCallbacks& t) { t.OnLeftRoom(); });
      return;
    }
    // Counts just as the answer to LeaveRoom. The client lands on the master even if it had joined
    // from the lobby, so both callbacks follow, as in the offline case.
    if (c.state_ != ClientState::Leaving) return;
    c.room_.reset();
    c.localActor_ = -1;
    c.state_ = ClientState::ConnectedToMaster;
    c.Notify<MatchmakingCallbacks>([](MatchmakingCallbacks& t) { t.OnLeftRoom(); });
    c.Notify<ConnectionCallbacks>([](ConnectionCallbacks& t) { t.OnConnectedToMaster(); });
  }
  void operator()(const PlayerEnteredEvent& e) {
    if (!InRoom()) return;
    Player& player = c.room_->players[e.player.actorNumber] = e.player;
    player.isLocal = false;
    // Callbacks get a copy because one of them may call Disconnect, which destroys the room that
    // the reference points into.
    const Player copy = player;
    c.Notify<InRoomCallbacks>([&](InRoomCallbacks& t) { t.OnPlayerEnteredRoom(copy); });
  }
  void operator()(const PlayerLeftEvent& e) {
    if (!InRoom()) return;
    auto it = c.room_->players.find(e.actor);
    if (it == c.room_->players.end()) return;
    // Copied before erase invalidates the iterator. Callbacks then see a player list without the
    // departed player; an unknown actor is ignored.
    const Player departed = it->second;
    c.room_->players.erase(it);
    c.Notify<InRoomCallbacks>([&](InRoomCallbacks& t) { t.OnPlayerLeftRoom(departed); });
  }
  void operator()(const MasterSwitchedEvent& e) {
    if (!InRoom()) return;
    c.room_->masterClientActor = e.actor;
    // The flag on each player and masterClientActor say the same thing and have to change
    // together. If the new master is not among the players, both are updated but no callback runs.
    for (auto& [actor, player] : c.room_->players) player.isMasterClient = actor == e.actor;
    if (auto master = c.room_->FindPlayer(e.actor)) {
      c.Notify<InRoomCallbacks>([&](InRoomCallbacks& t) { t.OnMasterClientSwitched(*master); });
    }
  }
  void operator()(const PropertiesChangedEvent& e) {
    if (!InRoom()) return;
    auto it = c.room_->players.find(e.actor);
    if (it == c.room_->players.end()) return;
    // Our own changes were applied when they were set; re-applying an older
    // echo could undo a newer local change.
    if (e.actor != c.localActor_) MergeProperties(it->second.properties, e.changes);
    const Player copy = it->second;
    c.Notify<InRoomCallbacks>([&](InRoomCallbacks& t) { t.OnPlayerPropertiesUpdate(copy, e.changes); });
  }
  void operator()(const NicknameChangedEvent& e) {
    // The local name was applied in SetNickname, so an event about this client is ignored. Other
    // players' names change without a callback.
    if (!InRoom() || e.actor == c.localActor_) return;
    if (auto it = c.room_->players.find(e.actor); it != c.room_->players.end()) it->second.nickname = e.nickname;
  }
  void operator()(const RemoteCallEvent& e) {
    // Also drops local calls that have become stale: an Rpc posted just before LeaveRoom finds the
    // state changed by the next Service.
    if (!InRoom()) return;
    c.Notify<NetworkObjectCallbacks>([&](NetworkObjectCallbacks& t) { t.OnRemoteCall(e.call); });
  }
  void operator()(const InstantiateEvent& e) {
    if (!InRoom()) return;
    c.Notify<NetworkObjectCallbacks>([&](NetworkObjectCallbacks& t) { t.OnNetworkInstantiate(e.object); });
  }
  void operator()(const DestroyEvent& e) {
    if (!InRoom()) return;
    c.Notify<NetworkObjectCallbacks>([&](NetworkObjectCallbacks& t) { t.OnNetworkDestroy(e.viewId); });
  }
  void operator()(const RefusedEvent& e) {
    // Handled in any state, since a refusal can also concern a request made outside a room.
    RoomsLog(LogLevel::Warning, "server refused a request (" + std::string(RoomsErrorName(e.code)) + "): " + e.message);
    c.Notify<InRoomCallbacks>([&](InRoomCallbacks& t) { t.OnRequestRefused(e.code, e.message); });
  }
};

// std::visit picks the overload for the event held, so an event type that no overload accepts does
// not compile.
void SessionRoomsClient::Dispatch(Delivery& delivery) { std::visit(Handlers{*this, delivery.local}, delivery.event); }

}  // namespace vel
