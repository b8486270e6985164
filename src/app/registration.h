#pragma once

#include <optional>

#include "platform/multiplayer/networked_rooms_options.h"

namespace vel {
class Engine;
// Registers every module and component type the game's scenes may name. With `rooms`, the rooms
// service is the networked one of those regions; without, the in-process loopback service.
void RegisterGame(Engine& engine, std::optional<NetworkedRoomsOptions> rooms = std::nullopt);
}  // namespace vel
