#pragma once
// Autonomous creatures for behaviour and animator tests: minimal rigs in an engine with physics,
// animation and the creature registry. Nothing drives them per step; the tests call the
// behaviour operations themselves and set the fields those read.

#include <string>

#include "creature/creature.h"
#include "platform/core/engine.h"

namespace vel::test {

// Reach (`actionDist` once the geometry is refreshed) of every creature made here.
constexpr float kReach = 2;

struct BehaviorWorld {
  explicit BehaviorWorld(unsigned seed = 11);

  Engine engine;

  // A started creature (species "Rig") with its root at `position`, facing `yaw` degrees, its
  // head tip `kReach` ahead at root height, centre of mass at the root, kinematic body. It can
  // walk and attack; `loop` is 50 (no fresh picks) and the timer 100.
  Creature& Make(const Vector3& position, float yaw = 0, const std::string& name = "Beast");

  // A plain scene object (a waypoint, a designer target) at `position`.
  GameObject& Marker(const Vector3& position, const std::string& name = "Marker");

  void Step() { engine.Step(0.02f); }
};

// The point `distance` from the creature's root at world yaw `bearing` (level).
Vector3 At(const Creature& c, float bearing, float distance);

// Integer and float animation parameters of a creature.
int Move(const Creature& c);
int Idle(const Creature& c);
float Turn(const Creature& c);
float Pitch(const Creature& c);
bool Attack(const Creature& c);
bool OnGround(const Creature& c);

}  // namespace vel::test
