/*
 * Pins the results of the scalar math helpers, above all for inputs where a simple formula goes
 * wrong: ties, values too large for an int, NaN, zero lengths and angles that cross 0 or 180.
 * Where several inputs share one rule, a local Case table pairs them with the expected output and
 * a loop prints the inputs on failure. Tests share no state. Only the SmoothDamp test carries
 * values from one call to the next.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "platform/math/mathf.h"

namespace vel {
namespace {

TEST(Mathf, RoundHalfToEven) {
  struct Case {
    float in, out;
  };
  // Ties go to the even neighbour, so 0.5 and 2.5 round down while 1.5 and 3.5 round up. The two
  // values next to 0.5 and the large 8388609 catch an implementation that adds 0.5 and floors: in
  // float, 0.49999997 + 0.5 becomes 1, and 8388609 + 0.5 becomes 8388610.
  const Case cases[] = {
      {0.5f, 0.0f},   {1.5f, 2.0f},   {2.5f, 2.0f},        {3.5f, 4.0f},        {-0.5f, 0.0f},
      {-1.5f, -2.0f}, {-2.5f, -2.0f}, {0.49999997f, 0.0f}, {0.50000006f, 1.0f}, {2.4f, 2.0f},
      {2.6f, 3.0f},   {-2.6f, -3.0f}, {7.0f, 7.0f},        {-7.0f, -7.0f},      {8388609.0f, 8388609.0f}};
  for (const Case& c : cases) {
    EXPECT_EQ(Mathf::Round(c.in), c.out) << c.in;
    EXPECT_EQ(Mathf::RoundToInt(c.in), static_cast<int>(c.out)) << c.in;
  }
}

TEST(Mathf, IntConversionsSaturateAndNeverTrap) {
  // Casting a float that does not fit in an int is undefined behaviour in C++, so the helpers have
  // to limit the value first. 3e9 is above INT_MAX (2147483647) and must stop there; NaN has no
  // nearest int and must give 0.
  EXPECT_EQ(Mathf::RoundToInt(3e9f), INT_MAX);
  EXPECT_EQ(Mathf::FloorToInt(-3e9f), INT_MIN);
  EXPECT_EQ(Mathf::CeilToInt(Mathf::Infinity), INT_MAX);
  EXPECT_EQ(Mathf::RoundToInt(NAN), 0);
  EXPECT_EQ(Mathf::FloorToInt(-0.5f), -1);
  EXPECT_EQ(Mathf::CeilToInt(-0.5f), 0);
  EXPECT_EQ(Mathf::TruncToInt(-2.7f), -2);
  EXPECT_EQ(Mathf::TruncToInt(2.7f), 2);
}

TEST(Mathf, Repeat) {
  struct Case {
    float t, length, out;
  };
  // The result follows the sign of length, not of t: -0.5 with length 2 gives 1.5, where a C
  // remainder would give -0.5. A zero or negative length gives 0 instead of NaN.
  const Case cases[] = {{5.5f, 2.0f, 1.5f},  {-0.5f, 2.0f, 1.5f},     {2.0f, 2.0f, 0.0f},
                        {-4.0f, 2.0f, 0.0f}, {370.0f, 360.0f, 10.0f}, {-10.0f, 360.0f, 350.0f},
                        {3.0f, 0.0f, 0.0f},  {3.0f, -2.0f, 0.0f},     {0.0f, 0.0f, 0.0f}};
  for (const Case& c : cases) {
    const float r = Mathf::Repeat(c.t, c.length);
    EXPECT_NEAR(r, c.out, 1e-4f) << c.t << " mod " << c.length;
    EXPECT_FALSE(std::isnan(r));
  }
  // Rounding may land a tiny negative t on `length` itself, but never outside [0, length].
  const float tiny = Mathf::Repeat(-1e-7f, 360.0f);
  // Floats just below 360 are about 3e-5 apart, so 360 - 1e-7 rounds to 360. That is why the upper
  // bound here is inclusive.
  EXPECT_GE(tiny, 0.0f);
  EXPECT_LE(tiny, 360.0f);
}

TEST(Mathf, PingPong) {
  EXPECT_NEAR(Mathf::PingPong(0.5f, 2.0f), 0.5f, 1e-6f);
  // With length 2 the wave repeats every 4: 3 is one past the peak and comes back to 1, and 4.5 is
  // 0.5 into the next period.
  EXPECT_NEAR(Mathf::PingPong(3.0f, 2.0f), 1.0f, 1e-6f);
  EXPECT_NEAR(Mathf::PingPong(4.5f, 2.0f), 0.5f, 1e-6f);
  EXPECT_EQ(Mathf::PingPong(4.5f, 0.0f), 0.0f);
}

TEST(Mathf, DeltaAngle) {
  struct Case {
    float current, target, out;
  };
  // The range is half open, (-180, 180], so a half turn is +180 in both directions: 0 to 180 and
  // 180 to 0. One degree more flips the sign: 0 to 181 is -179. Whole turns drop out, as in -720
  // to 30.
  const Case cases[] = {{0, 90, 90},   {90, 0, -90},   {350, 10, 20},  {10, 350, -20}, {0, 180, 180},  {180, 0, 180},
                        {0, 540, 180}, {-720, 30, 30}, {1080, -1, -1}, {45, 45, 0},    {0, 181, -179}, {0, -181, 179}};
  for (const Case& c : cases) {
    const float d = Mathf::DeltaAngle(c.current, c.target);
    EXPECT_NEAR(d, c.out, 1e-3f) << c.current << " -> " << c.target;
    EXPECT_GT(d, -180.0f);
    EXPECT_LE(d, 180.0f);
  }
}

TEST(Mathf, MoveTowards) {
  struct Case {
    float current, target, maxDelta, out;
  };
  // A step that would pass the target stops on it, as in 0 to 10 by 12. A negative step moves away
  // from the target: 0 to 10 by -3 gives -3.
  const Case cases[] = {{0, 10, 3, 3}, {0, 10, 12, 10}, {10, 0, 3, 7},   {0, -10, 3, -3},
                        {5, 5, 1, 5},  {0, 10, 10, 10}, {0, 10, -3, -3}, {0, 10, 0, 0}};
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(c.current, c.target, c.maxDelta), c.out)
        << c.current << " -> " << c.target << " by " << c.maxDelta;
  }
}

TEST(Mathf, MoveTowardsAngleTakesTheShortWay) {
  EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350.0f, 10.0f, 5.0f), 355.0f);
  EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(10.0f, 350.0f, 5.0f), 5.0f);
  // Within reach it lands on the target itself, not an equivalent angle.
  EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350.0f, 10.0f, 30.0f), 10.0f);
  // The result is not wrapped: 350 + 20 * 0.5 is 360, not 0.
  EXPECT_NEAR(Mathf::LerpAngle(350.0f, 10.0f, 0.5f), 360.0f, 1e-4f);
  EXPECT_NEAR(Mathf::LerpAngle(10.0f, 350.0f, 0.5f), 0.0f, 1e-4f);
  EXPECT_NEAR(Mathf::LerpAngle(0.0f, 90.0f, 2.0f), 90.0f, 1e-4f);  // t clamped
}

TEST(Mathf, LerpFamilyClampsAndGuards) {
  EXPECT_FLOAT_EQ(Mathf::Lerp(2.0f, 4.0f, 0.5f), 3.0f);
  EXPECT_FLOAT_EQ(Mathf::Lerp(2.0f, 4.0f, 1.5f), 4.0f);
  EXPECT_FLOAT_EQ(Mathf::Lerp(2.0f, 4.0f, -1.0f), 2.0f);
  EXPECT_FLOAT_EQ(Mathf::LerpUnclamped(2.0f, 4.0f, 1.5f), 5.0f);
  EXPECT_FLOAT_EQ(Mathf::InverseLerp(2.0f, 4.0f, 3.5f), 0.75f);
  EXPECT_FLOAT_EQ(Mathf::InverseLerp(2.0f, 4.0f, 9.0f), 1.0f);
  EXPECT_EQ(Mathf::InverseLerp(3.0f, 3.0f, 3.0f), 0.0f);
  EXPECT_FLOAT_EQ(Mathf::SmoothStep(0.0f, 10.0f, 0.5f), 5.0f);
  // The eased weight is 3t^2 - 2t^3: at 0.25 that is 0.1875 - 0.03125 = 0.15625, times the span of
  // 10.
  EXPECT_FLOAT_EQ(Mathf::SmoothStep(0.0f, 10.0f, 0.25f), 1.5625f);
  EXPECT_FLOAT_EQ(Mathf::SmoothStep(0.0f, 10.0f, 2.0f), 10.0f);
}

TEST(Mathf, ClampSignApproximately) {
  EXPECT_EQ(Mathf::Clamp(5.0f, 0.0f, 3.0f), 3.0f);
  EXPECT_EQ(Mathf::Clamp(-5.0f, 0.0f, 3.0f), 0.0f);
  EXPECT_EQ(Mathf::Clamp(7, 1, 5), 5);
  EXPECT_EQ(Mathf::Clamp(-7, 1, 5), 1);
  EXPECT_EQ(Mathf::Clamp01(1.2f), 1.0f);
  EXPECT_EQ(Mathf::Sign(0.0f), 1.0f);
  EXPECT_EQ(Mathf::Sign(-0.0f), 1.0f);
  EXPECT_EQ(Mathf::Sign(-1e-30f), -1.0f);
  EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 1e-7f));
  EXPECT_FALSE(Mathf::Approximately(1.0f, 1.0001f));
  EXPECT_TRUE(Mathf::Approximately(0.0f, 0.0f));
  // The tolerance around zero must be smaller than 1e-30, so this is no substitute for a check
  // against a chosen epsilon.
  EXPECT_FALSE(Mathf::Approximately(0.0f, 1e-30f));
  // Fmod keeps the sign of the dividend, unlike Repeat, which would give 0.5 here. A zero divisor
  // gives 0, where std::fmod gives NaN.
  EXPECT_EQ(Mathf::Fmod(-5.5f, 2.0f), -1.5f);
  EXPECT_EQ(Mathf::Fmod(5.5f, 0.0f), 0.0f);
  EXPECT_NEAR(Mathf::Atan2(1.0f, 0.0f) * Mathf::Rad2Deg, 90.0f, 1e-4f);
}

TEST(Mathf, SmoothDampReachesTargetWithoutOvershoot) {
  float value = 0.0f, velocity = 0.0f;
  float previous = value;
  for (int i = 0; i < 200; ++i) {
    // velocity is both input and output, so the same variable must be passed on every step. 200
    // steps of 0.02 cover 4 time units, many times the smooth time of 0.3.
    value = Mathf::SmoothDamp(value, 10.0f, velocity, 0.3f, Mathf::Infinity, 0.02f);
    ASSERT_LE(value, 10.0f);
    ASSERT_GE(value, previous);
    previous = value;
  }
  EXPECT_NEAR(value, 10.0f, 1e-3f);

  // The speed cap holds.
  value = 0.0f;
  velocity = 0.0f;
  // A top speed of 2 for a step of 0.1 allows a move of at most 0.2, however far away the target
  // is.
  const float next = Mathf::SmoothDamp(value, 100.0f, velocity, 1.0f, 2.0f, 0.1f);
  EXPECT_LE(next, 0.2f + 1e-4f);

  // A paused frame (deltaTime 0) changes nothing and divides by nothing.
  velocity = 3.0f;
  EXPECT_EQ(Mathf::SmoothDamp(4.0f, 10.0f, velocity, 0.3f, Mathf::Infinity, 0.0f), 4.0f);
  EXPECT_EQ(velocity, 3.0f);
  // A zero smooth time is treated as a very short one, not a division by zero.
  velocity = 0.0f;
  const float snapped = Mathf::SmoothDamp(0.0f, 1.0f, velocity, 0.0f, Mathf::Infinity, 0.02f);
  EXPECT_FALSE(std::isnan(snapped));
  EXPECT_NEAR(snapped, 1.0f, 1e-3f);
}

}  // namespace
}  // namespace vel
