/*
 * Gives the physics tests a fixture with a fresh engine and physics world, plus helpers that build
 * static boxes and dynamic balls. Tests place objects first and then advance time in fixed steps.
 * The references returned go stale once their object is destroyed.
 */
#pragma once
// Small helpers shared by the physics tests.

#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"

namespace vel {

// 50 steps make one second.
constexpr float kDt = 0.02f;

class PhysicsTest : public ::testing::Test {
protected:
  PhysicsTest() : physics(RegisterPhysics(engine)) {}

  void Steps(int n) {
    for (int i = 0; i < n; ++i) engine.Step(kDt);
  }

  // A static box whose top face is at `top`.
  GameObject& Ground(float top = 0, Vector3 size = {100, 1, 100}, Vector3 at = {0, 0, 0}) {
    GameObject& go = engine.CreateGameObject("Ground");
    // The centre lies half the height below the top: a top at 0 and height 1 give y -0.5.
    go.transform().SetPosition({at.x, top - size.y * 0.5f, at.z});
    go.AddComponent<BoxCollider>().size = size;
    return go;
  }

  GameObject& StaticBox(std::string name, Vector3 center, Vector3 size, int layer = 0, bool trigger = false) {
    GameObject& go = engine.CreateGameObject(std::move(name));
    go.SetLayer(layer);
    go.transform().SetPosition(center);
    auto& box = go.AddComponent<BoxCollider>();
    box.size = size;
    box.isTrigger = trigger;
    return go;
  }

  Rigidbody& Ball(Vector3 at, float radius = 0.5f, float mass = 1, std::string name = "Ball") {
    GameObject& go = engine.CreateGameObject(std::move(name));
    go.transform().SetPosition(at);
    go.AddComponent<SphereCollider>().radius = radius;
    Rigidbody& b = go.AddComponent<Rigidbody>();
    b.SetMass(mass);
    return b;
  }

  // Must stay declared before the reference below, which is initialised from it; members are built
  // in declaration order.
  Engine engine;
  PhysicsWorld& physics;
};

}  // namespace vel
