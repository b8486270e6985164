/*
 * Fixes the rotation conventions that other code builds on: Euler angles in degrees, applied roll,
 * pitch, yaw, with +z forward, +y up and +x right. Results are checked mainly by the vectors they
 * turn or with SameRotation, since q and -q are the same rotation and several angle triples can
 * describe it. Exact comparisons are kept for places where the precise value matters, such as the
 * zero-angle path of Euler and the snap in RotateTowards. The rest covers look rotations,
 * interpolation and inputs with no direction or no length.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "math_test_util.h"
#include "platform/math/quaternion.h"

namespace vel {
namespace {

using vel::testing::Near;
using vel::testing::SameRotation;

TEST(QuaternionEuler, SingleAxesFollowTheWorldConventions) {
  struct Case {
    Vector3 euler, in, out;
  };
  // Each row turns one axis by a quarter or half turn, so a swapped axis or a wrong sign shows up
  // as a different unit vector. Yaw 90 takes forward to right; pitch 90 takes it down, not up.
  const Case cases[] = {
      {{0, 90, 0}, Vector3::forward, Vector3::right},  // yaw clockwise seen from above
      {{0, -90, 0}, Vector3::forward, Vector3::left}, {{0, 180, 0}, Vector3::forward, Vector3::back},
      {{90, 0, 0}, Vector3::forward, Vector3::down},  // positive pitch points down
      {{-90, 0, 0}, Vector3::forward, Vector3::up},   {{0, 0, 90}, Vector3::right, Vector3::up},  // roll
      {{0, 0, 90}, Vector3::up, Vector3::left},       {{0, 0, 0}, Vector3(1, 2, 3), Vector3(1, 2, 3)},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(Near(Quaternion::Euler(c.euler) * c.in, c.out))
        << ToString(c.euler) << " applied to " << ToString(c.in);
  }
}

TEST(QuaternionEuler, AppliesZThenXThenY) {
  const Vector3 angles[] = {{30, 40, 50}, {-20, 170, 10}, {80, -60, 120}, {10, 20, -170}};
  for (const Vector3& e : angles) {
    // In a product the right-hand factor acts on the vector first, so this reads as roll about z,
    // then pitch about x, then yaw about y.
    const Quaternion composed = Quaternion::AngleAxis(e.y, Vector3::up) * Quaternion::AngleAxis(e.x, Vector3::right) *
                                Quaternion::AngleAxis(e.z, Vector3::forward);
    EXPECT_TRUE(SameRotation(Quaternion::Euler(e), composed, 1e-3f)) << ToString(e);
    // Another order gives a different rotation, so the check above is meaningful.
    const Quaternion zyx = Quaternion::AngleAxis(e.z, Vector3::forward) * Quaternion::AngleAxis(e.y, Vector3::up) *
                           Quaternion::AngleAxis(e.x, Vector3::right);
    EXPECT_FALSE(SameRotation(Quaternion::Euler(e), zyx, 1.0f)) << ToString(e);
    // Applying one axis after another to a vector gives the same result.
    const Vector3 v{0.3f, -0.4f, 0.8f};
    const Vector3 stepwise =
        Quaternion::Euler(0, e.y, 0) * (Quaternion::Euler(e.x, 0, 0) * (Quaternion::Euler(0, 0, e.z) * v));
    EXPECT_TRUE(Near(Quaternion::Euler(e) * v, stepwise, 1e-5f)) << ToString(e);
  }
}

// The expansion with a sine and cosine taken of every half angle, zero or not: Euler skips the
// calls for zero angles, and must give the same bits.
Quaternion EulerByLibrary(float x, float y, float z) {
  // Degrees go straight to half angles in radians, so 90 becomes about 0.785. The work stays in
  // double and is rounded to float once at the end; rounding earlier could change the last bits
  // that the caller compares.
  const double k = 3.14159265358979323846 / 180.0 * 0.5;
  const double sx = std::sin(x * k), cx = std::cos(x * k), sy = std::sin(y * k), cy = std::cos(y * k);
  const double sz = std::sin(z * k), cz = std::cos(z * k);
  // This is the product yaw * pitch * roll written out, with w last. The order of the terms
  // decides the sign of a zero result, so it is part of what is being compared.
  return {static_cast<float>(cy * sx * cz + sy * cx * sz), static_cast<float>(sy * cx * cz - cy * sx * sz),
          static_cast<float>(cy * cx * sz - sy * sx * cz), static_cast<float>(cy * cx * cz + sy * sx * sz)};
}

TEST(QuaternionEuler, ZeroAnglesGiveTheSameBitsAsTheLibrary) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Negative zeros, values too small for a normal float, and NaN are the inputs for which a
  // shortcut for zero angles could differ from the full formula while looking equal.
  const Vector3 cases[] = {{0, 0, 0},     {-0.0f, 0, 0},   {0, -0.0f, -0.0f}, {-0.0f, -0.0f, -0.0f},
                           {12.5f, 0, 0}, {0, -33, -0.0f}, {-0.0f, 0, 170},   {1e-40f, 0, -1e-40f},
                           {nan, 0, 0},   {0, nan, -0.0f}, {30, 40, 50},      {-0.0f, 90, -90}};
  for (const Vector3& e : cases) {
    const Quaternion got = Quaternion::Euler(e.x, e.y, e.z), want = EulerByLibrary(e.x, e.y, e.z);
    // Bytes are compared because == treats -0 and 0 as equal and NaN as unequal to itself.
    EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0)
        << ToString(e) << ": " << ToString(got) << " vs " << ToString(want);
  }
  // -0 survives into the result where the library keeps it, so the check above can tell.
  const Quaternion negative = Quaternion::Euler(-0.0f, 0, -0.0f);
  // Here x is cy * sx * cz + sy * cx * sz, which is -0 plus 0 * 1 * -0, so it stays -0.
  EXPECT_TRUE(std::signbit(negative.x) || std::signbit(negative.z));
}

TEST(QuaternionEuler, PitchAndYawGiveTheDocumentedDirection) {
  const float pitches[] = {-80, -30, 0, 15, 60, 89};
  const float yaws[] = {-135, 0, 30, 90, 200, 359};
  for (float p : pitches) {
    for (float y : yaws) {
      const float pr = p * Mathf::Deg2Rad, yr = y * Mathf::Deg2Rad;
      // Yaw turns the direction in the xz plane and pitch lowers it: pitch 30 and yaw 90 would
      // give (0.866, -0.5, 0).
      const Vector3 expected{std::cos(pr) * std::sin(yr), -std::sin(pr), std::cos(pr) * std::cos(yr)};
      EXPECT_TRUE(Near(Quaternion::Euler(p, y, 0) * Vector3::forward, expected, 1e-5f)) << p << ", " << y;
    }
  }
}

TEST(QuaternionEuler, EulerAnglesRoundTrip) {
  struct Case {
    Vector3 in;
    Vector3 canonical;
    // False for angles at which yaw and roll cannot be told apart reliably, or where no particular
    // triple is required. Then canonical is unused and only the rotation is compared.
    bool checkAngles;
  };
  // Angles come back in [0, 360), so -30 reads as 330 and -370 as 350. A pitch beyond the pole is
  // mirrored back, with half a turn added to yaw and roll: 120 becomes (60, 180, 180). At the
  // poles roll is reported as 0 and yaw takes the rest: looking down it is yaw - roll, 40 - 50 =
  // 350, and looking up it is yaw + roll, 40 + 50 = 90.
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 0}, true},
      {{30, 40, 50}, {30, 40, 50}, true},
      {{-30, -40, -50}, {330, 320, 310}, true},
      {{10, 400, -370}, {10, 40, 350}, true},
      {{89, 10, 20}, {89, 10, 20}, true},
      {{-89.5f, 300, 5}, {270.5f, 300, 5}, true},
      {{0, 180, 0}, {0, 180, 0}, true},
      {{0, 0, 180}, {0, 0, 180}, true},
      {{120, 0, 0}, {60, 180, 180}, true},  // past the pole: same rotation, other triple
      {{90, 30, 0}, {90, 30, 0}, true},     // straight down
      {{-90, 30, 0}, {270, 30, 0}, true},   // straight up
      {{90, 40, 50}, {90, 350, 0}, true},   // roll folded into yaw
      {{-90, 40, 50}, {270, 90, 0}, true},
      {{89.99f, 40, 50}, {}, false},  // next to the pole
      {{-89.995f, 10, 170}, {}, false},
      {{89.9999f, -120, 75}, {}, false},
      {{90.0001f, 200, -30}, {}, false},
      {{45, 135, 225}, {}, false},
  };
  for (const Case& c : cases) {
    const Quaternion q = Quaternion::Euler(c.in);
    const Vector3 e = q.eulerAngles();
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(e[i], 0.0f) << ToString(c.in);
      EXPECT_LT(e[i], 360.0f) << ToString(c.in);
    }
    // The rotation must survive for every row, even where the triple differs from the input.
    EXPECT_TRUE(SameRotation(Quaternion::Euler(e), q, 0.002f)) << ToString(c.in) << " -> " << ToString(e, "F4");
    if (c.checkAngles) {
      for (int i = 0; i < 3; ++i) {
        // Compared around the circle, so that 359.999 counts as close to 0.
        EXPECT_NEAR(Mathf::DeltaAngle(e[i], c.canonical[i]), 0.0f, 2e-3f)
            << ToString(c.in) << " -> " << ToString(e, "F4");
      }
    }
  }
}

TEST(QuaternionEuler, EulerAnglesNeverReach360) {
  // Rotations a hair below zero must wrap to a value in [0, 360), not to 360 itself.
  const Quaternion q = Quaternion::Euler(-1e-6f, -1e-6f, -1e-6f);
  const Vector3 e = q.eulerAngles();
  // Adding 360 to -1e-6 in float rounds to exactly 360, so a plain wrap of negative angles is not
  // enough.
  for (int i = 0; i < 3; ++i) EXPECT_LT(e[i], 360.0f);
}

TEST(QuaternionLook, LookRotationTable) {
  struct Case {
    Vector3 forward, up;
  };
  // Neither vector has to be of unit length, and up is only a hint that need not be perpendicular
  // to forward. The row (0, -1, 0.01) is almost parallel to up, which leaves very little to derive
  // the right axis from.
  const Case cases[] = {
      {Vector3::forward, Vector3::up},       {Vector3::right, Vector3::up},        {Vector3(1, 1, 1), Vector3::up},
      {Vector3(0, -1, 0.01f), Vector3::up},  {Vector3::back, Vector3::up},         {Vector3::forward, Vector3::right},
      {Vector3(3, 0, -4), Vector3(0, 2, 0)}, {Vector3(1, 0, 0), Vector3(1, 1, 0)},
  };
  for (const Case& c : cases) {
    const Quaternion q = Quaternion::LookRotation(c.forward, c.up);
    EXPECT_NEAR(Quaternion::Dot(q, q), 1.0f, 1e-5f);
    EXPECT_TRUE(Near(q * Vector3::forward, c.forward.normalized(), 1e-5f)) << ToString(c.forward);
    // The new up is at right angles to forward and leans toward the requested up.
    const Vector3 up = q * Vector3::up;
    EXPECT_NEAR(Vector3::Dot(up, c.forward.normalized()), 0.0f, 1e-5f);
    // Strictly positive even for the steep row, where the result is only about 0.01.
    EXPECT_GT(Vector3::Dot(up, c.up), 0.0f) << ToString(c.forward);
    // Right is up x forward: a right-hand frame would give the opposite sign.
    EXPECT_TRUE(Near(q * Vector3::right, Vector3::Cross(up, q * Vector3::forward), 1e-5f));
  }
  // Looking along yaw 90 and pitch 30 matches Euler.
  const Vector3 dir = Quaternion::Euler(30, 90, 0) * Vector3::forward;
  // With up left out, the result has no roll, so it matches an Euler rotation whose z is 0.
  EXPECT_TRUE(SameRotation(Quaternion::LookRotation(dir), Quaternion::Euler(30, 90, 0), 1e-3f));
}

TEST(QuaternionLook, DegenerateInputs) {
  EXPECT_EQ(Quaternion::LookRotation(Vector3::zero), Quaternion::identity);
  // A forward this short counts as having no direction, just like zero.
  EXPECT_EQ(Quaternion::LookRotation(Vector3(1e-7f, 0, 0)), Quaternion::identity);
  const Vector3 parallel[] = {Vector3::up, Vector3::down, Vector3(0, 5, 0)};
  for (const Vector3& f : parallel) {
    // With forward along up their cross product is zero, so the right axis has to come from
    // somewhere else. Only the forward direction and unit length are required here.
    const Quaternion q = Quaternion::LookRotation(f, Vector3::up);
    EXPECT_FALSE(std::isnan(q.x) || std::isnan(q.y) || std::isnan(q.z) || std::isnan(q.w));
    EXPECT_NEAR(Quaternion::Dot(q, q), 1.0f, 1e-5f);
    EXPECT_TRUE(Near(q * Vector3::forward, f.normalized(), 1e-5f)) << ToString(f);
  }
  // Straight down with a vertical up is a plain pitch of 90.
  EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::down), Quaternion::Euler(90, 0, 0)));
  // A zero up gives no hint at all, yet forward must still be honoured.
  const Quaternion zeroUp = Quaternion::LookRotation(Vector3::right, Vector3::zero);
  EXPECT_TRUE(Near(zeroUp * Vector3::forward, Vector3::right));
}

TEST(QuaternionTurn, RotateTowardsSnapsAndSteps) {
  const Quaternion from = Quaternion::Euler(0, 10, 0);
  const Quaternion to = Quaternion::Euler(0, 100, 0);
  // The full turn is 90 degrees, so a step of 30 leaves 60 and lands on yaw 40.
  const Quaternion step = Quaternion::RotateTowards(from, to, 30.0f);
  EXPECT_NEAR(Quaternion::Angle(from, step), 30.0f, 1e-2f);
  EXPECT_NEAR(Quaternion::Angle(step, to), 60.0f, 1e-2f);
  EXPECT_TRUE(SameRotation(step, Quaternion::Euler(0, 40, 0), 1e-2f));

  // Within reach, or practically equal: `to` itself, bit for bit.
  const Quaternion near = Quaternion::Euler(0, 10.05f, 0);
  for (const Quaternion& result :
       {Quaternion::RotateTowards(from, to, 90.0f), Quaternion::RotateTowards(from, to, 500.0f),
        Quaternion::RotateTowards(to, to, 1.0f)}) {
    // Component by component, because == on quaternions also accepts slightly different rotations,
    // and a caller may wait for the exact target value.
    EXPECT_EQ(result.x, to.x);
    EXPECT_EQ(result.y, to.y);
    EXPECT_EQ(result.z, to.z);
    EXPECT_EQ(result.w, to.w);
  }
  // Also with a negative step, which would otherwise divide by the zero angle.
  for (float step : {0.001f, -5.0f}) {
    // step is the loop's float here and hides the quaternion declared above. The two rotations are
    // 0.05 degrees apart, so even a step of 0.001 snaps to the target instead of creeping toward
    // it.
    const Quaternion snapped = Quaternion::RotateTowards(from, near, step);
    EXPECT_EQ(snapped.y, near.y) << step;
    EXPECT_EQ(snapped.w, near.w) << step;
  }

  // Shortest arc, even when `to` is stored with the opposite sign.
  const Quaternion flipped{-to.x, -to.y, -to.z, -to.w};
  EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(from, flipped, 30.0f), step, 1e-2f));
  // Stepping from 350 toward 20 goes through 0, not back round.
  const Quaternion wrap = Quaternion::RotateTowards(Quaternion::Euler(0, 350, 0), Quaternion::Euler(0, 20, 0), 10.0f);
  // From 350 to 20 is 30 degrees through 0, so a step of 10 lands on 0.
  EXPECT_TRUE(SameRotation(wrap, Quaternion::Euler(0, 0, 0), 1e-2f));
}

TEST(QuaternionTurn, SlerpLerpAndAngle) {
  const Quaternion a = Quaternion::Euler(10, 20, 30);
  const Quaternion b = Quaternion::Euler(-40, 120, 5);
  const float total = Quaternion::Angle(a, b);
  // Makes sure the two rotations are far enough apart for the fractions below to mean something.
  EXPECT_GT(total, 10.0f);
  EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 0.0f), a, 1e-3f));
  EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 1.0f), b, 1e-3f));
  EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, -3.0f), a, 1e-3f));  // clamped
  EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 4.0f), b, 1e-3f));
  const Quaternion quarter = Quaternion::Slerp(a, b, 0.25f);
  // Slerp turns at a constant rate, so a quarter of t is a quarter of the angle.
  EXPECT_NEAR(Quaternion::Angle(a, quarter), total * 0.25f, 1e-2f);
  EXPECT_NEAR(Quaternion::Angle(quarter, b), total * 0.75f, 1e-2f);
  const Quaternion beyond = Quaternion::SlerpUnclamped(a, b, 1.5f);
  // Measured from b, since Angle reports at most 180 and total * 1.5 could exceed that.
  EXPECT_NEAR(Quaternion::Angle(b, beyond), total * 0.5f, 1e-2f);
  const Quaternion mid = Quaternion::Lerp(a, b, 0.5f);
  EXPECT_NEAR(Quaternion::Dot(mid, mid), 1.0f, 1e-5f);
  // Only the halfway point is compared: Lerp does not turn at a constant rate, but by symmetry its
  // middle is equally far from both ends.
  EXPECT_NEAR(Quaternion::Angle(a, mid), Quaternion::Angle(mid, b), 1e-2f);

  EXPECT_NEAR(Quaternion::Angle(Quaternion::identity, Quaternion::Euler(0, 90, 0)), 90.0f, 1e-3f);
  // 270 one way is 90 the other way, and Angle reports the shorter turn.
  EXPECT_NEAR(Quaternion::Angle(Quaternion::identity, Quaternion::Euler(0, 270, 0)), 90.0f, 1e-3f);
  EXPECT_EQ(Quaternion::Angle(a, a), 0.0f);
}

TEST(QuaternionOps, InverseFromToAngleAxisEquality) {
  const Quaternion q = Quaternion::Euler(25, -70, 140);
  EXPECT_TRUE(SameRotation(q * Quaternion::Inverse(q), Quaternion::identity, 1e-3f));
  const Vector3 v{1, 2, 3};
  EXPECT_TRUE(Near(Quaternion::Inverse(q) * (q * v), v, 1e-5f));
  // A zero quaternion has no inverse and no direction, so both calls fall back to identity instead
  // of dividing by zero.
  EXPECT_EQ(Quaternion::Inverse(Quaternion(0, 0, 0, 0)), Quaternion::identity);
  EXPECT_EQ(Quaternion::Normalize(Quaternion(0, 0, 0, 0)), Quaternion::identity);
  EXPECT_NEAR(Quaternion(0, 0, 0, 2).normalized().w, 1.0f, 1e-7f);

  struct Case {
    Vector3 from, to;
  };
  // The inputs need not have unit length. Opposite vectors are the hard rows: their cross product
  // is zero, so it cannot supply the axis and one must be chosen.
  const Case cases[] = {{Vector3::forward, Vector3::right},
                        {Vector3(1, 2, 3), Vector3(-2, 0.5f, 1)},
                        {Vector3::forward, Vector3::back},
                        {Vector3::up, Vector3::down},
                        {Vector3(2, 0, 0), Vector3(5, 0, 0)}};
  for (const Case& c : cases) {
    const Quaternion r = Quaternion::FromToRotation(c.from, c.to);
    EXPECT_TRUE(Near(r * c.from.normalized(), c.to.normalized(), 1e-5f)) << ToString(c.from);
  }
  // Turning forward onto back is a turn about up: up stays up.
  EXPECT_TRUE(Near(Quaternion::FromToRotation(Vector3::forward, Vector3::back) * Vector3::up, Vector3::up, 1e-5f));
  EXPECT_EQ(Quaternion::FromToRotation(Vector3::zero, Vector3::up), Quaternion::identity);

  float angle = 0;
  Vector3 axis;
  // The axis has length 2 and must be normalized, or the angle read back would not be 75.
  Quaternion::AngleAxis(75.0f, Vector3(0, 0, 2)).ToAngleAxis(angle, axis);
  EXPECT_NEAR(angle, 75.0f, 1e-3f);
  EXPECT_TRUE(Near(axis, Vector3::forward));
  // Identity has no axis of its own, yet the caller still receives one of unit length. Both
  // outputs are overwritten, so nothing of the previous call remains.
  Quaternion::identity.ToAngleAxis(angle, axis);
  EXPECT_EQ(angle, 0.0f);
  EXPECT_NEAR(axis.magnitude(), 1.0f, 1e-6f);
  EXPECT_EQ(Quaternion::AngleAxis(30.0f, Vector3::zero), Quaternion::identity);

  // q and -q are the same rotation; 1 degree apart is not.
  EXPECT_TRUE(q == Quaternion(-q.x, -q.y, -q.z, -q.w));
  // Together with the next check this places the tolerance of == between 0.05 and 1 degree.
  // EXPECT_EQ on whole quaternions uses the same operator and is just as lenient.
  EXPECT_TRUE(Quaternion::Euler(0, 30, 0) != Quaternion::Euler(0, 31, 0));
  EXPECT_TRUE(Quaternion::Euler(0, 30, 0) == Quaternion::Euler(0, 30.05f, 0));
  EXPECT_EQ(ToString(Quaternion::identity), "(0.00, 0.00, 0.00, 1.00)");
}

}  // namespace
}  // namespace vel
