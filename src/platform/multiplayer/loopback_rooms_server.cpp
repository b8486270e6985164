/*
 * Plays a rooms server on the caller's thread: messages queue up, and a service pass hands each to
 * the handler for its type, which checks it, changes connections and rooms, and appends events to
 * the inboxes. A connection must say hello before it can enter the lobby or a room; the hello
 * fixes its cluster, and joins search only that cluster. Connections and rooms refer to each other
 * by id, name and actor number, so joining and leaving must update both sides. Entries and
 * departures mark a cluster dirty, and its lobby lists go out at the end of the pass.
 */
#include "platform/multiplayer/loopback_rooms_server.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <random>
#include <set>

#include "platform/multiplayer/loopback_link.h"
#include "platform/multiplayer/rooms_limits.h"
#include "platform/multiplayer/rooms_log.h"

namespace vel::rooms_internal {

using namespace rooms_protocol;

namespace {

// A connection exists from the moment its link opens, before any hello. While `room` is set,
// `actor` is its key in that room's members and players; both are reset together on departure.
struct Connection {
  std::shared_ptr<Inbox> inbox;
  bool ready = false;  // the hello was accepted
  std::string cluster;
  std::string userId;
  std::string nickname;
  bool inLobby = false;
  std::vector<std::string> listed;  // room names in the last list sent to this client
  std::string room;                 // empty: not in a room
  int actor = 0;
  // Negative means no window has begun, so the first counted message starts one.
  double windowStart = -1;  // rate limit: start of the current one-second window
  int windowCount = 0;
  bool windowRefused = false;
};

// A room lives as long as it has members: its creator enters right after creation, and the last
// departure erases it. Between handlers `master` is the actor number of a current member, and
// calls to the master client depend on that.
struct ServerRoom {
  std::string name;
  RoomOptions options;
  // Only grows, so numbers are not reused within a room: a player who leaves as actor 2 and comes
  // back gets a higher number.
  int nextActor = 1;
  int master = 0;
  std::map<int, LoopbackConnectionId> members;  // by actor number
  // isMasterClient stays false in these entries; it is worked out from `master` in the copies sent
  // to clients.
  std::map<int, Player> players;
  std::vector<NetworkInstantiation> cache;  // creation order, replayed to joiners
};

// A maxPlayers of 0 means no limit. With 4, the room is full once four members are in.
bool IsFull(const ServerRoom& room) {
  return room.options.maxPlayers > 0 && static_cast<int>(room.members.size()) >= room.options.maxPlayers;
}

RoomInfo InfoOf(const ServerRoom& room) {
  return RoomInfo{room.name,
                  static_cast<int>(room.members.size()),
                  room.options.maxPlayers,
                  room.options.isOpen,
                  room.options.isVisible,
                  false};
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

}  // namespace

class LoopbackServerCore {
public:
  // random_ takes its seed from options_, which works because options_ is declared, and so
  // initialized, before it. The default clock counts from this moment, so its readings start near
  // 0 and do not clash with the negative mark for an unused window.
  explicit LoopbackServerCore(LoopbackServerOptions options) : options_(std::move(options)), random_(options_.seed) {
    if (!options_.clock) {
      options_.clock = [start = std::chrono::steady_clock::now()] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      };
    }
  }

  // Ids count up from 1. Nothing is sent yet: the hello, handled in a later service pass, decides
  // whether the connection stays.
  LoopbackConnectionId Open(std::shared_ptr<Inbox> inbox) {
    const LoopbackConnectionId id = nextConnection_++;
    connections_[id].inbox = std::move(inbox);
    return id;
  }

  // The id is not checked here; Service() skips messages whose connection is unknown or gone by
  // their turn.
  void Submit(LoopbackConnectionId id, ClientMessage message) { inbound_.emplace_back(id, std::move(message)); }

