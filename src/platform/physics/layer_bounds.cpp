#include "platform/physics/layer_bounds.h"

#include "platform/core/game_object.h"
#include "platform/physics/bullet_bridge.h"

namespace vel {

namespace {

// Beyond the shapes' own collision margins: room for the round-off of the ray and sweep tests.
constexpr float kSlack = 0.05f;

}  // namespace

std::vector<Bounds> LayerBounds(const PhysicsWorld& world, int layer) {
  PhysicsWorld::Impl& w = world.impl();
  // The queries bring new registrations in before they test; so do the boxes.
  if (w.structureDirty) w.Sync(false);
  std::vector<Bounds> out;
  for (const Collider* c : w.colliders) {
    // A hit reports its object's current layer, so that is the one compared.
    if (c->gameObject().layer() != layer) continue;
    Bounds b;
    if (const btCollisionShape* shape = c->state().shape.get()) {
      btVector3 lo, hi;
      shape->getAabb(ShapeWorldTransform(*c), lo, hi);
      b.SetMinMax(FromBt(lo), FromBt(hi));
    } else {
      b = c->bounds();
    }
    b.Expand(2 * kSlack);
    out.push_back(b);
  }
  return out;
}

bool AnyBoxOverColumn(const std::vector<Bounds>& boxes, float x, float z) {
  for (const Bounds& b : boxes) {
    const Vector3 lo = b.min(), hi = b.max();
    if (x >= lo.x && x <= hi.x && z >= lo.z && z <= hi.z) return true;
  }
  return false;
}

}  // namespace vel
