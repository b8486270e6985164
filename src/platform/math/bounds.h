#pragma once

#include "platform/math/ray.h"
#include "platform/math/vector3.h"

namespace vel {

// Axis-aligned box as centre and half-size.
struct Bounds {
  Vector3 center;
  Vector3 extents;

  constexpr Bounds() = default;
  constexpr Bounds(Vector3 center_, Vector3 size) : center(center_), extents(size * 0.5f) {}

  constexpr Vector3 size() const { return extents * 2.0f; }
  constexpr Vector3 min() const { return center - extents; }
  constexpr Vector3 max() const { return center + extents; }
  void SetSize(Vector3 size) { extents = size * 0.5f; }
  void SetMinMax(Vector3 min, Vector3 max) {
    extents = (max - min) * 0.5f;
    center = min + extents;
  }

  void Encapsulate(Vector3 point) { SetMinMax(Vector3::Min(min(), point), Vector3::Max(max(), point)); }
  void Encapsulate(const Bounds& b) {
    Encapsulate(b.min());
    Encapsulate(b.max());
  }
  // Grows the size (not the extents) by amount on every axis.
  void Expand(float amount) { extents += Vector3::one * (amount * 0.5f); }
  void Expand(Vector3 amount) { extents += amount * 0.5f; }

  // Faces count as inside.
  bool Contains(Vector3 p) const;
  bool Intersects(const Bounds& b) const;
  // The point of the box nearest to p (p itself when inside).
  Vector3 ClosestPoint(Vector3 p) const;
  float SqrDistance(Vector3 p) const { return (p - ClosestPoint(p)).sqrMagnitude(); }
  // Whether the ray from origin along direction meets the box. On a hit *distance (if given)
  // becomes the distance along the unit direction to the entry point, 0 when the origin is
  // inside. A zero direction hits only from inside.
  bool IntersectRay(Vector3 origin, Vector3 direction, float* distance = nullptr) const;
  bool IntersectRay(const Ray& ray, float* distance = nullptr) const {
    return IntersectRay(ray.origin, ray.direction, distance);
  }

  friend constexpr bool operator==(const Bounds& a, const Bounds& b) {
    return a.center == b.center && a.extents == b.extents;
  }
};

}  // namespace vel
