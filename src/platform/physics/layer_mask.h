#pragma once

namespace vel {

// Physics layers are the object layers 0-31; a layer mask has bit n set for layer n.
namespace LayerMask {

inline constexpr int AllLayers = ~0;
// Objects on this layer are skipped by queries that use the default mask.
inline constexpr int IgnoreRaycastLayer = 2;
inline constexpr int DefaultRaycastLayers = ~(1 << IgnoreRaycastLayer);

// Mask with the one bit of `layer` (taken mod 32).
inline constexpr int Bit(int layer) { return static_cast<int>(1u << (static_cast<unsigned>(layer) & 31u)); }
inline constexpr bool Contains(int mask, int layer) {
  return (static_cast<unsigned>(mask) >> (static_cast<unsigned>(layer) & 31u)) & 1u;
}

}  // namespace LayerMask
}  // namespace vel
