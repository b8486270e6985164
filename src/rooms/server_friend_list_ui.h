/*
 * Declares a component that keeps one pooled row per listed nickname and reacts to clicks, room
 * callbacks and friend manager events. The rows are found through a map and ordered by a separate
 * vector, and both must hold the same nicknames. Start subscribes and OnDestroy unsubscribes; room
 * and manager events change rows just while the panel is open.
 */
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/math/color.h"
#include "platform/multiplayer/rooms_callbacks.h"
#include "rooms/friendship_status.h"
#include "rooms/row_pool.h"

namespace vel {

class Button;
class FriendSystemManager;
class Text;

// The in-room list of the other members: one row each whose button offers what the friendship
// status allows, a popup with accept and reject for every request received, and a badge with
// the number of requests waiting.
class ServerFriendListUI : public Component, public InRoomCallbacks {
public:
  Ref<GameObject> panel;
  Ref<Button> toggleButton, closeButton;
  Ref<GameObject> playersContainer;
  Ref<GameObject> playerItemPrefab;
  Ref<GameObject> notificationPrefab;
  Ref<GameObject> notificationContainer;
  Ref<Text> notificationBadge;
  Color friendColor{0.2f, 1, 0.2f, 1};
  Color normalColor{1, 1, 1, 1};
  bool autoRefresh = true;
  // Seconds between two timed refreshes, read again before each wait.
  float refreshInterval = 2;
  // Delay after which an unanswered popup is destroyed; the request itself is not answered by
  // that.
  float notificationLifetime = 30;
  bool debugMode = false;

  std::map<std::string, Ref<GameObject>> activePlayerItems;
  // Nicknames in display order, needed because the map sorts its keys alphabetically.
  std::vector<std::string> playerOrder;
  bool isPanelOpen = false;

  void TogglePanel();
  void OpenPanel();
  void ClosePanel();
  void RefreshPlayerList();
  void ForceFullRefresh() { RefreshPlayerList(); }
  void SendFriendRequest(const std::string& nickname);
  void AcceptFriendRequest(const std::string& nickname);
  void RejectFriendRequest(const std::string& nickname);
  void ShowRequestNotification(const std::string& sender);
  void UpdateNotificationBadge(int count);

  void Visit(FieldVisitor& v) override;
  void Start() override;
  void OnDestroy() override;
  void OnPlayerEnteredRoom(const Player& player) override;
  void OnPlayerLeftRoom(const Player& player) override;

private:
  void MakeRow(const std::string& nickname);
  void UpdateRowStatus(const std::string& nickname, GameObject& row);
  void OnRelationshipChanged(const std::string& nickname, FriendshipStatus status);
  void RefreshWhenOpen(const std::string& nickname);
  Routine PeriodicRefresh();

  RowPool itemPool_;
  Ref<FriendSystemManager> manager_;
  // Holds an id while the timed refresh runs; empty means that OpenPanel may start one.
  std::optional<RoutineId> refreshRoutine_;
  // Whether Start added this object as a callback target, so that OnDestroy removes just what was
  // added.
  bool roomsRegistered_ = false;
};

}  // namespace vel
