#pragma once
// Drives a generated creature into one of its animation states and checks what the state's
// dispatch row does there: the push of the step just taken (recovered from the velocity) and
// whether a Move call eased the drag, the phase flags, and the sounds of the state's first
// cycle with their frames. Shared by the state tables of the species groups.

#include <string>
#include <vector>

#include "species_fixture.h"

namespace vel::test {

enum class Dir { None, Zero, Forward, Backward, Right, Left };

namespace Flag {
constexpr unsigned Attack = 1, Constrained = 2, Reset = 4, Tail = 8;
}

struct Sound {
  std::vector<std::string> clips;  // one of these
  std::string source;
  int frame;
};

struct StateCheck {
  std::string state;
  Window measure;  // normalised times at which the push is measured
  Dir push;
  float force;  // the acceleration the push gives a size-1 creature facing its heading
  unsigned flags;
  std::vector<Sound> sounds;
  float tolerance = 0.02f;  // of the force
};

// Steps until the creature is in the state within the window (at most 600 steps), then checks.
void CheckState(SpeciesWorld& w, SpeciesController& c, const StateCheck& k);

}  // namespace vel::test
