#pragma once

// Behaviour every rooms backend must show, written against RoomsClient alone.
// A backend joins the suite by instantiating it with a factory:
//   INSTANTIATE_TEST_SUITE_P(Name, RoomsConformance, testing::Values(RoomsBackendParam{"Name", factory}));

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/multiplayer/rooms_client.h"
#include "platform/multiplayer/rooms_protocol.h"

namespace vel::testing_rooms {

// The server side of a backend, plus two things only a test needs: a client
// falling silent, and messages a modified client could send.
class RoomsBackend {
public:
  virtual ~RoomsBackend() = default;
  virtual std::unique_ptr<RoomsClient> NewClient() = 0;
  virtual void ServiceServer() = 0;
  virtual void TimeOut(RoomsClient& client) = 0;
  virtual void SendRaw(RoomsClient& client, rooms_protocol::ClientMessage message) = 0;
};

struct RoomsBackendParam {
  std::string name;
  std::function<std::unique_ptr<RoomsBackend>()> make;
  friend void PrintTo(const RoomsBackendParam& param, std::ostream* out) { *out << param.name; }
};

// Writes every callback as one line of text, so a test can compare sequences.
class Recorder final : public ConnectionCallbacks,
                       public LobbyCallbacks,
                       public MatchmakingCallbacks,
                       public InRoomCallbacks,
                       public NetworkObjectCallbacks {
public:
  explicit Recorder(RoomsClient& client) : client_(client) {}

  std::vector<std::string> lines;
  std::vector<RemoteCall> calls;
  std::vector<NetworkInstantiation> instantiations;

  // Returns the lines so far and forgets them.
  std::vector<std::string> Take();

  void OnConnected() override;
  void OnRegionListReceived(const std::vector<RegionPing>& regions) override;
  void OnConnectedToMaster() override;
  void OnDisconnected(DisconnectCause cause) override;
  void OnJoinedLobby() override;
  void OnRoomListUpdate(const std::vector<RoomInfo>& rooms) override;
  void OnCreatedRoom() override;
  void OnCreateRoomFailed(RoomsError code, const std::string& message) override;
  void OnJoinedRoom() override;
  void OnJoinRoomFailed(RoomsError code, const std::string& message) override;
  void OnJoinRandomFailed(RoomsError code, const std::string& message) override;
  void OnLeftRoom() override;
  void OnPlayerEnteredRoom(const Player& player) override;
  void OnPlayerLeftRoom(const Player& player) override;
  void OnMasterClientSwitched(const Player& newMaster) override;
  void OnPlayerPropertiesUpdate(const Player& player, const Properties& changed) override;
  void OnRequestRefused(RoomsError code, const std::string& message) override;
  void OnRemoteCall(const RemoteCall& call) override;
  void OnNetworkInstantiate(const NetworkInstantiation& object) override;
  void OnNetworkDestroy(int viewId) override;

private:
  RoomsClient& client_;
};

std::string Describe(const Properties& properties);        // "{a=1,b=x}"
std::string Describe(const RpcArgs& args);                 // "(True,2,\"x\")"
std::string Describe(const std::vector<Player>& players);  // "[1 Ann {..}, 2 Bob {}]"

// True when `expected` occurs in `lines` in this order (other lines may lie between).
::testing::AssertionResult InOrder(const std::vector<std::string>& lines, const std::vector<std::string>& expected);

class RoomsConformance : public ::testing::TestWithParam<RoomsBackendParam> {
protected:
  struct Peer {
    std::unique_ptr<RoomsClient> client;
    std::unique_ptr<Recorder> log;
    ~Peer() {
      if (client && log) client->RemoveCallbackTarget(*log);
    }
    RoomsClient* operator->() { return client.get(); }
    RoomsClient& operator*() { return *client; }
  };

  void SetUp() override;
  void TearDown() override;

  // A client with a recorder and a nickname, not yet connected.
  Peer& AddPeer(const std::string& nickname);
  // A client connected to the master server (fixed region "eu" unless given).
  Peer& ConnectedPeer(const std::string& nickname, std::string region = "eu");
  // A connected client that joined (or created) `room`; its log is cleared.
  Peer& PeerInRoom(const std::string& nickname, const std::string& room, RoomOptions options = {});

  // Runs the server and then every client's Service(), `rounds` times.
  void Pump(int rounds = 4);
  void ClearLogs();

  std::unique_ptr<RoomsBackend> backend_;
  std::vector<std::unique_ptr<Peer>> peers_;
};

}  // namespace vel::testing_rooms
