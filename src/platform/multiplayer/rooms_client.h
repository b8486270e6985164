#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/multiplayer/connect_settings.h"
#include "platform/multiplayer/player.h"
#include "platform/multiplayer/properties.h"
#include "platform/multiplayer/remote_call.h"
#include "platform/multiplayer/room.h"
#include "platform/multiplayer/rooms_callbacks.h"
#include "platform/multiplayer/rooms_status.h"

namespace vel {

// Client of the rooms service: membership, lobby room lists, player
// properties, remote calls, networked objects, kicking and an offline room.
//
// Operations return whether they were accepted. A refused operation logs why
// and nothing follows; an accepted one reports its outcome later through the
// callbacks, which run only inside Service(). The frame loop calls Service()
// once per frame.
class RoomsClient {
public:
  virtual ~RoomsClient() = default;

  // --- Connection -------------------------------------------------------
  // Project settings, used by ConnectUsingSettings() without arguments.
  void SetProjectSettings(ConnectSettings settings) { projectSettings_ = std::move(settings); }
  const ConnectSettings& projectSettings() const { return projectSettings_; }
  // Overrides the settings' app version when not empty.
  void SetGameVersion(std::string version) { gameVersion_ = std::move(version); }
  const std::string& gameVersion() const { return gameVersion_; }
  // Stored only: the game loads its scenes itself.
  void SetAutomaticallySyncScene(bool on) { automaticallySyncScene_ = on; }
  bool automaticallySyncScene() const { return automaticallySyncScene_; }

  bool ConnectUsingSettings() { return ConnectUsingSettings(projectSettings_); }
  virtual bool ConnectUsingSettings(const ConnectSettings& settings) = 0;
  // Takes effect at once; "left room" (when in one) and "disconnected" follow.
  virtual bool Disconnect() = 0;
  virtual bool JoinLobby() = 0;
  // Offline mode: a local room with the local player as actor 1 and master.
  virtual void SetOfflineMode(bool on) = 0;
  virtual bool offlineMode() const = 0;
  // Hands queued messages to the transport now (the app is going to the background).
  virtual void SendAllOutgoingCommands() = 0;
  // Dispatches what has arrived, in arrival order. Called once per frame.
  virtual void Service() = 0;

  // --- Matchmaking ------------------------------------------------------
  virtual bool CreateRoom(std::string_view name, const RoomOptions& options) = 0;
  virtual bool JoinRoom(std::string_view name) = 0;
  virtual bool JoinRandomRoom() = 0;
  // Joins the room when it exists (the options are then ignored), else creates it.
  virtual bool JoinOrCreateRoom(std::string_view name, const RoomOptions& options) = 0;
  virtual bool LeaveRoom() = 0;

  // --- The local player ---------------------------------------------------
  // Sent with the next join; in a room, passed to every member.
  virtual bool SetNickname(std::string_view nickname) = 0;
  virtual const std::string& nickname() const = 0;
  // Merges into the local player's properties at once (null deletes a key).
  // In a room every member, this one included, then gets "properties update";
  // outside a room they are kept and sent with the next join.
  virtual bool SetCustomProperties(const Properties& changes) = 0;

  // --- Remote calls -------------------------------------------------------
  // Needs a room (or the offline room) and a view id other than 0.
  virtual bool Rpc(int viewId, std::string_view method, RpcTarget target, RpcArgs args) = 0;
  virtual bool RpcToPlayer(int viewId, std::string_view method, int targetActor, RpcArgs args) = 0;

  // --- Networked objects --------------------------------------------------
  // Assigns the new object's view id (local actor * 1000 + k) and announces it
  // to the other members and to later joiners. The caller creates its own
  // copy; the others get OnNetworkInstantiate. None outside a room.
  virtual std::optional<int> InstantiateNetworked(std::string_view templateName, NetVector3 position,
                                                  NetQuaternion rotation, RpcArgs data = {}) = 0;
  // Only the owner (or the master client, for scene views) may destroy.
  virtual bool DestroyNetworked(int viewId) = 0;
  // Unassigned views (0) are always ours; scene views are the master's in a
  // room and ours outside one; instantiated views belong to their creator.
  virtual bool IsMine(int viewId) const = 0;
  virtual std::optional<Player> OwnerOf(int viewId) const = 0;

