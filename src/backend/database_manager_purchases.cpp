// The set of unlocked dinosaurs: the guest's in a preference, an account's in its row.
#include <algorithm>

#include "backend/database_manager.h"
#include "backend/local_stores.h"
#include "backend/purchase_roster.h"
#include "backend/text_list.h"
#include "platform/core/engine.h"
#include "platform/log/log.h"

namespace vel {

namespace {

// The older key the migration takes its text from; once that text sits under purchasedPlayersKey
// this one is deleted, so the move happens once.
constexpr const char* kLegacyPurchasesKey = "PurchasedPlayers_Old";

bool Has(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Keeps the order of first appearance and drops repeats: adding A, B, A leaves A, B. The name is
// taken by value so callers can move theirs in.
void AddUnique(std::vector<std::string>& names, std::string name) {
  if (!Has(names, name)) names.push_back(std::move(name));
}

const char* YesNo(bool v) { return v ? "SÍ" : "NO"; }

}  // namespace

// Answers whether the cache holds this very account's list. purchaseSetAccount_ is -1 while the
// guest's set is in the cache and takes the row's id in FillPurchasesFromAnswer; the test for id >
// 0 keeps a user whose id is -1 from matching the guest marker.
bool DatabaseManager::ListKnownFor(const UserData& user) const {
  return enablePlayerPurchaseSystem && purchaseDataLoaded_ && purchaseSetAccount_ == user.id && user.id > 0;
}

void DatabaseManager::LoadLocalPurchases() {
  // A signed-in account's list comes from its row only.
  if (isLoggedIn_ && currentUser_ && currentUser_->id > 0) return;
  // Emptied first, so a reload replaces the set instead of merging into it. Without preferences
  // the set stays empty but still counts as loaded, which keeps the lazy callers from loading
  // again on every query.
  purchasedPlayersCache_.clear();
  if (PlayerPrefs* p = prefs())
    for (std::string& name : SplitTextList(p->GetString(purchasedPlayersKey, "")))
      AddUnique(purchasedPlayersCache_, std::move(name));
  purchaseDataLoaded_ = true;
  purchaseSetAccount_ = -1;
  RaisePurchasesLoaded(false);
}

// Expects the cache to be filled already: it only reports and notifies. A database load is logged
// every time, a local one only with the debug switch on.
void DatabaseManager::RaisePurchasesLoaded(bool fromDatabase) {
  if (fromDatabase) {
    Debug::Log("[PURCHASE SYSTEM] 🎯 Carga desde Supabase COMPLETADA - {0} players disponibles",
               purchasedPlayersCache_.size());
  } else if (debugPurchaseSystem) {
    Debug::Log("[PURCHASE SYSTEM] Compras locales cargadas: {0}", purchasedPlayersCache_.size());
  }
  if (debugPurchaseSystem)
    for (const std::string& name : purchasedPlayersCache_) Debug::Log("[PURCHASE SYSTEM]   - " + name);
  // Listeners get their own copy, so a handler that changes the purchases does not alter the list
  // it is reading.
  OnPurchasedPlayersLoaded.Invoke(std::vector<std::string>(purchasedPlayersCache_));
}

void DatabaseManager::InitializePurchases() {
  if (enablePlayerPurchaseSystem) {
    LoadLocalPurchases();
    if (debugPurchaseSystem)
      Debug::Log("[PURCHASE SYSTEM] Inicializado - Players comprados: {0}", purchasedPlayersCache_.size());
  }
  // Runs after the first load and loads again when it moved something, so listeners can be told
  // twice during start-up.
  MigrateLegacyPurchases();
}

void DatabaseManager::MigrateLegacyPurchases() {
  if (!enablePlayerPurchaseSystem || !autoMigrateFromPlayerPrefs) return;
  PlayerPrefs* p = prefs();
  // The old list moves only where the current key does not exist. A current list, even an empty
  // one, is therefore never overwritten by the old one.
  if (!p || !p->HasKey(kLegacyPurchasesKey) || p->HasKey(purchasedPlayersKey)) return;
  const std::string old = p->GetString(kLegacyPurchasesKey, "");
  if (old.empty()) return;
  p->SetString(purchasedPlayersKey, old);
  p->DeleteKey(kLegacyPurchasesKey);
  // A failed save is only logged; the load below runs either way.
  if (!p->Save())
    Debug::LogError("[PURCHASE SYSTEM] Error durante migración de compras: no se pudieron guardar las preferencias");
  LoadLocalPurchases();
}

bool DatabaseManager::IsPlayerPurchased(const std::string& name) {
  // This test comes before the others: with the system off every name counts as owned, the empty
  // one included. With it on, an empty name is never owned.
  if (!enablePlayerPurchaseSystem) return true;
  if (name.empty()) return false;
  if (!purchaseDataLoaded_) LoadLocalPurchases();
  const bool result = Has(purchasedPlayersCache_, name);
  if (debugPurchaseSystem) Debug::Log("[PURCHASE SYSTEM] IsPlayerPurchased('{0}'): {1}", name, result);
  return result;
}

void DatabaseManager::SetPlayerPurchased(const std::string& name, bool purchased) {
  if (!enablePlayerPurchaseSystem || name.empty()) return;
  // Names travel in a comma-joined list inside a JSON string.
  if (name.find_first_of(",\"") != std::string::npos) {
    Debug::LogWarning("[PURCHASE SYSTEM] Nombre de player no válido: " + name);
    return;
  }
  // The stored set has to be in the cache before the change. Otherwise a guest's save, which
  // writes the whole cache, would replace the stored names with just this one.
  if (!purchaseDataLoaded_) LoadLocalPurchases();
  auto it = std::find(purchasedPlayersCache_.begin(), purchasedPlayersCache_.end(), name);
  const bool has = it != purchasedPlayersCache_.end();
  // Setting the state a name already has neither saves nor notifies. Past this point a removal is
  // sure to have a valid iterator to erase.
  if (purchased == has) return;
  if (purchased)
    purchasedPlayersCache_.push_back(name);
  else
    purchasedPlayersCache_.erase(it);
  SavePurchases();
  if (debugPurchaseSystem)
    Debug::Log("[PURCHASE SYSTEM] Player '" + name + "' marcado como " + (purchased ? "COMPRADO" : "NO COMPRADO"));
  OnPlayerPurchaseChanged.Invoke(name, purchased);
}

// Picks the destination by who is signed in: an account with a positive id goes through the update
// routine and returns before the preference is touched, and everyone else has the whole set
// written to the preference.
void DatabaseManager::SavePurchases() {
  if (!enablePlayerPurchaseSystem) return;
  if (isLoggedIn_ && currentUser_ && currentUser_->id > 0) {
    if (!ListKnownFor(*currentUser_))
      Debug::LogWarning("[PURCHASE SYSTEM] La lista de la cuenta no está cargada: el cambio no se envía");
    NoteDeviceState();
    StartRoutine(UnlockUpdate());
    return;
  }
  if (PlayerPrefs* p = prefs()) {
    p->SetString(purchasedPlayersKey, JoinTextList(purchasedPlayersCache_));
    p->Save();
  }
}

void DatabaseManager::QueueListSync() {
  if (!isLoggedIn_ || !currentUser_ || currentUser_->id <= 0) return;
  // The queued value is the size of the set, not its names: 3 for three names, 0 right after
  // ClearPurchases.
  Enqueue(update_type::kPurchaseSync, static_cast<int>(purchasedPlayersCache_.size()));
}

// Makes the account's row the only source of the set. It raises no event, so telling listeners
// through RaisePurchasesLoaded is left to the caller.
void DatabaseManager::FillPurchasesFromAnswer(std::string_view answer, int accountId) {
  purchasedPlayersCache_.clear();
  if (PlayerPrefs* p = prefs()) {
    // The guest's stored names go too, so a later guest load does not bring them back.
    p->DeleteKey(purchasedPlayersKey);
    p->Save();
  }
  const PurchasedPlayersReading reading = ReadPurchasedPlayers(answer);
  // An account whose stored list is an empty string also arrives here, because the reader reports
  // that case as NoClosingQuote. The cache is simply left empty.
  if (reading.outcome == PurchasedPlayersReading::Outcome::NoClosingQuote) {
    Debug::LogWarning("[PURCHASE SYSTEM] No se encontró comilla de cierre para purchased_players");
  } else {
    for (const std::string& name : reading.names) AddUnique(purchasedPlayersCache_, name);
    if (purchasedPlayersCache_.empty())
      Debug::Log("[PURCHASE SYSTEM] Campo 'purchased_players' no encontrado - Cuenta nueva o sin compras");
  }
  purchaseDataLoaded_ = true;
  purchaseSetAccount_ = accountId;
}

// Merges up to three sources in this order: the cache, the per-name flags of the roster, and the
// guest preference. With A and B cached, a flag for B and C in the preference, the names are A, B,
// C. Nothing is deleted here; CleanUpRegistrationPurchases does that.
std::string DatabaseManager::CollectRegistrationPurchases(bool includeOwnSet) {
  std::vector<std::string> names;
  if (includeOwnSet && purchaseDataLoaded_) names = purchasedPlayersCache_;
  PlayerPrefs* p = prefs();
  if (PurchaseRoster* roster = engine().FindObjectOfType<PurchaseRoster>()) {
    if (auto prefabs = roster->RosterPrefabNames(); prefabs && p) {
      for (const std::string& name : *prefabs) {
        const std::string key = LocalPurchaseKey(name);
        // Only a flag of exactly 1 counts as bought; a key holding 0 adds nothing.
        if (p->HasKey(key) && p->GetInt(key, 0) == 1) AddUnique(names, name);
      }
    }
  } else {
    Debug::LogWarning("[MIGRATION] PlayerSelectionManager no encontrado - solo migrando compras de DatabaseManager");
  }
  // Read even when includeOwnSet is false, since that switch governs the cache alone.
  if (p)
    for (std::string& name : SplitTextList(p->GetString(purchasedPlayersKey, ""))) AddUnique(names, std::move(name));
  return JoinTextList(names);
}

// Removes the local sources that CollectRegistrationPurchases reads, so it must run after the
// collected names are no longer needed from the device.
void DatabaseManager::CleanUpRegistrationPurchases() {
  PlayerPrefs* p = prefs();
  purchasedPlayersCache_.clear();
  purchaseSetAccount_ = -1;
  // Counts the per-name flags only, whatever value they held; the preference list and the cached
  // names are not in the logged number.
  int cleaned = 0;
  if (p) {
    p->DeleteKey(purchasedPlayersKey);
    if (PurchaseRoster* roster = engine().FindObjectOfType<PurchaseRoster>()) {
      if (auto prefabs = roster->RosterPrefabNames()) {
        for (const std::string& name : *prefabs) {
          const std::string key = LocalPurchaseKey(name);
          if (p->HasKey(key)) {
            p->DeleteKey(key);
            ++cleaned;
          }
        }
      }
    }
    p->Save();
  }
  Debug::Log("[REGISTER CLEANUP] {0} compras locales limpiadas tras registro exitoso", cleaned);
}

void DatabaseManager::ClearPurchases() {
  purchasedPlayersCache_.clear();
  // With the marker back at -1, ListKnownFor no longer holds for the account until its list is
  // filled again.
  purchaseSetAccount_ = -1;
  if (PlayerPrefs* p = prefs()) {
    p->DeleteKey(purchasedPlayersKey);
    p->Save();
  }
  Debug::Log("[PURCHASE SYSTEM] Datos de compras eliminados");
  QueueListSync();
}

// Gives a copy, so edits by the caller do not reach the cache. Unlike IsPlayerPurchased it ignores
// whether the system is on, and reports the actual set.
std::vector<std::string> DatabaseManager::GetPurchasedPlayers() {
  if (!purchaseDataLoaded_) LoadLocalPurchases();
  return purchasedPlayersCache_;
}

bool DatabaseManager::HasAnyPurchasedPlayers() {
  if (!purchaseDataLoaded_) LoadLocalPurchases();
  return !purchasedPlayersCache_.empty();
}

void DatabaseManager::SetPurchaseSystemEnabled(bool enabled) {
  const bool was = enablePlayerPurchaseSystem;
  // Set before the load, so a listener that calls IsPlayerPurchased during the loaded event gets
  // an answer from the set and not the blanket yes of a disabled system. Only a real change from
  // off to on reloads; switching off keeps the cache.
  enablePlayerPurchaseSystem = enabled;
  if (!was && enabled) {
    LoadLocalPurchases();
    if (debugPurchaseSystem)
      Debug::Log("[PURCHASE SYSTEM] Inicializado - Players comprados: {0}", purchasedPlayersCache_.size());
    Debug::Log("[PURCHASE SYSTEM] Sistema habilitado");
  } else if (was && !enabled) {
    Debug::Log("[PURCHASE SYSTEM] Sistema deshabilitado");
  }
}

// Never triggers a load, so before the first one it reports the data as not loaded and zero names.
std::string DatabaseManager::GetPurchaseSystemInfo() const {
  std::string s = "\n=== SISTEMA DE COMPRAS ===\n";
  s += std::string("Habilitado: ") + YesNo(enablePlayerPurchaseSystem) + "\n";
  s += std::string("Datos Cargados: ") + YesNo(purchaseDataLoaded_) + "\n";
  s += Format("Players Comprados: {0}\n", purchasedPlayersCache_.size());
  if (!purchasedPlayersCache_.empty()) {
    s += "Lista de Players Comprados:\n";
    for (const std::string& name : purchasedPlayersCache_) s += "  - " + name + "\n";
  }
  s += "Clave de Persistencia: " + purchasedPlayersKey + "\n";
  s += std::string("Debug Habilitado: ") + YesNo(debugPurchaseSystem) + "\n";
  return s;
}

void DatabaseManager::DebugAddPurchasedPlayer(const std::string& name) {
#ifdef VELDARRA_DEVELOPMENT
  if (!debugPurchaseSystem) return;
  // Takes the normal path, so the name check, the save and the change event apply to debug edits
  // as well.
  SetPlayerPurchased(name, true);
  Debug::Log("[DEBUG] Player '" + name + "' añadido manualmente como comprado");
#else
  (void)name;
  Debug::LogWarning("[DEBUG] Operación de desarrollo no disponible en esta build");
#endif
}

void DatabaseManager::DebugRemovePurchasedPlayer(const std::string& name) {
#ifdef VELDARRA_DEVELOPMENT
  if (!debugPurchaseSystem) return;
  SetPlayerPurchased(name, false);
  Debug::Log("[DEBUG] Player '" + name + "' removido manualmente de comprados");
#else
  (void)name;
  Debug::LogWarning("[DEBUG] Operación de desarrollo no disponible en esta build");
#endif
}

void DatabaseManager::DebugLogAllPurchasedPlayers() {
  if (!debugPurchaseSystem) return;
  Debug::Log(GetPurchaseSystemInfo());
}

}  // namespace vel
