#pragma once
// The test world with creatures built from the minimal rigs, driven by the least species
// controller: it calls the core in the fixed order of a physics step and runs the bone pass
// after the frame's animation.

#include <functional>
#include <memory>

#include "creature/creature.h"
#include "fixtures/creature_rigs.h"
#include "fixtures/test_world.h"
#include "platform/core/engine.h"

namespace vel::test {

// The least species controller. Physics step: StatusUpdate; culled or paused: the body sleeps;
// clear the phase flags; a dead creature gets "Attack" false, "Move" 0, "Idle" -1 (the test
// sets the other parameters itself); the medium handling of a land species, of a swimmer or of
// a flier; one Move with the test's push; RotateBone. Bone pass (while active): headPos, the
// head bend on Spine0, Spine1, Neck0 and Head, the jaw by lastHit, then GetGroundPos.
class RigLP : public Creature {
public:
  CreatureRig rig;
  enum class Medium { Land, Swimmer, Flier };
  Medium medium = Medium::Land;
  // RotateBone arguments of the species.
  float maxX = 50, maxY = 0;
  bool canMoveHead = true;
  float angleStep = 0.5f;
  // The state's push: along the body's forward axis with this force (0: a stop, which still
  // turns the body toward normAng and eases the drag).
  float forwardForce = 0;
  bool pushForward = false;
  // Phase flags the current state would set again every step.
  bool holdConstrained = false;
  bool holdReset = false;
  // Extra work of the test in the step, after the medium handling and before Move.
  std::function<void(RigLP&)> duringStep;

  // Manual: neither the physics step nor the bone pass runs; the test calls the operations.
  bool manual = false;

  int steps = 0;
  int bonePasses = 0;

  void FixedUpdate() override;
  void LateUpdate() override;
};

struct SensingWorld {
  explicit SensingWorld(unsigned seed = 7);

  Engine engine;
  TestWorld world;

  // A creature of `type` with its root at `position` facing `yaw` degrees, watched by a camera
  // so that it counts as visible (its legs are posed). It starts with the next step.
  RigLP& Make(Creature::IkType type, const Vector3& position, float yaw = 0, bool watched = true);
  // A started creature whose body is kinematic and whose operations only the test calls.
  RigLP& MakeManual(Creature::IkType type, const Vector3& position, float yaw = 0);
  void Step() { engine.Step(0.02f); }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) Step();
  }
};

// The ground height of the test world under (x, z).
inline float Ground(float x, float z) { return TestWorld::GroundHeight(x, z); }

}  // namespace vel::test
