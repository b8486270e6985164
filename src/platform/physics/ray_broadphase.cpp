#include "platform/physics/ray_broadphase.h"

namespace vel {

namespace {

// Hands each leaf the ray reaches to the ray's callback, as Bullet's own walk does.
struct LeafToCallback final : btDbvt::ICollide {
  explicit LeafToCallback(btBroadphaseRayCallback& c) : callback(c) {}
  void Process(const btDbvtNode* leaf) override { callback.process(static_cast<btBroadphaseProxy*>(leaf->data)); }
  btBroadphaseRayCallback& callback;
};

}  // namespace

bool RayBroadphase::Moving(const btBroadphaseProxy* proxy) {
  return !proxy || static_cast<const btDbvtProxy*>(proxy)->stage != STAGECOUNT;
}

void RayBroadphase::rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& rayCallback,
                            const btVector3& aabbMin, const btVector3& aabbMax) {
  if (!restingOnly_) {
    btDbvtBroadphase::rayTest(rayFrom, rayTo, rayCallback, aabbMin, aabbMax);
    return;
  }
  LeafToCallback leaves(rayCallback);
  m_sets[1].rayTestInternal(m_sets[1].m_root, rayFrom, rayTo, rayCallback.m_rayDirectionInverse, rayCallback.m_signs,
                            rayCallback.m_lambda_max, aabbMin, aabbMax, stack_, leaves);
}

}  // namespace vel
