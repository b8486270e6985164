#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/multiplayer/rooms_callbacks.h"

namespace vel {

class GameObject;
class RoomsClient;
class Slider;
class Text;

// The menu's connection screen: connects to the rooms service with staged status texts and a
// bar, joins the lobby, retries without limit after a time-out or a lost connection, then
// swaps the connection panel for the menu panel. Its room operations are for buttons.
//
// One connection attempt runs at a time: every attempt has a number, and a sequence or a
// retry of an older attempt ends at its next step. The time-out counts only while the attempt
// waits for the service to become ready; once it is ready the staged texts run out untimed.
class PhotonConnectionManagerMenu : public Component, public ConnectionCallbacks {
public:
  static constexpr float kRetryDelay = 2;

  Ref<GameObject> connectionPanel, menuPanel;
  Ref<Text> connectionStatusText;
  Ref<Slider> connectionProgressBar;
  std::string gameVersion = "1.0";
  float connectionTimeout = 10;
  std::vector<std::string> connectionMessages = {"Initializing connection...", "Connecting to Servers...",
                                                 "Authenticating user...",     "Joining Menu...",
                                                 "Connection established!",    "Ready to play!"};

  bool isConnecting = false;
  float connectionTimer = 0;

  void ManualConnect();
  void ForceDisconnect();
  bool CanJoinRooms();
  void CreateRoom(const std::string& roomName, int maxPlayers);
  void JoinRoom(const std::string& roomName);
  void JoinRandomRoom();
  void LeaveRoom();
  std::string GetConnectionInfo();

  // Whether a retry is waiting out its delay.
  bool retryPending() const { return retry_ != 0; }

  void Visit(FieldVisitor& v) override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;

  void OnConnected() override;
  void OnRegionListReceived(const std::vector<RegionPing>& regions) override;
  void OnConnectedToMaster() override;
  void OnDisconnected(DisconnectCause cause) override;
  void OnCustomAuthenticationResponse(const std::map<std::string, std::string>& data) override;
  void OnCustomAuthenticationFailed(const std::string& message) override;

private:
  RoomsClient* client();
  void ResetScreen();
  void ConnectionStart();
  Routine ConnectionSequence(int attempt);
  void Stage(int index, float bar);
  void SwitchToMenu();
  void HandleTimeout();
  void Retry();
  Routine RetryAfterDelay();
  void SetStatus(const std::string& text);

  int attempt_ = 0;
  bool waitingForReady_ = false;
  RoutineId retry_ = 0;
  bool registered_ = false;
};

}  // namespace vel
