#pragma once

namespace vel {

class Engine;

// Registers the creature kit's components: the developer overlay, the first-person kit, the
// mesh-deformation demo and the free-look camera rig.
void RegisterKit(Engine& engine);

}  // namespace vel
