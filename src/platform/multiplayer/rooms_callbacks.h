#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/multiplayer/connect_settings.h"
#include "platform/multiplayer/player.h"
#include "platform/multiplayer/remote_call.h"
#include "platform/multiplayer/room.h"
#include "platform/multiplayer/rooms_status.h"

// Callback interfaces of the rooms client. A component implements the ones it
// needs and registers with RoomsClient::AddCallbackTarget. Every callback runs
// inside RoomsClient::Service(), never inside another client call, so handlers
// may call any client operation.
namespace vel {

class ConnectionCallbacks {
public:
  virtual ~ConnectionCallbacks() = default;
  virtual void OnConnected() {}
  virtual void OnRegionListReceived(const std::vector<RegionPing>& /*regions*/) {}
  virtual void OnConnectedToMaster() {}
  virtual void OnDisconnected(DisconnectCause /*cause*/) {}
  // Raised only where the service checks sign-ins itself (custom authentication is set up in
  // its settings); the loopback service never raises them.
  virtual void OnCustomAuthenticationResponse(const std::map<std::string, std::string>& /*data*/) {}
  virtual void OnCustomAuthenticationFailed(const std::string& /*message*/) {}
};

class LobbyCallbacks {
public:
  virtual ~LobbyCallbacks() = default;
  virtual void OnJoinedLobby() {}
  virtual void OnRoomListUpdate(const std::vector<RoomInfo>& /*rooms*/) {}
};

class MatchmakingCallbacks {
public:
  virtual ~MatchmakingCallbacks() = default;
  virtual void OnCreatedRoom() {}
  virtual void OnCreateRoomFailed(RoomsError /*code*/, const std::string& /*message*/) {}
  virtual void OnJoinedRoom() {}
  virtual void OnJoinRoomFailed(RoomsError /*code*/, const std::string& /*message*/) {}
  virtual void OnJoinRandomFailed(RoomsError /*code*/, const std::string& /*message*/) {}
  virtual void OnLeftRoom() {}
};

class InRoomCallbacks {
public:
  virtual ~InRoomCallbacks() = default;
  virtual void OnPlayerEnteredRoom(const Player& /*player*/) {}
  // The departed player's nickname, properties and actor number are still readable here.
  virtual void OnPlayerLeftRoom(const Player& /*player*/) {}
  virtual void OnMasterClientSwitched(const Player& /*newMaster*/) {}
  virtual void OnPlayerPropertiesUpdate(const Player& /*player*/, const Properties& /*changed*/) {}
  // The server (or the client's own check) refused a request made in the room:
  // a kick by a non-master, a change to someone else's properties, a destroy
  // by a non-owner, an oversized message, too many messages.
  virtual void OnRequestRefused(RoomsError /*code*/, const std::string& /*message*/) {}
};

// Remote calls and networked objects. The object layer implements this to find
// the view by id and run the named method, or to create and destroy copies.
class NetworkObjectCallbacks {
public:
  virtual ~NetworkObjectCallbacks() = default;
  virtual void OnRemoteCall(const RemoteCall& /*call*/) {}
  virtual void OnNetworkInstantiate(const NetworkInstantiation& /*object*/) {}
  virtual void OnNetworkDestroy(int /*viewId*/) {}
};

}  // namespace vel
