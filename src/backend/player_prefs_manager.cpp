/*
 * Deletes and inspects the engine's local preferences at start, on a hot key or through direct
 * calls. The operations that touch the store get it from Prefs(), which is where the build type
 * and the presence of the stores are checked, and they stop when it returns null. Deletions change
 * the store first and then save it. The confirmation step just logs its text, so an operation runs
 * on in the same call.
 */
#include "backend/player_prefs_manager.h"

#include <limits>

#include "backend/local_stores.h"
#include "platform/core/engine.h"
#include "platform/device/application.h"
#include "platform/input/input_module.h"
#include "platform/log/log.h"
#include "platform/math/mathf.h"

namespace vel {

void PlayerPrefsManager::Visit(FieldVisitor& v) {
  v("showConfirmationDialog", showConfirmationDialog);
  v("logActions", logActions);
  v("specificKeys", specificKeys);
  v("clearAllOnStart", clearAllOnStart);
  v("clearAllHotkey", clearAllHotkey);
}

// Callers must test the result: it is null in a release build and also when no LocalStores module
// is registered, each case with its own log entry.
PlayerPrefs* PlayerPrefsManager::Prefs() {
  if (!ApplicationOf(engine()).isDevelopmentBuild) {
    Debug::LogWarningOnce(this, "release", "[PlayerPrefsManager] Solo disponible en builds de desarrollo.");
    return nullptr;
  }
  LocalStores* stores = engine().GetModule<LocalStores>();
  if (!stores) Debug::LogErrorOnce(this, "stores", "[PlayerPrefsManager] No hay almacén de preferencias.");
  return stores ? &stores->prefs() : nullptr;
}

void PlayerPrefsManager::Start() {
  // The build is tested here as well, so a release start with the option set does not reach
  // Prefs() and log its warning.
  if (clearAllOnStart && ApplicationOf(engine()).isDevelopmentBuild) ClearAllPlayerPrefs();
}

void PlayerPrefsManager::Update() {
  // Leaves before the input is read, so the hot key has no effect and causes no log entry in a
  // release build.
  if (!ApplicationOf(engine()).isDevelopmentBuild) return;
  InputModule* input = engine().GetModule<InputModule>();
  if (input && input->input().GetKeyDown(clearAllHotkey)) ClearAllPlayerPrefs();
}

bool PlayerPrefsManager::ConfirmAction(const std::string& message) {
  Debug::LogWarning("[PlayerPrefsManager] Acción requiere confirmación: " + message);
  return true;
}

void PlayerPrefsManager::ClearAllPlayerPrefs() {
  // A non-null result also proves that the LocalStores module exists, which the unchecked module
  // lookup further down relies on.
  PlayerPrefs* prefs = Prefs();
  if (!prefs) return;
  if (showConfirmationDialog) ConfirmAction("¿Estás seguro de que quieres eliminar TODOS los PlayerPrefs?");
  prefs->DeleteAll();
  prefs->Save();
  // The remembered sign-in lives in the secure store; "everything" includes it.
  if (SecureStore* secure = engine().GetModule<LocalStores>()->secureStore()) {
    secure->Delete("SavedEmail");
    secure->Delete("SavedPasswordHash");
  }
  if (logActions) Debug::Log("[PlayerPrefsManager] Todos los PlayerPrefs han sido eliminados.");
}

void PlayerPrefsManager::ClearSpecificPlayerPref(const std::string& key) {
  // An empty key is refused before the build check, so this warning can appear in a release build
  // too.
  if (key.empty()) {
    Debug::LogWarning("[PlayerPrefsManager] La clave no puede estar vacía.");
    return;
  }
  PlayerPrefs* prefs = Prefs();
  if (!prefs) return;
  if (showConfirmationDialog) ConfirmAction("¿Estás seguro de que quieres eliminar el PlayerPref '" + key + "'?");
  // A missing key leaves the store untouched and unsaved; it is reported just when logActions is
  // set.
  if (prefs->HasKey(key)) {
    prefs->DeleteKey(key);
    prefs->Save();
    if (logActions) Debug::Log("[PlayerPrefsManager] PlayerPref '" + key + "' eliminado.");
  } else if (logActions) {
    Debug::LogWarning("[PlayerPrefsManager] La clave '" + key + "' no existe en PlayerPrefs.");
  }
}

void PlayerPrefsManager::ClearSpecificPlayerPrefs() {
  if (specificKeys.empty()) {
    Debug::LogWarning("[PlayerPrefsManager] No hay claves específicas configuradas.");
    return;
  }
  PlayerPrefs* prefs = Prefs();
  if (!prefs) return;
  if (showConfirmationDialog)
    ConfirmAction(Format("¿Estás seguro de que quieres eliminar {0} PlayerPrefs específicos?", specificKeys.size()));
  int count = 0;
  for (const PlayerPrefItem& item : specificKeys) {
    // Entries with an empty or absent key are skipped and not counted. A key listed twice counts
    // once, because it no longer exists when its second entry is reached.
    if (item.key.empty() || !prefs->HasKey(item.key)) continue;
    prefs->DeleteKey(item.key);
    ++count;
    if (logActions)
      Debug::Log("[PlayerPrefsManager] PlayerPref '" + item.key + "' (" + item.description + ") eliminado.");
  }
  // One save after the loop covers the whole list, instead of a write for each key.
  prefs->Save();
  if (logActions) Debug::Log("[PlayerPrefsManager] {0} PlayerPrefs específicos eliminados.", count);
}

bool PlayerPrefsManager::HasPlayerPref(const std::string& key) {
  PlayerPrefs* prefs = Prefs();
  return prefs && prefs->HasKey(key);
}

// Reports the configured keys, not the whole store: a preference missing from specificKeys does
// not appear.
void PlayerPrefsManager::ListPlayerPrefsStatus() {
  PlayerPrefs* prefs = Prefs();
  if (!prefs) return;
  Debug::Log("=== ESTADO DE PLAYERPREFS ===");
  for (const PlayerPrefItem& item : specificKeys) {
    if (item.key.empty()) continue;
    const bool exists = prefs->HasKey(item.key);
    Debug::Log("'" + item.key + "' (" + item.description + "): " + (exists ? "EXISTS" : "NO EXISTS") +
               " - Valor: " + (exists ? GetPlayerPrefValue(item.key) : "N/A"));
  }
}

std::string PlayerPrefsManager::GetPlayerPrefValue(const std::string& key) {
  PlayerPrefs* prefs = Prefs();
  if (!prefs) return "Error reading value";
  // The store gives the default back for a key of another type, so each type is probed in turn.
  const std::string text = prefs->GetString(key, "");
  if (!text.empty()) return "'" + text + "' (string)";
  // The default must be a number that a preference is unlikely to hold; with 0, a stored zero
  // would look absent.
  constexpr int kNoInt = std::numeric_limits<int>::min();
  const int number = prefs->GetInt(key, kNoInt);
  if (number != kNoInt) return std::to_string(number) + " (int)";
  constexpr float kNoFloat = std::numeric_limits<float>::lowest();
  const float real = prefs->GetFloat(key, kNoFloat);
  // Float is the last probe, so getting the default back here means that none of the three types
  // gave a value.
  if (Mathf::Approximately(real, kNoFloat)) return "Unknown type";
  return Format("{0} (float)", real);
}

}  // namespace vel
