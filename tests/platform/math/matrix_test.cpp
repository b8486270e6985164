/*
 * Checks 4x4 matrices through what they do to points and vectors as well as through their
 * elements. A shared table of position, rotation and scale feeds both the transform test and the
 * decomposition test, and NearMatrix compares whole matrices with a tolerance. The projection and
 * camera tests fix the conventions that callers depend on: column vectors, a view along +z, and
 * depth from -1 at the near plane to 1 at the far plane.
 */
#include <gtest/gtest.h>

#include "math_test_util.h"
#include "platform/math/matrix4x4.h"

namespace vel {
namespace {

using vel::testing::Near;
using vel::testing::SameRotation;

::testing::AssertionResult NearMatrix(const Matrix4x4& a, const Matrix4x4& b, float tol) {
  // Walks the storage order, so the index in the message is column * 4 + row: element 13 is the y
  // translation.
  for (int i = 0; i < 16; ++i) {
    if (std::fabs(a.m[i] - b.m[i]) > tol) {
      return ::testing::AssertionFailure() << "element " << i << "\n" << a << "\nvs\n" << b;
    }
  }
  return ::testing::AssertionSuccess();
}

// One transform to build with TRS; euler is in degrees and scale may be negative.
struct TrsCase {
  Vector3 position;
  Vector3 euler;
  Vector3 scale;
};

// Used by two tests, so a new row must suit both. They divide by scale through the inverse, so no
// scale component may be zero. A mirrored row needs its negative sign on x, because the
// decomposition test looks only at scale.x to recognise one.
const TrsCase kTrsCases[] = {
    {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
    {{1, 2, 3}, {0, 90, 0}, {1, 1, 1}},
    {{-5, 0.5f, 12}, {30, -45, 60}, {2, 0.5f, 3}},
    {{100, -20, 7}, {-80, 170, -10}, {0.1f, 0.1f, 0.1f}},
    {{0, 3, 0}, {15, 25, 35}, {-1, 2, 1}},  // mirrored
};

TEST(Matrix4x4, ColumnMajorLayoutAndAccess) {
  const Matrix4x4 t = Matrix4x4::Translate({1, 2, 3});
  // Translation sits in column 3, and columns are stored one after another, so element (row,
  // column) is m[row + 4 * column] and (0, 3) is m[12].
  EXPECT_EQ(t.m[12], 1.0f);
  EXPECT_EQ(t.m[13], 2.0f);
  EXPECT_EQ(t.m[14], 3.0f);
  EXPECT_EQ(t(0, 3), 1.0f);
  EXPECT_EQ(t.GetColumn(3), Vector4(1, 2, 3, 1));
  EXPECT_EQ(t.GetRow(0), Vector4(1, 0, 0, 1));
  Matrix4x4 m = Matrix4x4::identity;
  m.SetRow(1, {5, 6, 7, 8});
  // Order matters here: the row write puts 5 at (1, 0), then the column write replaces it with 10.
  // The 7 at (1, 2) lies outside column 0 and survives.
  m.SetColumn(0, {9, 10, 11, 12});
  EXPECT_EQ(m(1, 2), 7.0f);
  EXPECT_EQ(m(1, 0), 10.0f);
  EXPECT_EQ(m.transpose()(2, 1), 7.0f);
  EXPECT_THROW((void)m(4, 0), std::out_of_range);
  EXPECT_THROW((void)m.GetColumn(-1), std::out_of_range);
  EXPECT_TRUE(Matrix4x4::identity.isIdentity());
  EXPECT_FALSE(t.isIdentity());
}

TEST(Matrix4x4, TrsTransformsPointsAndRoundTripsThroughInverse) {
  const Vector3 points[] = {{0, 0, 0}, {1, 0, 0}, {0.3f, -2, 5}, {-7, 4, 1}};
  for (const TrsCase& c : kTrsCases) {
    const Quaternion r = Quaternion::Euler(c.euler);
    const Matrix4x4 m = Matrix4x4::TRS(c.position, r, c.scale);
    const Matrix4x4 inv = m.inverse();
    EXPECT_TRUE(NearMatrix(m * inv, Matrix4x4::identity, 1e-4f)) << ToString(c.euler);
    EXPECT_TRUE(NearMatrix(inv * m, Matrix4x4::identity, 1e-4f)) << ToString(c.euler);
    // A rotation has determinant 1 and translation adds nothing, so only the scales remain: 2 *
    // 0.5 * 3 = 3 for the third row, and -2 for the mirrored one.
    EXPECT_NEAR(m.determinant(), c.scale.x * c.scale.y * c.scale.z, 1e-4f);
    for (const Vector3& p : points) {
      const Vector3 expected = r * Vector3::Scale(c.scale, p) + c.position;
      EXPECT_TRUE(Near(m.MultiplyPoint(p), expected, 1e-4f));
      EXPECT_TRUE(Near(m.MultiplyPoint3x4(p), expected, 1e-4f));
      // Looser than the forward checks, since undoing a scale of 0.1 makes the rounding error ten
      // times larger.
      EXPECT_TRUE(Near(inv.MultiplyPoint(expected), p, 1e-3f));
      // A vector is a direction, so the position must not be added to it.
      EXPECT_TRUE(Near(m.MultiplyVector(p), r * Vector3::Scale(c.scale, p), 1e-4f));
    }
    // Composition order: T * R * S.
    const Matrix4x4 composed = Matrix4x4::Translate(c.position) * Matrix4x4::Rotate(r) * Matrix4x4::Scale(c.scale);
    EXPECT_TRUE(NearMatrix(composed, m, 1e-5f));
  }
}

TEST(Matrix4x4, RotationAndLossyScaleRebuildTheMatrix) {
  for (const TrsCase& c : kTrsCases) {
    const Matrix4x4 m = Matrix4x4::TRS(c.position, Quaternion::Euler(c.euler), c.scale);
    const Matrix4x4 rebuilt = Matrix4x4::TRS(m.position(), m.rotation(), m.lossyScale());
    EXPECT_TRUE(NearMatrix(rebuilt, m, 1e-4f)) << ToString(c.euler);
    // A mirrored matrix does not say which axis was flipped: a flip on x equals a flip on another
    // axis plus a half turn. Scale and rotation are therefore compared separately only for
    // unmirrored rows, while the rebuilt matrix must match for every row.
    if (c.scale.x > 0) {
      EXPECT_TRUE(Near(m.lossyScale(), c.scale, 1e-5f));
      EXPECT_TRUE(SameRotation(m.rotation(), Quaternion::Euler(c.euler), 1e-2f));
    }
  }
}

TEST(Matrix4x4, SingularInverseIsZero) {
  const Matrix4x4 flat = Matrix4x4::Scale({1, 0, 1});
  EXPECT_EQ(flat.determinant(), 0.0f);
  const Matrix4x4 inv = flat.inverse();
  // Callers get an all-zero matrix, not infinities, when there is no inverse.
  for (float v : inv.m) EXPECT_EQ(v, 0.0f);
  EXPECT_TRUE(Near(Matrix4x4::zero.MultiplyPoint({1, 2, 3}), Vector3::zero));  // w 0: no NaN
}

TEST(Matrix4x4, PerspectiveLooksDownPlusZWithGlDepth) {
  const float fov = 60.0f, aspect = 16.0f / 9.0f, zNear = 0.3f, zFar = 1000.0f;
  const Matrix4x4 p = Matrix4x4::Perspective(fov, aspect, zNear, zFar);
  EXPECT_NEAR(p.MultiplyPoint({0, 0, zNear}).z, -1.0f, 1e-4f);
  EXPECT_NEAR(p.MultiplyPoint({0, 0, zFar}).z, 1.0f, 1e-4f);
  EXPECT_NEAR(p.MultiplyPoint({0, 0, 10}).x, 0.0f, 1e-6f);
  // The top edge of the view at distance d is d * tan(fov / 2); the right edge adds the aspect.
  const float d = 10.0f, halfHeight = d * std::tan(fov * 0.5f * Mathf::Deg2Rad);
  // With fov 60 and d 10, halfHeight is about 5.77 and the half width about 10.26; that corner
  // must land on x = y = 1. The expected z comes from a point on the axis, because depth depends
  // on z alone.
  EXPECT_TRUE(
      Near(p.MultiplyPoint({halfHeight * aspect, halfHeight, d}), {1.0f, 1.0f, p.MultiplyPoint({0, 0, d}).z}, 1e-4f));
  // Right stays right and up stays up: no mirror.
  EXPECT_GT(p.MultiplyPoint({1, 0, 5}).x, 0.0f);
  EXPECT_GT(p.MultiplyPoint({0, 1, 5}).y, 0.0f);
  // Multiplying by a Vector4 keeps w, which MultiplyPoint divides away. A positive w in front of
  // the camera keeps x and y from changing sign in that division.
  EXPECT_GT((p * Vector4(0, 0, 5, 1)).w, 0.0f);
  // Zero fov, zero aspect and equal near and far planes would each lead to a division by zero;
  // identity comes back instead.
  EXPECT_TRUE(Matrix4x4::Perspective(0.0f, aspect, zNear, zFar).isIdentity());
  EXPECT_TRUE(Matrix4x4::Perspective(fov, 0.0f, zNear, zFar).isIdentity());
  EXPECT_TRUE(Matrix4x4::Perspective(fov, aspect, 5.0f, 5.0f).isIdentity());

  const Matrix4x4 o = Matrix4x4::Ortho(-4, 4, -2, 2, 1, 11);
  // The bounds are left, right, bottom, top, near, far, so these two opposite corners of the box
  // map to opposite corners of the unit cube.
  EXPECT_TRUE(Near(o.MultiplyPoint({4, -2, 1}), {1, -1, -1}, 1e-5f));
  EXPECT_TRUE(Near(o.MultiplyPoint({-4, 2, 11}), {-1, 1, 1}, 1e-5f));
}

TEST(Matrix4x4, LookAtAndWorldToCamera) {
  const Vector3 eye{2, 3, -4}, target{5, 3, -4};
  const Matrix4x4 world = Matrix4x4::LookAt(eye, target, Vector3::up);
  // LookAt returns the camera's placement in the world, not a view matrix: the origin maps to eye.
  // WorldToCamera gives the inverse, so the target, 3 units ahead of eye, ends up at (0, 0, 3) in
  // view space.
  EXPECT_TRUE(Near(world.MultiplyPoint(Vector3::zero), eye));
  EXPECT_TRUE(Near(world.MultiplyVector(Vector3::forward), Vector3::right));  // facing +x
  const Matrix4x4 view = Matrix4x4::WorldToCamera(eye, world.rotation());
  EXPECT_TRUE(NearMatrix(view, world.inverse(), 1e-5f));
  EXPECT_TRUE(Near(view.MultiplyPoint(target), {0, 0, 3}, 1e-5f));
}

TEST(Matrix4x4, ObliqueProjectionClipsAtThePlane) {
  const Matrix4x4 p = Matrix4x4::Perspective(60.0f, 1.5f, 0.3f, 100.0f);
  // A tilted plane in view space, visible side away from the camera.
  const Vector3 normal = Vector3(0, 0.4f, 1).normalized();
  const Vector3 through{0, -1, 5};
  // The plane is stored so that dot(clip, (p, 1)) is the signed distance of p: zero at through,
  // and about -4.27 at the camera, which is thus on the clipped side.
  const Vector4 clip(normal, -Vector3::Dot(normal, through));
  const Matrix4x4 oblique = Matrix4x4::ObliqueProjection(p, clip);
  // tangent and right are both perpendicular to normal, so adding multiples of them to through
  // stays on the plane.
  const Vector3 tangent = Vector3::Cross(normal, Vector3::right).normalized();
  for (float s : {-2.0f, 0.0f, 1.5f}) {
    for (float u : {-1.0f, 0.0f, 2.0f}) {
      const Vector3 onPlane = through + tangent * s + Vector3::right * u;
      EXPECT_NEAR(oblique.MultiplyPoint(onPlane).z, -1.0f, 1e-3f) << s << ", " << u;
      // x and y are untouched: the picture is the same, only depth changes.
      EXPECT_NEAR(oblique.MultiplyPoint(onPlane).x, p.MultiplyPoint(onPlane).x, 1e-5f);
      EXPECT_NEAR(oblique.MultiplyPoint(onPlane).y, p.MultiplyPoint(onPlane).y, 1e-5f);
    }
  }
  // Beyond the plane inside the view: depth in (-1, 1]. In front of it: clipped (below -1).
  const Vector3 beyond = through + normal * 3.0f;
  const float zBeyond = oblique.MultiplyPoint(beyond).z;
  EXPECT_GT(zBeyond, -1.0f);
  EXPECT_LE(zBeyond, 1.0f);
  EXPECT_LT(oblique.MultiplyPoint(through - normal * 1.0f).z, -1.0f);
}

}  // namespace
}  // namespace vel
