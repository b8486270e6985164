/*
 * Builds and updates the in-room member list, its request popups and its badge. Opening the panel
 * runs RefreshPlayerList, which compares the room's nicknames with the rows shown, returns the
 * rows of absent members to the pool and makes rows for new ones; UpdateRowStatus then sets label,
 * color and click action from the friendship status. While the panel is open, room callbacks,
 * manager events and a timed routine repeat that refresh or update a single row. Popups and the
 * badge work with the panel closed too. Start makes the subscriptions that OnDestroy takes back.
 */
#include "rooms/server_friend_list_ui.h"

#include "backend/database_manager.h"
#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/multiplayer/rooms_client.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/text.h"
#include "rooms/friend_system_manager.h"
#include "rooms/room_settings.h"

namespace vel {

namespace {
// Label, click permission and color of a row's button for one status. `clickable` has to agree
// with UpdateRowStatus, which attaches a listener just for None and RequestReceived; otherwise a
// button would accept clicks that do nothing.
struct StatusLook {
  const char* text;
  bool clickable;
  Color color;
};

// What a member's row button offers for each status. A waiting request opens its answer
// again, so that it never becomes unanswerable once its popup is gone.
StatusLook LookOf(FriendshipStatus status) {
  switch (status) {
    case FriendshipStatus::None: return {"Enviar Solicitud", true, {0.2f, 0.5f, 1, 1}};
    case FriendshipStatus::Friend: return {"✓ Amigo", false, {0.2f, 0.8f, 0.2f, 1}};
    case FriendshipStatus::RequestSent: return {"⏳ Pendiente", false, {0.7f, 0.7f, 0.2f, 1}};
    case FriendshipStatus::RequestReceived: return {"📩 Solicitud Recibida", true, {0.5f, 0.3f, 0.8f, 1}};
    case FriendshipStatus::RejectedByThem: return {"❌ Rechazado", false, {0.8f, 0.3f, 0.3f, 1}};
    case FriendshipStatus::RejectedByMe: return {"Rechazado", false, {0.6f, 0.6f, 0.6f, 1}};
  }
  // Reached just for a value outside the listed statuses: an empty label on a button that cannot
  // be clicked.
  return {"", false, Color::white};
}
}  // namespace

void ServerFriendListUI::Visit(FieldVisitor& v) {
  v("panel", panel);
  v("toggleButton", toggleButton);
  v("closeButton", closeButton);
  v("playersContainer", playersContainer);
  v("playerItemPrefab", playerItemPrefab);
  v("notificationPrefab", notificationPrefab);
  v("notificationContainer", notificationContainer);
  v("notificationBadge", notificationBadge);
  v("friendColor", friendColor);
  v("normalColor", normalColor);
  v("autoRefresh", autoRefresh);
  v("refreshInterval", refreshInterval);
  v("notificationLifetime", notificationLifetime);
  v("debugMode", debugMode);
}

// A missing reference drops its own feature and the setup goes on. A missing manager ends it,
// because everything after that point subscribes to the manager.
void ServerFriendListUI::Start() {
  if (panel) panel->SetActive(false);
  if (toggleButton) toggleButton->onClick.AddListener(this, &ServerFriendListUI::TogglePanel);
  if (closeButton) closeButton->onClick.AddListener(this, &ServerFriendListUI::ClosePanel);
  // Ten hidden rows are made ahead, so the first refresh can list ten members without creating
  // objects.
  if (playersContainer && playerItemPrefab) itemPool_.Fill(engine(), *playerItemPrefab, *playersContainer, 10);
  if (RoomsClient* c = RoomsClientOf(engine(), this)) {
    c->AddCallbackTarget(*this);
    roomsRegistered_ = true;
  }
  FriendSystemManager* manager = FriendSystemManager::Instance(engine());
  if (!manager) return;
  manager_ = Ref<FriendSystemManager>(manager);
  manager->OnFriendRequestReceived.Add(this, &ServerFriendListUI::ShowRequestNotification);
  manager->OnFriendRequestAccepted.Add(this, &ServerFriendListUI::RefreshWhenOpen);
  manager->OnFriendRequestRejected.Add(this, &ServerFriendListUI::RefreshWhenOpen);
  manager->OnRelationshipChanged.Add(this, &ServerFriendListUI::OnRelationshipChanged);
  manager->OnReceivedRequestsCountChanged.Add(this, &ServerFriendListUI::UpdateNotificationBadge);
  // The event tells of later counts; requests already waiting have to be read once here.
  UpdateNotificationBadge(manager->GetReceivedRequestsCount());
}

// Each Remove repeats the object and method pair given to Add in Start. A pair left out would let
// the manager go on calling a destroyed component.
void ServerFriendListUI::OnDestroy() {
  if (RoomsClient* c = RoomsClientOf(engine(), this); c && roomsRegistered_) c->RemoveCallbackTarget(*this);
  roomsRegistered_ = false;
  if (refreshRoutine_) StopRoutine(*refreshRoutine_);
  refreshRoutine_.reset();
  if (!manager_) return;
  manager_->OnFriendRequestReceived.Remove(this, &ServerFriendListUI::ShowRequestNotification);
  manager_->OnFriendRequestAccepted.Remove(this, &ServerFriendListUI::RefreshWhenOpen);
  manager_->OnFriendRequestRejected.Remove(this, &ServerFriendListUI::RefreshWhenOpen);
  manager_->OnRelationshipChanged.Remove(this, &ServerFriendListUI::OnRelationshipChanged);
  manager_->OnReceivedRequestsCountChanged.Remove(this, &ServerFriendListUI::UpdateNotificationBadge);
}

// A count of 0 hides the badge; a count of 3 shows it with the text "3".
void ServerFriendListUI::UpdateNotificationBadge(int count) {
  if (!notificationBadge) return;
  notificationBadge->gameObject().SetActive(count > 0);
  notificationBadge->text = std::to_string(count);
}

void ServerFriendListUI::TogglePanel() { isPanelOpen ? ClosePanel() : OpenPanel(); }

void ServerFriendListUI::OpenPanel() {
  if (!panel) return;
  panel->SetActive(true);
  // Set before the routine starts, because PeriodicRefresh loops on this flag.
  isPanelOpen = true;
  RefreshPlayerList();
  // The test for an empty `refreshRoutine_` prevents a second timer when OpenPanel is called on a
  // panel already open.
  if (autoRefresh && !refreshRoutine_) refreshRoutine_ = StartRoutine(PeriodicRefresh());
}

void ServerFriendListUI::ClosePanel() {
  if (!panel) return;
  panel->SetActive(false);
  isPanelOpen = false;
  // Ends a wait in progress. Otherwise reopening within the interval would leave the old loop
  // running beside a new one.
  if (refreshRoutine_) StopRoutine(*refreshRoutine_);
  refreshRoutine_.reset();
}

Routine ServerFriendListUI::PeriodicRefresh() {
  while (isPanelOpen) {
    co_await WaitForSeconds(refreshInterval);
    // The panel may have been closed during the wait, so the flag is tested again.
    if (isPanelOpen) RefreshPlayerList();
  }
  // Reached when the loop ends by itself; clearing the id lets OpenPanel start a new routine.
  refreshRoutine_.reset();
}

void ServerFriendListUI::OnPlayerEnteredRoom(const Player&) {
  if (isPanelOpen) RefreshPlayerList();
}

void ServerFriendListUI::OnPlayerLeftRoom(const Player&) {
  if (isPanelOpen) RefreshPlayerList();
}

// Matches rows to members by nickname, so those who stay keep their row and position. With rows A,
// B and members B, C, the row of A goes to the pool, C gets a row at the end and the order becomes
// B, C. Members with the same nickname share one row.
void ServerFriendListUI::RefreshPlayerList() {
  const RoomsClient* c = RoomsClientOf(engine(), this);
  if (!c || !c->isConnected() || !c->inRoom()) {
    if (debugMode) Debug::LogWarning("[SERVER FRIEND UI] No estás en una sala");
    return;
  }
  if (!playersContainer || !playerItemPrefab) {
    Debug::LogError("[SERVER FRIEND UI] Referencias faltantes");
    return;
  }
  const DatabaseManager* db = DatabaseManager::Find(engine());
  const std::string own = db && db->currentUser() ? db->currentUser()->nickname : std::string();
  std::vector<std::string> names;
  for (const Player& p : c->playerList())
    if (std::string name = FriendSystemManager::GetPlayerNickname(p); name != own) names.push_back(std::move(name));
  auto listed = [&names](const std::string& n) { return std::find(names.begin(), names.end(), n) != names.end(); };
  for (auto it = playerOrder.begin(); it != playerOrder.end();) {
    if (listed(*it)) {
      ++it;
      continue;
    }
    // The map entry goes before the vector entry, because `*it` is the map key and is lost once
    // the vector erases it.
    if (const Ref<GameObject>& row = activePlayerItems[*it]) itemPool_.Return(*row);
    activePlayerItems.erase(*it);
    it = playerOrder.erase(it);
  }
  for (const std::string& name : names)
    if (!activePlayerItems.count(name)) MakeRow(name);
  // Kept rows may have a new status since the last refresh, so the pass covers them as well as the
  // new ones.
  for (const std::string& name : playerOrder)
    if (const Ref<GameObject>& row = activePlayerItems[name]) UpdateRowStatus(name, *row);
}

// Expects `playersContainer` and `playerItemPrefab` to be set, which RefreshPlayerList checks
// first. The nickname is entered in both the map and the order, which must stay in step.
void ServerFriendListUI::MakeRow(const std::string& nickname) {
  GameObject& row = itemPool_.Take(engine(), *playerItemPrefab, *playersContainer);
  activePlayerItems[nickname] = Ref<GameObject>(&row);
  playerOrder.push_back(nickname);
  if (Text* name = RowPart<Text>(row, "NameText"))
    name->text = EscapeRichText(nickname);
  else
    Debug::LogError("[SERVER FRIEND UI] NameText no encontrado en prefab");
  UpdateRowStatus(nickname, row);
  // A pooled row may still sit at its old place among its siblings; moving it last makes the
  // display follow `playerOrder`.
  row.transform().SetAsLastSibling();
}

void ServerFriendListUI::UpdateRowStatus(const std::string& nickname, GameObject& row) {
  Button* button = RowPart<Button>(row, "RequestButton");
  if (!button) return;
  // Without a manager every member is shown as None, and a click then ends in the error of
  // SendFriendRequest.
  const FriendshipStatus status = manager_ ? manager_->GetFriendshipStatus(nickname) : FriendshipStatus::None;
  if (Text* name = RowPart<Text>(row, "NameText"))
    name->color = status == FriendshipStatus::Friend ? friendColor : normalColor;
  // Rows are updated repeatedly and reused for other members. Listeners left from before would
  // send a request twice or to the wrong nickname.
  button->onClick.RemoveAllListeners();
  Image* image = button->GetComponent<Image>();
  if (image) image->color = Color::white;
  const StatusLook look = LookOf(status);
  if (Text* label = button->gameObject().GetComponentInChildren<Text>(true)) label->text = look.text;
  if (image) image->color = look.color;
  button->SetInteractable(look.clickable);
  // The listeners capture the nickname by value, since they run long after this reference
  // parameter has ended.
  if (status == FriendshipStatus::None)
    button->onClick.AddListener([this, nickname] { SendFriendRequest(nickname); });
  else if (status == FriendshipStatus::RequestReceived)
    button->onClick.AddListener([this, nickname] { ShowRequestNotification(nickname); });
}

// Updates the one row concerned without comparing the member list. A closed panel needs nothing,
// as OpenPanel refreshes the rows.
void ServerFriendListUI::OnRelationshipChanged(const std::string& nickname, FriendshipStatus) {
  if (!isPanelOpen) return;
  if (auto it = activePlayerItems.find(nickname); it != activePlayerItems.end() && it->second)
    UpdateRowStatus(nickname, *it->second);
}

void ServerFriendListUI::RefreshWhenOpen(const std::string&) {
  if (isPanelOpen) RefreshPlayerList();
}

void ServerFriendListUI::SendFriendRequest(const std::string& nickname) {
  if (!manager_) {
    Debug::LogError("[SERVER FRIEND UI] FriendSystemManager no encontrado");
    return;
  }
  manager_->SendFriendRequest(nickname);
  RefreshPlayerList();
}

// A popup can be answered while the panel is closed; the rows are then left for the next opening.
void ServerFriendListUI::AcceptFriendRequest(const std::string& nickname) {
  if (!manager_) return;
  manager_->AcceptFriendRequest(nickname);
  if (isPanelOpen) RefreshPlayerList();
}

void ServerFriendListUI::RejectFriendRequest(const std::string& nickname) {
  if (!manager_) return;
  manager_->RejectFriendRequest(nickname);
  if (isPanelOpen) RefreshPlayerList();
}

// Runs both for a request that has just arrived and for a click on the row of a waiting one.
void ServerFriendListUI::ShowRequestNotification(const std::string& sender) {
  if (!notificationPrefab || !notificationContainer) {
    Debug::LogWarning("[SERVER FRIEND UI] Notificación prefab o container no configurado");
    return;
  }
  GameObject& popup = engine().Instantiate(*notificationPrefab, {}, {}, &notificationContainer->transform());
  popup.SetActive(true);
  if (Text* message = RowPart<Text>(popup, "MessageText"))
    message->text = EscapeRichText(sender) + " te envió una solicitud de amistad";
  // The popup may be gone by the time a handler uses it, so the handlers hold a Ref and test it
  // before destroying.
  const Ref<GameObject> handle(&popup);
  if (Button* accept = RowPart<Button>(popup, "AcceptButton"))
    accept->onClick.AddListener([this, sender, handle] {
      AcceptFriendRequest(sender);
      if (handle) engine().Destroy(handle.get());
    });
  if (Button* reject = RowPart<Button>(popup, "RejectButton"))
    reject->onClick.AddListener([this, sender, handle] {
      RejectFriendRequest(sender);
      if (handle) engine().Destroy(handle.get());
    });
  // Unanswered, the request stays waiting; its member row opens it again.
  engine().Destroy(&popup, notificationLifetime);
}

}  // namespace vel
