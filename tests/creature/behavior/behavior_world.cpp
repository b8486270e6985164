/*
 * Builds the scene that behaviour tests work in. The constructor registers the physics, render,
 * animation and creature modules on a seeded engine, and Make then adds a creature on top of them,
 * so the modules are in place before its rig needs them. The short readers at the end fetch
 * animator parameters by name, which lets a test compare what a behaviour call wrote.
 */
#include "behavior_world.h"

#include <cmath>

#include "creature/creature_registry.h"
#include "fixtures/creature_rigs.h"
#include "platform/animation/animation_module.h"
#include "platform/animation/animator.h"
#include "platform/core/game_object.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/render_module.h"

namespace vel::test {

BehaviorWorld::BehaviorWorld(unsigned seed)
    : engine(EngineSettings{.assetRoot = {}, .clock = nullptr, .randomSeed = seed}) {
  RegisterPhysics(engine);
  RegisterRender(engine);
  RegisterAnimation(engine);
  RegisterCreature(engine);
}

Creature& BehaviorWorld::Make(const Vector3& position, float yaw, const std::string& name) {
  GameObject& root = engine.CreateGameObject(name);
  root.transform().SetPosition(position);
  root.transform().SetRotation(Quaternion::Euler(0, yaw, 0));
  Creature& c = root.AddComponent<Creature>();
  BuildCreatureRig(engine, c, Creature::IkType::None);
  c.body->isKinematic = true;
  c.body->useGravity = false;
  c.body->SetCenterOfMass(Vector3::zero);
  c.useAI = true;
  c.canWalk = true;
  c.canAttack = true;
  c.anm->SetFloat("Turn", yaw);
  Step();  // starts it
  // Written after the step, so whatever starting the creature did to these fields, tests begin
  // from exactly these values.
  c.loop = 50;
  c.behaviorCount = 100;
  c.headPos = At(c, yaw, kReach);
  return c;
}

GameObject& BehaviorWorld::Marker(const Vector3& position, const std::string& name) {
  GameObject& g = engine.CreateGameObject(name);
  g.transform().SetPosition(position);
  return g;
}

Vector3 At(const Creature& c, float bearing, float distance) {
  // Yaw 0 points along +Z and 90 along +X: bearing 90 with distance 2 adds (2, 0, 0) to the root
  // position.
  const float r = bearing * Mathf::Deg2Rad;
  return c.transform().position() + Vector3(std::sin(r), 0, std::cos(r)) * distance;
}

int Move(const Creature& c) { return c.anm->GetInteger("Move"); }
int Idle(const Creature& c) { return c.anm->GetInteger("Idle"); }
float Turn(const Creature& c) { return c.anm->GetFloat("Turn"); }
float Pitch(const Creature& c) { return c.anm->GetFloat("Pitch"); }
bool Attack(const Creature& c) { return c.anm->GetBool("Attack"); }
bool OnGround(const Creature& c) { return c.anm->GetBool("OnGround"); }

}  // namespace vel::test
