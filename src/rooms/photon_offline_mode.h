#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/routine.h"

namespace vel {

class Engine;
class RoomsClient;

// Lets the practice scene run inside a room without a network: in that scene it switches the
// rooms service to offline mode and creates a local room; in any other scene it makes sure
// offline mode is off. It never touches an online connection: leaving the room and
// disconnecting happen only when offline mode was on.
class PhotonOfflineMode : public Component {
public:
  bool enableOfflineMode = true;
  std::string fakeMasterClientName = "TutorialPlayer";
  std::string fakeRoomName = "TutorialRoom";
  bool onlyInTutorialScene = true;
  std::string tutorialSceneName = "TutorialScene";
  bool showDebugLogs = true;

  void EnableOfflineMode();
  void DisableOfflineMode();
  bool IsOfflineModeActive();
  // Whether an offline-mode component of the loaded scenes has its offline room up.
  static bool IsInTutorialMode(const Engine& engine);
  std::string GetConnectionInfo();

  void Visit(FieldVisitor& v) override;
  void Start() override;
  void OnDisable() override;
  void OnGUI() override;

private:
  RoomsClient* client();
  Routine CreateRoomAfterFrame();
  void DebugLine(const std::string& text) const;
};

}  // namespace vel
