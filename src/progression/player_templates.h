#pragma once
// The player's dinosaurs at the top of the resource store: "RexLP" is the species creature
// "Dinosaurs/RexLP" plus what a played dinosaur carries, read from the player kit
// (assets/Players/PlayerKit.json): the growth component with its settings, the on-screen
// controls and bars, and the creature fields that point at them.
//
// A player template comes switched off: its copy is configured and sized while nothing of it
// runs, and wakes (body, growth, HUD) when the player spawner shows it, so the physics never
// sees the size it has before growth takes over.
//
// Kit file: { "components": [...], "children": [...], "creature": { field: value, ... } }.
// "components" are added to the root (next to the species controller), "children" under it,
// "creature" fields are set on the species controller; all in scene-data form. Some strings
// stand for what differs by species: "$class" (the class name: "RexLP", e.g. the growth id),
// "$creature" (a reference to the species controller, e.g. a button's wired target), and
// "$babyStep", "$juvenileStep", "$subAdultStep", "$adultStep" with the same four for "Splash"
// (the stage's clip: the species' heaviest step or splash for the adult, one lighter per younger
// stage; the empty text for a species without such slots).

namespace vel {

class Engine;

inline constexpr const char* kPlayerKitFile = "Players/PlayerKit.json";

// Adds the template source for "<Class>" wherever "Dinosaurs/<Class>" exists. The kit is read
// the first time a player template is asked for; a kit that cannot be read or is not of the
// form above is one error line, and no player templates.
void AddPlayerTemplates(Engine& engine);

}  // namespace vel
