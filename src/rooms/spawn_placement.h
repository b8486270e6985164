#pragma once
// Placement and bookkeeping shared by the AI spawners: points scattered in a circle, the
// ground height below a point, whether a spawned object is still a live creature, and the
// numbered names the spawners give their creatures.

#include <optional>
#include <string>

#include "platform/core/object.h"
#include "platform/math/vector3.h"

namespace vel {

class Creature;
class Engine;
class GameObject;
class Random;

// A uniformly random point inside the horizontal circle of `radius` around `centre`, at the
// centre's height.
Vector3 RandomPointInCircle(Random& random, const Vector3& centre, float radius);

// The height of the first hit of a ray cast straight down at (x, z) from `fromY`, `length`
// long, against `layerMask`; none when it hits nothing.
std::optional<float> GroundHeightBelow(const Engine& engine, float x, float z, float fromY, float length,
                                       int layerMask);

// The creature of a spawned object when the object still exists, carries one and it is not dead.
Creature* LiveCreature(const Ref<GameObject>& spawned);

// `base` + `separator` + a whole number from 1000 to 9998 ("RexLP_AI_4821").
std::string NumberedName(Random& random, const std::string& base, const std::string& separator);

}  // namespace vel
