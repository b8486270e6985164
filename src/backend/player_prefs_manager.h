#pragma once
// Developer tool: clears or lists local preferences, all of them (from a button, a hot key or
// at start) or a configured list of keys with descriptions. It acts only in development
// builds; in a release build its operations, hot key and start-up clear do nothing.
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/input/key_code.h"

namespace vel {

class PlayerPrefs;

struct PlayerPrefItem {
  std::string key;
  std::string description;
  template <class V>
  void Visit(V& v) {
    v("key", key);
    v("description", description);
  }
};

class PlayerPrefsManager : public Component {
public:
  bool showConfirmationDialog = true;
  bool logActions = true;
  std::vector<PlayerPrefItem> specificKeys;
  bool clearAllOnStart = false;
  KeyCode clearAllHotkey = KeyCode::F12;

  void Visit(FieldVisitor& v) override;

  // Every local preference, and the remembered sign-in of the secure store with them.
  void ClearAllPlayerPrefs();
  void ClearAllButton() { ClearAllPlayerPrefs(); }
  void ClearSpecificPlayerPref(const std::string& key);
  void ClearSpecificPlayerPrefs();
  void ClearSpecificButton() { ClearSpecificPlayerPrefs(); }
  bool HasPlayerPref(const std::string& key);
  void ListPlayerPrefsStatus();
  void ListStatusButton() { ListPlayerPrefsStatus(); }
  std::string GetPlayerPrefValue(const std::string& key);
  // Logs the notice and returns true: nothing waits for an answer.
  bool ConfirmAction(const std::string& message);

  void Start() override;
  void Update() override;

private:
  // The preferences, in a development build only (null, logged, otherwise).
  PlayerPrefs* Prefs();
};

}  // namespace vel
