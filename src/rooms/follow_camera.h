#pragma once

#include <optional>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/math/vector3.h"

namespace vel {

class Transform;

// Keeps its object (the main camera) behind and above the player's dinosaur, looking at it.
// The camera swings round behind the dinosaur's heading slowly, so that steering relative to the
// camera stays steady, and closes on its place smoothly. Distances are given for size 1 and
// scale with the creature's size, so a growing dinosaur stays framed.
// As the pivot of a camera rig (`pivotRig`), the object sits at the looked-at point facing along
// the view instead, and the camera is its child: the wall guard on the pivot sets how far behind.
class FollowCamera : public Component {
public:
  Ref<Transform> target;        // empty: the first active creature marked as the local player
  float distance = 8;           // behind the target
  float height = 4;             // above the target's root
  float lookHeight = 1.5f;      // the point looked at, above the target's root
  float positionSharpness = 4;  // share of the gap closed per second, as a rate (1 - e^-kt)
  float yawSharpness = 1.5f;    // the same for swinging behind the heading
  float minSizeFactor = 0.3f, maxSizeFactor = 3;
  bool pivotRig = false;

  void Visit(FieldVisitor& v) override;
  void LateUpdate() override;

  // The place behind `targetPosition` at `yaw` for a size factor.
  Vector3 PlaceFor(const Vector3& targetPosition, float yaw, float sizeFactor) const;
  // The target's size factor (1 without a creature), clamped to the factor range.
  float SizeFactorOf(const Transform& t) const;
  // The followed transform now: `target`, else the local player's creature; null when none.
  Transform* CurrentTarget();

private:
  std::optional<float> yaw_;      // the yaw the camera sits behind, once following
  std::optional<Vector3> place_;  // as a rig pivot: the smoothed place the view comes from
};

}  // namespace vel
