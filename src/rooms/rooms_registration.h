#pragma once

namespace vel {

class Engine;

// Registers the game-scene components of the rooms layer (the player spawner, the follow
// camera, held on-screen buttons) and their scene-wired operations, and lets scene data name
// object templates as assets ("defaultPlayerPrefab": "RapLP"). The spawner reads the local
// stores and the input module when they are there; it adds neither.
void RegisterGameRooms(Engine& engine);

}  // namespace vel
