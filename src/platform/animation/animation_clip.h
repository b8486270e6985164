#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/quaternion.h"
#include "platform/math/vector3.h"

namespace vel {

struct RotationKey {
  float time = 0;
  Quaternion value;
};
struct PositionKey {
  float time = 0;
  Vector3 value;
};

// Keyframes of one bone, found by its path of names below the animator's object
// ("Rex/Spine0/Neck0"). Keys are sorted by time (AnimatorController::Prepare sorts them).
struct BoneCurve {
  std::string path;
  std::vector<RotationKey> rotations;
  std::vector<PositionKey> positions;

  // Interpolated value at clip time t (held before the first and after the last key); none
  // without keys.
  std::optional<Quaternion> SampleRotation(float t) const;
  std::optional<Vector3> SamplePosition(float t) const;
};

// A named motion of a given length. Without curves it still gives a state its length and loop
// flag (the state machine and its timing are what most of the game reads).
struct AnimationClip {
  std::string name;
  float length = 1;  // seconds
  bool loop = true;
  std::vector<BoneCurve> curves;

  // Clip time for `seconds` since the clip started: wrapped for a loop, else held at the ends.
  float LocalTime(float seconds) const;
  const BoneCurve* FindCurve(std::string_view path) const;
};

}  // namespace vel