  void Service() {
    // Only what has arrived so far; anything queued meanwhile waits for the next call.
    for (std::size_t n = inbound_.size(); n > 0 && !inbound_.empty(); --n) {
      // Moved out of the queue so that handlers own the message and may move its parts on into
      // events.
      auto [id, message] = std::move(inbound_.front());
      inbound_.pop_front();
      // A message handled earlier may have removed the sender, by a goodbye or a kick. This check
      // is what lets handlers use the result of Find(id) without testing it.
      if (!connections_.contains(id)) continue;
      std::visit([&](auto& m) { Handle(id, m); }, message);
    }
    // Runs after the whole batch, so three rooms created in one pass cost each lobby client one
    // list, not three.
    FlushRoomLists();
  }

  // The event must be queued before the erase, since Send() finds the inbox through the
  // connection; the inbox is shared and outlives it. Leaving the room also comes first, because
  // RemoveFromRoom() reads the room and actor stored there. A pointer from Find(id) is dead after
  // this call.
  void Drop(LoopbackConnectionId id, DisconnectCause cause) {
    if (!connections_.contains(id)) return;
    Send(id, DisconnectedEvent{cause});
    RemoveFromRoom(id);
    connections_.erase(id);
  }

  int connectionCount() const { return static_cast<int>(connections_.size()); }
  void SetRefuseConnections(bool refuse) { refuseConnections_ = refuse; }

  std::vector<RoomInfo> AllRooms() const {
    std::vector<RoomInfo> rooms;
    for (const auto& [cluster, byName] : clusters_) {
      for (const auto& [name, room] : byName) rooms.push_back(InfoOf(room));
    }
    return rooms;
  }

private:
  Connection* Find(LoopbackConnectionId id) {
    auto it = connections_.find(id);
    return it == connections_.end() ? nullptr : &it->second;
  }

  void Send(LoopbackConnectionId id, ServerEvent event) {
    if (Connection* c = Find(id)) c->inbox->push_back(Delivery{std::move(event), false});
  }

  void Refuse(LoopbackConnectionId id, RoomsError code, std::string message) {
    Send(id, RefusedEvent{code, std::move(message)});
  }

  // The pointer stays valid while other rooms come and go, since std::map does not move its
  // elements, but not once this room loses its last member.
  ServerRoom* RoomOf(const Connection& c) {
    if (c.room.empty()) return nullptr;
    auto cluster = clusters_.find(c.cluster);
    if (cluster == clusters_.end()) return nullptr;
    auto room = cluster->second.find(c.room);
    return room == cluster->second.end() ? nullptr : &room->second;
  }

  // Sends to every member of `room` except `except` (0: nobody excepted).
  void Broadcast(const ServerRoom& room, const ServerEvent& event, int except = 0) {
    for (const auto& [actor, id] : room.members) {
      if (actor != except) Send(id, event);
    }
  }

  // The room of the sender of an in-room request, or none after refusing it.
  ServerRoom* RequireRoom(LoopbackConnectionId id, Connection& c) {
    ServerRoom* room = RoomOf(c);
    if (!room) Refuse(id, RoomsError::NotInRoom, "not in a room");
    return room;
  }

  // True when this message is over the sender's budget (it is then dropped).
  bool OverRateLimit(LoopbackConnectionId id, Connection& c) {
    // Calling this counts the message, so it must run once per message. The window opens at the
    // first message after the previous window ran out. With a limit of 30 and a first message at
    // 5.0 s, messages 1 to 30 pass, the 31st is dropped with a warning and a refusal, the 32nd is
    // dropped silently, and a message at 6.0 s starts a new count.
    if (options_.messagesPerSecond <= 0) return false;
    const double now = options_.clock();
    if (c.windowStart < 0 || now - c.windowStart >= 1.0) {
      c.windowStart = now;
      c.windowCount = 0;
      c.windowRefused = false;
    }
    if (++c.windowCount <= options_.messagesPerSecond) return false;
    if (!c.windowRefused) {
      c.windowRefused = true;
      RoomsLog(LogLevel::Warning, "connection " + std::to_string(id) + " sends more than " +
                                      std::to_string(options_.messagesPerSecond) + " messages a second; dropping");
      Refuse(id, RoomsError::RateLimited, "too many messages; some were dropped");
    }
    return true;
  }

