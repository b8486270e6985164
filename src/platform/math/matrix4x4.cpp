/*
 * Builds, combines, inverts and takes apart 4x4 float transforms. The translate, rotate, scale,
 * look-at and view builders go through TRS, while the two projections fill a zeroed matrix cell by
 * cell. ObliqueProjection starts from a finished projection and uses inverse() to find a frustum
 * corner. Reading back runs the other way: rotation() and lossyScale() recover from the columns
 * what TRS put there. Bad input is answered in two ways: an index outside 0..3 throws, whereas
 * degenerate projection ranges and singular matrices give a fixed fallback matrix.
 */
#include "platform/math/matrix4x4.h"

#include <cmath>
#include <ostream>

#include "platform/math/format.h"

namespace vel {
namespace {

// Guards the raw offsets below. Column 4 would start at m[16], past the array, while row 4 would
// quietly begin at m[4], which belongs to row 0.
void CheckIndex(int i) {
  if (i < 0 || i > 3) throw std::out_of_range("Matrix4x4 index out of range");
}

// NaN fails both comparisons and so also gives 0.
float SignOrZero(float f) { return f > 0.0f ? 1.0f : (f < 0.0f ? -1.0f : 0.0f); }

}  // namespace

Vector4 Matrix4x4::GetColumn(int i) const {
  CheckIndex(i);
  return {m[i * 4], m[i * 4 + 1], m[i * 4 + 2], m[i * 4 + 3]};
}

Vector4 Matrix4x4::GetRow(int i) const {
  CheckIndex(i);
  return {m[i], m[4 + i], m[8 + i], m[12 + i]};
}

void Matrix4x4::SetColumn(int i, Vector4 v) {
  CheckIndex(i);
  m[i * 4] = v.x;
  m[i * 4 + 1] = v.y;
  m[i * 4 + 2] = v.z;
  m[i * 4 + 3] = v.w;
}

void Matrix4x4::SetRow(int i, Vector4 v) {
  CheckIndex(i);
  m[i] = v.x;
  m[4 + i] = v.y;
  m[8 + i] = v.z;
  m[12 + i] = v.w;
}

Matrix4x4 Matrix4x4::TRS(Vector3 position, Quaternion q, Vector3 scale) {
  const float x = q.x, y = q.y, z = q.z, w = q.w;
  // The columns are the rotated x, y and z axes, which holds for a unit q; it is not normalised
  // here. For a 90 degree turn about y, q = (0, 0.7071, 0, 0.7071), c0 comes out as (0, 0, -1) and
  // c2 as (1, 0, 0).
  const Vector3 c0{1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y)};
  const Vector3 c1{2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x)};
  const Vector3 c2{2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y)};
  // Scaling whole columns is what makes the scale act before the rotation. The w values of 0 and 1
  // keep the bottom row at (0, 0, 0, 1).
  return FromColumns(Vector4(c0 * scale.x, 0.0f), Vector4(c1 * scale.y, 0.0f), Vector4(c2 * scale.z, 0.0f),
                     Vector4(position, 1.0f));
}

Matrix4x4 Matrix4x4::Translate(Vector3 v) { return TRS(v, Quaternion::identity, Vector3::one); }
Matrix4x4 Matrix4x4::Rotate(Quaternion q) { return TRS(Vector3::zero, q, Vector3::one); }
Matrix4x4 Matrix4x4::Scale(Vector3 v) { return TRS(Vector3::zero, Quaternion::identity, v); }

Matrix4x4 Matrix4x4::Perspective(float fov, float aspect, float zNear, float zFar) {
  // Written as a negated range test so that a NaN fov is rejected too.
  if (!(fov > 0.0f && fov < 180.0f) || aspect == 0.0f || zNear == zFar) return identity;
  // Cotangent of half the angle: 90 degrees gives 1, and a narrower view gives a larger value and
  // so more magnification.
  const float f = 1.0f / std::tan(fov * Mathf::Deg2Rad * 0.5f);
  const float depth = zFar - zNear;
  Matrix4x4 r;
  r(0, 0) = f / aspect;
  r(1, 1) = f;
  // These two terms send zNear to -1 and zFar to +1 after the divide. With zNear = 1 and zFar = 3
  // they are 2 and -3: z = 1 gives -1 / 1 = -1, and z = 3 gives 3 / 3 = 1.
  r(2, 2) = (zFar + zNear) / depth;
  r(2, 3) = -2.0f * zFar * zNear / depth;
  // Copies view z into w. The cell at (3, 3) must stay at its initial 0 for that.
  r(3, 2) = 1.0f;
  return r;
}

Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float zNear, float zFar) {
  if (left == right || bottom == top || zNear == zFar) return identity;
  Matrix4x4 r;
  r(0, 0) = 2.0f / (right - left);
  r(1, 1) = 2.0f / (top - bottom);
  r(2, 2) = 2.0f / (zFar - zNear);
  // The offsets recentre the box after scaling. For left = 0 and right = 10 the scale is 0.2 and
  // the offset -1, so 0 maps to -1 and 10 to +1.
  r(0, 3) = -(right + left) / (right - left);
  r(1, 3) = -(top + bottom) / (top - bottom);
  r(2, 3) = -(zFar + zNear) / (zFar - zNear);
  r(3, 3) = 1.0f;
  return r;
}

