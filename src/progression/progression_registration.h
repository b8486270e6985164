#pragma once

namespace vel {

class Engine;

// Adds what growth needs (the device services; the local stores in the default data directory
// unless a LocalStores module is already there), registers the progression component types
// and their scene-wired methods, and adds the player templates (player_templates.h).
void RegisterProgression(Engine& engine);

}  // namespace vel
