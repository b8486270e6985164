/*
 * Ties the room's networked objects to the engine's objects on this device. The constructor
 * registers with the rooms client, whose callbacks then create copies, destroy them, run remote
 * calls and clean up after leaving a room. Local requests go the other way: Instantiate, Destroy
 * and SendCall check their input, ask the client, and change local objects only once it agrees.
 * Both directions meet in views_, the map from identifier to view, which Claim fills and Find
 * reads. Entries may outlast their objects, so lookups test whether the view is still live.
 */
#include "platform/multiplayer/network_objects.h"

#include <vector>

#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/multiplayer/call_arguments.h"
#include "platform/multiplayer/network_view.h"
#include "platform/multiplayer/rooms_module.h"

namespace vel {

namespace {

NetVector3 ToNet(const Vector3& v) { return {v.x, v.y, v.z}; }
NetQuaternion ToNet(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
Vector3 FromNet(const NetVector3& v) { return {v.x, v.y, v.z}; }
Quaternion FromNet(const NetQuaternion& q) { return {q.x, q.y, q.z, q.w}; }

// A destruction request counts as gone even while the object still exists, so an identifier is
// free again as soon as its holder is marked for destruction.
bool Live(const Ref<NetworkView>& view) {
  return view && !view->destroyRequested() && !view->gameObject().destroyRequested();
}

}  // namespace

NetworkObjects::NetworkObjects(Engine& engine, RoomsClient& client) : engine_(engine), client_(client) {
  client_.AddCallbackTarget(*this);
}

// The client is held by reference and used here, so it has to outlive this object.
NetworkObjects::~NetworkObjects() { client_.RemoveCallbackTarget(*this); }

NetworkObjects* NetworkObjects::Of(const Engine& engine) {
  RoomsModule* rooms = engine.GetModule<RoomsModule>();
  return rooms ? &rooms->objects() : nullptr;
}

NetworkView* NetworkObjects::Find(int viewId) const {
  auto it = views_.find(viewId);
  if (it == views_.end() || !Live(it->second)) return nullptr;
  return it->second.get();
}

bool NetworkObjects::Claim(NetworkView& view, int viewId) {
  auto it = views_.find(viewId);
  // Only a different live view blocks the claim. A dead holder is replaced, and a view claiming
  // its own identifier again succeeds.
  if (it != views_.end() && Live(it->second) && it->second.get() != &view) {
    Debug::LogError("[Network] {0}: view id {1} is already taken by {2}; this view stays local",
                    view.gameObject().name(), viewId, it->second->gameObject().name());
    // With identifier 0 the view behaves as a local object: IsMine() is true and SendCall refuses
    // to send for it.
    view.viewID = 0;
    return false;
  }
  view.viewID = viewId;
  views_[viewId] = Ref<NetworkView>(&view);
  return true;
}

void NetworkObjects::OnViewAwake(NetworkView& view) {
  // While MakeCopy runs, the identifier saved in the template must not be claimed. A template
  // stored with viewID 7 would otherwise compete with the scene view 7 before receiving its own
  // identifier.
  if (copying_ || view.viewID == 0) return;
  // Scene data may only use the range below the first creator's block: 999 is accepted, while 1000
  // and -1 are refused and reset to 0.
  if (!view.isSceneView()) {
    Debug::LogError("[Network] {0}: view id {1} is not a scene view id (1 to {2}); this view stays local",
                    view.gameObject().name(), view.viewID, kViewIdsPerActor - 1);
    view.viewID = 0;
    return;
  }
  Claim(view, view.viewID);
}

// --- networked creation -------------------------------------------------------------------

GameObject* NetworkObjects::MakeCopy(std::string_view resourceName, const Vector3& position, const Quaternion& rotation,
                                     int viewId) {
  const GameObject* original = engine_.resources().Load(resourceName);
  if (!original) {
    Debug::LogError("[Network] no copy of view {0}: \"{1}\" is not a resource here", viewId, std::string(resourceName));
    return nullptr;
  }
  // The flag has to cover the whole Instantiate call, because a view's Awake leads to OnViewAwake,
  // which skips views while it is set.
  copying_ = true;
  GameObject& copy = engine_.Instantiate(*original, position, rotation);
  copying_ = false;
  NetworkView* view = copy.GetComponentInChildren<NetworkView>(true);
  if (!view) {
    Debug::LogError("[Network] \"{0}\" has no network view; its copy stays local", std::string(resourceName));
    return &copy;
  }
  // A failed claim does not undo the copy: it is still returned, but its view stays local.
  Claim(*view, viewId);
  return &copy;
}

GameObject* NetworkObjects::Instantiate(std::string_view resourceName, const Vector3& position,
                                        const Quaternion& rotation) {
  const std::string name(resourceName);
  // All checks come before the client is asked, since the other members make their copies once the
  // request is out and a local failure after that would leave this device without one.
  if (!client_.inRoom()) {
    Debug::LogError("[Network] cannot create \"{0}\" for the room: not in a room", name);
    return nullptr;
  }
  const GameObject* original = engine_.resources().Load(resourceName);
  if (!original) {
    Debug::LogError("[Network] cannot create \"{0}\" for the room: it is not a resource", name);
    return nullptr;
  }
  if (!original->GetComponentInChildren<NetworkView>(true)) {
    Debug::LogError("[Network] cannot create \"{0}\" for the room: the template has no network view", name);
    return nullptr;
  }
  const std::optional<int> viewId = client_.InstantiateNetworked(resourceName, ToNet(position), ToNet(rotation));
  if (!viewId) return nullptr;
  return MakeCopy(resourceName, position, rotation, *viewId);
}

bool NetworkObjects::Destroy(GameObject& object) {
  NetworkView* view = object.GetComponent<NetworkView>();
  if (!view || view->viewID == 0) {
    Debug::LogError("[Network] cannot destroy {0} for the room: it is not networked", object.name());
    return false;
  }
  // The client decides first. If it refuses, the local object stays, so this device does not drop
  // something the others still have.
  if (!client_.DestroyNetworked(view->viewID)) return false;
  engine_.Destroy(&object);
  return true;
}

void NetworkObjects::OnNetworkInstantiate(const NetworkInstantiation& object) {
  // Find ignores views awaiting destruction, so an identifier whose old copy is on its way out can
  // be filled again.
  if (Find(object.viewId)) {
    Debug::LogWarning("[Network] view {0} exists here already; a second copy of \"{1}\" is not made", object.viewId,
                      object.templateName);
    return;
  }
  MakeCopy(object.templateName, FromNet(object.position), FromNet(object.rotation), object.viewId);
}

void NetworkObjects::OnNetworkDestroy(int viewId) {
  // An unknown identifier, or one whose object is already being destroyed, is ignored silently.
  if (NetworkView* view = Find(viewId)) engine_.Destroy(&view->gameObject());
}

void NetworkObjects::OnLeftRoom() {
  for (auto& [id, view] : views_) {
    // Scene views survive leaving. With identifiers 7, 1001 and 2003 held, the objects of 1001 and
    // 2003 are destroyed and 7 stays registered unless its reference has become empty. Destroying
    // comes before erasing because the map holds the references needed to reach the objects.
    if (id >= kViewIdsPerActor && Live(view)) engine_.Destroy(&view->gameObject());
  }
  std::erase_if(views_, [](const auto& entry) { return entry.first >= kViewIdsPerActor || !entry.second; });
}

// --- remote calls ---------------------------------------------------------------------------

bool NetworkObjects::SendCall(const NetworkView& view, std::string_view method, RpcTarget target,
                              std::optional<int> actor, std::span<const CallArgument> args) {
  const std::string name(method);
  if (view.viewID == 0) {
    Debug::LogError("[Network] RPC \"{0}\" not sent: {1} is not networked (view id 0)", name, view.gameObject().name());
    return false;
  }
  std::string why;
  std::optional<RpcArgs> wire = ToRpcArgs(args, &why);
  if (!wire) {
    Debug::LogError("[Network] RPC \"{0}\" not sent: {1}", name, why);
    return false;
  }
  // When an actor is given, it alone decides the receiver and `target` is not used.
  if (actor) return client_.RpcToPlayer(view.viewID, method, *actor, std::move(*wire));
  return client_.Rpc(view.viewID, method, target, std::move(*wire));
}

// Only methods registered as remote-callable run, and only with arguments of exactly their
// kinds; anything else is dropped whole with one warning.
void NetworkObjects::OnRemoteCall(const RemoteCall& call) {
  NetworkView* view = Find(call.viewId);
  if (!view) {
    Debug::LogWarning("[Network] RPC \"{0}\" from player {1} dropped: no view {2} here", call.method,
                      call.info.senderActor, call.viewId);
    return;
  }
  const std::vector<CallArgument> args = ToCallArguments(call.args);
  const ComponentRegistry& registry = engine_.components();
  struct Target {
    Ref<Component> component;
    const ComponentRegistry::Method* method;
  };
  // Targets are collected before any of them runs, so one mismatch drops the call for all. If two
  // components both register "Hit" and the second rejects the arguments, the first is not called
  // either.
  std::vector<Target> targets;
  for (const auto& c : view->gameObject().components()) {
    const ComponentRegistry::Method* m = registry.FindRemoteMethod(*c, call.method);
    if (!m) continue;
    if (!m->Accepts(args)) {
      Debug::LogWarning("[Network] RPC \"{0}\" from player {1} on {2} dropped: {3}.{0} {4}", call.method,
                        call.info.senderActor, view->gameObject().name(), std::string(c->typeName()),
                        m->Mismatch(args));
      return;
    }
    targets.push_back({Ref<Component>(c.get()), m});
  }
  if (targets.empty()) {
    Debug::LogWarning("[Network] RPC \"{0}\" from player {1} on {2} dropped: no remote-callable method of that name",
                      call.method, call.info.senderActor, view->gameObject().name());
    return;
  }
  // A called method may destroy components, or the view itself. The references are therefore
  // checked before each call and again before the sender information is cleared.
  Ref<NetworkView> keep(view);
  view->currentCall_ = call.info;
  for (const Target& t : targets) {
    if (Component* c = t.component.get()) t.method->Call(*c, args);
  }
  if (keep) keep->currentCall_.reset();
}

}  // namespace vel
