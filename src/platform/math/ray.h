#pragma once

#include "platform/math/vector3.h"

namespace vel {

// Half-line from origin along a unit direction (normalised on construction; zero stays zero).
struct Ray {
  Vector3 origin;
  Vector3 direction;

  Ray() = default;
  Ray(Vector3 origin_, Vector3 direction_) : origin(origin_), direction(direction_.normalized()) {}

  constexpr Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace vel
