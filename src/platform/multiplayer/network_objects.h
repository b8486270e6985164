#pragma once

#include <map>
#include <optional>
#include <span>
#include <string_view>

#include "platform/core/component_registry.h"
#include "platform/core/object.h"
#include "platform/math/quaternion.h"
#include "platform/math/vector3.h"
#include "platform/multiplayer/rooms_client.h"

namespace vel {

class Engine;
class GameObject;
class NetworkView;

// The objects of this device that the room knows, on top of the rooms client: it keeps the
// views by identifier, makes and removes the copies of networked creations, and runs the
// remote calls that arrive on the registered methods of the view's object. It talks to the
// client only through the RoomsClient contract, so any backend serves it.
class NetworkObjects final : public NetworkObjectCallbacks, public MatchmakingCallbacks {
public:
  NetworkObjects(Engine& engine, RoomsClient& client);
  ~NetworkObjects() override;
  NetworkObjects(const NetworkObjects&) = delete;
  NetworkObjects& operator=(const NetworkObjects&) = delete;

  // The engine's, or null when it has no rooms service.
  static NetworkObjects* Of(const Engine& engine);

  RoomsClient& client() const { return client_; }
  // The live view with this identifier here, or null.
  NetworkView* Find(int viewId) const;

  // Creates the resource template `resourceName` for every member of the room: this device's
  // copy at once (returned), the others' at their next dispatch, and later joiners' when they
  // join. Null, with an error line and nothing created or sent, outside a room, when the name
  // is not a resource or when the template carries no network view.
  GameObject* Instantiate(std::string_view resourceName, const Vector3& position, const Quaternion& rotation);
  // Destroys an owned networked object here at once and on every other member. False (the
  // object stays) when it is not networked or this device may not destroy it.
  bool Destroy(GameObject& object);

  // Used by NetworkView.
  void OnViewAwake(NetworkView& view);
  bool SendCall(const NetworkView& view, std::string_view method, RpcTarget target, std::optional<int> actor,
                std::span<const CallArgument> args);

  void OnRemoteCall(const RemoteCall& call) override;
  void OnNetworkInstantiate(const NetworkInstantiation& object) override;
  void OnNetworkDestroy(int viewId) override;
  // Networked creations belong to the room: leaving it removes every copy held here.
  void OnLeftRoom() override;

private:
  // Takes `view` under `viewId`; false (with an error line, the view left local) when the
  // identifier is held by another live view.
  bool Claim(NetworkView& view, int viewId);
  GameObject* MakeCopy(std::string_view resourceName, const Vector3& position, const Quaternion& rotation, int viewId);

  Engine& engine_;
  RoomsClient& client_;
  std::map<int, Ref<NetworkView>> views_;
  bool copying_ = false;  // a copy is being made: its views wait for their identifier
};

}  // namespace vel
