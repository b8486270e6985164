#pragma once

#include <iosfwd>
#include <stdexcept>
#include <string>

#include "platform/math/quaternion.h"
#include "platform/math/vector3.h"
#include "platform/math/vector4.h"

namespace vel {

// 4x4 matrix, column-major: element (row, col) is m[col * 4 + row]; vectors are columns and
// M * v transforms them, so A * B applies B first.
//
// Camera conventions: view space is the camera's own left-handed frame (x right, y up, +z the
// viewing direction), i.e. the inverse of the camera's world matrix; see WorldToCamera. The
// projections produce OpenGL clip space: x, y, z in [-w, w] with the near plane at NDC z = -1 and
// the far plane at +1, and w_clip = view z. No axis flip is needed because NDC is left-handed too.
struct Matrix4x4 {
  float m[16] = {};

  static const Matrix4x4 identity;
  static const Matrix4x4 zero;

  static constexpr Matrix4x4 FromColumns(Vector4 c0, Vector4 c1, Vector4 c2, Vector4 c3) {
    return {{c0.x, c0.y, c0.z, c0.w, c1.x, c1.y, c1.z, c1.w, c2.x, c2.y, c2.z, c2.w, c3.x, c3.y, c3.z, c3.w}};
  }

  // Index checked; throws std::out_of_range outside 0..3.
  float& operator()(int row, int col) {
    if (row < 0 || row > 3 || col < 0 || col > 3) {
      throw std::out_of_range("Matrix4x4 index out of range");
    }
    return m[col * 4 + row];
  }
  float operator()(int row, int col) const { return const_cast<Matrix4x4&>(*this)(row, col); }
  Vector4 GetColumn(int i) const;
  Vector4 GetRow(int i) const;
  void SetColumn(int i, Vector4 v);
  void SetRow(int i, Vector4 v);

  // Translation * rotation * scale: scales first, then rotates, then moves.
  static Matrix4x4 TRS(Vector3 position, Quaternion rotation, Vector3 scale);
  static Matrix4x4 Translate(Vector3 v);
  static Matrix4x4 Rotate(Quaternion q);
  static Matrix4x4 Scale(Vector3 v);
  // Vertical field of view in degrees. Degenerate input (fov outside (0, 180), zero aspect,
  // near == far) gives identity.
  static Matrix4x4 Perspective(float fov, float aspect, float zNear, float zFar);
  // Degenerate input (zero width, height or depth) gives identity.
  static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
  // The world matrix of an object at `eye` facing `target` (forward = target - eye), not a view
  // matrix: for a camera, the view matrix is its inverse (WorldToCamera).
  static Matrix4x4 LookAt(Vector3 eye, Vector3 target, Vector3 up);
  // View matrix of a camera at position with rotation (inverse of an unscaled TRS).
  static Matrix4x4 WorldToCamera(Vector3 position, Quaternion rotation);
  // The projection with its near plane replaced by clipPlane, given in view space as
  // (normal, distance) with the visible side positive. Points on the plane map to NDC z = -1;
  // the far plane stays where the projection put it.
  static Matrix4x4 ObliqueProjection(const Matrix4x4& projection, Vector4 clipPlane);

  // Zero matrix when singular.
  Matrix4x4 inverse() const;
  Matrix4x4 transpose() const;
  float determinant() const;
  bool isIdentity() const;

  // Full transform with the perspective divide (skipped when w is 0).
  Vector3 MultiplyPoint(Vector3 p) const;
  // Affine transform of a point: ignores the bottom row.
  Vector3 MultiplyPoint3x4(Vector3 p) const;
  // Direction: upper 3x3 only.
  Vector3 MultiplyVector(Vector3 v) const;

  // For TRS matrices: the rotation (from the z and y columns) and the scale (column lengths; x
  // negative when the matrix mirrors), so TRS(p, rotation(), lossyScale()) rebuilds it.
  Quaternion rotation() const;
  Vector3 lossyScale() const;
  Vector3 position() const { return {m[12], m[13], m[14]}; }
};

inline constexpr Matrix4x4 Matrix4x4::identity{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
inline constexpr Matrix4x4 Matrix4x4::zero{};

Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b);
Vector4 operator*(const Matrix4x4& a, Vector4 v);

// Four rows "(a, b, c, d)" separated by newlines, five decimals.
std::string ToString(const Matrix4x4& m);
std::ostream& operator<<(std::ostream& os, const Matrix4x4& m);

}  // namespace vel
