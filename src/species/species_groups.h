#pragma once
// What each species group adds to the roster's entries: state dispatch, sounds, roll easing and
// bone bends. One function per group; the roster calls it for the group's species.

#include "species/species_table.h"

namespace vel {

// RexLP, BaryLP, CarnLP and SpinoLP (the long plan) and PachyLP.
void CompleteLargeBiped(SpeciesTable& table);

}  // namespace vel
