#pragma once
// Player-driven creatures for the input, joystick and bite tests: an engine with physics on the
// test world, rendering, animation, audio, UI and the creature layer, and a least species
// controller that calls the core in the fixed per-step order.

#include <climits>
#include <optional>
#include <string>

#include "creature/creature.h"
#include "creature/creature_registry.h"
#include "creature/growth_hook.h"
#include "creature/joystick.h"
#include "fixtures/test_world.h"
#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/ui/button.h"
#include "platform/ui/ui_module.h"

namespace vel::test {

// Keeps the 102-step vitals tick away from tests of other things.
inline constexpr int kNoTick = INT_MIN / 2;

// The least species controller for a player's creature. After the status update and the input
// it plays the part of the species' state dispatch: the "Attack" parameter opens the jaws
// (`onAttack`), attacking and eating pin the body (`isConstrained`), and with `drive` on,
// walking and running move the body along "Turn". Last it wears bite immunity off by one per
// step, as the bone pass does. Contacts go to ManageCollision.
class PlayerLP : public Creature {
public:
  static constexpr int kEat = 4, kDrink = 5, kSleep = 6;
  int rise = 0;  // the species' rise value (0: it has none)
  bool drive = false;
  float walkSpeed = 2, runSpeed = 6;
  int contactSteps = 0;  // ManageCollision calls

  void FixedUpdate() override;
  void OnCollisionEnter(const Collision& c) override { Contact(c); }
  void OnCollisionStay(const Collision& c) override { Contact(c); }

private:
  void Contact(const Collision& c);
};

// Controllers under species names, for what the core tells apart by species.
template <int N>
class NamedLP : public PlayerLP {};

// A growth component that manages health: maximum 300, counting what reaches it.
class TestGrowth : public Component, public GrowthHook {
public:
  Ref<Creature> creature;
  float maximum = 300;
  int heals = 0, hurts = 0;
  float healed = 0, hurt = 0;

  bool IsGrowthSystemEnabled() const override { return true; }
  bool UseDynamicHealth() const override { return bool(creature); }
  float GetCurrentMaxHealth() const override { return maximum; }
  float GetHealthPercentage() const override { return creature ? creature->health / maximum : 1; }
  void TakeDynamicDamage(float damage) override {
    ++hurts;
    hurt += damage;
    creature->health = Mathf::Clamp(creature->health - damage, 0.0f, maximum);
  }
  void HealDynamic(float amount) override {
    ++heals;
    healed += amount;
    creature->health = Mathf::Clamp(creature->health + amount, 0.0f, maximum);
  }
};

struct PlayerParts {
  std::string name = "Rex";
  std::string specie = "Rex";
  Vector3 position{200, 62, 150};  // over the plateau of the test world, clear of its features
  float baseMass = 1;              // the body's mass at scale 1
  bool withBody = true;
  bool withHead = true;  // "UpperHEAD_jnt", 1 m ahead of the first bone
  // A sphere collider on a child named so ("jaw..." bites); empty for none.
  std::string collider = "body";
  float colliderRadius = 0.5f;
  int audioSources = 2;
  bool useAI = false;
  bool frozen = false;  // the body keeps its place (touching bodies stay in contact)
};

class PlayerWorld {
public:
  // With the test world: terrain, water basin, trees, wall.
  explicit PlayerWorld(bool withTestWorld = true, unsigned seed = 1234);

  Engine engine;
  UIModule* ui = nullptr;
  std::optional<TestWorld> world;

  // A creature from parts, before its start. Its body floats (no gravity), does not turn and
  // never sleeps; it starts, with the vitals tick kept away, at `Start()`.
  template <class T = PlayerLP>
  T& Make(const PlayerParts& parts = {}) {
    T& c = Root(parts).template AddComponent<T>();
    Fill(c, parts);
    return c;
  }
  // Starts what was made (one step) and keeps the vitals tick away from every creature.
  void Start();
  // A main camera at `position` turned by yaw and pitch (degrees).
  Camera& MakeCamera(const Vector3& position, float yaw, float pitch = 0);
  // A stick object whose input tests set directly (its own tests drive it by pointer).
  Joystick& MakeStick();
  Button& MakeButton(const std::string& name);

  void Step() { engine.Step(0.02f); }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) Step();
  }

private:
  GameObject& Root(const PlayerParts& parts);
  void Fill(PlayerLP& c, const PlayerParts& parts);
};

// The controller's idle values in the order GetUserInputs takes them.
inline constexpr int kIdles[] = {1, 2, 3, 0};

}  // namespace vel::test
