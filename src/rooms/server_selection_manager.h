#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/multiplayer/rooms_callbacks.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"

namespace vel {

class RoomsClient;

// One server of the list: a named room of the rooms service and the scene it is played in.
struct ServerOption {
  std::string serverName;
  std::string roomName;
  int maxPlayers = 20;
  std::string sceneName;
  Ref<Button> serverButton;
  Ref<Text> serverNameText;
  Ref<Text> playerCountText;

  template <class V>
  void Visit(V& v) {
    v("serverName", serverName);
    v("roomName", roomName);
    v("maxPlayers", maxPlayers);
    v("sceneName", sceneName);
    v("serverButton", serverButton);
    v("serverNameText", serverNameText);
    v("playerCountText", playerCountText);
  }
};

// The "ServerSelection" screen: a fixed list of servers with their live player counts. A tap
// joins (or creates) that server's room; once inside, the room's scene becomes "TargetScene"
// and the loading screen opens it.
//
// One join at a time: while a join is under way the server buttons are off, and "TargetScene"
// is written only when the join has been answered, from the server whose room was joined, so a
// second tap or a failed join never leaves a scene that does not match the room.
class ServerSelectionManager : public Component,
                               public ConnectionCallbacks,
                               public LobbyCallbacks,
                               public MatchmakingCallbacks {
public:
  static constexpr const char* kTargetSceneKey = "TargetScene";

  std::vector<ServerOption> availableServers;
  Ref<Button> backButton;
  Ref<Text> statusText;
  std::string backSceneName = "DinosaurSelection";
  std::string loadingSceneName = "LoadingScreen";

  void SelectServer(int index);
  bool joinPending() const { return pendingServer_.has_value(); }

  void Visit(FieldVisitor& v) override;
  void Start() override;
  void OnDestroy() override;

  void OnConnectedToMaster() override;
  void OnDisconnected(DisconnectCause cause) override;
  void OnRoomListUpdate(const std::vector<RoomInfo>& rooms) override;
  void OnJoinedRoom() override;
  void OnJoinRoomFailed(RoomsError code, const std::string& message) override;
  void OnCreateRoomFailed(RoomsError code, const std::string& message) override;

private:
  RoomsClient* client();
  void SetUpServerButtons();
  void ShowCounts(const std::vector<RoomInfo>& rooms);
  void SetStatus(const std::string& text);
  void EndJoin(const std::string& status);
  void SetButtonsInteractable(bool on);

  std::optional<size_t> pendingServer_;
  bool registered_ = false;
};

}  // namespace vel
