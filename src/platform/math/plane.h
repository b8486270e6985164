#pragma once

#include <array>

#include "platform/math/bounds.h"
#include "platform/math/matrix4x4.h"
#include "platform/math/ray.h"
#include "platform/math/vector3.h"

namespace vel {

// Points p with Dot(normal, p) + distance == 0. The normal is unit length (zero for a degenerate
// plane) and its side is the positive one.
struct Plane {
  Vector3 normal;
  float distance = 0.0f;

  Plane() = default;
  Plane(Vector3 inNormal, Vector3 inPoint) : normal(inNormal.normalized()), distance(-Vector3::Dot(normal, inPoint)) {}
  // The normal is normalised; d is kept as given.
  Plane(Vector3 inNormal, float d) : normal(inNormal.normalized()), distance(d) {}
  // Through three points; the normal follows Cross(b - a, c - a).
  Plane(Vector3 a, Vector3 b, Vector3 c)
      : normal(Vector3::Cross(b - a, c - a).normalized()), distance(-Vector3::Dot(normal, a)) {}

  // Signed: positive on the normal's side.
  constexpr float GetDistanceToPoint(Vector3 p) const { return Vector3::Dot(normal, p) + distance; }
  constexpr bool GetSide(Vector3 p) const { return GetDistanceToPoint(p) > 0.0f; }
  constexpr bool SameSide(Vector3 a, Vector3 b) const { return GetSide(a) == GetSide(b); }
  constexpr Vector3 ClosestPointOnPlane(Vector3 p) const { return p - normal * GetDistanceToPoint(p); }
  constexpr Plane flipped() const { return Plane(-normal, -distance, 0); }
  void Flip() { *this = flipped(); }
  // Where the ray meets the plane. True for a hit in front of the origin; `enter` is then the
  // distance along the ray. A ray parallel to the plane gives false with enter 0; a plane behind
  // gives false with a negative enter.
  bool Raycast(const Ray& ray, float& enter) const;
  // (normal, distance), as a camera clip plane or a shader constant wants it.
  constexpr Vector4 ToVector4() const { return {normal, distance}; }

private:
  // Takes the normal as given (already unit length).
  constexpr Plane(Vector3 unitNormal, float d, int) : normal(unitNormal), distance(d) {}
};

// The six planes of the view frustum of a view-projection matrix (OpenGL clip space, as built by
// Matrix4x4::Perspective/Ortho), normals pointing inward, in the order left, right, bottom, top,
// near, far.
std::array<Plane, 6> CalculateFrustumPlanes(const Matrix4x4& viewProjection);
// False only when the box lies wholly outside one of the planes; may say true for a box near a
// frustum corner that is in fact outside (the usual conservative test for culling).
bool TestPlanesAABB(const std::array<Plane, 6>& planes, const Bounds& bounds);

namespace GeometryUtility {
using vel::CalculateFrustumPlanes;
using vel::TestPlanesAABB;
}  // namespace GeometryUtility

}  // namespace vel
