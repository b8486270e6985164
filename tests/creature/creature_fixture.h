#pragma once
// A small world for creature tests: an engine with physics, rendering, animation and the
// creature registry, and a way to build creatures with the parts a template gives them.

#include <memory>
#include <string>

#include "creature/creature.h"
#include "creature/creature_registry.h"
#include "creature/growth_hook.h"
#include "platform/animation/animation_module.h"
#include "platform/animation/animator.h"
#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/render_module.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "platform/render/texture.h"

namespace vel::test {

// The least species controller: it calls the core in the fixed per-step order. Autonomous
// behaviour and player input come with their own operations; here a living creature just
// keeps its animation parameters.
class TestLP : public Creature {
public:
  int steps = 0;  // physics steps that got past culling
  void FixedUpdate() override {
    StatusUpdate();
    if (!isActive || animSpeed == 0) {
      if (body) body->Sleep();
      return;
    }
    ++steps;
    onReset = false;
    onAttack = false;
    isConstrained = false;
    if (health == 0 && anm) {
      anm->SetBool("Attack", false);
      anm->SetInteger("Move", 0);
      anm->SetInteger("Idle", -1);
    }
  }
};

enum class GrowthStage { Baby, Juvenile, SubAdult, Adult };

// The least growth component the core can talk to: stage maxima and the clamps, counting the
// damage and heals it is handed.
class TestGrowth : public Component, public GrowthHook {
public:
  Ref<Creature> creature;
  bool enableGrowthSystem = true;
  GrowthStage currentStage = GrowthStage::Adult;
  float babyHealth = 50, juvenileHealth = 100, subAdultHealth = 200, adultHealth = 300;
  float currentMaxHealth = 300;
  float healthPercentage = 1;
  int heals = 0, hurts = 0;

  bool IsGrowthSystemEnabled() const override { return enableGrowthSystem; }
  bool UseDynamicHealth() const override { return enableGrowthSystem && creature; }
  float GetCurrentMaxHealth() const override {
    switch (currentStage) {
      case GrowthStage::Baby: return babyHealth;
      case GrowthStage::Juvenile: return juvenileHealth;
      case GrowthStage::SubAdult: return subAdultHealth;
      case GrowthStage::Adult: return adultHealth;
    }
    return 100;
  }
  float GetHealthPercentage() const override {
    if (!creature || currentMaxHealth <= 0) return 1;
    return Mathf::Clamp01(creature->health / currentMaxHealth);
  }
  void TakeDynamicDamage(float damage) override {
    if (!creature) return;
    ++hurts;
    creature->health = Mathf::Clamp(creature->health - damage, 0.0f, currentMaxHealth);
    healthPercentage = GetHealthPercentage();
  }
  void HealDynamic(float healAmount) override {
    if (!creature) return;
    ++heals;
    creature->health = Mathf::Clamp(creature->health + healAmount, 0.0f, currentMaxHealth);
    healthPercentage = GetHealthPercentage();
  }
};

// An animator controller with the parameters of the animation contract and a few states of
// the species "Rex", each one second long.
std::shared_ptr<AnimatorController> MakeTestController();

struct CreatureParts {
  std::string name = "Rex";
  std::string specie = "Rex";
  Vector3 position{};
  float scale = 1;
  Vector3 bonePosition{0, 2, 0};  // the first bone, below the species node
  bool withBody = true;
  bool withAnimator = true;
  bool withRenderer = true;
  int materials = 2;
  bool withBone = true;
  bool withHead = true;  // a node "UpperHEAD_jnt" under the first bone
  int audioSources = 2;
  int skins = 3, eyes = 16;
  Vector3 boundsSize{2, 2, 4};  // the renderer's local bounds
};

class CreatureWorld {
public:
  explicit CreatureWorld(unsigned seed = 1234);

  Engine engine;
  PhysicsWorld* physics = nullptr;
  RenderModule* render = nullptr;

  // A creature built from parts, before its start (it starts with the next step).
  TestLP& Make(const CreatureParts& parts = {});
  // A main camera at `position` looking along +z.
  Camera& MakeCamera(const Vector3& position, const Vector3& lookAt);
  // One physics step (and one frame around it).
  void Step() { engine.Step(0.02f); }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) Step();
  }
  CreatureRegistry& registry() { return CreatureRegistry::Of(engine); }

  std::vector<std::shared_ptr<const Texture2D>> skinTextures, eyeTextures;
};

}  // namespace vel::test
