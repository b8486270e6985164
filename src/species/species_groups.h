#pragma once
// What each species group adds to the roster's entries: state dispatch, sounds, roll easing and
// bone bends. One function per group; the roster calls it for the group's species.

#include <string_view>
#include <vector>

#include "species/species_table.h"

namespace vel {

// RexLP, BaryLP, CarnLP and SpinoLP (the long plan) and PachyLP.
void CompleteLargeBiped(SpeciesTable& table);
// TrooLP, DiloLP, OviLP and RapLP (the jumping plan), CompLP and GalliLP.
void CompleteSmallBiped(SpeciesTable& table);
// The eleven quadrupeds: the rearing, charging, tail-swinging and long-necked families.
void CompleteQuadruped(SpeciesTable& table);
// DimeLP and SarcoLP.
void CompleteSprawlingWalker(SpeciesTable& table);

// The table's own bone names for a compact list ("Tail0-8"), for bend steps: the views stay
// valid as long as the table does.
std::vector<std::string_view> BonesOf(const SpeciesTable& table, std::string_view specifier);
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
