#pragma once

#include <string>

#include "platform/core/component.h"

namespace vel {

// A stand-in for a connection screen: each of its button operations only loads
// `gameSceneName`.
class PhotonConnectionManager : public Component {
public:
  std::string gameSceneName = "GameScene";

  void ShowServerList() { LoadGameScene(); }
  void ConnectToPhoton() { LoadGameScene(); }
  void ResetAndConnect() { LoadGameScene(); }
  void ConnectFromButton() { LoadGameScene(); }
  void StartGame() { LoadGameScene(); }

  void Visit(FieldVisitor& v) override { v("gameSceneName", gameSceneName); }

private:
  void LoadGameScene();
};

}  // namespace vel