  // An empty optional means the value passed its check. True means the sender has already been
  // answered, so the handler only has to return.
  bool Rejected(LoopbackConnectionId id, const std::optional<rooms_limits::LimitError>& error) {
    if (!error) return false;
    Refuse(id, error->code, error->message);
    return true;
  }

  // --- connection and lobby ---------------------------------------------------

  void Handle(LoopbackConnectionId id, Hello& m) {
    Connection* c = Find(id);
    // A repeated hello is ignored, so a connection keeps the cluster and user id of its first one.
    if (c->ready) return;
    if (refuseConnections_) {
      // Drop() erases the connection, so `c` dangles from here and the handler must return.
      Drop(id, DisconnectCause::ConnectFailed);
      return;
    }
    std::string region = m.region;
    // With no region asked for, the lowest ping wins, and the earlier entry on a tie: the default
    // list gives "us" at 40 ms. With no regions configured the name stays empty, and the check
    // below turns the client away.
    if (region.empty() && !options_.regions.empty()) {
      region = std::min_element(options_.regions.begin(), options_.regions.end(),
                                [](const RegionPing& a, const RegionPing& b) { return a.pingMs < b.pingMs; })
                   ->code;
    }
    const bool known = std::any_of(options_.regions.begin(), options_.regions.end(),
                                   [&](const RegionPing& r) { return r.code == region; });
    if (!known) {
      Drop(id, DisconnectCause::InvalidRegion);
      return;
    }
    c->ready = true;
    // The line breaks keep the parts apart: "ab" with "c" and "a" with "bc" give different keys.
    c->cluster = m.appId + '\n' + m.appVersion + '\n' + region;
    // Connection 7 without a user id of its own becomes "user-7".
    c->userId = m.userId.empty() ? "user-" + std::to_string(id) : m.userId;
    // CheckNickname() returns an error or nothing, so a bad nickname is replaced by an empty one
    // here instead of failing the connection.
    c->nickname = rooms_limits::CheckNickname(m.nickname) ? std::string() : m.nickname;
    Send(id, ConnectedEvent{});
    if (m.wantRegionList) Send(id, RegionListEvent{options_.regions});
    Send(id, ConnectedToMasterEvent{region, c->userId});
  }

  void Handle(LoopbackConnectionId id, Goodbye&) {
    // Leaving reads the room and actor from the connection, so the erase comes second. Unlike
    // Drop(), this sends the departing client no event.
    RemoveFromRoom(id);
    connections_.erase(id);
  }

  void Handle(LoopbackConnectionId id, JoinLobbyRequest&) {
    Connection* c = Find(id);
    // Ignored without an answer before the hello, inside a room, or when already in the lobby.
    if (!c->ready || !c->room.empty() || c->inLobby) return;
    c->inLobby = true;
    c->listed.clear();
    Send(id, JoinedLobbyEvent{});
    SendRoomList(id, *c);
  }

  // Sends all visible rooms, then an entry marked as removed for each name of the previous list
  // that is gone or now hidden. If `listed` was a and b and the visible rooms are b and c, the
  // client gets b, c and a removed, and `listed` becomes b and c.
  void SendRoomList(LoopbackConnectionId id, Connection& c) {
    RoomListEvent list;
    std::vector<std::string> names;
    if (auto cluster = clusters_.find(c.cluster); cluster != clusters_.end()) {
      for (const auto& [name, room] : cluster->second) {
        if (!room.options.isVisible) continue;
        list.rooms.push_back(InfoOf(room));
        names.push_back(name);
      }
    }
    for (const std::string& name : c.listed) {
      if (std::find(names.begin(), names.end(), name) == names.end()) {
        list.rooms.push_back(RoomInfo{name, 0, 0, false, false, true});
      }
    }
    c.listed = std::move(names);
    Send(id, std::move(list));
  }

