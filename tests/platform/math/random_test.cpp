#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <vector>

#include "platform/math/random.h"

namespace vel {
namespace {

TEST(Random, SameSeedSameSequenceAndReseedRestarts) {
  Random a(1234), b(1234), c(1235);
  std::vector<std::uint32_t> first;
  int differences = 0;
  for (int i = 0; i < 1000; ++i) {
    const std::uint32_t x = a.NextUInt();
    first.push_back(x);
    EXPECT_EQ(x, b.NextUInt());
    if (x != c.NextUInt()) ++differences;
  }
  EXPECT_GT(differences, 990);
  a.Seed(1234);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(a.NextUInt(), first[i]) << i;
  // Mixed calls stay in step too.
  Random d(77), e(77);
  for (int i = 0; i < 200; ++i) {
    EXPECT_EQ(d.Range(0, 100), e.Range(0, 100));
    EXPECT_EQ(d.Range(0.8f, 1.2f), e.Range(0.8f, 1.2f));
    EXPECT_EQ(d.onUnitSphere(), e.onUnitSphere());
  }
}

TEST(Random, MatchesTheReferenceGenerator) {
  // Replays and tests rely on the same draws on every machine and build. The published PCG32
  // demo output for state 42, stream 54 pins the algorithm.
  Random r;
  r.Seed(std::uint64_t{42}, std::uint64_t{54});
  const std::uint32_t expected[] = {0xa15c02b7u, 0x7b47f409u, 0xba1d3330u, 0x83d2f293u, 0xbfa4784bu, 0xcbed606eu};
  for (std::uint32_t v : expected) EXPECT_EQ(r.NextUInt(), v);
  // The default seed is the documented one.
  Random byDefault, explicitSeed(0x5eed);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(byDefault.NextUInt(), explicitSeed.NextUInt());
}

TEST(Random, IntRangeExcludesMaxAndReachesMin) {
  struct Case {
    int min, max;
  };
  const Case cases[] = {{0, 3}, {1, 5}, {-2, 2}, {0, 100}, {-1000000, -999990}};
  Random r(99);
  for (const Case& c : cases) {
    std::vector<int> seen(static_cast<std::size_t>(c.max - c.min), 0);
    for (int i = 0; i < 20000; ++i) {
      const int v = r.Range(c.min, c.max);
      ASSERT_GE(v, c.min);
      ASSERT_LT(v, c.max);
      ++seen[static_cast<std::size_t>(v - c.min)];
    }
    EXPECT_GT(seen.front(), 0) << "min " << c.min << " never drawn";
    EXPECT_GT(seen.back(), 0) << "max - 1 never drawn";
    // Roughly uniform: every bucket within 30% of its share.
    const double share = 20000.0 / seen.size();
    for (int count : seen) EXPECT_NEAR(count, share, share * 0.3);
  }
  // Empty and reversed ranges give the minimum.
  EXPECT_EQ(r.Range(5, 5), 5);
  EXPECT_EQ(r.Range(7, 3), 7);
  // The full int span neither overflows nor sticks to one half.
  int negatives = 0;
  for (int i = 0; i < 1000; ++i) {
    const int v = r.Range(INT_MIN, INT_MAX);
    ASSERT_LT(v, INT_MAX);
    if (v < 0) ++negatives;
  }
  EXPECT_GT(negatives, 400);
  EXPECT_LT(negatives, 600);
}

TEST(Random, FloatRangeIncludesBothEnds) {
  struct Case {
    float a, b;
  };
  const Case cases[] = {{0.8f, 1.2f}, {0.0f, 100.0f}, {1.5f, 1.0f}, {-3.0f, -2.0f}};
  Random r(7);
  for (const Case& c : cases) {
    const float lo = Mathf::Min(c.a, c.b), hi = Mathf::Max(c.a, c.b);
    float seenLo = hi, seenHi = lo;
    double sum = 0;
    const int n = 200000;
    for (int i = 0; i < n; ++i) {
      const float v = r.Range(c.a, c.b);
      ASSERT_GE(v, lo);
      ASSERT_LE(v, hi);
      seenLo = Mathf::Min(seenLo, v);
      seenHi = Mathf::Max(seenHi, v);
      sum += v;
    }
    EXPECT_LT(seenLo - lo, (hi - lo) * 1e-4f) << c.a << ".." << c.b;
    EXPECT_LT(hi - seenHi, (hi - lo) * 1e-4f) << c.a << ".." << c.b;
    EXPECT_NEAR(sum / n, (lo + hi) / 2.0, (hi - lo) * 0.01);
  }
  EXPECT_EQ(r.Range(2.5f, 2.5f), 2.5f);
}

TEST(Random, ValueReachesExactlyZeroAndOne) {
  // 24-bit steps: with 2^26 draws both ends show up (each has odds 1 - e^-4 ~ 98%; the seed is
  // fixed, so the outcome is too).
  Random r(3);
  bool zero = false, one = false;
  for (int i = 0; i < (1 << 26) && !(zero && one); ++i) {
    const float v = r.value();
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
    zero = zero || v == 0.0f;
    one = one || v == 1.0f;
  }
  EXPECT_TRUE(zero);
  EXPECT_TRUE(one);
}

TEST(Random, GeometricDraws) {
  Random r(11);
  Vector3 sumOnSphere;
  int farInside = 0;
  for (int i = 0; i < 5000; ++i) {
    const Vector3 inside = r.insideUnitSphere();
    ASSERT_LE(inside.sqrMagnitude(), 1.0f);
    if (inside.magnitude() > 0.8f) ++farInside;  // volume share 1 - 0.8^3 = 0.488
    ASSERT_LE(r.insideUnitCircle().sqrMagnitude(), 1.0f);
    const Vector3 on = r.onUnitSphere();
    ASSERT_NEAR(on.magnitude(), 1.0f, 1e-5f);
    sumOnSphere += on;
    const Quaternion q = r.rotation();
    ASSERT_NEAR(Quaternion::Dot(q, q), 1.0f, 1e-5f);
  }
  EXPECT_NEAR(farInside / 5000.0, 0.488, 0.04);
  EXPECT_LT((sumOnSphere / 5000.0f).magnitude(), 0.05f);
}

}  // namespace
}  // namespace vel
