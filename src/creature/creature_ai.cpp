#include "creature/creature.h"

#include "platform/core/transform.h"
#include "platform/math/mathf.h"

namespace vel {

Vector3 Creature::CentreOfMass() const {
  if (body) return body->worldCenterOfMass();
  return transform().position();
}

float Creature::RootYaw() const { return Mathf::Repeat(transform().eulerAngles().y, 360.0f); }

bool Creature::HasTarget() const { return posTGT.sqrMagnitude() >= 9.9999994e-11f; }

void Creature::ClearTarget() {
  objTGT = nullptr;
  posTGT = Vector3::zero;
}

// Goal choice and the searches: being written; these bodies keep the build linking meanwhile.
void Creature::AICore(int, int, int, int, int, int, int) {}
bool Creature::FindWater() { return false; }
bool Creature::FindFood() { return false; }
bool Creature::FindPrey() { return false; }
bool Creature::FindPath(bool) { return false; }
bool Creature::FindFriend() { return false; }
bool Creature::FindCustomTarget() { return false; }
bool Creature::FindEnemy() { return false; }

}  // namespace vel
