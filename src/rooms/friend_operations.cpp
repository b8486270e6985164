// The relationship operations and the four remote calls that tell the other player's device.
#include "backend/database_manager.h"
#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/multiplayer/network_view.h"
#include "platform/multiplayer/properties.h"
#include "platform/multiplayer/rooms_client.h"
#include "rooms/chat_manager.h"
#include "rooms/friend_system_manager.h"

namespace vel {

namespace {
// A member cannot grow the stored lists without bound by sending requests under fresh names.
constexpr size_t kMaxReceivedRequests = 200;

// For log lines only, with a blank after each comma; the stored form comes from `FormatNameList`.
std::string Joined(const NameSet& names) {
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}
}  // namespace

// Empty when there is no database or no current user; `SendFriendRequest` refuses to go on in that
// case.
std::string FriendSystemManager::GetMyNickname() const {
  const DatabaseManager* db = database();
  return db && db->currentUser() ? db->currentUser()->nickname : std::string();
}

// The nickname property wins over the player's own `nickname`, and no player gives an empty name.
// `FindMember` and `VerifiedSender` both compare against this result, so they agree on what a
// member is called.
std::string FriendSystemManager::GetPlayerNickname(const std::optional<Player>& player) {
  if (!player) return {};
  if (std::optional<std::string> name = FindTextProperty(player->properties, ChatManager::kNicknameProperty))
    return *name;
  return player->nickname;
}

// Compares names exactly and returns the first match, so of two members showing the same name only
// the first is found.
std::optional<Player> FriendSystemManager::FindMember(const std::string& nickname) const {
  const RoomsClient* c = rooms();
  if (!c) return std::nullopt;
  for (const Player& p : c->playerList())
    if (GetPlayerNickname(p) == nickname) return p;
  return std::nullopt;
}

// Tells the other player's device, if that player is in the room. Callers change their own lists
// first and ignore the result, so a failed send undoes nothing and is not repeated.
// `warnWhenAbsent` silences all the messages here, not just the one about an absent player.
bool FriendSystemManager::Notify(const std::string& method, const std::string& nickname, bool warnWhenAbsent) {
  NetworkView* v = view();
  if (!v) {
    if (warnWhenAbsent) Debug::LogError("[FRIENDS] ❌ Sin NetworkView: no se envía " + method);
    return false;
  }
  const std::optional<Player> target = FindMember(nickname);
  if (!target) {
    if (warnWhenAbsent) Debug::LogWarning("[FRIENDS] ⚠️ Jugador " + nickname + " no está en la sala actual");
    return false;
  }
  // The receiver checks this nickname with `VerifiedSender` against the name the sender shows in
  // the room, so the two have to be equal or the call is dropped there.
  if (!v->RPC(method, *target, GetMyNickname())) {
    if (warnWhenAbsent) Debug::LogError("[FRIENDS] ❌ Error enviando RPC: " + method + " no se pudo enviar");
    return false;
  }
  return true;
}

// Gives the sender's name only while a call that came through the room is being handled; calling
// one of the Receive methods directly ends here with a warning.
std::optional<std::string> FriendSystemManager::VerifiedSender(const std::string& claimed, const char* call) const {
  const NetworkView* v = view();
  const RoomsClient* c = rooms();
  if (!v || !c || !v->currentCall()) {
    Debug::LogWarning(Format("[FRIENDS] {0} descartado: no llegó por la sala", call));
    return std::nullopt;
  }
  // The name is the one the stamped sender shows in the room, not whatever the call says.
  const int actor = v->currentCall()->senderActor;
  const std::string shown = GetPlayerNickname(c->FindPlayer(actor));
  // An unknown actor shows an empty name, which an empty claim would equal. The second test
  // refuses that case, along with names the stored list could not hold.
  if (claimed != shown || !IsStorableNickname(claimed)) {
    Debug::LogWarning(
        Format("[FRIENDS] {0} descartado: el actor {1} ({2}) dice ser '{3}'", call, actor, shown, claimed));
    return std::nullopt;
  }
  return claimed;
}

// The checks come before any change, so a refused request leaves the lists, the cache and the
// stored data as they were.
void FriendSystemManager::SendFriendRequest(const std::string& targetNickname) {
  if (targetNickname.empty()) {
    Debug::LogWarning("[FRIENDS] Nickname vacío");
    return;
  }
  if (myFriends.count(targetNickname)) {
    Debug::LogWarning("[FRIENDS] Ya eres amigo de " + targetNickname);
    return;
  }
  if (sentRequests.count(targetNickname)) {
    Debug::LogWarning("[FRIENDS] Ya enviaste solicitud a " + targetNickname);
    return;
  }
  if (rejectedThisSession.count(targetNickname)) {
    Debug::LogWarning("[FRIENDS] " + targetNickname + " rechazó tu solicitud esta sesión");
    return;
  }
  const std::string mine = GetMyNickname();
  if (mine.empty()) {
    Debug::LogError("[FRIENDS] No se pudo obtener tu nickname");
    return;
  }
  if (mine == targetNickname) {
    Debug::LogWarning("[FRIENDS] No puedes enviarte solicitud a ti mismo");
    return;
  }
  // A name the stored list cannot hold would come back as other names.
  if (!IsStorableNickname(targetNickname)) {
    Debug::LogWarning("[FRIENDS] El nickname '" + targetNickname + "' no se puede guardar en la lista");
    return;
  }
  sentRequests.insert(targetNickname);
  MarkChanged();
  UpdateRelationshipCache(targetNickname, FriendshipStatus::RequestSent);
  // Quiet because the target may well be elsewhere: the request is already in `sentRequests` and
  // is saved either way.
  Notify("ReceiveFriendRequestNotification", targetNickname, false);
  Save();
}

// Shared guard of accepting and rejecting. A second press on the same request stops here, because
// the first one has already taken the name out of `receivedRequests`.
bool FriendSystemManager::RequestWaitingFrom(const std::string& senderNickname) const {
  if (receivedRequests.count(senderNickname)) return true;
  Debug::LogWarning("[FRIENDS] ❌ No hay solicitud de " + senderNickname + " en receivedRequests");
  Debug::Log("[FRIENDS] Solicitudes actuales: " + Joined(receivedRequests));
  return false;
}

void FriendSystemManager::AcceptFriendRequest(const std::string& senderNickname) {
  if (!RequestWaitingFrom(senderNickname)) return;
  receivedRequests.erase(senderNickname);
  myFriends.insert(senderNickname);
  MarkChanged();
  UpdateRelationshipCache(senderNickname, FriendshipStatus::Friend);
  // Checked here so that being outside a room gets its own message; `Notify` would report a
  // missing view or an absent player instead. The friendship is kept on this side in both cases.
  if (const RoomsClient* c = rooms(); c && c->isConnected() && c->inRoom())
    Notify("ReceiveFriendRequestAcceptedNotification", senderNickname, true);
  else
    Debug::LogWarning("[FRIENDS] Fuera de una sala: " + senderNickname + " no sabrá que aceptaste");
  // In these operations `RaiseList` follows a change of `myFriends` and `RaiseCount` a change of
  // `receivedRequests`. Accepting changes both, so it needs both calls.
  RaiseList();
  RaiseCount();
  Save();
}

void FriendSystemManager::RejectFriendRequest(const std::string& senderNickname) {
  if (!RequestWaitingFrom(senderNickname)) return;
  receivedRequests.erase(senderNickname);
  // Unlike an acceptance, a rejection leaves `myFriends` alone, so only the count is raised below.
  rejectedByMe.insert(senderNickname);
  MarkChanged();
  UpdateRelationshipCache(senderNickname, FriendshipStatus::RejectedByMe);
  Notify("ReceiveFriendRequestRejectedNotification", senderNickname, false);
  RaiseCount();
  Save();
}

// Ends the friendship on this side at once, whether or not the other player can be told.
void FriendSystemManager::RemoveFriend(const std::string& friendNickname) {
  if (!myFriends.count(friendNickname)) {
    Debug::LogWarning("[FRIENDS] ❌ " + friendNickname + " no está en tu lista de amigos");
    return;
  }
  myFriends.erase(friendNickname);
  MarkChanged();
  UpdateRelationshipCache(friendNickname, FriendshipStatus::None);
  if (const RoomsClient* c = rooms(); c && c->isConnected() && c->inRoom())
    Notify("ReceiveFriendRemovedNotification", friendNickname, true);
  else
    Debug::LogWarning("[FRIENDS] Fuera de una sala: " + friendNickname + " no sabrá que lo quitaste");
  RaiseList();
  Save();
}

void FriendSystemManager::ReceiveFriendRequestNotification(std::string senderNickname) {
  const std::optional<std::string> sender = VerifiedSender(senderNickname, "ReceiveFriendRequestNotification");
  if (!sender) return;
  // Tested before the limit, so a repeated request is reported as a duplicate even when the list
  // is full. It neither takes another place nor raises the event again.
  if (receivedRequests.count(*sender)) {
    Debug::LogWarning("[FRIENDS] ⚠️ Ya existe solicitud de " + *sender);
    return;
  }
  // With 199 names waiting one more is taken; with 200 the new one is dropped, and the sender is
  // not told.
  if (receivedRequests.size() >= kMaxReceivedRequests) {
    Debug::LogWarning("[FRIENDS] ⚠️ Demasiadas solicitudes recibidas: se descarta la de " + *sender);
    return;
  }
  receivedRequests.insert(*sender);
  MarkChanged();
  UpdateRelationshipCache(*sender, FriendshipStatus::RequestReceived);
  // Raised after the set and the cache are updated, so a listener that reads them already finds
  // the new request.
  OnFriendRequestReceived.Invoke(*sender);
  RaiseCount();
  Save();
}

void FriendSystemManager::ReceiveFriendRequestAcceptedNotification(std::string accepterNickname) {
  const std::optional<std::string> accepter =
      VerifiedSender(accepterNickname, "ReceiveFriendRequestAcceptedNotification");
  if (!accepter) return;
  // An acceptance counts only as the answer to a request sent from here; otherwise a member could
  // enter the friends list just by sending this call. A second copy also stops here, since the
  // first removed the name from `sentRequests`.
  if (!sentRequests.count(*accepter)) {
    Debug::LogWarning("[FRIENDS] ⚠️ " + *accepter + " no estaba en tus solicitudes enviadas");
    Debug::LogWarning("[FRIENDS] La aceptación pudo llegar tarde o dos veces");
    return;
  }
  sentRequests.erase(*accepter);
  if (myFriends.count(*accepter)) Debug::LogWarning("[FRIENDS] " + *accepter + " ya era tu amigo");
  // Inserting a name that is already a friend changes nothing, so that case only warns and still
  // clears the sent request.
  myFriends.insert(*accepter);
  MarkChanged();
  UpdateRelationshipCache(*accepter, FriendshipStatus::Friend);
  OnFriendRequestAccepted.Invoke(*accepter);
  RaiseList();
  Save();
}

void FriendSystemManager::ReceiveFriendRequestRejectedNotification(std::string rejecterNickname) {
  const std::optional<std::string> rejecter =
      VerifiedSender(rejecterNickname, "ReceiveFriendRequestRejectedNotification");
  if (!rejecter) return;
  // Erasing a name that is not in the set does nothing, so a late or repeated rejection passes
  // through.
  sentRequests.erase(*rejecter);
  // `SendFriendRequest` looks here before sending, so this player cannot be asked again while the
  // name stays in the set.
  rejectedThisSession.insert(*rejecter);
  MarkChanged();
  UpdateRelationshipCache(*rejecter, FriendshipStatus::RejectedByThem);
  OnFriendRequestRejected.Invoke(*rejecter);
  Save();
}

void FriendSystemManager::ReceiveFriendRemovedNotification(std::string removerNickname) {
  const std::optional<std::string> remover = VerifiedSender(removerNickname, "ReceiveFriendRemovedNotification");
  if (!remover) return;
  // A repeated notice stops here, so listeners hear of one removal only once.
  if (!myFriends.count(*remover)) {
    Debug::LogWarning("[FRIENDS] ⚠️ " + *remover + " no estaba en tu lista de amigos");
    return;
  }
  myFriends.erase(*remover);
  MarkChanged();
  UpdateRelationshipCache(*remover, FriendshipStatus::None);
  // The name has already left `myFriends`, so listeners of the list and of the removal both see it
  // without this player.
  RaiseList();
  OnFriendRemoved.Invoke(*remover);
  Save();
}

}  // namespace vel
