/*
 * Declares a rooms client whose state is changed in two ways: at once by its own calls, and later
 * by events dispatched from Service. Queries read the stored state and ask nothing of the server.
 * Both the link and this client write to one shared inbox, and a generation counter separates the
 * events of one session from those of the next. The state and room_ must agree for the client to
 * count as in a room.
 */
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/multiplayer/rooms_client.h"
#include "platform/multiplayer/rooms_protocol.h"

namespace vel {

namespace rooms_internal {
// Forward declarations keep the link's header out of this one. The destructor is therefore defined
// in the source file, where RoomsLink is complete and the unique_ptr can delete it.
struct Delivery;
class RoomsLink;
}  // namespace rooms_internal

// The rooms client's behaviour over any link to a server: states, the room as
// this client sees it, offline mode, and the dispatch of the server's events.
// The loopback and the networked clients differ only by their link.
class SessionRoomsClient : public RoomsClient {
public:
  explicit SessionRoomsClient(std::unique_ptr<rooms_internal::RoomsLink> link);
  ~SessionRoomsClient() override;
  SessionRoomsClient(const SessionRoomsClient&) = delete;
  SessionRoomsClient& operator=(const SessionRoomsClient&) = delete;

  using RoomsClient::ConnectUsingSettings;
  // Without the using-declaration above, this override would hide base class overloads of the same
  // name.
  bool ConnectUsingSettings(const ConnectSettings& settings) override;
  bool Disconnect() override;
  bool JoinLobby() override;
  void SetOfflineMode(bool on) override;
  bool offlineMode() const override { return offline_; }
  void SendAllOutgoingCommands() override;
  void Service() override;

  bool CreateRoom(std::string_view name, const RoomOptions& options) override;
  bool JoinRoom(std::string_view name) override;
  bool JoinRandomRoom() override;
  bool JoinOrCreateRoom(std::string_view name, const RoomOptions& options) override;
  bool LeaveRoom() override;

  bool SetNickname(std::string_view nickname) override;
  const std::string& nickname() const override { return nickname_; }
  bool SetCustomProperties(const Properties& changes) override;

  bool Rpc(int viewId, std::string_view method, RpcTarget target, RpcArgs args) override;
  bool RpcToPlayer(int viewId, std::string_view method, int targetActor, RpcArgs args) override;

  std::optional<int> InstantiateNetworked(std::string_view templateName, NetVector3 position, NetQuaternion rotation,
                                          RpcArgs data = {}) override;
  bool DestroyNetworked(int viewId) override;
  bool IsMine(int viewId) const override;
  std::optional<Player> OwnerOf(int viewId) const override;

  bool CloseConnection(int actorNumber) override;

  ClientState state() const override { return state_; }
  // False while connecting, true from the server's ConnectedEvent on, thus before the client is
  // ready for requests; see isConnectedAndReady.
  bool isConnected() const override { return offline_ || sessionOpen_; }
  bool isConnectedAndReady() const override;
  bool inLobby() const override { return state_ == ClientState::InLobby; }
  // Both tests matter: while Leaving, room_ is still filled but the client no longer counts as in
  // the room.
  bool inRoom() const override { return state_ == ClientState::InRoom && room_.has_value(); }
  std::optional<Room> currentRoom() const override;
  Player localPlayer() const override;
  std::vector<Player> playerList() const override;
  std::optional<Player> masterClient() const override;
  bool isMasterClient() const override;
  std::optional<Player> FindPlayer(int actorNumber) const override;
  const std::string& cloudRegion() const override { return region_; }
  const std::vector<RegionPing>& regions() const override { return regions_; }
  const std::vector<RoomInfo>& cachedRoomList() const override { return cachedRoomList_; }

protected:
  rooms_internal::RoomsLink& link() { return *link_; }
  const rooms_internal::RoomsLink& link() const { return *link_; }

private:
  struct Handlers;

  bool StartJoin(rooms_protocol::JoinMode mode, std::string_view name, const RoomOptions& options, const char* op);
  void EnterOfflineRoom(std::string name, const RoomOptions& options);
  void Send(rooms_protocol::ClientMessage message);
  void Post(rooms_protocol::ServerEvent event);  // a local notice, its effects applied already
  void ResetSession();                           // forgets connection, room and lobby
  void FreshInbox();                             // drops whatever has not been dispatched
  void Dispatch(rooms_internal::Delivery& delivery);
  void SyncLocalPlayerAfterJoin();

  std::unique_ptr<rooms_internal::RoomsLink> link_;
  // Replaced as a whole by FreshInbox, so do not keep a reference to the deque across calls that
  // end or start a session.
  std::shared_ptr<std::deque<rooms_internal::Delivery>> inbox_;
  std::uint64_t generation_ = 0;  // bumped when a session ends; stops a dispatch batch of the old one

  ClientState state_ = ClientState::Disconnected;
  bool offline_ = false;
  bool sessionOpen_ = false;
  // Has meaning while state_ is Joining: tells where a failed join returns to.
  bool joiningFromLobby_ = false;

  std::string region_;
  // Sent in the hello from the connect settings, then stored here as the server confirms it.
  std::string userId_;
  std::string nickname_;
  Properties properties_;  // the local player's, kept across rooms

  std::optional<Room> room_;
  // -1 outside a room; in a room, the key of this client's entry in room_->players.
  int localActor_ = -1;
  // Starts at 1 for each room entered and counts up to kViewIdsPerActor.
  int nextViewIndex_ = 1;

  std::vector<RegionPing> regions_;
  // Filled while in the lobby and emptied on entering a networked room or ending the session.
  std::vector<RoomInfo> cachedRoomList_;
};

}  // namespace vel
