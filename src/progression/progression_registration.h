#pragma once

namespace vel {

class Engine;

// Adds what growth needs (the device services; the local stores in the default data directory
// unless a LocalStores module is already there) and registers the progression component types
// and their scene-wired methods.
void RegisterProgression(Engine& engine);

}  // namespace vel
