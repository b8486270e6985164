/*
 * Builds the engine and terrain for the creature AI tests and puts creatures, markers and
 * obstacles into it. The modules are registered first and the test world is built on them;
 * creatures then get their rig and settings before one engine step starts them. Tests move
 * creatures and run the AI step themselves.
 */
#include "ai_world.h"

#include <cmath>

#include "creature/creature_registry.h"
#include "platform/animation/animation_module.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/render_module.h"

namespace vel::test {

AiWorld::AiWorld(unsigned seed) : engine(EngineSettings{.assetRoot = {}, .clock = nullptr, .randomSeed = seed}) {
  RegisterPhysics(engine);
  RegisterRender(engine);
  RegisterAnimation(engine);
  RegisterCreature(engine);
  world = BuildTestWorld(engine);
}

AiLP& AiWorld::Make(const Vector3& position, float yaw, const std::string& name) {
  GameObject& root = engine.CreateGameObject(name);
  root.transform().SetPosition(position);
  root.transform().SetRotation(Quaternion::Euler(0, yaw, 0));
  AiLP& c = root.AddComponent<AiLP>();
  BuildCreatureRig(engine, c, Creature::IkType::None);
  // Keeps physics from moving the body, so positions change only when a test sets them.
  c.body->isKinematic = true;
  c.useAI = true;
  c.canWalk = true;
  c.treeLayer = TestWorld::kTreeLayer;  // a layer number until it starts
  Step();                               // starts it: withers size, bounds, species, terrain cache, registry
  return c;
}

GameObject& AiWorld::Marker(const std::string& name, const Vector3& position, float yaw) {
  GameObject& g = engine.CreateGameObject(name);
  g.transform().SetPosition(position);
  g.transform().SetRotation(Quaternion::Euler(0, yaw, 0));
  return g;
}

GameObject& AiWorld::Box(const Vector3& center, const Vector3& size) {
  GameObject& g = engine.CreateGameObject("Obstacle");
  g.transform().SetPosition(center);
  g.AddComponent<BoxCollider>().size = size;
  // Without this the physics queries would not see the box at its place until a later step.
  engine.GetModule<PhysicsWorld>()->SyncTransforms();
  return g;
}

void AiWorld::Place(Creature& c, const Vector3& position) {
  c.transform().SetPosition(position);
  engine.GetModule<PhysicsWorld>()->SyncTransforms();
}

void RunAICore(Creature& c) { c.AICore(kIdles[0], kIdles[1], kIdles[2], kIdles[3], kIdles[4], kIdles[5], kIdles[6]); }

float BearingTo(const Creature& c, const Vector3& p) {
  const Vector3 d = p - c.transform().position();
  // With x as the first argument, 0 is +z and 90 is +x; height is ignored. A point straight toward
  // -x gives -90, which Repeat turns into 270.
  return Mathf::Repeat(std::atan2(d.x, d.z) * Mathf::Rad2Deg, 360.0f);
}

}  // namespace vel::test
