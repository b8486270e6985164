#pragma once
// The selection screen built in code over a small roster, in an engine with the UI, the local
// stores in a temporary directory and (optionally) a backend client that keeps a guest on the
// device and sends nothing.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../backend/backend_world.h"
#include "backend/database_manager.h"
#include "backend/local_stores.h"
#include "frontend/player_selection_manager.h"
#include "platform/core/engine.h"
#include "platform/ui/ui_module.h"

namespace vel::test {

// Indexes of TestRoster().
enum RosterIndex { kRaptor, kIchthyo, kRex, kSpino, kStego, kPlesio };

// Raptor and Ichthyosaurus (aquatic) are free; Rex costs 40 gold, Spino 150 gold, Stego 300
// silver and Plesio (aquatic) 600 silver. A new guest holds 50 gold and 500 silver. The Raptor
// shows a growth bar for the growth id "RapLP".
std::vector<PlayerInfo> TestRoster();

// What the screen draws on.
struct ScreenParts {
  Text* name = nullptr;
  Text* health = nullptr;
  Text* attack = nullptr;
  Text* type = nullptr;
  Text* cost = nullptr;
  Text* adCounter = nullptr;
  Text* growthText = nullptr;
  Image* healthBar = nullptr;
  Image* attackBar = nullptr;
  Image* growthBar = nullptr;
  Button* connect = nullptr;
  Button* buy = nullptr;
  Button* tryButton = nullptr;
  Text* connectLabel = nullptr;  // a child of the button, found by the screen
  Text* buyLabel = nullptr;
  Text* tryLabel = nullptr;
  GameObject* selectionPanel = nullptr;
  GameObject* connectionPanel = nullptr;
  std::vector<Button*> rosterButtons;
  std::vector<GameObject*> previews;
  std::vector<GameObject*> badges;
};

// Adds the screen on its own object with a canvas of parts; `configure` runs before its Start
// (which runs at the next step). The roster's buttons, previews and badges are made here.
PlayerSelectionManager& AddScreen(Engine& engine, ScreenParts& parts, std::vector<PlayerInfo> roster = TestRoster(),
                                  const std::function<void(PlayerSelectionManager&)>& configure = {});

// An engine on the manual clock whose asset root holds an empty "GameScene", with the UI, the
// device set to English and the local stores in `dir`.
class SelectionWorld {
public:
  explicit SelectionWorld(const std::filesystem::path& dir);

  Engine engine;
  LocalStores& stores;
  PlayerPrefs& prefs() { return stores.prefs(); }

  // The backend client on its own object (its Start makes or loads the guest).
  DatabaseManager& AddClient();
  void Step(float dt = 0.05f) { engine.Step(dt); }
  void StepFor(float seconds, float dt = 0.05f);

private:
  static EngineSettings Settings(const std::filesystem::path& dir);
};

}  // namespace vel::test
