/*
 * Converts argument lists in both directions between a registered method's variants and the
 * variants a remote call carries, keeping their order. Each function visits one element at a time
 * and picks the target type at compile time; types with no branch of their own pass through as
 * they are. Only the conversion to remote-call values reports failure, since it has to turn away
 * empty arguments.
 */
#include "platform/multiplayer/call_arguments.h"

#include <type_traits>

namespace vel {

std::optional<RpcArgs> ToRpcArgs(std::span<const CallArgument> args, std::string* error) {
  RpcArgs out;
  out.reserve(args.size());
  for (size_t i = 0; i < args.size(); ++i) {
    const CallArgument& a = args[i];
    // The first empty argument ends the conversion, and the values gathered so far are discarded.
    // The message counts from one, so index 0 reads "argument 1 is empty"; `error` may be null.
    if (std::holds_alternative<std::monostate>(a)) {
      if (error) *error = "argument " + std::to_string(i + 1) + " is empty";
      return std::nullopt;
    }
    std::visit(
        [&](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, int>)
            out.emplace_back(std::int32_t{v});
          else if constexpr (std::is_same_v<T, Vector3>)
            out.emplace_back(NetVector3{v.x, v.y, v.z});
          else if constexpr (std::is_same_v<T, Quaternion>)
            out.emplace_back(NetQuaternion{v.x, v.y, v.z, v.w});
          else if constexpr (std::is_same_v<T, std::vector<int>>)
            out.emplace_back(std::vector<std::int32_t>(v.begin(), v.end()));
          else if constexpr (!std::is_same_v<T, std::monostate>)
            out.emplace_back(v);
        },
        a);
  }
  return out;
}

std::vector<CallArgument> ToCallArguments(const RpcArgs& args) {
  std::vector<CallArgument> out;
  out.reserve(args.size());
  for (const RpcArg& a : args) {
    std::visit(
        [&](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, std::int32_t>)
            out.emplace_back(int{v});
          else if constexpr (std::is_same_v<T, NetVector3>)
            out.emplace_back(Vector3(v.x, v.y, v.z));
          else if constexpr (std::is_same_v<T, NetQuaternion>)
            out.emplace_back(Quaternion(v.x, v.y, v.z, v.w));
          else if constexpr (std::is_same_v<T, std::vector<std::int32_t>>)
            out.emplace_back(std::vector<int>(v.begin(), v.end()));
          else
            out.emplace_back(v);
        },
        a);
  }
  return out;
}

}  // namespace vel
