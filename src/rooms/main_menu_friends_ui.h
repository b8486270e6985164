#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/math/color.h"
#include "rooms/row_pool.h"

namespace vel {

class Button;
class FriendSystemManager;
class Text;

// The main menu's friends list: one row per friend with a remove button, the friend count and
// a badge with the number of friends. No row tells whether a friend is online.
class MainMenuFriendsUI : public Component {
public:
  Ref<GameObject> panel;
  Ref<Button> toggleButton, closeButton;
  Ref<GameObject> friendsContainer;
  Ref<GameObject> friendItemPrefab;
  Ref<Text> friendCountText;
  Ref<GameObject> emptyStateMessage;
  Ref<Text> badgeText;
  bool showOnlineStatus = true;
  Color offlineColor{0.5f, 0.5f, 0.5f, 1};
  bool debugMode = true;

  std::vector<Ref<GameObject>> activeItems;
  bool isPanelOpen = false;
  std::vector<std::string> cachedFriendsList;

  void TogglePanel();
  void OpenPanel();
  void ClosePanel();
  void RefreshFriendsList();
  void RemoveFriend(const std::string& nickname);
  void OnFriendsListUpdated(const std::vector<std::string>& friends);

  void Visit(FieldVisitor& v) override;
  void Start() override;
  void OnDestroy() override;

private:
  void UpdateBadge();
  void MakeRow(const std::string& nickname);

  RowPool itemPool_;
  Ref<FriendSystemManager> manager_;
};

}  // namespace vel
