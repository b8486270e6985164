#pragma once
// Autonomous creatures on the physics test world: an engine on the game's asset root with
// physics, rendering, animation, audio, UI, the creature core and the species registered, the
// test world built, and helpers to spawn species templates as autonomous creatures, to give the
// world what a scenario needs (a grass meadow, waypoints) and to
// step while keeping a per-creature record of behaviour names and positions.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fixtures/test_world.h"
#include "platform/core/engine.h"
#include "platform/math/vector3.h"
#include "species/species_controller.h"

namespace vel::test {

struct Vitals {
  float water = 100, food = 100, stamina = 100, health = 100;
};

// One change of a creature's behaviour name, with the step and root position at which it was seen.
struct BehaviourChange {
  int step = 0;
  std::string behavior;
  Vector3 position;
};

class ScenarioWorld {
public:
  explicit ScenarioWorld(unsigned seed);

  Engine engine;
  TestWorld world;

  // A copy of the species template ("Dinosaurs/PachyLP") at `position` (snapped onto the ground
  // below it), facing `yaw`, made autonomous through ConfigureNewCreature and given `vitals`. It
  // starts in the next step.
  SpeciesController& Spawn(std::string_view templatePath, Vector3 position, float yaw, const Vitals& vitals,
                           std::string name);

  // Grass of density `density` on detail layer 0 over the world rectangle {xMin, xMax, zMin, zMax}.
  void PlantGrass(const std::array<float, 4>& area, int density);
  // A plain marker object at `position`, as a designer places a waypoint.
  GameObject& AddMarker(std::string name, Vector3 position);

  // One frame of one physics step, then the record of every spawned creature.
  void Step();
  // Steps until `done` holds (checked after each step); false when it never did in `maxSteps`.
  bool StepUntil(const std::function<bool()>& done, int maxSteps);
  int steps() const { return steps_; }

  // The behaviour changes seen so far of a creature, oldest first.
  const std::vector<BehaviourChange>& history(const Creature& c) const;
  // Whether `name` was ever the creature's behaviour.
  bool Saw(const Creature& c, std::string_view name) const;
  // The first step at which the creature's behaviour was `name`, if ever.
  std::optional<int> FirstStep(const Creature& c, std::string_view name) const;
  // The history as text, for failure messages: "12 ToPath (200.0, 60.0, 150.0); ...".
  std::string Describe(const Creature& c) const;

private:
  struct Watched {
    Ref<SpeciesController> creature;
    std::vector<BehaviourChange> changes;
  };
  std::vector<Watched> watched_;
  int steps_ = 0;
};

// The current animation state without its species prefix ("Walk"), or "" when it has none.
std::string StateOf(const SpeciesController& c);
// Distance in the ground plane.
float FlatDistance(const Vector3& a, const Vector3& b);
// Whether a ground point lies in the water basin's shallows (over the basin, under the surface).
bool InShallows(const Vector3& p);

}  // namespace vel::test
