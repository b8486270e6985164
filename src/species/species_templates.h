#pragma once
// Creature templates generated from the species tables instead of 41 hand-written files.
//
// A template is one root object named after the controller class ("RexLP"), tagged "Creature",
// on the creature layer, carrying the controller with its settings and field references, a
// rigid body, an animator and the body collider. Its first child is named by the prefix ("Rex")
// and carries the skinned renderer (two materials: body and eyes); below it hangs the skeleton,
// whose bones are the controller's bone fields, with Head -> jaw -> snout tip, a "head" and a
// "jaw" collider, and feet shaped for the species' leg rig. The audio sources follow as children
// "Voice" (0), "Body" (1) and, for the fliers with a wind loop, "Wind" (2).
//
// The animator controller comes from the species' family file (assets/Animators/Families/
// <family>.json, unprefixed state names), with every state renamed "<prefix>|<state>". Clips
// are named "<Prefix>/<Field>" for a species' voices ("Rex/Rex1", "Ammo/Ammo2") and
// "Common/<Field>" for the rest ("Common/Bigstep"), all listed in Audio/clips.json.

#include <memory>
#include <string>
#include <string_view>

namespace vel {

class AnimatorController;
class Engine;
class Resources;
struct SpeciesTable;

// The layer of every creature object: not the ground layer the sensing rays look for.
inline constexpr int kCreatureLayer = 9;

// Adds the template source for "Dinosaurs/<Class>" to the engine's store. The top of the store
// ("<Class>") is left to the player templates, which start from these.
void AddSpeciesTemplates(Engine& engine);

// The species behind a store path ("Dinosaurs/RexLP"), or null.
const SpeciesTable* SpeciesOfTemplatePath(std::string_view path);

// The species' animator controller from its family file; null with `error` set when the file
// is missing or wrong.
std::shared_ptr<AnimatorController> MakeSpeciesAnimator(Resources& resources, const SpeciesTable& species,
                                                        std::string* error);

// Store paths of a species' assets.
std::string SpeciesAnimatorPath(const SpeciesTable& species);  // "Species/Rex"
std::string SpeciesClipPath(std::string_view field);           // "Rex/Rex1", "Common/Bigstep"

}  // namespace vel
