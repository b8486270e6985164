#pragma once

namespace vel {

class Engine;

// Registers the 41 species controller types by their class names and puts the generated
// species templates into the resource store as "Dinosaurs/RexLP": the bare creature, which the
// spawners copy and the player templates at the top of the store ("RexLP", made by the
// progression layer) start from. Needs the creature layer (RegisterCreature) and, for the
// templates, physics, rendering, animation and audio.
void RegisterSpecies(Engine& engine);

}  // namespace vel
