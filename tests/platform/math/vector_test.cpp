/*
 * Pins down the numeric behaviour of the vector types: the length below which normalising gives
 * zero, the tolerance inside ==, the axis orientation, and what the geometric helpers return for
 * degenerate input. Most tests feed a small table through one loop and compare with Near; exact
 * comparison is kept for results that must not carry even a tiny remainder. The tests share no
 * state, so each can be run or changed alone.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "math_test_util.h"
#include "platform/math/vector2.h"
#include "platform/math/vector3.h"
#include "platform/math/vector4.h"

namespace vel {
namespace {

using vel::testing::Near;

// These checks run in the compiler, so they also require the constructors and the named directions
// to stay usable in constant expressions.
static_assert(Vector3{1, 2, 3}.z == 3.0f);
static_assert(Vector3(1, 2).z == 0.0f);
static_assert(Vector3::forward.z == 1.0f && Vector3::right.x == 1.0f && Vector3::up.y == 1.0f);

TEST(Vector3, NormalizeBelowThresholdGivesZero) {
  struct Case {
    float length;
    bool unit;
  };
  // The cut-off lies between 1e-5, which still gives zero, and 1.2e-5, which gives a unit vector.
  const Case cases[] = {{0.0f, false}, {1e-6f, false}, {1e-5f, false}, {1.2e-5f, true}, {1.0f, true}, {1e6f, true}};
  // (1, 2, -2) has length sqrt(1 + 4 + 4) = 3, so this is a unit vector and v below has the length
  // named in the case.
  const Vector3 direction = Vector3(1, 2, -2) / 3.0f;
  for (const Case& c : cases) {
    const Vector3 v = direction * c.length;
    const Vector3 n = v.normalized();
    if (c.unit) {
      EXPECT_TRUE(Near(n, direction)) << c.length;
    } else {
      // Compared exactly, because a tolerance could let a tiny unnormalised leftover pass as zero.
      EXPECT_EQ(n.x, 0.0f) << c.length;
      EXPECT_EQ(n.y, 0.0f) << c.length;
      EXPECT_EQ(n.z, 0.0f) << c.length;
    }
    Vector3 inPlace = v;
    inPlace.Normalize();
    EXPECT_TRUE(Near(inPlace, n));
  }
  // Vector2 keeps a similar cut-off: 9e-6 collapses to zero while 2e-5 becomes a unit vector.
  EXPECT_EQ(Vector2(0.0f, 9e-6f).normalized().sqrMagnitude(), 0.0f);
  EXPECT_NEAR(Vector2(0.0f, 2e-5f).normalized().y, 1.0f, 1e-6f);
}

TEST(Vector3, EqualityUsesTheSquaredDistanceThreshold) {
  const Vector3 a{10.0f, -3.0f, 0.5f};
  // A gap of 9e-6 squares to 8.1e-11 and counts as equal; 1.1e-5 squares to 1.21e-10 and does not.
  // The limit on the squared distance therefore lies between those two values.
  EXPECT_TRUE(a == a + Vector3(9e-6f, 0, 0));
  EXPECT_FALSE(a == a + Vector3(1.1e-5f, 0, 0));
  EXPECT_TRUE(a != a + Vector3(0, 0, 1.1e-5f));
  EXPECT_TRUE(Vector3(3e-6f, 0, 0) == Vector3::zero);  // "is the target unset" checks
  EXPECT_TRUE(Vector2(1, 1) == Vector2(1, 1 + 9e-6f));
  EXPECT_FALSE(Vector2(1, 1) == Vector2(1, 1 + 1.1e-5f));
}

TEST(Vector3, CrossAndSignedAngleInTheLeftHandedWorld) {
  // With forward (0, 0, 1) and right (1, 0, 0), the y term z1*x2 - x1*z2 is 1, which gives up.
  // Swapping the operands would flip the sign.
  EXPECT_TRUE(Near(Vector3::Cross(Vector3::forward, Vector3::right), Vector3::up));
  EXPECT_TRUE(Near(Vector3::Cross(Vector3::right, Vector3::up), Vector3::forward));
  EXPECT_TRUE(Near(Vector3::Cross(Vector3::up, Vector3::forward), Vector3::right));

  struct Case {
    Vector3 from, to, axis;
    float angle;
  };
  // The sign tells whether the cross product of from and to points along the axis or against it.
  // Forward to left crosses to (0, -1, 0), against up, hence -90. A zero vector has no direction
  // and yields 0.
  const Case cases[] = {
      {Vector3::forward, Vector3::right, Vector3::up, 90.0f},  // clockwise from above
      {Vector3::forward, Vector3::left, Vector3::up, -90.0f},
      {Vector3::forward, Vector3::down, Vector3::right, 90.0f},  // pitching down is positive
      {Vector3::forward, Vector3(1, 0, 1), Vector3::up, 45.0f},
      {Vector3::forward, Vector3(-1, 0, -1), Vector3::up, -135.0f},
      {Vector3::forward, Vector3::forward * 3.0f, Vector3::up, 0.0f},
      {Vector3::zero, Vector3::forward, Vector3::up, 0.0f},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(Vector3::SignedAngle(c.from, c.to, c.axis), c.angle, 1e-3f)
        << ToString(c.from) << " -> " << ToString(c.to);
    EXPECT_NEAR(Vector3::Angle(c.from, c.to), std::fabs(c.angle), 1e-3f);
  }
  // A half turn is checked unsigned only: the cross product of opposite vectors is zero, so it
  // cannot supply a sign.
  EXPECT_NEAR(Vector3::Angle(Vector3::forward, Vector3::back), 180.0f, 1e-3f);
  // In 2D a counterclockwise turn is positive, the reverse of the 3D rows above as seen from
  // above.
  EXPECT_NEAR(Vector2::SignedAngle(Vector2::right, Vector2::up), 90.0f, 1e-3f);
  EXPECT_NEAR(Vector2::SignedAngle(Vector2::up, Vector2::right), -90.0f, 1e-3f);
  EXPECT_EQ(Vector2::Angle(Vector2::zero, Vector2::up), 0.0f);
}

TEST(Vector3, MoveTowardsAndClampMagnitude) {
  struct Case {
    Vector3 current, target;
    float maxDelta;
    Vector3 out;
  };
  // Covers a partial step, a limit beyond the target, a limit that lands exactly, no distance at
  // all, and a negative limit, which moves away. For 2.5 toward (3, 4, 0), at distance 5, the
  // result is halfway: (1.5, 2, 0).
  const Case cases[] = {
      {Vector3::zero, Vector3(0, 0, 10), 3.0f, Vector3(0, 0, 3)},
      {Vector3::zero, Vector3(3, 4, 0), 10.0f, Vector3(3, 4, 0)},
      {Vector3::zero, Vector3(3, 4, 0), 5.0f, Vector3(3, 4, 0)},
      {Vector3(1, 1, 1), Vector3(1, 1, 1), 0.0f, Vector3(1, 1, 1)},
      {Vector3::zero, Vector3(3, 4, 0), 2.5f, Vector3(1.5f, 2.0f, 0)},
      {Vector3::zero, Vector3(0, 0, 10), -1.0f, Vector3(0, 0, -1)},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(Near(Vector3::MoveTowards(c.current, c.target, c.maxDelta), c.out));
  }
  // Length 10 is scaled by 5/10; the next vector has length 1 and must come back unchanged, since
  // clamping only shortens.
  EXPECT_TRUE(Near(Vector3::ClampMagnitude(Vector3(0, 6, 8), 5.0f), Vector3(0, 3, 4)));
  EXPECT_TRUE(Near(Vector3::ClampMagnitude(Vector3(0, 0.6f, 0.8f), 5.0f), Vector3(0, 0.6f, 0.8f)));
  EXPECT_TRUE(Vector2::MoveTowards(Vector2::zero, Vector2(0, 10), 4.0f) == Vector2(0, 4));
  EXPECT_NEAR(Vector2::ClampMagnitude(Vector2(30, 40), 1.0f).magnitude(), 1.0f, 1e-6f);
}

TEST(Vector3, ProjectReflectAndGuards) {
  const Vector3 v{3, 4, 5};
  // The normal has length 2 on purpose: dot 8 divided by squared length 4 is 2, and 2 * (0, 2, 0)
  // is (0, 4, 0). Treating it as a unit vector would give 16.
  EXPECT_TRUE(Near(Vector3::Project(v, Vector3(0, 2, 0)), Vector3(0, 4, 0)));
  EXPECT_TRUE(Near(Vector3::ProjectOnPlane(v, Vector3(0, 2, 0)), Vector3(3, 0, 5)));
  // A zero normal would mean dividing zero by zero, so projection yields zero and the plane
  // version returns its input.
  EXPECT_TRUE(Near(Vector3::Project(v, Vector3::zero), Vector3::zero));
  EXPECT_TRUE(Near(Vector3::ProjectOnPlane(v, Vector3::zero), v));
  EXPECT_TRUE(Near(Vector3::Reflect(Vector3(1, -1, 0), Vector3::up), Vector3(1, 1, 0)));
  EXPECT_TRUE(Near(Vector3::Scale(v, Vector3(2, 0, -1)), Vector3(6, 0, -5)));
  EXPECT_TRUE(Near(Vector3::Min(v, Vector3(4, 0, 5)), Vector3(3, 0, 5)));
  EXPECT_TRUE(Near(Vector3::Max(v, Vector3(4, 0, 5)), Vector3(4, 4, 5)));
  EXPECT_NEAR(Vector3::Distance(Vector3(1, 1, 1), Vector3(1, 4, 5)), 5.0f, 1e-6f);
  EXPECT_TRUE(Near(Vector3::Lerp(Vector3::zero, v, 2.0f), v));
  EXPECT_TRUE(Near(Vector3::LerpUnclamped(Vector3::zero, v, 2.0f), v * 2.0f));
  EXPECT_THROW((void)v[3], std::out_of_range);
  EXPECT_EQ(v[2], 5.0f);
}

TEST(Vector3, PerpendicularIsUnitAndOrthogonal) {
  // Up, down and (0, 1, 1e-4) lie on or close to the up axis, where a cross product with up
  // vanishes or nearly does.
  const Vector3 inputs[] = {Vector3::forward, Vector3::up, Vector3::down, Vector3(1, 2, 3), Vector3(0, 1, 1e-4f)};
  for (const Vector3& v : inputs) {
    const Vector3 p = Vector3::Perpendicular(v);
    EXPECT_NEAR(p.magnitude(), 1.0f, 1e-5f) << ToString(v);
    EXPECT_NEAR(Vector3::Dot(p, v.normalized()), 0.0f, 1e-5f) << ToString(v);
  }
  // Horizontal vectors turn about up.
  EXPECT_TRUE(Near(Vector3::Perpendicular(Vector3(1, 0, 1)), Vector3::up));
  EXPECT_TRUE(Near(Vector3::Perpendicular(Vector3::zero), Vector3::zero));
}

TEST(Vector3, SlerpAndRotateTowards) {
  const Vector3 a = Vector3::forward * 2.0f;
  const Vector3 b = Vector3::right * 4.0f;
  // Length and direction are blended separately: lengths 2 and 4 give 3, and the right angle
  // splits into 45 degrees each way.
  const Vector3 mid = Vector3::Slerp(a, b, 0.5f);
  EXPECT_NEAR(mid.magnitude(), 3.0f, 1e-5f);
  EXPECT_NEAR(Vector3::Angle(mid, a), 45.0f, 1e-3f);
  EXPECT_NEAR(Vector3::Angle(mid, b), 45.0f, 1e-3f);
  EXPECT_TRUE(Near(Vector3::Slerp(a, b, 0.0f), a));
  EXPECT_TRUE(Near(Vector3::Slerp(a, b, 1.0f), b));
  EXPECT_TRUE(Near(Vector3::Slerp(a, b, 7.0f), b));  // clamped
  // Opposite directions turn about up, staying horizontal.
  const Vector3 half = Vector3::Slerp(Vector3::forward, Vector3::back, 0.5f);
  EXPECT_NEAR(half.y, 0.0f, 1e-5f);
  EXPECT_NEAR(half.magnitude(), 1.0f, 1e-5f);
  EXPECT_NEAR(std::fabs(half.x), 1.0f, 1e-5f);

  // RotateTowards: step in angle and length limited separately.
  const Vector3 step = Vector3::RotateTowards(a, b, 30.0f * Mathf::Deg2Rad, 0.5f);
  EXPECT_NEAR(Vector3::Angle(a, step), 30.0f, 1e-3f);
  EXPECT_NEAR(step.magnitude(), 2.5f, 1e-5f);
  EXPECT_NEAR(Vector3::SignedAngle(a, step, Vector3::up), 30.0f, 1e-3f);  // toward b
  // Both limits exceed what is left (90 degrees and 2 units), so the result must stop at b.
  EXPECT_TRUE(Near(Vector3::RotateTowards(a, b, Mathf::PI, 10.0f), b));
  // A zero end moves in a straight line.
  EXPECT_TRUE(Near(Vector3::RotateTowards(Vector3::zero, b, 0.1f, 1.0f), Vector3(1, 0, 0)));
}

TEST(Vector3, SmoothDampApproachesAndRespectsPause) {
  Vector3 velocity;
  Vector3 position{0, 0, 0};
  const Vector3 target{3, 0, 4};
  for (int i = 0; i < 300; ++i) {
    position = Vector3::SmoothDamp(position, target, velocity, 0.2f, Mathf::Infinity, 0.02f);
    // The target is at distance 5 from the start, so a larger length would mean overshooting it.
    ASSERT_LE(position.magnitude(), 5.0f + 1e-4f);
  }
  EXPECT_TRUE(Near(position, target, 1e-3f));
  Vector3 still{1, 1, 1};
  // With a zero time step neither the position nor the caller's velocity may change, although the
  // target is far off.
  const Vector3 paused = Vector3::SmoothDamp(Vector3::zero, target, still, 0.2f, 10.0f, 0.0f);
  EXPECT_TRUE(Near(paused, Vector3::zero));
  EXPECT_TRUE(Near(still, Vector3(1, 1, 1)));
}

TEST(VectorText, FixedDecimalsCultureFree) {
  struct Case {
    Vector3 v;
    const char* format;
    const char* text;
  };
  // Results that round to zero lose their minus sign, and an unknown format behaves like the empty
  // one: two decimals.
  const Case cases[] = {
      {Vector3(1, 2, 3), "", "(1.00, 2.00, 3.00)"},
      {Vector3(1, 2, 3), "F2", "(1.00, 2.00, 3.00)"},
      {Vector3(0.12345f, -2.5f, 1000.0f), "F3", "(0.123, -2.500, 1000.000)"},
      {Vector3(1.005f, 2.675f, 0), "F1", "(1.0, 2.7, 0.0)"},
      {Vector3(-0.001f, -0.0f, 0.004f), "F2", "(0.00, 0.00, 0.00)"},
      {Vector3(1.5f, 2, 3), "F0", "(2, 2, 3)"},
      {Vector3(1, 2, 3), "bogus", "(1.00, 2.00, 3.00)"},
  };
  for (const Case& c : cases) EXPECT_EQ(ToString(c.v, c.format), c.text) << c.format;
  EXPECT_EQ(ToString(Vector3(1, 2, 3)), "(1.00, 2.00, 3.00)");
  EXPECT_EQ(ToString(Vector2(0.5f, -1)), "(0.50, -1.00)");
  EXPECT_EQ(ToString(Vector4(1, 2, 3, 4), "F1"), "(1.0, 2.0, 3.0, 4.0)");
}

}  // namespace
}  // namespace vel
