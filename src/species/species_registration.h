#pragma once

namespace vel {

class Engine;

// Registers the 41 species controller types by their class names and puts the generated
// species templates into the resource store: "RexLP" (the player's dinosaurs, at the top of the
// store) and "Dinosaurs/RexLP" (the server-list way into the game). Needs the creature layer
// (RegisterCreature) and, for the templates, physics, rendering, animation and audio.
void RegisterSpecies(Engine& engine);

}  // namespace vel
