/*
 * Turns a playing time into a bone's pose: LocalTime maps elapsed seconds into the clip, FindCurve
 * picks the bone's keys, and the curve blends the two keys around that time.
 */
#include "platform/animation/animation_clip.h"

#include <algorithm>
#include <cmath>

#include "platform/math/mathf.h"

namespace vel {

namespace {
template <class Key, class Lerp>
auto Sample(const std::vector<Key>& keys, float t, Lerp lerp) -> std::optional<decltype(keys.front().value)> {
  if (keys.empty()) return std::nullopt;
  if (t <= keys.front().time) return keys.front().value;
  if (t >= keys.back().time) return keys.back().value;
  // The early returns guarantee a key on each side of t. For keys at 0, 1 and 2 and t = 1.5, hi is
  // 2, lo is 1 and f is 0.5.
  auto hi = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const Key& k) { return v < k.time; });
  auto lo = hi - 1;
  const float span = hi->time - lo->time;
  const float f = span > 0 ? (t - lo->time) / span : 0.0f;
  return lerp(lo->value, hi->value, f);
}
}  // namespace

std::optional<Quaternion> BoneCurve::SampleRotation(float t) const {
  return Sample(rotations, t, [](Quaternion a, Quaternion b, float f) { return Quaternion::Slerp(a, b, f); });
}

std::optional<Vector3> BoneCurve::SamplePosition(float t) const {
  return Sample(positions, t, [](Vector3 a, Vector3 b, float f) { return Vector3::Lerp(a, b, f); });
}

float AnimationClip::LocalTime(float seconds) const {
  // Written so that a NaN length also gives 0.
  if (!(length > 0)) return 0;
  if (loop) {
    // With length 2, 5 seconds give 1 and -0.5 gives 1.5; the clamp catches rounding.
    const float r = seconds - std::floor(seconds / length) * length;
    return Mathf::Clamp(r, 0.0f, length);
  }
  return Mathf::Clamp(seconds, 0.0f, length);
}

const BoneCurve* AnimationClip::FindCurve(std::string_view path) const {
  for (const BoneCurve& c : curves)
    if (c.path == path) return &c;
  return nullptr;
}

}  // namespace vel