Matrix4x4 Matrix4x4::LookAt(Vector3 eye, Vector3 target, Vector3 up) {
  return TRS(eye, Quaternion::LookRotation(target - eye, up), Vector3::one);
}

Matrix4x4 Matrix4x4::WorldToCamera(Vector3 position, Quaternion rotation) {
  // Inverse of a rigid transform: transposed rotation, rotated negative translation.
  const Quaternion inverse = Quaternion::Inverse(rotation.normalized());
  // Normalising first makes the inverse a pure rotation, so no scale slips into the view matrix. A
  // camera at (0, 0, -10) with identity rotation gets translation (0, 0, 10), which puts the world
  // origin 10 units ahead of it.
  return TRS(inverse * -position, inverse, Vector3::one);
}

Matrix4x4 Matrix4x4::ObliqueProjection(const Matrix4x4& projection, Vector4 clipPlane) {
  // Move the near plane onto the clip plane and let the far plane pass through the frustum
  // corner opposite it, which keeps depth precision as good as it can be.
  const Vector4 corner = projection.inverse() * Vector4(SignOrZero(clipPlane.x), SignOrZero(clipPlane.y), 1.0f, 1.0f);
  const float planeDotCorner = Vector4::Dot(clipPlane, corner);
  // Zero means no scale can make the plane work with this corner. A singular projection ends here
  // as well, because its zero inverse makes the corner zero.
  if (planeDotCorner == 0.0f) return projection;
  const Vector4 lastRow = projection.GetRow(3);
  // The factor makes the new row 2 dotted with the corner equal the corner's w, so the corner
  // lands at NDC z = +1. It also cancels the length of clipPlane, so a positive rescaling of the
  // plane changes nothing.
  const Vector4 scaled = clipPlane * (2.0f * Vector4::Dot(lastRow, corner) / planeDotCorner);
  Matrix4x4 r = projection;
  // The near plane is row 3 + row 2. Subtracting lastRow here leaves that sum equal to the scaled
  // clip plane.
  r.SetRow(2, scaled - lastRow);
  return r;
}

Matrix4x4 Matrix4x4::inverse() const {
  // Adjugate divided by determinant, worked in double to limit cancellation among the triple
  // products. The formulas suit column-major storage as they stand, since inverting a transpose
  // equals transposing the inverse.
  double a[16];
  for (int i = 0; i < 16; ++i) a[i] = m[i];
  double inv[16];
  // Each entry is a signed 3x3 cofactor already in its transposed place. For a uniform scale of 2,
  // inv[0] is 2 * 2 * 1 = 4 and the determinant 8, giving 0.5.
  inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
           a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
  inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
           a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
  inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
           a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
  inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
            a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
  inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
           a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
  inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
           a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
  inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
           a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
  inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
            a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
  inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] + a[13] * a[2] * a[7] -
           a[13] * a[3] * a[6];
  inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
           a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
  inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
            a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
  inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
            a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
  inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] - a[9] * a[2] * a[7] +
           a[9] * a[3] * a[6];
  inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] + a[8] * a[2] * a[7] -
           a[8] * a[3] * a[6];
  inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] - a[8] * a[1] * a[7] +
            a[8] * a[3] * a[5];
  inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] -
            a[8] * a[2] * a[5];
  // Reuses the cofactors: the first stored column times the matching entries of the adjugate's
  // first row.
  const double det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
  // The zero test is exact, so a nearly singular matrix still gets an inverse, with very large
  // entries. The second test catches NaN and infinity.
  if (det == 0.0 || !std::isfinite(det)) return zero;
  Matrix4x4 r;
  for (int i = 0; i < 16; ++i) r.m[i] = static_cast<float>(inv[i] / det);
  return r;
}

Matrix4x4 Matrix4x4::transpose() const {
  Matrix4x4 r;
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 4; ++col) r.m[row * 4 + col] = m[col * 4 + row];
  }
  return r;
}

