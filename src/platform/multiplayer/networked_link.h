#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/multiplayer/net_io.h"
#include "platform/multiplayer/networked_rooms_options.h"
#include "platform/multiplayer/rooms_link.h"
#include "platform/multiplayer/rooms_wire.h"

// Private to platform/multiplayer: the link to the networked rooms server.
namespace vel::rooms_internal {

// Matchmaking goes over HTTP; the lobby and a room are each a WebSocket
// connection to the server. Protocol requests become HTTP calls or room
// messages; what the server sends becomes the protocol's events.
class NetworkedLink final : public RoomsLink {
public:
  explicit NetworkedLink(NetworkedRoomsOptions options);
  ~NetworkedLink() override;

  bool Open(std::shared_ptr<Inbox> inbox) override;
  bool open() const override { return open_; }
  void Send(rooms_protocol::ClientMessage message) override;
  void Close() override;
  void Poll() override;
  void Flush() override { Poll(); }

  // --- for tools and tests that wait on the network ------------------------
  // True while an answer is still on its way: a request in flight, a
  // connection being made or closed, a round trip not yet back.
  bool busy() const;
  // Sends a round trip through every open connection: once it is back,
  // everything this client sent before has been handled by the server.
  void StartRoundTrips();
  void RunFor(std::chrono::milliseconds duration) { loop_.RunFor(duration); }
  // Stops every heartbeat and round trip: the server hears nothing more.
  void FallSilent() { silent_ = true; }
  bool inRoomConnection() const { return room_.socket != nullptr; }

private:
  using Clock = std::chrono::steady_clock;
  struct Connection {
    std::shared_ptr<net_io::WebSocket> socket;
    bool joined = false;   // the server's handshake is done
    bool leaving = false;  // a leave was asked for; the close is awaited
    bool errorSeen = false;
    Clock::time_point lastHeard;
    Clock::time_point lastSent;
    int syncWanted = 0;
    int syncSeen = 0;
  };
  enum class Which { Lobby, Room };

  void Push(rooms_protocol::ServerEvent event);
  void Lost(DisconnectCause cause);  // the session ends; the client hears it
  void Hello(const rooms_protocol::Hello& m);
  void PingRegions(const rooms_protocol::Hello& m);
  void JoinLobby();
  void Join(const rooms_protocol::JoinRequest& m);
  void LeaveRoom();
  void Connect(Which which, const nlohmann::json& seat);
  void PostJson(const std::string& target, nlohmann::json body,
                std::function<void(const std::optional<nlohmann::json>&)> done);
  void Drain(Which which);
  void HandleFrame(Which which, const std::string& frame);
  void HandleClosed(Which which, const net_io::WebSocket::Event& event);
  void LogRoomEvent(const rooms_protocol::ServerEvent& event);
  void LobbyUpdate(const rooms_wire::RoomMessage& message);
  void Beat();
  Connection& Of(Which which) { return which == Which::Lobby ? lobby_ : room_; }

  NetworkedRoomsOptions options_;
  net_io::NetLoop loop_;
  std::shared_ptr<Inbox> inbox_;
  bool open_ = false;
  bool silent_ = false;
  std::uint64_t generation_ = 0;  // bumped when the session ends: late answers are dropped
  int pendingRequests_ = 0;

  net_io::Address server_;
  nlohmann::json cluster_;
  std::string userId_;
  std::optional<rooms_protocol::JoinMode> joinMode_;  // a join under way
  Connection lobby_;
  Connection room_;
  std::map<std::string, RoomInfo> lobbyRooms_;         // by the server's room id
  std::vector<std::string> lobbyListed_;               // names in the last list sent
  std::map<std::string, RoomInfo> lobbyLast_;          // by name, as last sent
  std::set<std::pair<int, std::string>> loggedCalls_;  // (sender, method) already in the log
};

}  // namespace vel::rooms_internal
