/*
 * Builds the test world with rig creatures in it and drives each one through a minimal controller.
 * A physics step chooses drag and then hold or gravity from the contact flags, applies Move and
 * eases the bones with RotateBone. The later bone pass bends spine, neck and head and senses the
 * ground last, so RotateBone works with what the previous bone pass measured. Manual creatures
 * skip both, and the test makes the calls itself.
 */
#include "sensing_world.h"

#include "creature/creature_registry.h"
#include "platform/animation/animation_module.h"
#include "platform/animation/animator.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/render_module.h"

namespace vel::test {

void RigLP::FixedUpdate() {
  if (manual) return;
  StatusUpdate();
  if (!isActive || animSpeed == 0) {
    if (body) body->Sleep();
    return;
  }
  ++steps;
  // The phase flags are rewritten from the hold fields here, so a test that wants a phase to last
  // must set holdReset or holdConstrained; a value written straight to the flag lasts only until
  // the next step.
  onReset = holdReset;
  onAttack = false;
  isConstrained = holdConstrained;
  if (health == 0 && anm) {
    anm->SetBool("Attack", false);
    anm->SetInteger("Move", 0);
    anm->SetInteger("Idle", -1);
  }

  switch (medium) {
    case Medium::Land:
      // With only isOnWater set the body is still held, but with drag 1 in place of 4.
      if (isOnGround || isInWater || isOnWater) {
        body->drag = body->angularDrag = isOnGround || isInWater ? 4.0f : 1.0f;
        ApplyYPos();
      } else {
        ApplyGravity(1);
      }
      break;
    case Medium::Swimmer:
      // Under water a swimmer steers itself and gets no hold; this one does not swim.
      if (isInWater) {
        body->drag = body->angularDrag = 1;
      } else if (isOnGround) {
        body->drag = body->angularDrag = 4;
        ApplyYPos();
      } else {
        onJump = true;
        body->drag = body->angularDrag = 0.5f;
        ApplyGravity(1);
      }
      break;
    case Medium::Flier:
      // A dead flier in water skips this branch: it is held if it is on the ground and otherwise
      // falls with drag 1.
      if (isInWater && health > 0) {
        body->drag = 1;
        body->angularDrag = 4;
        ApplyYPos();
      } else if (isOnGround) {
        body->drag = body->angularDrag = 4;
        ApplyYPos();
      } else if (health > 0) {
        body->drag = body->angularDrag = 1;  // no gravity of its own for a living flier aloft
      } else {
        body->drag = body->angularDrag = 1;
        ApplyGravity(1);
      }
      break;
  }

  if (duringStep) duringStep(*this);
  Move(pushForward ? transform().forward() : Vector3::zero, forwardForce, false);
  RotateBone(rig.type, maxX, maxY, canMoveHead, angleStep);
}

void RigLP::LateUpdate() {
  if (manual || !isActive) return;
  ++bonePasses;
  if (Head && Head->childCount() > 0 && Head->GetChild(0)->childCount() > 0)
    headPos = Head->GetChild(0)->GetChild(0)->position();
  for (Transform* bone : {rig.spine0, rig.spine1, rig.neck, rig.head}) {
    BendBone(bone, 0, 0, headX);
    BendBone(bone, -headY, 0, 0);
  }
  if (!isDead && Head && Head->childCount() > 0) BendBone(Head->GetChild(0), lastHit, 0, 0);
  rig.Sense();
}

SensingWorld::SensingWorld(unsigned seed)
    : engine(EngineSettings{.assetRoot = {}, .clock = nullptr, .randomSeed = seed}) {
  RegisterPhysics(engine);
  RegisterRender(engine);
  RegisterAnimation(engine);
  RegisterCreature(engine);
  world = BuildTestWorld(engine);
}

RigLP& SensingWorld::Make(Creature::IkType type, const Vector3& position, float yaw, bool watched) {
  GameObject& root = engine.CreateGameObject(std::string(IkTypeName(type)) + "LP");
  root.transform().SetPosition(position);
  root.transform().SetRotation(Quaternion::Euler(0, yaw, 0));
  RigLP& c = root.AddComponent<RigLP>();
  c.rig = BuildCreatureRig(engine, c, type);
  c.canWalk = true;
  if (c.anm) c.anm->SetFloat("Turn", yaw);
  if (watched) MakeWatchCamera(engine, position + Vector3(6, 4, -8), position + Vector3(0, 0.5f, 0));
  return c;
}

RigLP& SensingWorld::MakeManual(Creature::IkType type, const Vector3& position, float yaw) {
  RigLP& c = Make(type, position, yaw, false);
  // Set before the first step, so that step starts the creature without running its controller,
  // and the kinematic body does not fall in the meantime.
  c.manual = true;
  c.body->isKinematic = true;
  Step();  // starts it: size, withers size, bounds
  return c;
}

}  // namespace vel::test
