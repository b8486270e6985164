#pragma once

#include <string_view>

namespace vel {

class GameObject;
class Resources;

// The template the player's dinosaur is made from, on either way into the game: the species
// creature ("Dinosaurs/<Class>") with the player kit fitted (growth, HUD, minimap, missions,
// pause and death panels), kept at the top of the resource store under the class name (the
// progression layer adds these templates). It comes switched off; whoever creates it wakes it
// once it is configured.
//
// Only the top level is reached: the name comes from the device's preferences or the selection
// record, and a folder in it would reach templates that are not players'. Null when the name
// is empty, holds a folder, or names no player template.
const GameObject* LoadPlayerTemplate(Resources& store, std::string_view name);

}  // namespace vel
