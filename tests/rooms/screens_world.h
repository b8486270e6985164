#pragma once
// A small engine for the rooms screens: local stores in a scratch directory, the UI, and a
// rooms client on a loopback server that several worlds may share.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/multiplayer/rooms_module.h"

namespace vel {
class PlayerPrefs;
class Slider;
class Text;
}  // namespace vel

namespace vel::test {

class ScratchFolder {
public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

private:
  std::filesystem::path path_;
};

struct ScreensWorld {
  // `assets`: the asset root (empty: a scratch one with no scenes).
  explicit ScreensWorld(std::shared_ptr<LoopbackRoomsServer> server = std::make_shared<LoopbackRoomsServer>(),
                        std::filesystem::path assets = {});

  RoomsClient& client() { return rooms->client(); }
  PlayerPrefs& prefs();
  GameObject& Object(const std::string& name);
  Text& NewText(const std::string& name);
  Slider& NewSlider(const std::string& name);
  // Steps `seconds` in frames of `dt`.
  void Run(float seconds, float dt = 0.05f);
  void Frames(int n) { Run(0.05f * static_cast<float>(n)); }
  // Connects the client and waits until it is in the lobby.
  void ConnectToLobby();

  ScratchFolder data;
  std::shared_ptr<LoopbackRoomsServer> server;
  std::unique_ptr<Engine> engine;
  RoomsModule* rooms = nullptr;
};

}  // namespace vel::test

namespace vel::test {

// A player's device with the game's own assets and every module the game scenes need.
struct GameDevice : ScreensWorld {
  explicit GameDevice(std::shared_ptr<LoopbackRoomsServer> server = std::make_shared<LoopbackRoomsServer>());
};

}  // namespace vel::test
