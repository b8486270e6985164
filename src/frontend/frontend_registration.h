#pragma once

namespace vel {

class Engine;

// Registers the front end's component types and the methods scene data wires to its controls.
// The screens also use the UI, the device services, the local stores and the backend client,
// which the app registers (RegisterUI, RegisterDevice, RegisterBackend).
void RegisterFrontend(Engine& engine);

}  // namespace vel
