#pragma once

#include <cstdint>

#include "platform/math/quaternion.h"
#include "platform/math/vector2.h"
#include "platform/math/vector3.h"

namespace vel {

// Small deterministic generator (PCG32). The same seed gives the same sequence on every machine
// and build: only integer arithmetic and correctly rounded float operations (+, -, *, /, sqrt) go
// into any result. Not for secrets.
class Random {
public:
  explicit Random(std::uint32_t seed = 0x5eed) { Seed(seed); }

  void Seed(std::uint32_t seed);
  // Full PCG32 seeding: start state and stream selector (as in the reference generator).
  void Seed(std::uint64_t initState, std::uint64_t stream);

  // The next raw 32 bits.
  std::uint32_t NextUInt();

  // minInclusive <= n < maxExclusive; minInclusive when the range is empty.
  int Range(int minInclusive, int maxExclusive);
  // A value between the bounds with both ends reachable; the bounds may come in either order.
  float Range(float minInclusive, float maxInclusive);
  int RangeInt(int minInclusive, int maxExclusive) { return Range(minInclusive, maxExclusive); }
  float RangeFloat(float minInclusive, float maxInclusive) { return Range(minInclusive, maxInclusive); }

  // [0, 1], both ends included (24-bit steps).
  float value();
  Vector3 insideUnitSphere();
  Vector2 insideUnitCircle();
  Vector3 onUnitSphere();
  // Uniformly distributed rotation.
  Quaternion rotation();

private:
  std::uint64_t state_ = 0;
  std::uint64_t increment_ = 0;
};

}  // namespace vel
