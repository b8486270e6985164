#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/core/component_registry.h"
#include "platform/multiplayer/remote_call.h"

// Between the arguments of a registered method and the values a remote call carries.
namespace vel {

// None (and *error says which) when an argument has no wire form.
std::optional<RpcArgs> ToRpcArgs(std::span<const CallArgument> args, std::string* error);
std::vector<CallArgument> ToCallArguments(const RpcArgs& args);

}  // namespace vel
