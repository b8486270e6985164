/*
 * Keeps one friends manager alive across scene loads, ties its lists to whoever is signed in and
 * answers how the player stands with a nickname. Awake settles which manager is live; Start then
 * registers for callbacks, begins the first load and starts the periodic save. A sign-in change
 * empties loadedFor_ and raises loadGeneration_, which holds back saves and makes a running
 * database load drop its answer. Status lookups go through relationshipCache, so code that alters
 * the name sets must also update or clear that cache.
 */
#include "rooms/friend_system_manager.h"

#include "backend/database_manager.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/log/log.h"
#include "platform/multiplayer/network_view.h"
#include "platform/multiplayer/rooms_client.h"
#include "rooms/room_settings.h"

namespace vel {

void FriendSystemManager::Visit(FieldVisitor& v) {
  v("enableFriendSystem", enableFriendSystem);
  v("syncInterval", syncInterval);
  v("debugMode", debugMode);
  v("friendsKey", friendsKey);
  v("sentRequestsKey", sentRequestsKey);
  v("receivedRequestsKey", receivedRequestsKey);
}

// A manager counts only once its own Awake has set isInstance_, so a waking duplicate finds the
// earlier one and not itself.
FriendSystemManager* FriendSystemManager::Instance(const Engine& engine) {
  for (FriendSystemManager* manager : engine.FindObjectsOfType<FriendSystemManager>(true))
    if (manager->isInstance_) return manager;
  return nullptr;
}

DatabaseManager* FriendSystemManager::database() const { return DatabaseManager::Find(engine()); }
RoomsClient* FriendSystemManager::rooms() const { return RoomsClientOf(engine(), this); }
NetworkView* FriendSystemManager::view() const { return GetComponent<NetworkView>(); }

// A login without a user, or with an id of 0 or less, counts as a guest. Account owners are
// therefore positive and cannot collide with kGuest, which is -1.
bool FriendSystemManager::IsSignedIn() const {
  const DatabaseManager* db = database();
  return db && db->isLoggedIn() && db->currentUser() && db->currentUser()->id > 0;
}

int FriendSystemManager::CurrentOwner() const { return IsSignedIn() ? database()->currentUser()->id : kGuest; }

std::string FriendSystemManager::KeyFor(const std::string& key, int owner) const {
  return owner == kGuest ? key : key + "_" + std::to_string(owner);
}

void FriendSystemManager::Awake() {
  if (Instance(engine())) {
    // A second manager (the menu scene loaded again): its view must not take the identifier
    // the live manager's view holds.
    if (NetworkView* v = view()) v->viewID = 0;
    // isInstance_ stays false here, so this duplicate's Start and OnDestroy return at once and
    // leave the live manager's registrations and stored lists alone.
    engine().Destroy(&gameObject());
    return;
  }
  isInstance_ = true;
  engine().DontDestroyOnLoad(gameObject());
}

void FriendSystemManager::Start() {
  if (!isInstance_ || !enableFriendSystem) return;
  if (!view()) {
    Debug::LogError("[FRIENDS] CRÍTICO: el FriendSystemManager no tiene NetworkView");
    Debug::LogError("[FRIENDS] El sistema de amigos no funcionará sin él");
    Debug::LogError("[FRIENDS] Añade un NetworkView al objeto del FriendSystemManager");
    SetEnabled(false);
    return;
  }
  if (RoomsClient* c = rooms()) {
    c->AddCallbackTarget(*this);
    roomsRegistered_ = true;
  }
  if (database()) {
    Subscribe();
  } else {
    Debug::LogWarning("[FRIENDS] DatabaseManager no disponible; se reintenta en 1 s");
    StartRoutine(SubscribeLater());
  }
  // When the database is present, the subscription is already in place, so a sign-in change during
  // this load reaches OnLoginStateChanged and outdates it.
  Load();
  StartRoutine(PeriodicSave());
}

void FriendSystemManager::Subscribe() {
  DatabaseManager* db = database();
  if (!db || subscribed_) return;
  db->OnLoginStateChanged.Add(this, &FriendSystemManager::OnLoginStateChanged);
  subscribed_ = true;
}

Routine FriendSystemManager::SubscribeLater() {
  co_await WaitForSeconds(1);
  if (database())
    Subscribe();
  else
    Debug::LogError("[FRIENDS] ❌ DatabaseManager aún no disponible");
}

void FriendSystemManager::OnDestroy() {
  if (!isInstance_) return;
  if (DatabaseManager* db = database(); db && subscribed_)
    db->OnLoginStateChanged.Remove(this, &FriendSystemManager::OnLoginStateChanged);
  subscribed_ = false;
  if (RoomsClient* c = rooms(); c && roomsRegistered_) c->RemoveCallbackTarget(*this);
  roomsRegistered_ = false;
  // No request outlives the manager: what is pending is kept on the device, in the owner's
  // own keys, and reaches the row with the next save after a start.
  if (hasPendingChanges && loadedFor_ && *loadedFor_ == CurrentOwner()) LocalSave(*loadedFor_);
}

// Works out the status on the first lookup, then answers from the cache. None is cached too, so a
// stranger who becomes a friend still reads as None until the entry is replaced or cleared.
FriendshipStatus FriendSystemManager::GetFriendshipStatus(const std::string& nickname) {
  if (nickname.empty()) return FriendshipStatus::None;
  if (auto it = relationshipCache.find(nickname); it != relationshipCache.end()) return it->second;
  FriendshipStatus status = FriendshipStatus::None;
  // The order settles names found in several sets: a name in both receivedRequests and
  // sentRequests gives RequestReceived, and a rejection shows only when no friendship or request
  // exists.
  if (myFriends.count(nickname))
    status = FriendshipStatus::Friend;
  else if (receivedRequests.count(nickname))
    status = FriendshipStatus::RequestReceived;
  else if (sentRequests.count(nickname))
    status = FriendshipStatus::RequestSent;
  else if (rejectedThisSession.count(nickname))
    status = FriendshipStatus::RejectedByThem;
  else if (rejectedByMe.count(nickname))
    status = FriendshipStatus::RejectedByMe;
  relationshipCache[nickname] = status;
  return status;
}

void FriendSystemManager::UpdateRelationshipCache(const std::string& nickname, FriendshipStatus status) {
  relationshipCache[nickname] = status;
  OnRelationshipChanged.Invoke(nickname, status);
}

// The cache goes with the sets because its entries derive from them. No event is raised here, so
// listeners learn of the change only when the caller raises one.
void FriendSystemManager::ClearSets(bool alsoRejectedThisSession) {
  myFriends.clear();
  sentRequests.clear();
  receivedRequests.clear();
  rejectedByMe.clear();
  if (alsoRejectedThisSession) rejectedThisSession.clear();
  relationshipCache.clear();
}

void FriendSystemManager::RaiseList() { OnFriendsListUpdated.Invoke(GetFriendsList()); }
void FriendSystemManager::RaiseCount() { OnReceivedRequestsCountChanged.Invoke(GetReceivedRequestsCount()); }

void FriendSystemManager::OnLoginStateChanged(bool loggedIn) {
  // Until the next load finishes the sets are not the new owner's: saves wait.
  loadedFor_.reset();
  rowLoaded_ = false;
  // A waiting DatabaseLoad compares its own number with this one when it resumes. If it started as
  // 3 and the counter is now 4, it stops before touching the sets.
  ++loadGeneration_;
  if (loggedIn) {
    // The previous lists stay in memory until Load clears them. dataLoaded may still be true
    // meanwhile, so the empty loadedFor_ is what keeps Save from writing them under the new
    // account.
    StartRoutine(ReloadAfterSignIn());
    return;
  }
  ClearSets(true);
  RaiseList();
  OnReceivedRequestsCountChanged.Invoke(0);
}

Routine FriendSystemManager::ReloadAfterSignIn() {
  co_await WaitForSeconds(1);
  // Load checks the sign-in state again, so a sign-out during the wait makes it read the guest
  // lists instead of the row.
  Load();
}

void FriendSystemManager::OnJoinedRoom() { rejectedThisSession.clear(); }

// Friends and open requests outlast the room; rejections do not. Without clearing the cache, an
// old RejectedByMe would still be returned.
void FriendSystemManager::OnLeftRoom() {
  rejectedByMe.clear();
  rejectedThisSession.clear();
  relationshipCache.clear();
}

void FriendSystemManager::ForceSyncNow() {
  if (!hasPendingChanges || !dataLoaded) return;
  Save();
  Debug::Log("[FRIENDS] Sincronización forzada");
}

void FriendSystemManager::ClearAllFriendData() {
  ClearSets(true);
  // Must come before Save: a successful guest save clears the pending flag, and marking afterwards
  // would set it again. A row save already on its way sees the new count and leaves the flag set.
  MarkChanged();
  Save();
  RaiseList();
  OnReceivedRequestsCountChanged.Invoke(0);
  Debug::Log("[FRIENDS] Todos los datos limpiados");
}

void FriendSystemManager::ForceUpdateAllPlayerNames() { RaiseList(); }

void FriendSystemManager::ForceReloadFromSupabase() {
  const DatabaseManager* db = database();
  if (!db) {
    Debug::LogError("[FRIENDS] ❌ DatabaseManager no encontrado");
    return;
  }
  // Checked before anything is cleared, so a guest keeps the lists in memory.
  if (!IsSignedIn()) {
    Debug::LogWarning("[FRIENDS] Sin sesión iniciada: no hay fila que recargar");
    return;
  }
  ClearSets(false);
  loadedFor_.reset();
  rowLoaded_ = false;
  // The counter rises before the routine receives its number, so this load is the newest and an
  // earlier one still waiting gives up.
  StartRoutine(DatabaseLoad(++loadGeneration_));
}

std::string FriendSystemManager::GetDebugInfo() const {
  std::string info = "=== SISTEMA DE AMIGOS ===\n";
  info += Format("Activo: {0}\n", enableFriendSystem ? "sí" : "no");
  info += Format("Datos cargados: {0}\n", dataLoaded ? "sí" : "no");
  info += Format("Cambios pendientes: {0}\n", hasPendingChanges ? "sí" : "no");
  info += Format("Amigos: {0}\n", static_cast<int>(myFriends.size()));
  info += Format("Solicitudes enviadas: {0}\n", static_cast<int>(sentRequests.size()));
  info += Format("Solicitudes recibidas: {0}\n", static_cast<int>(receivedRequests.size()));
  info += Format("Rechazos recibidos: {0}\n", static_cast<int>(rejectedThisSession.size()));
  info += Format("Entradas en caché: {0}\n", static_cast<int>(relationshipCache.size()));
  info += "=== RED ===\n";
  const NetworkView* v = view();
  info += Format("NetworkView: {0}\n", v ? "presente" : "falta");
  if (v) {
    info += Format("ViewID: {0}\n", v->ViewID());
    info += Format("Es mío: {0}\n", v->IsMine() ? "sí" : "no");
    const std::optional<Player> owner = v->Owner();
    info += Format("Dueño: {0}\n", owner ? owner->nickname : std::string("ninguno"));
  }
  const RoomsClient* c = RoomsClientOf(engine(), this);
  info += Format("Conectado: {0}\n", c && c->isConnected() ? "sí" : "no");
  info += Format("En sala: {0}\n", c && c->inRoom() ? "sí" : "no");
  info += Format("Jugadores en sala: {0}\n", c && c->inRoom() ? static_cast<int>(c->playerList().size()) : 0);
  // An empty set leaves out its heading too.
  auto list = [&info](const char* heading, const NameSet& names) {
    if (names.empty()) return;
    info += heading;
    for (const std::string& n : names) info += "  - " + n + "\n";
  };
  list("Amigos:\n", myFriends);
  list("Solicitudes recibidas:\n", receivedRequests);
  list("Solicitudes enviadas:\n", sentRequests);
  return info;
}

}  // namespace vel
