#include "platform/math/random.h"

namespace vel {
namespace {

constexpr std::uint64_t kMultiplier = 6364136223846793005ULL;
constexpr std::uint64_t kStream = 0x5eedu;
// Rejection sampling accepts at least 30% of tries; after this many the odds of still missing
// are below 1e-9 and a neutral value is returned instead of looping on.
constexpr int kMaxTries = 64;

}  // namespace

void Random::Seed(std::uint32_t seed) { Seed(static_cast<std::uint64_t>(seed), kStream); }

void Random::Seed(std::uint64_t initState, std::uint64_t stream) {
  state_ = 0;
  increment_ = (stream << 1u) | 1u;
  NextUInt();
  state_ += initState;
  NextUInt();
}

std::uint32_t Random::NextUInt() {
  const std::uint64_t old = state_;
  state_ = old * kMultiplier + increment_;
  const auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
  const auto rot = static_cast<std::uint32_t>(old >> 59u);
  return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

int Random::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  const auto span =
      static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - static_cast<std::int64_t>(minInclusive));
  // High 64 bits of a 64-bit draw times the span: bias at most span / 2^64.
  const std::uint64_t hi = NextUInt();
  const std::uint64_t lo = NextUInt();
  const std::uint64_t offset = (hi * span + ((lo * span) >> 32u)) >> 32u;
  return static_cast<int>(static_cast<std::int64_t>(minInclusive) + static_cast<std::int64_t>(offset));
}

float Random::value() { return static_cast<float>(NextUInt() >> 8u) / 16777215.0f; }

float Random::Range(float minInclusive, float maxInclusive) {
  const float t = value();
  // Convex blend: exactly the bounds at t = 0 and t = 1.
  const float r = minInclusive * (1.0f - t) + maxInclusive * t;
  const float lo = Mathf::Min(minInclusive, maxInclusive);
  const float hi = Mathf::Max(minInclusive, maxInclusive);
  return Mathf::Clamp(r, lo, hi);
}

Vector2 Random::insideUnitCircle() {
  for (int i = 0; i < kMaxTries; ++i) {
    const Vector2 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
    if (p.sqrMagnitude() <= 1.0f) return p;
  }
  return Vector2::zero;
}

Vector3 Random::insideUnitSphere() {
  for (int i = 0; i < kMaxTries; ++i) {
    const Vector3 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
    if (p.sqrMagnitude() <= 1.0f) return p;
  }
  return Vector3::zero;
}

Vector3 Random::onUnitSphere() {
  for (int i = 0; i < kMaxTries; ++i) {
    const Vector3 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
    const float sqr = p.sqrMagnitude();
    if (sqr <= 1.0f && sqr > 1E-6f) return p / std::sqrt(sqr);
  }
  return Vector3::forward;
}

Quaternion Random::rotation() {
  // A uniform point in the 4D ball, pushed out to the sphere, is a uniform rotation.
  for (int i = 0; i < kMaxTries; ++i) {
    const Quaternion q{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
    const float sqr = Quaternion::Dot(q, q);
    if (sqr <= 1.0f && sqr > 1E-6f) {
      const float n = std::sqrt(sqr);
      return {q.x / n, q.y / n, q.z / n, q.w / n};
    }
  }
  return Quaternion::identity;
}

}  // namespace vel