  // A connection dropped between service passes marks its cluster too, and lobby clients see that
  // change at the end of the next pass.
  void FlushRoomLists() {
    for (const std::string& cluster : dirtyClusters_) {
      for (auto& [id, c] : connections_) {
        if (c.inLobby && c.cluster == cluster) SendRoomList(id, c);
      }
    }
    dirtyClusters_.clear();
  }

  // --- matchmaking ------------------------------------------------------------

  void Handle(LoopbackConnectionId id, JoinRequest& m) {
    Connection* c = Find(id);
    auto fail = [&](RoomsError code, std::string message) {
      Send(id, JoinFailedEvent{m.mode, code, std::move(message)});
    };
    if (!c->ready) return fail(RoomsError::InvalidArgument, "not connected");
    if (!c->room.empty()) return fail(RoomsError::InvalidArgument, "already in a room");
    std::optional<rooms_limits::LimitError> error;
    // A random join does not use the room name, so only the other modes must supply a valid one.
    // The first failing check decides the error reported.
    if (m.mode != JoinMode::JoinRandom) error = rooms_limits::CheckRoomName(m.roomName);
    if (!error) error = rooms_limits::CheckRoomOptions(m.options.maxPlayers);
    if (!error) error = rooms_limits::CheckNickname(m.nickname);
    if (!error) error = rooms_limits::CheckProperties(m.properties);
    if (error) return fail(error->code, error->message);

    // Indexing creates an empty cluster on first use; requests with invalid values have returned
    // by now and do not create one.
    auto& rooms = clusters_[c->cluster];
    auto existing = rooms.find(m.roomName);
    auto refusal = [&](const ServerRoom& room) -> std::optional<std::pair<RoomsError, std::string>> {
      if (!room.options.isOpen) return std::pair{RoomsError::RoomClosed, "room " + Quoted(room.name) + " is closed"};
      if (IsFull(room)) return std::pair{RoomsError::RoomFull, "room " + Quoted(room.name) + " is full"};
      return std::nullopt;
    };

    switch (m.mode) {
      case JoinMode::Create:
        if (existing != rooms.end())
          return fail(RoomsError::RoomExists, "room " + Quoted(m.roomName) + " already exists");
        return Enter(id, CreateRoom(rooms, m), true, m);
      case JoinMode::JoinOrCreate:
        if (existing == rooms.end()) return Enter(id, CreateRoom(rooms, m), true, m);
        // An existing room is joined under the same rules as a plain join, and the options in the
        // request are not applied to it.
        [[fallthrough]];
      case JoinMode::Join:
        if (existing == rooms.end())
          return fail(RoomsError::RoomNotFound, "room " + Quoted(m.roomName) + " does not exist");
        if (auto why = refusal(existing->second)) return fail(why->first, why->second);
        return Enter(id, existing->second, false, m);
      case JoinMode::JoinRandom: {
        // Hidden rooms take no part in the draw, though a join by name can still enter them.
        std::vector<ServerRoom*> candidates;
        for (auto& [name, room] : rooms) {
          if (room.options.isVisible && !refusal(room)) candidates.push_back(&room);
        }
        if (candidates.empty()) return fail(RoomsError::NoMatch, "no open room to join");
        // The empty case has returned above; size() - 1 would otherwise wrap around to the largest
        // value. The generator is seeded from the options, so the same seed and the same requests
        // repeat the same picks.
        std::uniform_int_distribution<std::size_t> pick(0, candidates.size() - 1);
        return Enter(id, *candidates[pick(random_)], false, m);
      }
    }
  }

  // Callers have checked that the name is free; indexing would otherwise return the existing room
  // and overwrite its options. The new room has no members or master until Enter() runs.
  ServerRoom& CreateRoom(std::map<std::string, ServerRoom>& rooms, const JoinRequest& m) {
    ServerRoom& room = rooms[m.roomName];
    room.name = m.roomName;
    room.options = m.options;
    return room;
  }

