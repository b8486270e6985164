// The animation curve: Hermite segments between keys, held ends, the ease and line presets.
#include "platform/animation/animation_curve.h"

#include <gtest/gtest.h>

#include <limits>

namespace vel {
namespace {

TEST(AnimationCurveTest, PresetsGiveTheirShapes) {
  struct Case {
    const char* name;
    AnimationCurve curve;
    float time, value;
  };
  const Case cases[] = {
      {"ease start", AnimationCurve::EaseInOut(0, 0, 1, 1), 0, 0},
      {"ease middle", AnimationCurve::EaseInOut(0, 0, 1, 1), 0.5f, 0.5f},
      {"ease quarter (slow start)", AnimationCurve::EaseInOut(0, 0, 1, 1), 0.25f, 0.15625f},
      {"ease end", AnimationCurve::EaseInOut(0, 0, 1, 1), 1, 1},
      {"ease held after", AnimationCurve::EaseInOut(0, 0, 1, 1), 3, 1},
      {"ease held before", AnimationCurve::EaseInOut(0, 0, 1, 1), -2, 0},
      {"ease 1 to 1 is constant", AnimationCurve::EaseInOut(0, 1, 1, 1), 0.37f, 1},
      {"line", AnimationCurve::Linear(0, 2, 4, 10), 1, 4},
      {"line shifted", AnimationCurve::Linear(2, 0, 3, -1), 2.5f, -0.5f},
      {"constant", AnimationCurve::Constant(0, 1, 0.7f), 0.5f, 0.7f},
      {"one key", AnimationCurve::EaseInOut(1, 5, 1, 9), 0.5f, 5},
      {"no keys", AnimationCurve(), 0.5f, 0},
  };
  for (const Case& k : cases) EXPECT_NEAR(k.curve.Evaluate(k.time), k.value, 1e-5f) << k.name;
}

TEST(AnimationCurveTest, KeysAreSortedAndSegmentsUseTheirSlopes) {
  // Keys given out of order; the middle key's slopes shape both segments.
  AnimationCurve c({Keyframe{2, 0, 0, 0}, Keyframe{0, 0, 0, 0}, Keyframe{1, 1, 2, -2}});
  ASSERT_EQ(c.length(), 3);
  EXPECT_EQ(c.keys()[1].time, 1);
  EXPECT_NEAR(c.Evaluate(1), 1, 1e-6f);
  // Hermite at t = 0.5 of the first segment: h01 * 1 + h11 * 1 * 2 = 0.5 - 0.25.
  EXPECT_NEAR(c.Evaluate(0.5f), 0.25f, 1e-6f);
  EXPECT_NEAR(c.Evaluate(1.5f), 0.25f, 1e-6f) << "mirrored by the out-slope of -2";
  EXPECT_FALSE(c.AddKey(Keyframe{1, 3, 0, 0})) << "a key already stands at 1";
  EXPECT_TRUE(c.AddKey(Keyframe{3, 4, 0, 0}));
  EXPECT_NEAR(c.Evaluate(10), 4, 1e-6f);
  // An infinite slope is a step.
  const float inf = std::numeric_limits<float>::infinity();
  AnimationCurve step({Keyframe{0, 0, 0, inf}, Keyframe{1, 1, inf, 0}});
  EXPECT_EQ(step.Evaluate(0.99f), 0);
  EXPECT_EQ(step.Evaluate(1), 1);
}

}  // namespace
}  // namespace vel
