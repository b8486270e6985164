/*
 * Fills a name label from the owner of a network view, decides whether it is visible and turns it
 * toward the main camera. Start hides the label, launches a delayed initialization and a repeating
 * visibility check, and subscribes to room and friend events. Those paths all meet in
 * UpdateVisibility, which relies on the cached nickname for the friend lookup. OnDestroy undoes
 * the subscriptions.
 */
#include "rooms/player_name_display.h"

#include "platform/core/engine.h"
#include "platform/core/transform.h"
#include "platform/log/log.h"
#include "platform/multiplayer/network_view.h"
#include "platform/multiplayer/rooms_client.h"
#include "platform/render/camera.h"
#include "platform/render/render_module.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/text.h"
#include "rooms/chat_manager.h"
#include "rooms/friend_system_manager.h"
#include "rooms/room_settings.h"

namespace vel {

// Works on the vector from camera to holder. With holder (0,3,0), camera (0,5,-4) and onlyRotateY,
// (0,-2,4) becomes (0,0,4), so the label turns without tilting.
std::optional<Quaternion> LabelRotation(const Vector3& holder, const Vector3& camera, bool onlyRotateY) {
  Vector3 away = holder - camera;
  if (onlyRotateY) away.y = 0;
  // Vectors shorter than about 0.00001 units give no usable direction, so the caller keeps the
  // label's previous rotation.
  if (away.sqrMagnitude() < 1e-10f) return std::nullopt;
  return Quaternion::LookRotation(away, Vector3::up);
}

void PlayerNameDisplay::Visit(FieldVisitor& v) {
  v("nameCanvas", nameCanvas);
  v("nameText", nameText);
  v("heightOffset", heightOffset);
  v("onlyShowFriends", onlyShowFriends);
  v("showOwnName", showOwnName);
  v("friendColor", friendColor);
  v("normalColor", normalColor);
  v("updateInterval", updateInterval);
  v("debugMode", debugMode);
  v("enableBillboard", enableBillboard);
  v("onlyRotateY", onlyRotateY);
}

void PlayerNameDisplay::Awake() {
  view_ = Ref<NetworkView>(GetComponent<NetworkView>());
  if (!view_) {
    Debug::LogError("[PLAYER NAME] {0} no tiene NetworkView: no se muestra su nombre", gameObject().name());
    SetEnabled(false);
  }
}

void PlayerNameDisplay::Start() {
  // Awake leaves view_ empty when the component is missing, and everything below depends on it.
  if (!view_) return;
  isLocalPlayer_ = view_->IsMine();
  const RenderModule* render = engine().GetModule<RenderModule>();
  if (Camera* camera = render ? render->mainCamera() : nullptr)
    camera_ = Ref<Transform>(&camera->transform());
  else
    Debug::LogWarning("[PLAYER NAME] No hay cámara principal: la etiqueta no girará");
  // The label stays hidden until the first visibility decision, so no placeholder text shows
  // before the name is known.
  if (nameCanvas) nameCanvas->SetActive(false);
  StartRoutine(InitializeLater());
  StartRoutine(VisibilityPass());
  if (RoomsClient* c = RoomsClientOf(engine(), this)) {
    c->AddCallbackTarget(*this);
    roomsRegistered_ = true;
  }
  if (FriendSystemManager* manager = FriendSystemManager::Instance(engine())) {
    // The reference is kept so that OnDestroy unsubscribes from this same manager, and skips that
    // when the reference is empty.
    manager_ = Ref<FriendSystemManager>(manager);
    manager->OnFriendsListUpdated.Add(this, &PlayerNameDisplay::OnFriendsListUpdated);
    manager->OnRelationshipChanged.Add(this, &PlayerNameDisplay::OnRelationshipChanged);
    manager->OnFriendRemoved.Add(this, &PlayerNameDisplay::OnFriendRemoved);
  }
}

void PlayerNameDisplay::OnDestroy() {
  if (RoomsClient* c = RoomsClientOf(engine(), this); c && roomsRegistered_) c->RemoveCallbackTarget(*this);
  roomsRegistered_ = false;
  if (!manager_) return;
  manager_->OnFriendsListUpdated.Remove(this, &PlayerNameDisplay::OnFriendsListUpdated);
  manager_->OnRelationshipChanged.Remove(this, &PlayerNameDisplay::OnRelationshipChanged);
  manager_->OnFriendRemoved.Remove(this, &PlayerNameDisplay::OnFriendRemoved);
}

// The nickname stored in the player's properties wins over the player's own nickname field. The
// result is empty without a view or an owner.
std::string PlayerNameDisplay::OwnerName() const {
  if (!view_) return {};
  const std::optional<Player> owner = view_->Owner();
  if (!owner) return {};
  if (std::optional<std::string> name = FindTextProperty(owner->properties, ChatManager::kNicknameProperty))
    return *name;
  return owner->nickname;
}

Routine PlayerNameDisplay::InitializeLater() {
  co_await WaitForSeconds(0.5f);
  playerNickname_ = OwnerName();
  if (playerNickname_.empty()) {
    if (debugMode) Debug::LogWarning("[PLAYER NAME] El dueño de {0} no tiene nombre", gameObject().name());
    playerNickname_ = "Unknown";
  }
  // Only the displayed text is escaped, so markup in a name shows as plain characters;
  // playerNickname_ stays raw because friend lookups and event comparisons use it.
  if (nameText) nameText->text = EscapeRichText(playerNickname_);
  UpdateVisibility();
}

Routine PlayerNameDisplay::VisibilityPass() {
  while (true) {
    // The interval is read again on each round, so a changed value applies from the next wait.
    co_await WaitForSeconds(updateInterval);
    UpdateVisibility();
  }
}

bool PlayerNameDisplay::ShouldShowName() {
  if (isLocalPlayer_ && !showOwnName) return false;
  if (!onlyShowFriends) return true;
  // Without a friend manager nobody can be confirmed as a friend, so the friends-only mode hides
  // the label.
  if (!manager_) return false;
  isFriend_ = manager_->IsFriend(playerNickname_);
  return isFriend_;
}

void PlayerNameDisplay::UpdateVisibility() {
  if (!nameCanvas) return;
  const bool show = ShouldShowName();
  nameCanvas->SetActive(show);
  if (show && nameText) nameText->color = isFriend_ ? friendColor : normalColor;
}

void PlayerNameDisplay::SetHeightOffset(float newHeight) {
  heightOffset = newHeight;
  if (!nameCanvas) return;
  // Only the local height is replaced; x and z keep their offsets.
  Vector3 at = nameCanvas->transform().localPosition();
  at.y = newHeight;
  nameCanvas->transform().SetLocalPosition(at);
}

void PlayerNameDisplay::SetOnlyShowFriends(bool value) {
  onlyShowFriends = value;
  UpdateVisibility();
}

void PlayerNameDisplay::OnPlayerPropertiesUpdate(const Player& player, const Properties& changed) {
  const std::optional<Player> owner = view_ ? view_->Owner() : std::nullopt;
  // The callback can concern another player or another property; only a nickname change of this
  // view's owner goes further.
  if (!owner || owner->actorNumber != player.actorNumber || !changed.count(ChatManager::kNicknameProperty)) return;
  playerNickname_ = OwnerName();
  if (nameText) nameText->text = EscapeRichText(playerNickname_);
  // A new nickname can change the result of the friend lookup, so visibility and color are decided
  // again.
  UpdateVisibility();
}

void PlayerNameDisplay::OnFriendsListUpdated(const std::vector<std::string>&) { UpdateVisibility(); }

void PlayerNameDisplay::OnRelationshipChanged(const std::string& nickname, FriendshipStatus) {
  if (nickname == playerNickname_) UpdateVisibility();
}

void PlayerNameDisplay::OnFriendRemoved(const std::string& nickname) {
  if (nickname == playerNickname_) UpdateVisibility();
}

// Running after the regular updates lets the label follow a camera that moved during them. A
// hidden label is not turned.
void PlayerNameDisplay::LateUpdate() {
  if (!enableBillboard || !nameCanvas || !nameCanvas->activeSelf() || !camera_) return;
  Transform& holder = nameCanvas->transform();
  if (std::optional<Quaternion> turn = LabelRotation(holder.position(), camera_->position(), onlyRotateY))
    holder.SetRotation(*turn);
}

}  // namespace vel
