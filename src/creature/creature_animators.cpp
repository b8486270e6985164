#include "creature/creature.h"

namespace vel {

// Behaviour animators: being written; these bodies keep the build linking meanwhile.
void Creature::AnmStop() {}
void Creature::AnmRun(int) {}
void Creature::AnmWalk(int, int, int, int, int, int) {}
void Creature::AnmSleep(int) {}
void Creature::AnmEat(int, int, int, int, int, int, int) {}
void Creature::AnmDrink(int) {}
void Creature::AnmIdles(int, int, int, int, int) {}
void Creature::AnmBattle(int, int, int, int, int, Creature*) {}
void Creature::AnmHunt(int, Creature*) {}
void Creature::AnmTurn(Vect) {}

}  // namespace vel
