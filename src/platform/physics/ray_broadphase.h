#pragma once
// Internal to src/platform/physics (included through bullet_bridge.h only).

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

namespace vel {

// Bullet's tree broadphase, whose ray walk can be told to pass over the tree of moving proxies.
// Bullet walks the moving tree and then the resting one, and asks the ray's callback about every
// proxy whose box the ray crosses; on a world of walking creatures the moving tree is the big one,
// and a ground ray wants nothing in it. When the caller knows that nothing in the moving tree can
// be accepted, only the resting tree is walked, exactly as Bullet walks it: the same proxies reach
// the callback in the same order, so the same hit wins even between hits at the same distance.
class RayBroadphase final : public btDbvtBroadphase {
public:
  void rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& rayCallback,
               const btVector3& aabbMin = btVector3(0, 0, 0), const btVector3& aabbMax = btVector3(0, 0, 0)) override;

  // Whether a proxy sits in the moving tree (a new proxy, or one whose box changed lately).
  static bool Moving(const btBroadphaseProxy* proxy);

  // For the rays cast while it lives, the moving tree is passed over.
  class RestingOnly {
  public:
    explicit RestingOnly(RayBroadphase& b) : b_(b) { b_.restingOnly_ = true; }
    ~RestingOnly() { b_.restingOnly_ = false; }
    RestingOnly(const RestingOnly&) = delete;
    RestingOnly& operator=(const RestingOnly&) = delete;

  private:
    RayBroadphase& b_;
  };

private:
  bool restingOnly_ = false;
  btAlignedObjectArray<const btDbvtNode*> stack_;
};

}  // namespace vel
