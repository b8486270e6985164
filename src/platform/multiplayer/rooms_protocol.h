#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/multiplayer/connect_settings.h"
#include "platform/multiplayer/player.h"
#include "platform/multiplayer/properties.h"
#include "platform/multiplayer/remote_call.h"
#include "platform/multiplayer/room.h"
#include "platform/multiplayer/rooms_status.h"

// The messages between a rooms client and the server, independent of the
// transport. The loopback passes them as values; a networked transport
// serialises the same structs. Nothing a client sends is trusted: the server
// identifies the sender by its connection and re-checks every request.
namespace vel::rooms_protocol {

// --- client -> server -------------------------------------------------------

struct Hello {
  std::string appId;
  std::string appVersion;
  std::string region;  // empty: the best ping
  std::string userId;
  std::string nickname;
  bool wantRegionList = false;
};
struct Goodbye {};
struct JoinLobbyRequest {};

enum class JoinMode { Create, Join, JoinRandom, JoinOrCreate };

struct JoinRequest {
  JoinMode mode = JoinMode::Join;
  std::string roomName;
  RoomOptions options;
  std::string nickname;
  Properties properties;  // set before joining; every member sees them at once
};
struct LeaveRoomRequest {};
struct SetPropertiesRequest {
  int targetActor = 0;  // must be the sender's own actor number
  Properties changes;
};
struct SetNicknameRequest {
  std::string nickname;
};
struct RpcRequest {
  RemoteCall call;  // call.info is overwritten by the server
  RpcTarget target = RpcTarget::All;
  std::optional<int> targetActor;  // set: only this member
};
struct InstantiateRequest {
  NetworkInstantiation object;  // object.ownerActor is overwritten by the server
};
struct DestroyRequest {
  int viewId = 0;
};
struct CloseConnectionRequest {
  int targetActor = 0;
};

using ClientMessage =
    std::variant<Hello, Goodbye, JoinLobbyRequest, JoinRequest, LeaveRoomRequest, SetPropertiesRequest,
                 SetNicknameRequest, RpcRequest, InstantiateRequest, DestroyRequest, CloseConnectionRequest>;

// --- server -> client -------------------------------------------------------

struct ConnectedEvent {};
struct RegionListEvent {
  std::vector<RegionPing> regions;
};
struct ConnectedToMasterEvent {
  std::string region;
  std::string userId;
};
struct DisconnectedEvent {
  DisconnectCause cause = DisconnectCause::None;
};
struct JoinedLobbyEvent {};
struct RoomListEvent {
  std::vector<RoomInfo> rooms;
};
// Everything a joiner needs before "joined room": every member with nickname
// and properties, and the master client.
struct JoinedRoomEvent {
  Room room;
  int localActor = 0;
  bool created = false;
};
struct JoinFailedEvent {
  JoinMode mode = JoinMode::Join;
  RoomsError code = RoomsError::None;
  std::string message;
};
struct LeftRoomEvent {};
struct PlayerEnteredEvent {
  Player player;
};
struct PlayerLeftEvent {
  int actor = 0;
};
struct MasterSwitchedEvent {
  int actor = 0;
};
struct PropertiesChangedEvent {
  int actor = 0;
  Properties changes;
};
struct NicknameChangedEvent {
  int actor = 0;
  std::string nickname;
};
struct RemoteCallEvent {
  RemoteCall call;
};
struct InstantiateEvent {
  NetworkInstantiation object;
};
struct DestroyEvent {
  int viewId = 0;
};
struct RefusedEvent {
  RoomsError code = RoomsError::None;
  std::string message;
};

using ServerEvent = std::variant<ConnectedEvent, RegionListEvent, ConnectedToMasterEvent, DisconnectedEvent,
                                 JoinedLobbyEvent, RoomListEvent, JoinedRoomEvent, JoinFailedEvent, LeftRoomEvent,
                                 PlayerEnteredEvent, PlayerLeftEvent, MasterSwitchedEvent, PropertiesChangedEvent,
                                 NicknameChangedEvent, RemoteCallEvent, InstantiateEvent, DestroyEvent, RefusedEvent>;

}  // namespace vel::rooms_protocol
