#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/component_registry.h"
#include "platform/multiplayer/player.h"
#include "platform/multiplayer/remote_call.h"

namespace vel {

// Makes its object known to the other devices of the room under one identifier. Views placed
// in scene data carry a fixed identifier from 1 to 999, the same on every device; a networked
// creation gives its copies the identifier the creator was allocated (creator * 1000 + k);
// 0 means a local object, not networked.
class NetworkView final : public Component {
public:
  int viewID = 0;

  void Visit(FieldVisitor& v) override { v("viewID", viewID); }
  void Awake() override;

  int ViewID() const { return viewID; }
  bool isSceneView() const { return viewID > 0 && viewID < kViewIdsPerActor; }
  // Whether this device owns the object: its creator for a networked creation, the master
  // client for a scene view in a room, and always for local objects and outside a room.
  bool IsMine() const;
  // The creator of a networked creation while it is in the room; none for scene and local views.
  std::optional<Player> Owner() const;

  // Runs the registered remote-callable method `method` on the components of this view's
  // object on the receiving devices. False (with an error line) when it cannot be sent.
  template <class... A>
  bool RPC(std::string_view method, RpcTarget target, A&&... args) {
    return RPCWithArguments(method, target, {CallArgument(std::forward<A>(args))...});
  }
  template <class... A>
  bool RPC(std::string_view method, const Player& target, A&&... args) {
    return RPCToPlayer(method, target.actorNumber, {CallArgument(std::forward<A>(args))...});
  }
  bool RPCWithArguments(std::string_view method, RpcTarget target, std::vector<CallArgument> args);
  bool RPCToPlayer(std::string_view method, int actorNumber, std::vector<CallArgument> args);

  // Inside a remote call's method: who sent it, as stamped by the server. None otherwise.
  const std::optional<RpcInfo>& currentCall() const { return currentCall_; }

private:
  friend class NetworkObjects;
  std::optional<RpcInfo> currentCall_;
};

}  // namespace vel
