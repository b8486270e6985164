#pragma once
// What each species group adds to the roster's entries: state dispatch, sounds, roll easing and
// bone bends. One function per group; the roster calls it for the group's species.

#include "species/species_table.h"

namespace vel {

// RexLP, BaryLP, CarnLP and SpinoLP (the long plan) and PachyLP.
void CompleteLargeBiped(SpeciesTable& table);
// HeliLP, IchthyLP, OnchoLP, LeedLP, XenaLP, DunkLP, TriloLP and AnomLP.
void CompleteSwimmer(SpeciesTable& table);
// PlesioLP, MosaLP and ArcheLP.
void CompleteVoicedSwimmer(SpeciesTable& table);
// AmmoLP and CameLP.
void CompleteShelledSwimmer(SpeciesTable& table);
// DimoLP, PteraLP and QuetLP.
void CompleteFlier(SpeciesTable& table);
// MegaLP.
void CompleteInsectFlier(SpeciesTable& table);

}  // namespace vel
