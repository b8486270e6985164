#pragma once

#include "platform/math/quaternion.h"
#include "platform/math/vector3.h"

namespace vel {

class Transform;

// A Transform's world position, rotation and lossy scale, bit for bit what its getters return,
// read in one walk up the parents instead of three.
struct WorldPose {
  Vector3 position;
  Quaternion rotation;
  Vector3 scale;
};
WorldPose WorldPoseOf(const Transform& t);

}  // namespace vel
