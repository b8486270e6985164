// Body forces inside the physics step: the creature's own gravity in the air, the slide down
// steep ground and the hold toward the sensed surface height, and the turn and push of the
// current movement. The engine's gravity stays on; these add to it.
#include <cmath>

#include "creature/creature.h"
#include "creature/creature_params.h"
#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/physics/rigidbody.h"

namespace vel {

namespace {

bool HasBody(Creature& c) {
  if (c.body) return true;
  Debug::LogWarningOnce(&c, "forces-body",
                        Format("[Creature] {0}: no rigid body; body forces skipped", c.gameObject().name()));
  return false;
}

}  // namespace

void Creature::ApplyGravity(float multiplier) {
  if (!HasBody(*this)) return;
  // Falling pulls harder than rising, so jumps and drops feel heavy.
  const float k = body->velocity().y > 0 ? 20.0f : 50.0f;
  body->AddForce(-Vector3::up * size * (body->drag * k) * multiplier, ForceMode::Acceleration);
}

void Creature::ApplyYPos() {
  if (!HasBody(*this)) return;
  // Ground too steep to stand on, tested per axis: slide down it and pressed into it.
  if (isOnGround && (std::fabs(normal.x) > MaxSlope || std::fabs(normal.z) > MaxSlope)) {
    body->AddForce(Vector3(normal.x * 64, normal.y * -64, normal.z * 64), ForceMode::Acceleration);
    // A sliding creature gives up its goal. A dead one keeps counting toward its removal, whose
    // countdown shares this timer.
    if (!isDead) behaviorCount = 0;
  }
  // The hold: the vertical speed changes by the remaining height error, at most one size.
  const float d = Mathf::Clamp(posY - transform().position().y, -size, size);
  body->AddForce(Vector3::up * d, ForceMode::VelocityChange);
}

void Creature::Move(const Vector3& dir, float force, bool jump) {
  if (!HasBody(*this)) return;
  if (isDashing) {
    body->drag = 0.1f;
    return;
  }

  // Turn toward the target orientation; an attack turns twice as fast and pushes harder.
  Transform& root = transform();
  const bool attacking = canAttack && anm && anm->GetBool(CreatureParam::Attack);
  if (attacking) force *= 1.5f;
  root.SetRotation(Quaternion::Lerp(root.rotation(), normAng, (attacking ? 2 : 1) * ang_T));

  if (dir.sqrMagnitude() >= 1e-10f) {
    // Grounded creatures, swimmers and fliers or jumpers in the air push in proportion to their
    // drag; a walker off the ground in water, or falling, with a flat eighth.
    const bool scaled = canSwim || isOnGround || (!isInWater && !isOnWater && (canFly || onJump));
    // With no drag the scaled push is nothing (the divisor 4 / drag is infinite).
    const float share = scaled ? body->drag / 4 : 1.0f / 8;
    body->AddForce(dir * (force * share) * speed, jump ? ForceMode::VelocityChange : ForceMode::Acceleration);
  }

  // The drag the species set for this step eases toward 2.
  const float k = Mathf::Clamp(3 * engine().time().fixedDeltaTime, 0.0f, 1.0f);
  body->drag += (2 - body->drag) * k;
}

}  // namespace vel
