#pragma once

namespace vel {
class Engine;
// Registers every module and component type the game's scenes may name.
void RegisterGame(Engine& engine);
}  // namespace vel
