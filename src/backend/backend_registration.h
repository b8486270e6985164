#pragma once

namespace vel {

class Engine;

// Adds what the backend client needs (the HTTP module; the local stores in the default data
// directory unless a LocalStores module is already there) and registers its component types.
void RegisterBackend(Engine& engine);

}  // namespace vel
