#pragma once

#include <vector>

#include "platform/math/bounds.h"

namespace vel {

class PhysicsWorld;

// World-space boxes around the colliders whose object is on `layer` (none outside 0-31), with the shapes
// where the queries see them right now (last step or SyncTransforms; registrations at once).
// A query can only hit such a collider inside its box, so the boxes tell callers which
// queries cannot reach the layer at all. The boxes are a little generous, never short.
std::vector<Bounds> LayerBounds(const PhysicsWorld& world, int layer);

// Whether the vertical line through (x, z) passes through any of the boxes (faces count).
bool AnyBoxOverColumn(const std::vector<Bounds>& boxes, float x, float z);

}  // namespace vel
