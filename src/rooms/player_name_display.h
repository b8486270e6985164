#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/math/color.h"
#include "platform/math/quaternion.h"
#include "platform/math/vector3.h"
#include "platform/multiplayer/rooms_callbacks.h"
#include "rooms/friendship_status.h"

namespace vel {

class FriendSystemManager;
class NetworkView;
class Text;
class Transform;

// The display name of a networked creature's owner on a label above it: by default only over
// friends' creatures, never over this device's own, turned to face the camera every frame.
class PlayerNameDisplay : public Component, public InRoomCallbacks {
public:
  Ref<GameObject> nameCanvas;
  Ref<Text> nameText;
  float heightOffset = 2.5f;
  bool onlyShowFriends = true;
  bool showOwnName = false;
  Color friendColor{0.2f, 1, 0.2f, 1};
  Color normalColor{1, 1, 1, 1};
  float updateInterval = 1;
  bool debugMode = false;
  bool enableBillboard = true;
  bool onlyRotateY = true;

  void ForceUpdateVisibility() { UpdateVisibility(); }
  void SetHeightOffset(float newHeight);
  void SetOnlyShowFriends(bool value);
  const std::string& GetNickname() const { return playerNickname_; }
  bool IsFriend() const { return isFriend_; }
  bool isLocalPlayer() const { return isLocalPlayer_; }

  void Visit(FieldVisitor& v) override;
  void Awake() override;
  void Start() override;
  void LateUpdate() override;
  void OnDestroy() override;
  void OnPlayerPropertiesUpdate(const Player& player, const Properties& changed) override;

private:
  std::string OwnerName() const;
  bool ShouldShowName();
  void UpdateVisibility();
  void OnFriendsListUpdated(const std::vector<std::string>& friends);
  void OnRelationshipChanged(const std::string& nickname, FriendshipStatus status);
  void OnFriendRemoved(const std::string& nickname);
  Routine InitializeLater();
  Routine VisibilityPass();

  Ref<NetworkView> view_;
  std::string playerNickname_;
  bool isLocalPlayer_ = false;
  bool isFriend_ = false;
  Ref<Transform> camera_;
  Ref<FriendSystemManager> manager_;
  bool roomsRegistered_ = false;
};

// Turns a label holder at `holder` toward a camera at `camera` so that its face is read from
// the camera: its forward points away from the camera (about the vertical axis only when
// `onlyRotateY`). None when the camera is straight above or below in the vertical-axis mode.
std::optional<Quaternion> LabelRotation(const Vector3& holder, const Vector3& camera, bool onlyRotateY);

}  // namespace vel