  // Records the member on both sides before sending anything. The joiner gets the room snapshot
  // first, with itself in it, then the cached objects; the others hear of the newcomer last.
  void Enter(LoopbackConnectionId id, ServerRoom& room, bool created, const JoinRequest& m) {
    Connection* c = Find(id);
    const int actor = room.nextActor++;
    if (created) room.master = actor;
    room.members[actor] = id;
    room.players[actor] = Player{actor, m.nickname, c->userId, m.properties, false, false};
    c->room = room.name;
    c->actor = actor;
    c->nickname = m.nickname;
    // A member gets no lobby lists. Leaving the room does not restore this flag, so the client has
    // to ask for the lobby again.
    c->inLobby = false;
    c->listed.clear();

    JoinedRoomEvent joined{Room{room.name, room.players, room.master, room.options.maxPlayers, room.options.isOpen,
                                room.options.isVisible},
                           actor, created};
    for (auto& [a, p] : joined.room.players) p.isMasterClient = a == room.master;
    Send(id, std::move(joined));
    for (const NetworkInstantiation& object : room.cache) Send(id, InstantiateEvent{object});

    Player entered = room.players[actor];
    entered.isMasterClient = actor == room.master;
    Broadcast(room, PlayerEnteredEvent{entered}, actor);
    dirtyClusters_.insert(c->cluster);
  }

  void Handle(LoopbackConnectionId id, LeaveRoomRequest&) {
    // Does nothing visible when the sender is in no room; the answer below is sent either way.
    RemoveFromRoom(id);
    Send(id, LeftRoomEvent{});
  }

  // A member departs (leave, goodbye, time-out or kick): the others hear of
  // it, then of a new master, then lose the departed member's objects.
  void RemoveFromRoom(LoopbackConnectionId id) {
    Connection* c = Find(id);
    if (!c) return;
    // Looked up before the name is cleared below, since RoomOf() searches by it.
    ServerRoom* room = RoomOf(*c);
    const int actor = c->actor;
    c->room.clear();
    c->actor = 0;
    if (!room) return;
    dirtyClusters_.insert(c->cluster);
    // Erased before the broadcasts, so the departed member receives none of them.
    room->members.erase(actor);
    room->players.erase(actor);
    Broadcast(*room, PlayerLeftEvent{actor});
    if (room->master == actor && !room->members.empty()) {
      // Members are ordered by actor number, so the one who has been in the room longest takes
      // over: when 1 leaves a room of 1, 2 and 4, the new master is 2.
      room->master = room->members.begin()->first;
      Broadcast(*room, MasterSwitchedEvent{room->master});
    }
    // The departed member's objects move to the tail while the others keep their creation order,
    // so later joiners still get the replay in that order.
    auto owned = std::stable_partition(room->cache.begin(), room->cache.end(),
                                       [&](const NetworkInstantiation& o) { return o.ownerActor != actor; });
    for (auto it = owned; it != room->cache.end(); ++it) Broadcast(*room, DestroyEvent{it->viewId});
    room->cache.erase(owned, room->cache.end());
    if (room->members.empty()) {
      const std::string name = room->name;  // the key must outlive the erase
      // `room` dangles after this. The name is free again, and a new room under it starts with
      // actor 1.
      clusters_[c->cluster].erase(name);
    }
  }

  // --- in the room -----------------------------------------------------------

  void Handle(LoopbackConnectionId id, SetPropertiesRequest& m) {
    Connection* c = Find(id);
    ServerRoom* room = RequireRoom(id, *c);
    // The room check comes first, so messages sent outside a room do not use up the budget; those
    // that fail the checks below do.
    if (!room || OverRateLimit(id, *c)) return;
    if (m.targetActor != c->actor) {
      return Refuse(id, RoomsError::NotOwner,
                    "player " + std::to_string(c->actor) + " may not change the properties of player " +
                        std::to_string(m.targetActor));
    }
    if (Rejected(id, rooms_limits::CheckProperties(m.changes))) return;
    // Merged before the changes are moved into the event. The sender is among the receivers here,
    // unlike with a nickname change.
    MergeProperties(room->players[c->actor].properties, m.changes);
    Broadcast(*room, PropertiesChangedEvent{c->actor, std::move(m.changes)});
  }