float Matrix4x4::determinant() const {
  const Matrix4x4& t = *this;
  // Laplace expansion along the first row with 2x2 minors of the bottom rows.
  const double s0 = double(t(2, 0)) * t(3, 1) - double(t(2, 1)) * t(3, 0);
  // s0 to s5 cover the column pairs 01, 02, 03, 12, 13 and 23. Casting the first factor makes the
  // whole product double.
  const double s1 = double(t(2, 0)) * t(3, 2) - double(t(2, 2)) * t(3, 0);
  const double s2 = double(t(2, 0)) * t(3, 3) - double(t(2, 3)) * t(3, 0);
  const double s3 = double(t(2, 1)) * t(3, 2) - double(t(2, 2)) * t(3, 1);
  const double s4 = double(t(2, 1)) * t(3, 3) - double(t(2, 3)) * t(3, 1);
  const double s5 = double(t(2, 2)) * t(3, 3) - double(t(2, 3)) * t(3, 2);
  // c0 to c3 are the 3x3 minors that leave out column 0 to 3, built from row 1 and the pairs
  // above.
  const double c0 = t(1, 1) * s5 - t(1, 2) * s4 + t(1, 3) * s3;
  const double c1 = t(1, 0) * s5 - t(1, 2) * s2 + t(1, 3) * s1;
  const double c2 = t(1, 0) * s4 - t(1, 1) * s2 + t(1, 3) * s0;
  const double c3 = t(1, 0) * s3 - t(1, 1) * s1 + t(1, 2) * s0;
  return static_cast<float>(t(0, 0) * c0 - t(0, 1) * c1 + t(0, 2) * c2 - t(0, 3) * c3);
}

bool Matrix4x4::isIdentity() const {
  for (int i = 0; i < 16; ++i) {
    // Exact comparison: a matrix times its inverse may miss identity by rounding and give false.
    if (m[i] != identity.m[i]) return false;
  }
  return true;
}

Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
  const Vector4 r = *this * Vector4(p, 1.0f);
  if (r.w == 0.0f) return r.xyz();
  return r.xyz() / r.w;
}

Vector3 Matrix4x4::MultiplyPoint3x4(Vector3 p) const {
  // Agrees with MultiplyPoint for TRS matrices, whose bottom row is (0, 0, 0, 1). For a
  // perspective matrix it returns the undivided values.
  return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
          m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

Vector3 Matrix4x4::MultiplyVector(Vector3 v) const {
  // Leaving out m[12] to m[14] drops the translation; scale still changes the length.
  return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
          m[2] * v.x + m[6] * v.y + m[10] * v.z};
}

// LookRotation normalises both columns, so positive scale drops out.
Quaternion Matrix4x4::rotation() const { return Quaternion::LookRotation(GetColumn(2).xyz(), GetColumn(1).xyz()); }

Vector3 Matrix4x4::lossyScale() const {
  const Vector3 c0 = GetColumn(0).xyz(), c1 = GetColumn(1).xyz(), c2 = GetColumn(2).xyz();
  // Column lengths cannot show a sign, but a negative triple product reveals a mirrored basis. A y
  // scale of -1 is reported as (-1, 1, 1), and rotation() then holds a half turn about z that
  // makes up the difference.
  const float mirror = Vector3::Dot(Vector3::Cross(c0, c1), c2) < 0.0f ? -1.0f : 1.0f;
  return {c0.magnitude() * mirror, c1.magnitude(), c2.magnitude()};
}

Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) {
  Matrix4x4 r;
  for (int col = 0; col < 4; ++col) {
    for (int row = 0; row < 4; ++row) {
      float sum = 0.0f;
      // Row of a times column of b. Writing to a separate r keeps the operands intact, so m = m *
      // n works.
      for (int k = 0; k < 4; ++k) sum += a.m[k * 4 + row] * b.m[col * 4 + k];
      r.m[col * 4 + row] = sum;
    }
  }
  return r;
}

Vector4 operator*(const Matrix4x4& a, Vector4 v) {
  const float* m = a.m;
  return {m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12] * v.w, m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13] * v.w,
          m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14] * v.w, m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15] * v.w};
}

std::string ToString(const Matrix4x4& m) {
  std::string out;
  for (int row = 0; row < 4; ++row) {
    // Goes through GetRow because storage runs down the columns.
    const Vector4 r = m.GetRow(row);
    const float values[] = {r.x, r.y, r.z, r.w};
    if (row > 0) out += "\n";
    out += math_format::Tuple(values, 4, 5);
  }
  return out;
}
std::ostream& operator<<(std::ostream& os, const Matrix4x4& m) { return os << ToString(m); }

}  // namespace vel
