#pragma once
// Internal to src/platform/physics (included through bullet_bridge.h only).

#include <cstddef>
#include <vector>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btCollisionObject.h>

namespace vel {

// Bullet's tree broadphase, whose ray walk can be told which few objects the ray can accept at
// all. Bullet walks the tree of moving proxies and then the resting one and asks the ray's
// callback about every proxy whose box the ray crosses; on a world of walking creatures that is
// most of a ground ray's cost, and a ground ray accepts only the terrain and a few static
// colliders, which rest. When every object the ray can accept rests, only those are handed to
// the callback: each one exactly when Bullet's walk would reach it (the ray crosses the box of
// every node from the resting tree's root down to its leaf) and in the order that walk reaches
// them, so the same hit wins even between hits at the same distance. The callback turns every
// other proxy away without side effects, so passing over them changes nothing.
class RayBroadphase final : public btDbvtBroadphase {
public:
  // Most objects a ray can name as all it can accept.
  static constexpr size_t kMaxTargets = 8;

  void rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& rayCallback,
               const btVector3& aabbMin = btVector3(0, 0, 0), const btVector3& aabbMax = btVector3(0, 0, 0)) override;

  // For the rays cast while it lives, `targets` (at most kMaxTargets) are all the ray can accept.
  class OnlyTargets {
  public:
    OnlyTargets(RayBroadphase& b, const std::vector<const btCollisionObject*>& targets) : b_(b) {
      b_.targets_ = &targets;
    }
    ~OnlyTargets() { b_.targets_ = nullptr; }
    OnlyTargets(const OnlyTargets&) = delete;
    OnlyTargets& operator=(const OnlyTargets&) = delete;

  private:
    RayBroadphase& b_;
  };

private:
  bool AllTargetsRest() const;

  const std::vector<const btCollisionObject*>* targets_ = nullptr;
};

}  // namespace vel
