/*
 * Eases a stored yaw towards the followed creature's heading and derives from it a place behind
 * and above, scaled by size. The object then moves towards that place and looks at the target or,
 * as a rig pivot, sits at the looked-at point and eases only the place its view comes from. `yaw_`
 * and `place_` carry this from frame to frame and are dropped when there is nothing to follow.
 */
#include "rooms/follow_camera.h"

#include "creature/creature.h"
#include "platform/core/engine.h"
#include "platform/math/mathf.h"
#include "platform/math/quaternion.h"

namespace vel {

void FollowCamera::Visit(FieldVisitor& v) {
  v("target", target);
  v("distance", distance);
  v("height", height);
  v("lookHeight", lookHeight);
  v("positionSharpness", positionSharpness);
  v("yawSharpness", yawSharpness);
  v("minSizeFactor", minSizeFactor);
  v("maxSizeFactor", maxSizeFactor);
  v("pivotRig", pivotRig);
}

Transform* FollowCamera::CurrentTarget() {
  // An assigned but inactive target gives null; the search below is only for an empty `target`.
  if (target) return target->gameObject().activeInHierarchy() ? target.get() : nullptr;
  for (Creature* c : engine().FindObjectsOfType<Creature>())
    if (c->isLocalPlayer) return &c->transform();
  return nullptr;
}

float FollowCamera::SizeFactorOf(const Transform& t) const {
  const Creature* c = t.gameObject().GetComponent<Creature>();
  const float size = c && c->size > 0 ? c->size : 1.0f;
  // Ordered first, so the clamp still works when the two limits are entered the wrong way round.
  const float low = Mathf::Min(minSizeFactor, maxSizeFactor), high = Mathf::Max(minSizeFactor, maxSizeFactor);
  return Mathf::Clamp(size, low, high);
}

Vector3 FollowCamera::PlaceFor(const Vector3& targetPosition, float yaw, float sizeFactor) const {
  // With the defaults, yaw 0 and factor 2, the offset is (0, 8, -16).
  return targetPosition + Quaternion::Euler(0, yaw, 0) * Vector3(0, height * sizeFactor, -distance * sizeFactor);
}

void FollowCamera::LateUpdate() {
  Transform* t = CurrentTarget();
  const float dt = engine().time().deltaTime;
  if (!t) {
    yaw_.reset();
    place_.reset();
    return;
  }
  if (!(dt > 0)) return;
  // Start from where the camera is, so taking over from a placed camera does not jump.
  if (!yaw_) yaw_ = transform().eulerAngles().y;
  *yaw_ = Mathf::LerpAngle(*yaw_, t->eulerAngles().y, 1 - Mathf::Exp(-yawSharpness * dt));
  const float k = SizeFactorOf(*t);
  const Vector3 wanted = PlaceFor(t->position(), *yaw_, k);
  const Vector3 look = t->position() + Vector3(0, lookHeight * k, 0);
  // Depends on elapsed time, not frame count: at rate 4, one step of 0.1 s closes about 33% of the
  // gap, as do two of 0.05 s.
  const float share = 1 - Mathf::Exp(-positionSharpness * dt);
  if (pivotRig) {
    place_ = place_ ? Vector3::Lerp(*place_, wanted, share) : wanted;
    transform().SetPosition(look);
    transform().SetRotation(Quaternion::LookRotation(look - *place_));
    return;
  }
  transform().SetPosition(Vector3::Lerp(transform().position(), wanted, share));
  transform().LookAt(look);
}

}  // namespace vel