  // --- Closing another member's connection ----------------------------------
  void SetEnableCloseConnection(bool on) { enableCloseConnection_ = on; }
  bool enableCloseConnection() const { return enableCloseConnection_; }
  // Asks the server to disconnect `actorNumber`. The server carries it out only
  // when the sender is the room's current master client; otherwise the sender
  // gets OnRequestRefused(NotMasterClient). True means the request was sent.
  virtual bool CloseConnection(int actorNumber) = 0;

  // --- Queries ------------------------------------------------------------
  virtual ClientState state() const = 0;
  virtual bool isConnected() const = 0;          // a session exists (always in offline mode)
  virtual bool isConnectedAndReady() const = 0;  // connected to master, in the lobby or in a room
  virtual bool inLobby() const = 0;
  virtual bool inRoom() const = 0;
  virtual std::optional<Room> currentRoom() const = 0;
  virtual Player localPlayer() const = 0;
  virtual std::vector<Player> playerList() const = 0;  // ascending actor numbers; empty outside a room
  virtual std::optional<Player> masterClient() const = 0;
  virtual bool isMasterClient() const = 0;
  virtual std::optional<Player> FindPlayer(int actorNumber) const = 0;
  virtual const std::string& cloudRegion() const = 0;
  virtual const std::vector<RegionPing>& regions() const = 0;       // the last region list received
  virtual const std::vector<RoomInfo>& cachedRoomList() const = 0;  // the last lobby list, live rooms only

  // --- Callback targets ---------------------------------------------------
  // Registers every callback interface `target` implements. Additions take
  // effect from the next event; a removed target is never called again, even
  // in the middle of an event. The target must be removed before it dies.
  template <class T>
  void AddCallbackTarget(T& target) {
    ForEachInterface(target, [](auto& list, auto* p) {
      if (std::find(list.begin(), list.end(), p) == list.end()) list.push_back(p);
    });
  }
  template <class T>
  void RemoveCallbackTarget(T& target) {
    ForEachInterface(target, [](auto& list, auto* p) { std::erase(list, p); });
  }

protected:
  // Calls `call(interface&)` on every registered target of interface I, over
  // a snapshot of the list taken now.
  template <class I, class F>
  void Notify(F&& call) {
    std::vector<I*>& list = Targets<I>();
    const std::vector<I*> snapshot = list;
    for (I* target : snapshot) {
      if (std::find(list.begin(), list.end(), target) != list.end()) call(*target);
    }
  }

  ConnectSettings projectSettings_;
  std::string gameVersion_;
  bool automaticallySyncScene_ = false;
  bool enableCloseConnection_ = false;

private:
  template <class T, class F>
  void ForEachInterface(T& target, F&& f) {
    if constexpr (std::is_base_of_v<ConnectionCallbacks, T>)
      f(connectionTargets_, static_cast<ConnectionCallbacks*>(&target));
    if constexpr (std::is_base_of_v<LobbyCallbacks, T>) f(lobbyTargets_, static_cast<LobbyCallbacks*>(&target));
    if constexpr (std::is_base_of_v<MatchmakingCallbacks, T>)
      f(matchmakingTargets_, static_cast<MatchmakingCallbacks*>(&target));
    if constexpr (std::is_base_of_v<InRoomCallbacks, T>) f(inRoomTargets_, static_cast<InRoomCallbacks*>(&target));
    if constexpr (std::is_base_of_v<NetworkObjectCallbacks, T>)
      f(networkObjectTargets_, static_cast<NetworkObjectCallbacks*>(&target));
  }

  template <class I>
  std::vector<I*>& Targets() {
    if constexpr (std::is_same_v<I, ConnectionCallbacks>)
      return connectionTargets_;
    else if constexpr (std::is_same_v<I, LobbyCallbacks>)
      return lobbyTargets_;
    else if constexpr (std::is_same_v<I, MatchmakingCallbacks>)
      return matchmakingTargets_;
    else if constexpr (std::is_same_v<I, InRoomCallbacks>)
      return inRoomTargets_;
    else {
      static_assert(std::is_same_v<I, NetworkObjectCallbacks>);
      return networkObjectTargets_;
    }
  }

  std::vector<ConnectionCallbacks*> connectionTargets_;
  std::vector<LobbyCallbacks*> lobbyTargets_;
  std::vector<MatchmakingCallbacks*> matchmakingTargets_;
  std::vector<InRoomCallbacks*> inRoomTargets_;
  std::vector<NetworkObjectCallbacks*> networkObjectTargets_;
};

}  // namespace vel
