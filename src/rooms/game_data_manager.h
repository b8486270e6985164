#pragma once

#include <string>
#include <utility>

#include "platform/core/component.h"

namespace vel {

class Engine;
class PlayerPrefs;

// What the older selector chose, carried into the game scene of the server-list way.
struct DinosaurData {
  std::string prefabName;  // the game manager loads "Dinosaurs/" + this
  int skinIndex = 0;
  int eyesIndex = 0;
  std::string playerName;  // also the rooms-service nickname
  float size = 0.5f;

  template <class V>
  void Visit(V& v) {
    v("prefabName", prefabName);
    v("skinIndex", skinIndex);
    v("eyesIndex", eyesIndex);
    v("playerName", playerName);
    v("size", size);
  }
};

// The selection record: one instance for the whole run, kept across scene loads, mirrored in
// the local preferences. A second one destroys its own object when it wakes; the first keeps
// its data. It reads the preferences only when asked (LoadSavedData).
class GameDataManager : public Component {
public:
  static constexpr const char* kDinosaurKey = "SelectedDinosaur";
  static constexpr const char* kSkinKey = "SelectedSkin";
  static constexpr const char* kEyesKey = "SelectedEyes";
  static constexpr const char* kPlayerNameKey = "PlayerName";
  static constexpr const char* kSizeKey = "DinosaurSize";
  static constexpr const char* kServerKey = "SelectedServer";
  static constexpr float kDefaultSize = 0.5f;

  DinosaurData selectedDinosaur;
  std::string selectedServer;

  // The live record of `engine`, or null; one being destroyed counts as none.
  static GameDataManager* Instance(const Engine& engine);

  void SaveDinosaurSelection(std::string prefabName, int skinIndex, int eyesIndex, std::string playerName, float size);
  void SaveServerSelection(std::string serverName);
  // Only when "SelectedDinosaur" exists: the five fields and the server from the preferences.
  // Indexes below 0 and sizes that are not a positive number are replaced by the defaults,
  // with a warning: the preferences are outside input.
  void LoadSavedData();

  // A message for the menu to show once (a world that could not be loaded). Not stored.
  void SetMenuNotice(std::string text) { menuNotice_ = std::move(text); }
  std::string TakeMenuNotice() { return std::exchange(menuNotice_, {}); }

  void Visit(FieldVisitor& v) override;
  void Awake() override;
  void OnDestroy() override { isInstance_ = false; }

private:
  PlayerPrefs* prefs();

  bool isInstance_ = false;
  std::string menuNotice_;
};

}  // namespace vel
