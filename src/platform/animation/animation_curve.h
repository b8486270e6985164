#pragma once

#include <vector>

namespace vel {

// One key of a curve: its value at a time, and the slopes in and out of it.
struct Keyframe {
  float time = 0;
  float value = 0;
  float inTangent = 0;
  float outTangent = 0;

  template <class V>
  void Visit(V& v) {
    v("time", time);
    v("value", value);
    v("inTangent", inTangent);
    v("outTangent", outTangent);
  }
};

// A value over time through its keys (kept sorted by time): cubic Hermite between two keys
// with the out-slope of the first and the in-slope of the second; before the first key and
// after the last the curve holds their values. No keys give 0 everywhere.
class AnimationCurve {
public:
  AnimationCurve() = default;
  explicit AnimationCurve(std::vector<Keyframe> keys);

  // From (timeStart, valueStart) to (timeEnd, valueEnd), flat at both ends.
  static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);
  // A straight line between the two points (one key when the times are equal).
  static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
  static AnimationCurve Constant(float timeStart, float timeEnd, float value);

  float Evaluate(float time) const;
  const std::vector<Keyframe>& keys() const { return keys_; }
  int length() const { return static_cast<int>(keys_.size()); }
  // Adds a key in time order; false (nothing added) when a key already stands at that time.
  bool AddKey(Keyframe key);

  // Scene data: "keys", a list of keyframes in any order.
  template <class V>
  void Visit(V& v) {
    v("keys", keys_);
    Sort();
  }

private:
  void Sort();
  std::vector<Keyframe> keys_;
};

}  // namespace vel
