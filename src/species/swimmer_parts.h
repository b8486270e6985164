#pragma once
// Pieces every swimmer group shares: the swimming sound requested at every frame, the body
// pitch and bank on the root, and the spine and tail bends.

#include "platform/math/mathf.h"
#include "species/species_table.h"

namespace vel::swimmer {

inline constexpr Cue kSwimEveryFrame{"Swim", kEveryFrame};

// The swim constants: axis bone, the pushes for "Move" -1, 1, ±10 and other values, air drag.
inline SwimConstants Swim(std::string_view axis, float back, float forward, float side, float fast, float airDrag) {
  SwimConstants k;
  k.axisBone = axis;
  k.back = back;
  k.forward = forward;
  k.side = side;
  k.fast = fast;
  k.airDrag = airDrag;
  return k;
}

// Root: the body pitch (never beyond 90 degrees either way) and the bank, `bank` × roll.
template <int bank>
Vector3 RootTilt(const BendInput& b) {
  return {Mathf::Clamp(-b.pitch, -90.0f, 90.0f), bank * b.roll, 0};
}
inline BendStep RootBend(int bank) {
  switch (bank) {
    case 2: return {{"Root"}, BendStep::Turn::Euler, RootTilt<2>};
    case 3: return {{"Root"}, BendStep::Turn::Euler, RootTilt<3>};
    case 6: return {{"Root"}, BendStep::Turn::Euler, RootTilt<6>};
    default: return {{"Root"}, BendStep::Turn::Euler, RootTilt<0>};
  }
}
inline BendStep FrontBend(std::vector<std::string_view> bones) {
  return {std::move(bones), BendStep::Turn::Euler, [](const BendInput& b) { return Vector3(b.spineY, 0, b.spineX); }};
}
inline BendStep TailBend(std::vector<std::string_view> bones) {
  return {std::move(bones), BendStep::Turn::Euler, [](const BendInput& b) { return Vector3(-b.spineY, 0, -b.spineX); }};
}
inline Vector3 JawDown(const BendInput& b) { return {-b.lastHit, 0, 0}; }
inline Vector3 JawSide(const BendInput& b) { return {0, b.lastHit, 0}; }

}  // namespace vel::swimmer
