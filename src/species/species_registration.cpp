/*
 * Registers each species controller class and the water plane as component types, then adds the
 * species templates; table lookup by class name falls back to a shared empty table and an error
 * logged once.
 */
#include "species/species_registration.h"

#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "species/species_classes.h"
#include "species/species_templates.h"
#include "species/water/water_plane.h"

namespace vel {

const SpeciesTable& SpeciesNamed(std::string_view className) {
  // FindSpecies also accepts prefixes, so "Rex" would return RexLP's table; comparing className
  // again rejects it.
  if (const SpeciesTable* t = FindSpecies(className); t && t->className == className) return *t;
  static const SpeciesTable kEmpty{};
  Debug::LogErrorOnce(&kEmpty, className, Format("[Species] no species table for '{0}'", className));
  return kEmpty;
}

void RegisterSpecies(Engine& engine) {
  ComponentRegistry& types = engine.components();
#define VEL_REGISTER_SPECIES(Name) types.Register<Name>(std::string(Name::kClassName));
  VEL_SPECIES_CLASSES(VEL_REGISTER_SPECIES)
#undef VEL_REGISTER_SPECIES
  types.Register<ZelmorWater_Professional>("ZelmorWater_Professional");
  AddSpeciesTemplates(engine);
}

}  // namespace vel
