#pragma once
// The test world with autonomous creatures whose operations only the test calls: each is the
// minimal legless rig (withers 0.8, bounds half-extents 0.5 x 0.5 x 1, species node "Rig"),
// started, with a kinematic body, so it stays where the test puts it.

#include <string>

#include "creature/creature.h"
#include "fixtures/creature_rigs.h"
#include "fixtures/test_world.h"
#include "platform/core/engine.h"

namespace vel::test {

// A species controller that leaves every call to the test.
class AiLP : public Creature {
public:
  void FixedUpdate() override {}
};

// The seven "Idle" values handed to AICore.
inline constexpr int kIdles[7] = {1, 2, 3, 4, 5, 6, 7};

struct AiWorld {
  explicit AiWorld(unsigned seed = 11);

  Engine engine;
  TestWorld world;

  // A started walker at `position` facing `yaw`; abilities beyond walking are the test's.
  AiLP& Make(const Vector3& position, float yaw = 0, const std::string& name = "Animal");
  // A plain scene object (a designer target) at `position` facing `yaw`.
  GameObject& Marker(const std::string& name, const Vector3& position, float yaw = 0);
  // A static box on the default layer (an obstacle for line tests).
  GameObject& Box(const Vector3& center, const Vector3& size);
  // Moves a creature and lets the queries see it there at once.
  void Place(Creature& c, const Vector3& position);
  void Step() { engine.Step(0.02f); }
};

void RunAICore(Creature& c);

// The root's bearing toward `p` in degrees, in [0, 360).
float BearingTo(const Creature& c, const Vector3& p);

// Spread of a value over many draws.
struct Span {
  float min = 1e30f, max = -1e30f;
  void Add(float v) {
    if (v < min) min = v;
    if (v > max) max = v;
  }
};

}  // namespace vel::test
