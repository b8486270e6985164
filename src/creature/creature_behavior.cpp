#include "creature/creature.h"

namespace vel {

// Behaviour execution: being written; this body keeps the build linking meanwhile.
void Creature::ExecuteBehavior(int, int, int, int, int, int, int) {}

}  // namespace vel
