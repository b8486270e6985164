#include "platform/physics/ray_broadphase.h"

#include <array>

namespace vel {

namespace {

// The ray test Bullet's tree walk makes at each node (btDbvt::rayTestInternal).
bool Crosses(const btDbvtNode& node, const btVector3& rayFrom, const btBroadphaseRayCallback& ray,
             const btVector3& aabbMin, const btVector3& aabbMax) {
  btVector3 bounds[2] = {node.volume.Mins() - aabbMax, node.volume.Maxs() - aabbMin};
  btScalar tmin = 1.f, lambdaMin = 0.f;
  unsigned int signs[3] = {ray.m_signs[0], ray.m_signs[1], ray.m_signs[2]};
  return btRayAabb2(rayFrom, ray.m_rayDirectionInverse, signs, bounds, tmin, lambdaMin, ray.m_lambda_max);
}

int Depth(const btDbvtNode* n) {
  int d = 0;
  for (; n->parent; n = n->parent) ++d;
  return d;
}

// Whether the walk reaches leaf `a` before leaf `b`: it takes a node's second child first.
bool WalkedBefore(const btDbvtNode* a, const btDbvtNode* b) {
  int da = Depth(a), db = Depth(b);
  for (; da > db; --da) a = a->parent;
  for (; db > da; --db) b = b->parent;
  if (a == b) return false;  // one leaf is the other (a leaf has no leaf below it)
  while (a->parent != b->parent) {
    a = a->parent;
    b = b->parent;
  }
  return a == a->parent->childs[1];
}

}  // namespace

bool RayBroadphase::AllTargetsRest() const {
  if (targets_->size() > kMaxTargets) return false;
  for (const btCollisionObject* o : *targets_) {
    const auto* proxy = static_cast<const btDbvtProxy*>(o->getBroadphaseHandle());
    if (!proxy || proxy->stage != STAGECOUNT) return false;
  }
  return true;
}

void RayBroadphase::rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& rayCallback,
                            const btVector3& aabbMin, const btVector3& aabbMax) {
  if (!targets_ || !AllTargetsRest()) {
    btDbvtBroadphase::rayTest(rayFrom, rayTo, rayCallback, aabbMin, aabbMax);
    return;
  }
  std::array<const btDbvtNode*, kMaxTargets> reached;
  size_t count = 0;
  for (const btCollisionObject* o : *targets_) {
    const btDbvtNode* leaf = static_cast<const btDbvtProxy*>(o->getBroadphaseHandle())->leaf;
    bool walked = true;
    for (const btDbvtNode* n = leaf; n && walked; n = n->parent)
      walked = Crosses(*n, rayFrom, rayCallback, aabbMin, aabbMax);
    if (!walked) continue;
    // Into walk order (rarely more than one is reached).
    size_t at = count++;
    for (; at > 0 && WalkedBefore(leaf, reached[at - 1]); --at) reached[at] = reached[at - 1];
    reached[at] = leaf;
  }
  for (size_t i = 0; i < count; ++i) rayCallback.process(static_cast<btBroadphaseProxy*>(reached[i]->data));
}

}  // namespace vel
