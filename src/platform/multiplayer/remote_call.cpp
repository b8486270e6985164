/*
 * Adds up the encoded size of a call's arguments, with one size rule for each type an argument can
 * hold.
 */
#include "platform/multiplayer/remote_call.h"

namespace vel {

std::size_t RpcArgsWireSize(const RpcArgs& args) {
  struct Size {
    std::size_t operator()(bool) const { return 1; }
    std::size_t operator()(std::int32_t) const { return 4; }
    std::size_t operator()(float) const { return 4; }
    std::size_t operator()(const std::string& s) const { return 2 + s.size(); }
    std::size_t operator()(const NetVector3&) const { return 12; }
    std::size_t operator()(const NetQuaternion&) const { return 16; }
    std::size_t operator()(const std::vector<std::int32_t>& v) const { return 2 + 4 * v.size(); }
  };
  std::size_t total = 0;
  // The 1 is the tag byte: {true, "abc"} takes (1 + 1) + (1 + 2 + 3) = 8 bytes, and an empty list
  // takes 0.
  for (const RpcArg& arg : args) total += 1 + std::visit(Size{}, arg);
  return total;
}

}  // namespace vel
