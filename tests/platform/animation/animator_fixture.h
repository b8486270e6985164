#pragma once

#include <gtest/gtest.h>

#include "platform/animation/animation_module.h"
#include "platform/animation/animator.h"
#include "platform/core/engine.h"
#include "platform/render/camera.h"
#include "platform/render/render_module.h"
#include "platform/render/skinned_mesh_renderer.h"

namespace vel {

// Steps that add up exactly in binary floating point.
inline constexpr float kFrame = 0.0625f;

// Parameters Move (int), Turn (float), Attack (bool), Jump (trigger), Pace (float speed factor).
//   Rex|Idle 2 s loop   -> Rex|Walk when Move == 1 (0.25 s blend); -> Rex|Bite when Attack (0.125 s)
//   Rex|Walk 1 s loop, turns "Rex/Spine0" 0 -> 40 -> 0 degrees about y; -> Rex|Idle when Move == 0 (cut)
//   Rex|Bite 1 s once   -> Rex|Idle at exit time 1 (cut)
//   Rex|Sniff 1 s loop  -> Rex|Idle when Move == 5 at exit time 0.5 of each cycle
//   Rex|Jump 0.5 s once, from Idle on the Jump trigger
//   Rex|Die 3 s once, from any state when Move == -1
//   Rex|Trot 1 s loop at speed 0.5 times Pace
inline std::shared_ptr<AnimatorController> MakeRexController() {
  auto c = std::make_shared<AnimatorController>();
  c->name = "Rex";
  using T = AnimatorControllerParameterType;
  using M = AnimatorConditionMode;
  c->AddParameter("Move", T::Int);
  c->AddParameter("Turn", T::Float);
  c->AddParameter("Attack", T::Bool);
  c->AddParameter("Jump", T::Trigger);
  c->AddParameter("Pace", T::Float).defaultFloat = 1;
  c->AddState("Rex|Idle", 2, true);
  auto walk = std::make_shared<AnimationClip>();
  walk->name = "Rex|Walk";
  walk->length = 1;
  walk->curves.push_back(
      {"Rex/Spine0",
       {{0, Quaternion::Euler(0, 0, 0)}, {0.5f, Quaternion::Euler(0, 40, 0)}, {1, Quaternion::Euler(0, 0, 0)}},
       {}});
  c->AddState("Rex|Walk", walk);
  c->AddState("Rex|Bite", 1, false);
  c->AddState("Rex|Sniff", 1, true);
  c->AddState("Rex|Jump", 0.5f, false);
  c->AddState("Rex|Die", 3, false);
  AnimatorState& trot = c->AddState("Rex|Trot", 1, true);
  trot.speed = 0.5f;
  trot.speedParameter = "Pace";
  c->AddTransition("Rex|Idle", "Rex|Walk").When("Move", M::Equals, 1).Duration(0.25f);
  c->AddTransition("Rex|Idle", "Rex|Bite").When("Attack", M::If).Duration(0.125f);
  c->AddTransition("Rex|Idle", "Rex|Jump").When("Jump", M::If).Duration(0);
  c->AddTransition("Rex|Walk", "Rex|Idle").When("Move", M::Equals, 0).Duration(0);
  c->AddTransition("Rex|Bite", "Rex|Idle").ExitTime(1).Duration(0);
  c->AddTransition("Rex|Sniff", "Rex|Idle").When("Move", M::Equals, 5).ExitTime(0.5f).Duration(0);
  c->AddAnyStateTransition("Rex|Die").When("Move", M::Equals, -1).Duration(0);
  return c;
}

// A creature: root "Rex" (animator, skinned renderer) -> "Rex" (skeleton root) -> "Spine0" -> "Neck0".
struct Creature {
  GameObject* root = nullptr;
  Animator* animator = nullptr;
  SkinnedMeshRenderer* skin = nullptr;
  Transform* spine = nullptr;
  Transform* neck = nullptr;
};

class AnimatorTest : public testing::Test {
protected:
  AnimatorTest() {
    RegisterRender(engine);
    RegisterAnimation(engine);
  }

  Creature MakeCreature(Vector3 position = {0, 0, 10},
                        std::shared_ptr<const AnimatorController> c = MakeRexController(), std::string name = "Rex") {
    Creature k;
    k.root = &engine.CreateGameObject(name);
    k.root->transform().SetPosition(position);
    GameObject& skeleton = engine.CreateGameObject("Rex", &k.root->transform());
    GameObject& spine = engine.CreateGameObject("Spine0", &skeleton.transform());
    GameObject& neck = engine.CreateGameObject("Neck0", &spine.transform());
    spine.transform().SetLocalPosition({0, 1, 0});
    neck.transform().SetLocalPosition({0, 0, 1});
    neck.transform().SetLocalRotation(Quaternion::Euler(10, 0, 0));  // a rest pose that is not identity
    k.spine = &spine.transform();
    k.neck = &neck.transform();
    k.skin = &k.root->AddComponent<SkinnedMeshRenderer>();
    k.skin->rootBone = &skeleton.transform();
    k.skin->localBounds = Bounds(Vector3::zero, {2, 2, 4});
    k.animator = &k.root->AddComponent<Animator>();
    k.animator->SetController(std::move(c));
    return k;
  }

  void Steps(int n, float dt = kFrame) {
    for (int i = 0; i < n; ++i) engine.Step(dt);
  }

  Engine engine;
};

}  // namespace vel