  void Handle(LoopbackConnectionId id, SetNicknameRequest& m) {
    Connection* c = Find(id);
    // Also accepted outside a room, where the name is only stored on the connection.
    if (OverRateLimit(id, *c) || Rejected(id, rooms_limits::CheckNickname(m.nickname))) return;
    c->nickname = m.nickname;
    if (ServerRoom* room = RoomOf(*c)) {
      room->players[c->actor].nickname = m.nickname;
      Broadcast(*room, NicknameChangedEvent{c->actor, m.nickname}, c->actor);
    }
  }

  void Handle(LoopbackConnectionId id, RpcRequest& m) {
    Connection* c = Find(id);
    ServerRoom* room = RequireRoom(id, *c);
    if (!room || OverRateLimit(id, *c)) return;
    if (m.call.viewId == 0) return Refuse(id, RoomsError::InvalidArgument, "remote call without a view id");
    if (Rejected(id, rooms_limits::CheckName("method name", m.call.method))) return;
    if (Rejected(id, rooms_limits::CheckArgs(m.call.args))) return;
    m.call.info = RpcInfo{c->actor};  // whatever the client wrote there
    const RemoteCallEvent event{std::move(m.call)};
    // A target actor takes precedence over `target`, and it may be the sender itself.
    if (m.targetActor) {
      auto member = room->members.find(*m.targetActor);
      if (member == room->members.end()) {
        return Refuse(id, RoomsError::InvalidArgument,
                      "player " + std::to_string(*m.targetActor) + " is not in the room");
      }
      return Send(member->second, event);
    }
    switch (m.target) {
      case RpcTarget::All:  // the sender has run it already
      case RpcTarget::Others: return Broadcast(*room, event, c->actor);
      case RpcTarget::AllViaServer: return Broadcast(*room, event);
      // The master is a member whenever a handler runs, so at() finds it. A master calling the
      // master client gets its own call back.
      case RpcTarget::MasterClient: return Send(room->members.at(room->master), event);
    }
  }

  void Handle(LoopbackConnectionId id, InstantiateRequest& m) {
    Connection* c = Find(id);
    ServerRoom* room = RequireRoom(id, *c);
    if (!room || OverRateLimit(id, *c)) return;
    if (Rejected(id, rooms_limits::CheckName("template name", m.object.templateName))) return;
    if (Rejected(id, rooms_limits::CheckArgs(m.object.data))) return;
    const int viewId = m.object.viewId;
    // The id must map to the sender's own actor number, which keeps members from claiming each
    // other's ids; multiples of kViewIdsPerActor are refused as well.
    if (ViewCreatorActor(viewId) != c->actor || viewId % kViewIdsPerActor == 0) {
      return Refuse(id, RoomsError::NotOwner,
                    "view id " + std::to_string(viewId) + " is not one of player " + std::to_string(c->actor));
    }
    if (std::any_of(room->cache.begin(), room->cache.end(),
                    [&](const NetworkInstantiation& o) { return o.viewId == viewId; })) {
      return Refuse(id, RoomsError::InvalidArgument, "view id " + std::to_string(viewId) + " is in use");
    }
    // The owner comes from the connection, whatever the request said. The object is copied into
    // the cache before it is moved into the event.
    m.object.ownerActor = c->actor;
    room->cache.push_back(m.object);
    Broadcast(*room, InstantiateEvent{std::move(m.object)}, c->actor);
  }

