#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace vel {

// Plain float triples and quads as they travel; the object layer converts them
// to its own vector and rotation types.
struct NetVector3 {
  float x = 0, y = 0, z = 0;
  bool operator==(const NetVector3&) const = default;
};

struct NetQuaternion {
  float x = 0, y = 0, z = 0, w = 1;
  bool operator==(const NetQuaternion&) const = default;
};

// One argument of a remote call (or of instantiation data).
using RpcArg =
    std::variant<bool, std::int32_t, float, std::string, NetVector3, NetQuaternion, std::vector<std::int32_t>>;
using RpcArgs = std::vector<RpcArg>;

enum class RpcTarget {
  All,           // the sender at its next Service(), the others through the server
  Others,        // every member but the sender
  AllViaServer,  // every member, the sender included, in one server order
  MasterClient,  // the current master client (possibly the sender), through the server
};

// Who sent a call. The server fills this in; what a client writes there is discarded.
struct RpcInfo {
  int senderActor = 0;
};

struct RemoteCall {
  int viewId = 0;
  std::string method;  // the receiver's remote-callable method name, as the game sends it
  RpcArgs args;
  RpcInfo info;
};

// View ids: 0 is a locally created (unassigned) view, 1..999 are scene views
// fixed in the scene data, and instantiated objects get creator * 1000 + k.
inline constexpr int kViewIdsPerActor = 1000;

// The creator of an instantiated view, or 0 for scene and unassigned views.
inline int ViewCreatorActor(int viewId) { return viewId >= kViewIdsPerActor ? viewId / kViewIdsPerActor : 0; }

// An object created through the rooms service, as announced to the other members.
struct NetworkInstantiation {
  std::string templateName;
  NetVector3 position;
  NetQuaternion rotation;
  int viewId = 0;
  int ownerActor = 0;
  RpcArgs data;
};

// Bytes the arguments take on the wire (a tag byte per argument plus its payload).
std::size_t RpcArgsWireSize(const RpcArgs& args);

}  // namespace vel
