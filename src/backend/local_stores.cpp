/*
 * Opens an engine's preferences and secure store from one directory and keeps them in a single
 * engine module. Both registration overloads look that module up before adding one, so the first
 * directory wins, and PrefsOf reads through the same module.
 */
#include "backend/local_stores.h"

#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/storage/data_directory.h"

namespace vel {

LocalStores::LocalStores(const std::filesystem::path& directory) : directory_(directory) {
  std::string error;
  prefs_ = PlayerPrefs::Open(directory, &error);
  if (!prefs_) {
    Debug::LogError("Preferencias no disponibles (" + error + "): se guardan solo en memoria");
    // prefs() dereferences the optional without checking it, so this fallback keeps that call
    // valid.
    prefs_.emplace(PlayerPrefs::InMemory());
  }
  // Emptied so that the preferences' error text cannot reappear in the secure store's message.
  error.clear();
  secure_ = SecureStore::Open(directory, &error);
  if (!secure_) Debug::LogError("Almacén seguro no disponible (" + error + "): no se recordará el inicio de sesión");
}

LocalStores& RegisterLocalStores(Engine& engine, const std::filesystem::path& directory) {
  if (LocalStores* s = engine.GetModule<LocalStores>()) return *s;
  return engine.AddModule<LocalStores>(directory);
}

LocalStores& RegisterLocalStores(Engine& engine) {
  if (LocalStores* s = engine.GetModule<LocalStores>()) return *s;
  return engine.AddModule<LocalStores>(DefaultDataDirectory());
}

PlayerPrefs* PrefsOf(Engine& engine) {
  LocalStores* stores = engine.GetModule<LocalStores>();
  return stores ? &stores->prefs() : nullptr;
}

}  // namespace vel
