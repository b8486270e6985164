// Where the friends lists live: loading them from the account row or the device, and saving
// them back after each change and periodically while a change is pending.
#include "backend/database_manager.h"
#include "backend/database_request.h"
#include "backend/local_stores.h"
#include "platform/core/engine.h"
#include "platform/http/http_module.h"
#include "platform/log/log.h"
#include "rooms/friend_system_manager.h"

namespace vel {

namespace {
bool Send(Engine& engine, WebRequest& request) {
  if (HttpModule* http = engine.GetModule<HttpModule>()) return http->client().Send(request);
  request.Abort();
  return false;
}
}  // namespace

void FriendSystemManager::MarkChanged() {
  hasPendingChanges = true;
  ++changeCount_;
}

void FriendSystemManager::RaiseLoaded() {
  RaiseList();
  RaiseCount();
}

void FriendSystemManager::Load() {
  ClearSets(false);
  loadedFor_.reset();
  rowLoaded_ = false;
  const int generation = ++loadGeneration_;
  if (!database()) {
    Debug::LogError("[FRIENDS] ❌ DatabaseManager no encontrado");
    return;
  }
  if (IsSignedIn())
    StartRoutine(DatabaseLoad(generation));
  else
    LocalLoad(kGuest);
}

void FriendSystemManager::LocalLoad(int owner) {
  PlayerPrefs* prefs = PrefsOf(engine());
  dataLoaded = true;
  if (!prefs) {
    Debug::LogError("[FRIENDS] Error cargando datos locales: no hay almacén de preferencias");
    return;
  }
  myFriends = ParseNameList(prefs->GetString(KeyFor(friendsKey, owner), ""));
  sentRequests = ParseNameList(prefs->GetString(KeyFor(sentRequestsKey, owner), ""));
  receivedRequests = ParseNameList(prefs->GetString(KeyFor(receivedRequestsKey, owner), ""));
  loadedFor_ = owner;
  if (debugMode) Debug::Log("[FRIENDS] Datos locales cargados: {0} amigos", static_cast<int>(myFriends.size()));
  RaiseLoaded();
}

Routine FriendSystemManager::DatabaseLoad(int generation) {
  const DatabaseManager* db = database();
  const int id = db && db->currentUser() ? db->currentUser()->id : 0;
  if (id <= 0) {
    Debug::LogError("[FRIENDS] ❌ User ID inválido");
    co_return;
  }
  WebRequest request = MakeDatabaseRequest(
      db->connection(),
      {HttpMethod::Get, "users",
       JoinQuery({EqFilter("id", id), SelectColumns("friends,friend_requests_sent,friend_requests_received")}),
       std::nullopt, 10});
  Send(engine(), request);
  co_await WaitUntil([&request] { return request.isDone(); });
  // A later load, or a sign-in change, took over: this answer belongs to nobody now.
  if (generation != loadGeneration_) co_return;
  if (request.result() != WebRequestResult::Success) {
    Debug::LogError("[FRIENDS] ❌ Error cargando amigos: " + request.error());
    Debug::LogError("[FRIENDS] Código de respuesta: {0}", static_cast<int>(request.responseCode()));
    Debug::LogError("[FRIENDS] Respuesta: " + ErrorAnswerSummary(request.text()));
    // The device's copy of this account's lists, never another player's.
    LocalLoad(id);
    co_return;
  }
  const std::string& answer = request.text();
  if (answer.empty() || answer == "[]") {
    Debug::LogWarning("[FRIENDS] La cuenta {0} no tiene fila: listas vacías", id);
    dataLoaded = true;
    loadedFor_ = id;
    rowLoaded_ = true;
    co_return;
  }
  std::vector<std::string> warnings;
  const StoredFriendLists lists = ParseFriendsAnswer(answer, &warnings);
  for (const std::string& w : warnings) Debug::LogWarning("[FRIENDS] " + w);
  myFriends = lists.friends;
  sentRequests = lists.sent;
  receivedRequests = lists.received;
  dataLoaded = true;
  loadedFor_ = id;
  rowLoaded_ = true;
  if (debugMode) Debug::Log("[FRIENDS] Amigos cargados de la base de datos: {0}", static_cast<int>(myFriends.size()));
  RaiseLoaded();
}

void FriendSystemManager::Save() {
  if (!dataLoaded) return;
  const int owner = CurrentOwner();
  // The sets in memory were loaded for someone else (or a load is under way): writing them
  // would put another player's lists into this owner's storage. The change stays pending.
  if (!loadedFor_ || *loadedFor_ != owner) {
    if (debugMode) Debug::Log("[FRIENDS] Guardado aplazado hasta que terminen de cargarse los datos");
    return;
  }
  if (owner == kGuest) {
    const long counted = changeCount_;
    if (LocalSave(owner) && counted == changeCount_) hasPendingChanges = false;
    return;
  }
  if (!rowLoaded_) {
    Debug::LogWarning("[FRIENDS] La fila no se pudo cargar: los cambios se guardan en el dispositivo");
    LocalSave(owner);
    return;
  }
  if (saveInFlight_) {
    saveAgain_ = true;  // sent with the latest lists once the one on its way is answered
    return;
  }
  StartRoutine(DatabaseSave());
}

bool FriendSystemManager::LocalSave(int owner) {
  PlayerPrefs* prefs = PrefsOf(engine());
  if (!prefs) {
    Debug::LogError("[FRIENDS] Error guardando datos locales: no hay almacén de preferencias");
    return false;
  }
  prefs->SetString(KeyFor(friendsKey, owner), FormatNameList(myFriends));
  prefs->SetString(KeyFor(sentRequestsKey, owner), FormatNameList(sentRequests));
  prefs->SetString(KeyFor(receivedRequestsKey, owner), FormatNameList(receivedRequests));
  if (!prefs->Save()) {
    Debug::LogError("[FRIENDS] Error guardando datos locales: no se pudieron escribir las preferencias");
    return false;
  }
  return true;
}

Routine FriendSystemManager::DatabaseSave() {
  saveInFlight_ = true;
  do {
    saveAgain_ = false;
    const DatabaseManager* db = database();
    const int id = db && db->currentUser() ? db->currentUser()->id : 0;
    if (id <= 0 || !loadedFor_ || *loadedFor_ != id || !rowLoaded_) break;
    const long counted = changeCount_;
    WebRequest request = MakeDatabaseRequest(
        db->connection(), {HttpMethod::Patch, "users", EqFilter("id", id), FriendsSaveBody(Stored()), 10});
    Send(engine(), request);
    co_await WaitUntil([&request] { return request.isDone(); });
    if (request.result() == WebRequestResult::Success) {
      if (counted == changeCount_) hasPendingChanges = false;
      if (debugMode) Debug::Log("[FRIENDS] Sincronizado con Supabase: {0} amigos", static_cast<int>(myFriends.size()));
    } else {
      // Kept on the device meanwhile; the flag stays so that the row gets it at a later save.
      Debug::LogError("[FRIENDS] ❌ Error sincronizando con Supabase: " + request.error());
      if (loadedFor_ && *loadedFor_ == id) LocalSave(id);
    }
  } while (saveAgain_);
  saveInFlight_ = false;
}

Routine FriendSystemManager::PeriodicSave() {
  while (true) {
    co_await WaitForSeconds(syncInterval);
    if (hasPendingChanges && dataLoaded && !saveInFlight_) Save();
  }
}

}  // namespace vel
