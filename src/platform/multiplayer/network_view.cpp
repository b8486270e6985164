/*
 * Gives a view component its networked behaviour by passing its questions and calls to the
 * engine's NetworkObjects, which is looked up on each use. Without a rooms service the view acts
 * as a local object: it counts as owned here, has no owner to report, and its remote calls fail
 * with an error line.
 */
#include "platform/multiplayer/network_view.h"

#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/multiplayer/network_objects.h"

namespace vel {

void NetworkView::Awake() {
  NetworkObjects* objects = NetworkObjects::Of(engine());
  if (!objects) {
    if (viewID != 0)
      Debug::LogWarning(Format("[Network] {0}: no rooms service; view {1} stays local", gameObject().name(), viewID));
    return;
  }
  objects->OnViewAwake(*this);
}

bool NetworkView::IsMine() const {
  if (viewID == 0) return true;
  NetworkObjects* objects = NetworkObjects::Of(engine());
  // Without a rooms service nobody else can own the object, so the answer is true.
  return !objects || objects->client().IsMine(viewID);
}

std::optional<Player> NetworkView::Owner() const {
  NetworkObjects* objects = NetworkObjects::Of(engine());
  if (!objects || viewID == 0) return std::nullopt;
  return objects->client().OwnerOf(viewID);
}

bool NetworkView::RPCWithArguments(std::string_view method, RpcTarget target, std::vector<CallArgument> args) {
  NetworkObjects* objects = NetworkObjects::Of(engine());
  if (!objects) {
    Debug::LogError(Format("[Network] RPC \"{0}\" not sent: no rooms service", std::string(method)));
    return false;
  }
  return objects->SendCall(*this, method, target, std::nullopt, args);
}

bool NetworkView::RPCToPlayer(std::string_view method, int actorNumber, std::vector<CallArgument> args) {
  NetworkObjects* objects = NetworkObjects::Of(engine());
  if (!objects) {
    Debug::LogError(Format("[Network] RPC \"{0}\" not sent: no rooms service", std::string(method)));
    return false;
  }
  // SendCall ignores the target when an actor number is present, so RpcTarget::All merely fills
  // the parameter here.
  return objects->SendCall(*this, method, RpcTarget::All, actorNumber, args);
}

}  // namespace vel