  void Handle(LoopbackConnectionId id, DestroyRequest& m) {
    Connection* c = Find(id);
    ServerRoom* room = RequireRoom(id, *c);
    if (!room || OverRateLimit(id, *c)) return;
    const std::string view = "view " + std::to_string(m.viewId);
    if (m.viewId <= 0) return Refuse(id, RoomsError::InvalidArgument, "cannot destroy " + view);
    // Ids from 1 to kViewIdsPerActor - 1 are not looked up in the cache; the master client alone
    // decides about them.
    if (m.viewId < kViewIdsPerActor) {
      if (room->master != c->actor)
        return Refuse(id, RoomsError::NotMasterClient, "only the master client may destroy " + view);
      return Broadcast(*room, DestroyEvent{m.viewId}, c->actor);
    }
    auto object = std::find_if(room->cache.begin(), room->cache.end(),
                               [&](const NetworkInstantiation& o) { return o.viewId == m.viewId; });
    if (object == room->cache.end()) return Refuse(id, RoomsError::InvalidArgument, "no networked object has " + view);
    if (object->ownerActor != c->actor) {
      return Refuse(id, RoomsError::NotOwner, view + " belongs to player " + std::to_string(object->ownerActor));
    }
    // Once out of the cache, the object is no longer replayed to joiners and its view id can be
    // used again.
    room->cache.erase(object);
    Broadcast(*room, DestroyEvent{m.viewId}, c->actor);
  }

  void Handle(LoopbackConnectionId id, CloseConnectionRequest& m) {
    Connection* c = Find(id);
    ServerRoom* room = RequireRoom(id, *c);
    if (!room) return;
    if (room->master != c->actor) {
      RoomsLog(LogLevel::Warning, "player " + std::to_string(c->actor) + " tried to close the connection of player " +
                                      std::to_string(m.targetActor) + " without being the master client");
      return Refuse(id, RoomsError::NotMasterClient, "only the master client may close connections");
    }
    auto target = room->members.find(m.targetActor);
    if (target == room->members.end() || m.targetActor == c->actor) {
      return Refuse(id, RoomsError::InvalidArgument,
                    "player " + std::to_string(m.targetActor) + " is not another member of the room");
    }
    // Drop() takes the id by value, which matters because removing the member destroys the entry
    // `target` points to.
    Drop(target->second, DisconnectCause::Kicked);
  }

  LoopbackServerOptions options_;
  std::mt19937 random_;
  LoopbackConnectionId nextConnection_ = 1;
  bool refuseConnections_ = false;
  std::map<LoopbackConnectionId, Connection> connections_;
  std::map<std::string, std::map<std::string, ServerRoom>> clusters_;  // cluster -> name -> room
  std::set<std::string> dirtyClusters_;
  std::deque<std::pair<LoopbackConnectionId, ClientMessage>> inbound_;
};

// This function and the next let links reach the core, whose class is defined only in this source.
LoopbackConnectionId OpenConnection(LoopbackServerCore& core, std::shared_ptr<Inbox> inbox) {
  return core.Open(std::move(inbox));
}

void SubmitMessage(LoopbackServerCore& core, LoopbackConnectionId connection, ClientMessage message) {
  core.Submit(connection, std::move(message));
}

}  // namespace vel::rooms_internal

namespace vel {

LoopbackRoomsServer::LoopbackRoomsServer(LoopbackServerOptions options)
    : core_(std::make_shared<rooms_internal::LoopbackServerCore>(std::move(options))) {}

// Once the core is gone the links' weak pointers expire, and each link reports the shutdown when
// it is next polled.
LoopbackRoomsServer::~LoopbackRoomsServer() = default;

void LoopbackRoomsServer::Service() {
  // Messages keep queuing while paused and are handled in order after resuming.
  if (!paused_) core_->Service();
}

void LoopbackRoomsServer::Submit(LoopbackConnectionId connection, rooms_protocol::ClientMessage message) {
  core_->Submit(connection, std::move(message));
}

void LoopbackRoomsServer::DropConnection(LoopbackConnectionId connection, DisconnectCause cause) {
  // Bypasses the queue, so it works while paused too.
  core_->Drop(connection, cause);
}

// The flag is read when a hello is handled, so connections already accepted stay.
void LoopbackRoomsServer::SetRefuseConnections(bool refuse) { core_->SetRefuseConnections(refuse); }
int LoopbackRoomsServer::connectionCount() const { return core_->connectionCount(); }

std::vector<RoomInfo> LoopbackRoomsServer::AllRooms() const { return core_->AllRooms(); }

}  // namespace vel
