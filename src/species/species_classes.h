#pragma once
// The 41 species controllers. Each is the shared frame with its species' table; the class name
// is the registered component type ("RexLP") that scene data and templates name.

#include <string_view>

#include "species/species_controller.h"

namespace vel {

// The table of a species by class name. A name the roster does not list gives an empty table
// (and an error line): the controller then runs the frame with no fields and no states.
const SpeciesTable& SpeciesNamed(std::string_view className);

// Every species controller class, in roster order.
// clang-format off
#define VEL_SPECIES_CLASSES(X)                                                                          \
  X(RexLP) X(BaryLP) X(CarnLP) X(SpinoLP) X(PachyLP)                                                    \
  X(TrooLP) X(CompLP) X(GalliLP) X(DiloLP) X(OviLP) X(RapLP)                                            \
  X(IguaLP) X(OuraLP) X(ParaLP) X(StyraLP) X(TricLP) X(ProtoLP) X(KentLP) X(AnkyLP) X(StegLP)           \
  X(ArgeLP) X(BrachLP)                                                                                  \
  X(DimeLP) X(SarcoLP)                                                                                  \
  X(HeliLP) X(IchthyLP) X(OnchoLP) X(LeedLP) X(XenaLP) X(DunkLP) X(TriloLP) X(AnomLP)                   \
  X(PlesioLP) X(MosaLP) X(ArcheLP) X(AmmoLP) X(CameLP)                                                  \
  X(DimoLP) X(PteraLP) X(QuetLP) X(MegaLP)
// clang-format on

#define VEL_DECLARE_SPECIES(Name)                           \
  class Name final : public SpeciesController {             \
  public:                                                   \
    static constexpr std::string_view kClassName = #Name;   \
    Name() : SpeciesController(SpeciesNamed(kClassName)) {} \
  };
VEL_SPECIES_CLASSES(VEL_DECLARE_SPECIES)
#undef VEL_DECLARE_SPECIES

}  // namespace vel
