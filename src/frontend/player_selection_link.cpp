// The selection screen's link to the backend client (which may be made in another scene,
// start after the screen, or disappear) and the screen's language.
#include <algorithm>
#include <exception>

#include "frontend/player_selection_manager.h"
#include "platform/core/engine.h"
#include "platform/device/device_module.h"
#include "platform/log/log.h"

namespace vel {

namespace {

constexpr float kInitialLinkSpacing = 0.5f;
constexpr float kMinCheckInterval = 0.1f;

// A client that is about to go (a duplicate destroying itself, or one being removed) is no client.
bool Usable(const DatabaseManager* client) {
  return client && !client->destroyRequested() && !client->gameObject().destroyRequested();
}

}  // namespace

// ---------------------------------------------------------------------------- link

DatabaseManager* PlayerSelectionManager::LinkedClient() const {
  // Needs both the flag and a live reference, as the client can disappear between two checks while
  // the flag still says linked.
  DatabaseManager* client = databaseManager.get();
  return isConnectedToDatabase_ && client ? client : nullptr;
}

DatabaseManager* PlayerSelectionManager::FindClient() const {
  for (DatabaseManager* client : engine().FindObjectsOfType<DatabaseManager>())
    if (Usable(client)) return client;
  DatabaseManager* instance = DatabaseManager::Find(engine());
  return Usable(instance) ? instance : nullptr;
}

bool PlayerSelectionManager::TryLink() {
  // A stored client that is still usable is kept; otherwise a search replaces it, possibly with
  // null.
  if (!Usable(databaseManager.get())) databaseManager = Ref<DatabaseManager>(FindClient());
  DatabaseManager* client = databaseManager.get();
  // False also when a link already stands: true means this call made a new one.
  if (!client || isConnectedToDatabase_) return false;
  try {
    Subscribe(*client);
  } catch (const std::exception& e) {
    Debug::LogError(std::string("Error conectando eventos: ") + e.what());
    // The screen stays unlinked, and the next attempt on this client starts with Unsubscribe,
    // which takes off handlers a partial Subscribe left behind.
    return false;
  }
  isConnectedToDatabase_ = true;
  StartLoadAfterLinking();
  if (enableReconnectionLogs) Debug::Log("PlayerSelectionManager conectado a DatabaseManager");
  return true;
}

void PlayerSelectionManager::Subscribe(DatabaseManager& client) {
  // Remove first: a handler is never on an event twice.
  Unsubscribe(client);
  client.OnPurchasedPlayersLoaded.Add(this, &PlayerSelectionManager::HandlePurchasedPlayersLoaded);
  client.OnPlayerPurchaseChanged.Add(this, &PlayerSelectionManager::HandlePlayerPurchaseChanged);
  client.OnLoginStateChanged.Add(this, &PlayerSelectionManager::HandleLoginStateChanged);
  client.OnUserDataUpdated.Add(this, &PlayerSelectionManager::HandleUserDataUpdated);
}

// Errors are logged and not passed on, so the check can go on to look for a new client. Each Add
// in Subscribe needs its Remove here.
void PlayerSelectionManager::Unsubscribe(DatabaseManager& client) {
  try {
    client.OnPurchasedPlayersLoaded.Remove(this, &PlayerSelectionManager::HandlePurchasedPlayersLoaded);
    client.OnPlayerPurchaseChanged.Remove(this, &PlayerSelectionManager::HandlePlayerPurchaseChanged);
    client.OnLoginStateChanged.Remove(this, &PlayerSelectionManager::HandleLoginStateChanged);
    client.OnUserDataUpdated.Remove(this, &PlayerSelectionManager::HandleUserDataUpdated);
  } catch (const std::exception& e) {
    Debug::LogError(std::string("Error desconectando eventos: ") + e.what());
  }
}

void PlayerSelectionManager::StartLinkCheck() {
  // Stops the running loop first, so a second call does not leave two checks side by side; 0
  // stands for no routine.
  if (linkCheck_ != 0) StopRoutine(linkCheck_);
  linkCheck_ = StartRoutine(LinkCheck());
}

void PlayerSelectionManager::StartLoadAfterLinking() {
  // One load per link: a check right after a successful attempt does not start a second.
  if (loadPending_) return;
  loadPending_ = true;
  StartRoutine(LoadAfterLinking());
}

Routine PlayerSelectionManager::LinkCheck() {
  // The floor of 0.1 seconds keeps an interval of 0 or less from searching without a pause: 0
  // waits 0.1, 2 waits 2.
  co_await WaitForSeconds(std::max(databaseCheckInterval, kMinCheckInterval));
  while (true) {
    // A lost link clears both flags, takes the handlers off a client that still exists and forgets
    // it, so TryLink below searches afresh in the same pass.
    if (isConnectedToDatabase_ && !Usable(databaseManager.get())) {
      Debug::LogWarning("Conexión perdida con DatabaseManager - Intentando reconectar");
      isConnectedToDatabase_ = false;
      hasInitializedAfterConnection_ = false;
      if (DatabaseManager* client = databaseManager.get()) Unsubscribe(*client);
      databaseManager = nullptr;
    }
    if (!isConnectedToDatabase_) TryLink();
    // Catches a link whose load has not completed; directly after a successful TryLink,
    // loadPending_ makes this call do nothing.
    if (isConnectedToDatabase_ && !hasInitializedAfterConnection_) StartLoadAfterLinking();
    co_await WaitForSeconds(std::max(databaseCheckInterval, kMinCheckInterval));
  }
}

// With a limit of 4, attempts fall at about 0, 0.5, 1 and 1.5 seconds; a limit of 0 makes none and
// logs the warning.
Routine PlayerSelectionManager::InitialLink() {
  int attempts = 0;
  while (!isConnectedToDatabase_ && attempts < maxReconnectionAttempts) {
    if (attempts > 0) co_await WaitForSeconds(kInitialLinkSpacing);
    // The periodic check may have linked during the wait.
    if (isConnectedToDatabase_) break;
    TryLink();
    ++attempts;
  }
  if (isConnectedToDatabase_) {
    if (enableReconnectionLogs) Debug::Log("Conexión inicial establecida exitosamente");
  } else {
    Debug::LogWarning("No se pudo establecer conexión inicial con DatabaseManager");
  }
}

Routine PlayerSelectionManager::LoadAfterLinking() {
  co_await NextFrame();
  // Cleared before loading, so from here a later check can start another load if this one leaves
  // the screen uninitialised.
  loadPending_ = false;
  LoadPlayerPurchaseStates();
  NicknameStep();
  if (Selected()) RedrawPurchaseControls();
  // A link lost during the wait is made again, and loaded again, by the check.
  if (!isConnectedToDatabase_) co_return;
  hasInitializedAfterConnection_ = true;
  if (enableReconnectionLogs) Debug::Log("Datos cargados después de establecer conexión");
}

// ---------------------------------------------------------------------------- language

void PlayerSelectionManager::DetectLanguage() {
  const SystemLanguage device = DeviceOf(engine()).systemLanguage();
  const SupportedLanguage chosen = SupportedLanguageFor(device);
  if (showLanguageDebugInfo)
    Debug::Log("[PlayerSelectionManager] Idioma del sistema detectado: {0} -> Usando: {1}", ToString(device),
               ToString(chosen));
  SetLanguage(chosen);
}

void PlayerSelectionManager::SetLanguage(SupportedLanguage language) {
  currentLanguage = language;
  if (showLanguageDebugInfo) Debug::Log("[PlayerSelectionManager] Idioma cambiado a: {0}", ToString(language));
  RedrawAllTexts();
  RedrawTryButton();
  RedrawAdCounter();
  // Raised last, so listeners find currentLanguage set and the texts redrawn.
  OnLanguageChanged.Invoke(language);
}

}  // namespace vel
