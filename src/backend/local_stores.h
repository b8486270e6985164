#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "platform/core/engine_module.h"
#include "platform/storage/player_prefs.h"
#include "platform/storage/secure_store.h"

namespace vel {

class Engine;

// The device's local stores, one set per engine: the preferences (shared by every subsystem)
// and the secure store that keeps the remembered sign-in.
class LocalStores final : public EngineModule {
public:
  // Opens both stores in `directory`. Preferences that cannot be opened fall back to memory
  // (nothing survives the session, logged); a secure store that cannot be opened is absent
  // (nothing is remembered, logged).
  explicit LocalStores(const std::filesystem::path& directory);

  PlayerPrefs& prefs() { return *prefs_; }
  SecureStore* secureStore() { return secure_ ? &*secure_ : nullptr; }
  const std::filesystem::path& directory() const { return directory_; }

private:
  std::filesystem::path directory_;
  std::optional<PlayerPrefs> prefs_;
  std::optional<SecureStore> secure_;
};

// Adds the stores in `directory` (once; a later call returns the first).
LocalStores& RegisterLocalStores(Engine& engine, const std::filesystem::path& directory);
// Adds the stores in the default data directory (once).
LocalStores& RegisterLocalStores(Engine& engine);
// The preferences of the engine's stores; none while no stores are registered.
PlayerPrefs* PrefsOf(Engine& engine);

}  // namespace vel
