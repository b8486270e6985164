/*
 * Shows the friends list as pooled rows in a panel that opens and closes, with a badge for the
 * number of friends. Start wires the buttons, subscribes to the friend manager and takes a first
 * copy of its list. Later changes arrive through OnFriendsListUpdated, which renews the copy and
 * the badge and rebuilds the rows if the panel is open. A rebuild returns the old rows to the pool
 * before taking new ones.
 */
#include "rooms/main_menu_friends_ui.h"

#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/ui/button.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/text.h"
#include "rooms/friend_system_manager.h"

namespace vel {

void MainMenuFriendsUI::Visit(FieldVisitor& v) {
  v("panel", panel);
  v("toggleButton", toggleButton);
  v("closeButton", closeButton);
  v("friendsContainer", friendsContainer);
  v("friendItemPrefab", friendItemPrefab);
  v("friendCountText", friendCountText);
  v("emptyStateMessage", emptyStateMessage);
  v("badgeText", badgeText);
  v("showOnlineStatus", showOnlineStatus);
  v("offlineColor", offlineColor);
  v("debugMode", debugMode);
}

void MainMenuFriendsUI::Start() {
  if (panel) panel->SetActive(false);
  if (toggleButton) toggleButton->onClick.AddListener(this, &MainMenuFriendsUI::TogglePanel);
  if (closeButton) closeButton->onClick.AddListener(this, &MainMenuFriendsUI::ClosePanel);
  if (friendsContainer && friendItemPrefab) itemPool_.Fill(engine(), *friendItemPrefab, *friendsContainer, 10);
  if (FriendSystemManager* manager = FriendSystemManager::Instance(engine())) {
    manager_ = Ref<FriendSystemManager>(manager);
    manager->OnFriendsListUpdated.Add(this, &MainMenuFriendsUI::OnFriendsListUpdated);
    // The event reports later changes, so the list as it stands now must be fetched for the first
    // badge.
    cachedFriendsList = manager->GetFriendsList();
  }
  UpdateBadge();
}

void MainMenuFriendsUI::OnDestroy() {
  // Without this the manager, if it outlives the menu, would call a destroyed component. The
  // reference is empty when no manager was found or it is already gone.
  if (manager_) manager_->OnFriendsListUpdated.Remove(this, &MainMenuFriendsUI::OnFriendsListUpdated);
}

void MainMenuFriendsUI::UpdateBadge() {
  if (!badgeText) return;
  badgeText->gameObject().SetActive(!cachedFriendsList.empty());
  badgeText->text = std::to_string(cachedFriendsList.size());
}

void MainMenuFriendsUI::TogglePanel() { isPanelOpen ? ClosePanel() : OpenPanel(); }

void MainMenuFriendsUI::OpenPanel() {
  if (!panel) return;
  panel->SetActive(true);
  isPanelOpen = true;
  RefreshFriendsList();
}

void MainMenuFriendsUI::ClosePanel() {
  if (!panel) return;
  panel->SetActive(false);
  isPanelOpen = false;
}

void MainMenuFriendsUI::RefreshFriendsList() {
  if (!friendsContainer || !friendItemPrefab) {
    Debug::LogError("[MAIN MENU FRIENDS] Referencias faltantes");
    return;
  }
  for (const Ref<GameObject>& row : activeItems)
    if (row) itemPool_.Return(*row);
  // The returned rows may be handed out again below, so the old references must not stay in the
  // list.
  activeItems.clear();
  if (manager_) cachedFriendsList = manager_->GetFriendsList();
  const size_t count = cachedFriendsList.size();
  if (friendCountText)
    friendCountText->text = Format("{0} {1}", static_cast<int>(count), count == 1 ? "amigo" : "amigos");
  if (emptyStateMessage) emptyStateMessage->SetActive(cachedFriendsList.empty());
  for (const std::string& nickname : cachedFriendsList) MakeRow(nickname);
}

void MainMenuFriendsUI::MakeRow(const std::string& nickname) {
  GameObject& row = itemPool_.Take(engine(), *friendItemPrefab, *friendsContainer);
  // A row from the pool may sit anywhere among the container's children; moving each one to the
  // end keeps the rows in list order.
  row.transform().SetAsLastSibling();
  // Recorded before the parts are looked up, so a row without a NameText still goes back to the
  // pool on the next refresh.
  activeItems.emplace_back(&row);
  Text* name = RowPart<Text>(row, "NameText");
  if (!name) {
    Debug::LogError("[MAIN MENU FRIENDS] NameText no encontrado en prefab");
    return;
  }
  // Escaped for display, so markup in a nickname shows as plain characters. The remove button
  // below keeps the raw nickname, which the manager needs to find the friend.
  name->text = EscapeRichText(nickname);
  if (showOnlineStatus) {
    if (GameObject* indicator = RowChild(row, "OnlineIndicator")) {
      indicator->SetActive(false);
      if (Text* status = RowPart<Text>(row, "StatusText")) {
        status->text = "Offline";
        status->color = offlineColor;
      }
    }
  }
  if (Button* remove = RowPart<Button>(row, "RemoveButton")) {
    // A reused row still carries the listener of the friend it showed before; without this, one
    // click would remove that friend too.
    remove->onClick.RemoveAllListeners();
    // Captures a copy of the nickname, because the parameter refers into cachedFriendsList, which
    // is replaced on later updates.
    remove->onClick.AddListener([this, nickname] { RemoveFriend(nickname); });
  }
}

void MainMenuFriendsUI::RemoveFriend(const std::string& nickname) {
  if (!manager_) return;
  manager_->RemoveFriend(nickname);
  RefreshFriendsList();
}

void MainMenuFriendsUI::OnFriendsListUpdated(const std::vector<std::string>& friends) {
  cachedFriendsList = friends;
  UpdateBadge();
  // A closed panel can keep old rows, since OpenPanel rebuilds them.
  if (isPanelOpen) RefreshFriendsList();
}

}  // namespace vel
