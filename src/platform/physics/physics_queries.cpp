// Ray, sweep and overlap queries of the physics world.
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "platform/core/engine.h"
#include "platform/physics/bullet_bridge.h"

namespace vel {

namespace {

// Longest query path; "infinite" distances are cut here.
constexpr float kMaxQueryDistance = 100000.0f;

// A body's Bullet object carries the layers of all its solid colliders merged into one bit set, so
// the object test can only say that some child might match. The Collider overload makes the final
// choice once the child is known. With solids on layers 3 and 5 the bits are 8 | 32 = 40: a mask
// of 8 lets the object through, and a hit on the layer 5 child is then refused.
struct QueryFilter {
  int mask;
  bool triggers;

  // Object-level test before any shape work.
  bool Wants(const btCollisionObject* o) const {
    switch (KindOf(o)) {
      case ObjectKind::Static: {
        const ColliderState& st = static_cast<const Collider*>(o->getUserPointer())->state();
        return LayerMask::Contains(mask, st.layer) && (triggers || !st.trigger);
      }
      // No trigger test is needed here: RebuildBody puts a body's trigger colliders in a separate
      // object with its own bits.
      case ObjectKind::Body: return (static_cast<const Rigidbody*>(o->getUserPointer())->state().layerBits & mask) != 0;
      case ObjectKind::BodyTriggers:
        return triggers && (static_cast<const Rigidbody*>(o->getUserPointer())->state().triggerLayerBits & mask) != 0;
      // Objects of no known kind are refused, so such an object can never be resolved to a
      // collider by a query.
      default: return false;
    }
  }
  // The collider may be null when a hit could not be traced to one; such a hit is refused.
  bool Wants(const Collider* c) const {
    return c && LayerMask::Contains(mask, c->state().layer) && (triggers || !c->state().trigger);
  }
  // The broadphase test of a callback's needsCollision.
  bool WantsProxy(const btBroadphaseProxy* proxy) const {
    return Wants(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }
};

// The objects a ray with this filter can accept, when there are few enough for the broadphase
// to take them one by one (RayBroadphase); found once per change of the world's objects or their
// layers. A ground ray's are the terrain and a few static colliders.
const std::vector<const btCollisionObject*>* RayTargetsOf(PhysicsWorld::Impl& w, const QueryFilter& filter) {
  // An epoch of 0 marks a slot that holds no filter yet, so its mask and trigger fields are not
  // compared.
  PhysicsWorld::Impl::RayTargets* targets = nullptr;
  for (PhysicsWorld::Impl::RayTargets& t : w.rayTargets)
    if (t.epoch != 0 && t.mask == filter.mask && t.triggers == filter.triggers) targets = &t;
  // A new filter takes the slots in turn. With two slots, a third distinct filter overwrites the
  // first one's list. The epoch goes to 0 so that the slot counts as empty until it is filled.
  if (!targets) {
    targets = &w.rayTargets[w.nextRayTargets];
    w.nextRayTargets = (w.nextRayTargets + 1) % w.rayTargets.size();
    targets->epoch = 0;
  }
  // The list holds raw pointers, so it must not outlive a removal. Adding or removing an object
  // moves queryEpoch on, and so does a change of layer or trigger flag; a list from an older epoch
  // is built again here.
  if (targets->epoch != w.queryEpoch) {
    targets->mask = filter.mask;
    targets->triggers = filter.triggers;
    targets->epoch = w.queryEpoch;
    targets->many = false;
    targets->objects.clear();
    // The limit is checked before the push, so a list of exactly kMaxTargets is still good and
    // only one more wanted object sets `many`. If the limit were 4, the fourth object would be
    // stored and the fifth would end the collecting.
    auto consider = [&](const btCollisionObject* o) {
      if (targets->many || !filter.Wants(o)) return;
      targets->many = targets->objects.size() == RayBroadphase::kMaxTargets;
      if (!targets->many) targets->objects.push_back(o);
    };
    // A collider owned by a body has no static object in the world (DetachCollider took it out),
    // so it is counted once, through its body below. A body can add two entries, one for its
    // solids and one for its triggers.
    for (const Collider* c : w.colliders)
      if (c->state().objectInWorld) consider(c->state().object.get());
    for (const Rigidbody* b : w.bodies) {
      if (b->state().bodyInWorld) consider(b->state().body.get());
      if (b->state().triggersInWorld) consider(b->state().triggerObject.get());
    }
  }
  // Null means too many targets, not none: an empty list is returned as a list. The pointer leads
  // into the slot, so it holds only until a later call refills that slot.
  return targets->many ? nullptr : &targets->objects;
}

// Casts the ray, telling the broadphase what it can accept when that is a short list.
void CastRay(PhysicsWorld::Impl& w, const QueryFilter& filter, const btVector3& from, const btVector3& to,
             btCollisionWorld::RayResultCallback& cb) {
  // The restriction object is scoped to this branch, so it exists for this one rayTest and is gone
  // before another query runs.
  if (const std::vector<const btCollisionObject*>* targets = RayTargetsOf(w, filter)) {
    RayBroadphase::OnlyTargets only(w.broadphase, *targets);
    w.world.rayTest(from, to, cb);
  } else {
    w.world.rayTest(from, to, cb);
  }
}

// A hit as Bullet gave it. The fraction runs from 0 at the query's start to 1 at its end, and the
// normal may still be replaced or turned round before the caller sees it. The collider is not
// null, because Accept refuses a null one.
struct RawHit {
  Collider* collider;
  float fraction;
  Vector3 point;
  Vector3 normal;
};

// The collider a ray or sweep result reached, when the filter wants it, with the hit normal in
// world space.
struct AcceptedHit {
  Collider* collider;
  Vector3 normal;
};

// For a compound, Bullet passes the child's index in the triangle index, which is what lets
// ResolveCollider pick one collider out of a body. Without shape info the index is -1. The wanted
// test comes before the normal is worked out, so refused hits cost no rotation.
std::optional<AcceptedHit> Accept(const QueryFilter& filter, const btCollisionObject* object,
                                  const btCollisionWorld::LocalShapeInfo* shapeInfo, const btVector3& normal,
                                  bool normalInWorldSpace) {
  const int index = shapeInfo ? shapeInfo->m_triangleIndex : -1;
  Collider* c = ResolveCollider(object, index);
  if (!filter.Wants(c)) return std::nullopt;
  const btVector3 n = normalInWorldSpace ? normal : object->getWorldTransform().getBasis() * normal;
  return AcceptedHit{c, FromBt(n.normalized())};
}

// Gathers hits without ever shortening the ray; Finish sorts them and drops duplicates later.
class RayHits final : public btCollisionWorld::RayResultCallback {
public:
  RayHits(QueryFilter f, const btVector3& from, const btVector3& to) : filter_(f), from_(from), to_(to) {
    // Triangles hit from behind are skipped, so a ray that starts inside a mesh can leave it
    // without a hit. The second flag makes Bullet use its GJK cast for convex shapes.
    m_flags = btTriangleRaycastCallback::kF_FilterBackfaces | btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override { return filter_.WantsProxy(proxy); }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    // The hit point comes from the fraction alone: a ray from x = 0 to x = 10 with fraction 0.3
    // hits at x = 3.
    if (auto hit = Accept(filter_, r.m_collisionObject, r.m_localShapeInfo, r.m_hitNormalLocal, normalInWorldSpace))
      hits.push_back({hit->collider, r.m_hitFraction, FromBt(from_.lerp(to_, r.m_hitFraction)), hit->normal});
    return m_closestHitFraction;  // keep going: every hit is wanted
  }
  std::vector<RawHit> hits;

private:
  QueryFilter filter_;
  btVector3 from_, to_;
};

// The nearest wanted hit only. A collider that contains the ray's start is never reported (its
// first hit is where the ray leaves it); any other hit shortens the ray, so Bullet skips what
// lies beyond it.
class NearestRayHit final : public btCollisionWorld::RayResultCallback {
public:
  NearestRayHit(QueryFilter f, const btVector3& from, const btVector3& to, const Vector3& origin)
      : filter_(f), from_(from), to_(to), origin_(origin) {
    m_flags = btTriangleRaycastCallback::kF_FilterBackfaces | btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override { return filter_.WantsProxy(proxy); }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    auto hit = Accept(filter_, r.m_collisionObject, r.m_localShapeInfo, r.m_hitNormalLocal, normalInWorldSpace);
    // The cheap tests come first, since ContainsStart may have to measure a distance. A tie with
    // the present best is dropped too. Returning the old fraction leaves the ray at its length, so
    // what lies behind a refused hit can still be found.
    if (!hit || r.m_hitFraction >= m_closestHitFraction || ContainsStart(*hit->collider)) return m_closestHitFraction;
    nearest = RawHit{hit->collider, r.m_hitFraction, FromBt(from_.lerp(to_, r.m_hitFraction)), hit->normal};
    // Bullet reads this member to skip what lies farther off, so the override must set it itself.
    // After a hit at 0.4, an object first reached at 0.7 no longer counts.
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    return r.m_hitFraction;
  }
  std::optional<RawHit> nearest;

private:
  // Remembers its answer per collider, because one mesh can report many triangles in a single ray.
  // The test is strict: a start exactly on the surface (distance 0) is not inside.
  bool ContainsStart(const Collider& c) {
    // testedCount_ counts the entries in both stores, hence the min. After six colliders it is 6:
    // this loop looks at the four in the array and the next one at the two in moreTested_.
    for (size_t i = 0; i < std::min(testedCount_, tested_.size()); ++i)
      if (tested_[i].first == &c) return tested_[i].second;
    for (const auto& [collider, inside] : moreTested_)
      if (collider == &c) return inside;
    const bool inside = SignedDistanceToPoint(c, origin_) < 0;
    if (testedCount_ < tested_.size())
      tested_[testedCount_] = {&c, inside};
    else
      moreTested_.push_back({&c, inside});
    ++testedCount_;
    return inside;
  }
  QueryFilter filter_;
  btVector3 from_, to_;
  Vector3 origin_;
  // Colliders whose start test is known: the first few in place, so that a ray allocates nothing.
  std::array<std::pair<const Collider*, bool>, 4> tested_{};
  size_t testedCount_ = 0;
  std::vector<std::pair<const Collider*, bool>> moreTested_;
};

// Gathers the hits of a swept shape. Like RayHits it returns the closest fraction unchanged, so
// the sweep is never cut short and farther colliders are reported too.
class SweepHits final : public btCollisionWorld::ConvexResultCallback {
public:
  explicit SweepHits(QueryFilter f) : filter_(f) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override { return filter_.WantsProxy(proxy); }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    // The hit point is taken as it comes, without a transform, whatever its name suggests; only
    // the normal may need turning into world space, which Accept does.
    if (auto hit = Accept(filter_, r.m_hitCollisionObject, r.m_localShapeInfo, r.m_hitNormalLocal, normalInWorldSpace))
      hits.push_back({hit->collider, r.m_hitFraction, FromBt(r.m_hitPointLocal), hit->normal});
    return m_closestHitFraction;
  }
  std::vector<RawHit> hits;

private:
  QueryFilter filter_;
};

// Gathers the colliders that touch the probe, each once, in the order in which Bullet reports
// them.
class OverlapHits final : public btCollisionWorld::ContactResultCallback {
public:
  OverlapHits(QueryFilter f, const btCollisionObject* probe) : filter_(f), probe_(probe) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override { return filter_.WantsProxy(proxy); }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                           const btCollisionObjectWrapper* w1, int, int index1) override {
    // Bullet also reports points that are near but still apart, with a positive distance. Exact
    // touching, at 0, counts as an overlap.
    if (cp.getDistance() > 0) return 0;
    // Bullet may put the probe on either side of the pair, so the other side is found by comparing
    // objects.
    const bool probeFirst = w0->getCollisionObject() == probe_;
    const btCollisionObjectWrapper* w = probeFirst ? w1 : w0;
    const int index = probeFirst ? index1 : index0;
    // SyncCollider stores the collider in its shape's user pointer, so a compound's child names
    // its collider directly. The index is needed only when the reported shape carries no pointer.
    auto* c = static_cast<Collider*>(w->getCollisionShape()->getUserPointer());
    if (!c) c = ResolveCollider(w->getCollisionObject(), index);
    // One collider can give several contact points, so it is looked up before it is added.
    if (filter_.Wants(c) && std::find(found.begin(), found.end(), c) == found.end()) found.push_back(c);
    return 0;
  }
  std::vector<Collider*> found;

private:
  QueryFilter filter_;
  const btCollisionObject* probe_;
};

// `length` must be the length the query was really cast with, after the cut to kMaxQueryDistance,
// since fractions refer to it: 0.25 of 40 is a distance of 10. The transform is the owning body's
// if there is one, else the collider's own.
RaycastHit MakeHit(const RawHit& raw, float length) {
  RaycastHit h;
  h.point = raw.point;
  h.normal = raw.normal;
  h.distance = raw.fraction * length;
  h.collider = raw.collider;
  h.rigidbody = raw.collider->state().owner;
  h.transform = h.rigidbody ? &h.rigidbody->transform() : &raw.collider->transform();
  return h;
}

// Nearest hit per collider, without colliders that `excluded` rejects, nearest first.
std::vector<RaycastHit> Finish(std::vector<RawHit>& raw, float length, const Vector3& direction,
                               const std::function<bool(const Collider&)>& excluded) {
  // Sorting first makes the first entry of each collider its nearest, so the loop can skip the
  // later ones.
  std::sort(raw.begin(), raw.end(), [](const RawHit& a, const RawHit& b) { return a.fraction < b.fraction; });
  std::vector<RaycastHit> out;
  std::vector<const Collider*> seen;
  for (RawHit& r : raw) {
    if (std::find(seen.begin(), seen.end(), r.collider) != seen.end()) continue;
    // Noted before the exclusion test, so that a rejected collider with many hits is measured only
    // once.
    seen.push_back(r.collider);
    if (excluded(*r.collider)) continue;
    // The exact normal goes in before the flip below; the other way round, it could undo the turn
    // towards the query.
    if (auto exact = PrimitiveNormal(*r.collider, r.point)) r.normal = *exact;
    if (Vector3::Dot(r.normal, direction) > 0) r.normal = -r.normal;  // face the query
    out.push_back(MakeHit(r, length));
  }
  return out;
}

}  // namespace

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                                 int layerMask, QueryTriggerInteraction triggers) const {
  Impl& w = *impl_;
  // Colliders and bodies added or removed since the last sync must reach Bullet first. Poses are
  // not refreshed here: a Transform moved by code is seen only after SyncTransforms or the next
  // FixedStep.
  if (w.structureDirty) w.Sync(false);
  const Vector3 dir = direction.normalized();
  // Written as a negated comparison so that a NaN distance is turned away as well.
  if (dir == Vector3::zero || !(maxDistance > 0)) return {};
  // An infinite length would give an end point that is not finite.
  const float length = std::min(maxDistance, kMaxQueryDistance);
  const btVector3 from = ToBt(origin), to = ToBt(origin + dir * length);
  const QueryFilter filter{layerMask, w.HitsTriggers(triggers)};
  RayHits cb(filter, from, to);
  CastRay(w, filter, from, to, cb);
  // Colliders that contain the start are left out, the same rule NearestRayHit applies while the
  // ray is still running.
  return Finish(cb.hits, length, dir, [&](const Collider& c) { return SignedDistanceToPoint(c, origin) < 0; });
}

// Takes the same steps as RaycastAll but keeps a single hit while casting, so nothing is sorted
// and the normal is corrected here instead of in Finish.
std::optional<RaycastHit> PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                                                int layerMask, QueryTriggerInteraction triggers) const {
  Impl& w = *impl_;
  if (w.structureDirty) w.Sync(false);
  const Vector3 dir = direction.normalized();
  if (dir == Vector3::zero || !(maxDistance > 0)) return std::nullopt;
  const float length = std::min(maxDistance, kMaxQueryDistance);
  const btVector3 from = ToBt(origin), to = ToBt(origin + dir * length);
  const QueryFilter filter{layerMask, w.HitsTriggers(triggers)};
  NearestRayHit cb(filter, from, to, origin);
  CastRay(w, filter, from, to, cb);
  if (!cb.nearest) return std::nullopt;
  RawHit& r = *cb.nearest;
  if (auto exact = PrimitiveNormal(*r.collider, r.point)) r.normal = *exact;
  if (Vector3::Dot(r.normal, dir) > 0) r.normal = -r.normal;  // face the query
  return MakeHit(r, length);
}

std::optional<RaycastHit> PhysicsWorld::Linecast(const Vector3& start, const Vector3& end, int layerMask,
                                                 QueryTriggerInteraction triggers) const {
  const Vector3 d = end - start;
  const float length = d.magnitude();
  // Also keeps the division below away from zero: a segment without length hits nothing.
  if (length <= 0) return std::nullopt;
  return Raycast(start, d / length, length, layerMask, triggers);
}

// The distance in each hit is how far the sphere's centre travels before it touches, not how far
// the hit point is from the origin.
std::vector<RaycastHit> PhysicsWorld::SphereCastAll(const Vector3& origin, float radius, const Vector3& direction,
                                                    float maxDistance, int layerMask,
                                                    QueryTriggerInteraction triggers) const {
  Impl& w = *impl_;
  if (w.structureDirty) w.Sync(false);
  const Vector3 dir = direction.normalized();
  if (dir == Vector3::zero || !(maxDistance > 0) || !(radius >= 0)) return {};
  const float length = std::min(maxDistance, kMaxQueryDistance);
  // A radius of 0 is allowed, but the shape is given a small one so that it has some extent.
  btSphereShape sphere(std::max(radius, 1e-4f));
  const btTransform from(btQuaternion::getIdentity(), ToBt(origin));
  const btTransform to(btQuaternion::getIdentity(), ToBt(origin + dir * length));
  SweepHits cb(QueryFilter{layerMask, w.HitsTriggers(triggers)});
  w.world.convexSweepTest(&sphere, from, to, cb);
  // A sweep does not report what the sphere already overlaps where it starts.
  return Finish(cb.hits, length, dir, [&](const Collider& c) { return SignedDistanceToPoint(c, origin) < radius; });
}

// The list is sorted by distance, so the front is the nearest hit. The whole sweep is still
// gathered and sorted for it.
std::optional<RaycastHit> PhysicsWorld::SphereCast(const Vector3& origin, float radius, const Vector3& direction,
                                                   float maxDistance, int layerMask,
                                                   QueryTriggerInteraction triggers) const {
  std::vector<RaycastHit> all = SphereCastAll(origin, radius, direction, maxDistance, layerMask, triggers);
  if (all.empty()) return std::nullopt;
  return all.front();
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vector3& center, float radius, int layerMask,
                                                   QueryTriggerInteraction triggers) const {
  Impl& w = *impl_;
  if (w.structureDirty) w.Sync(false);
  if (!(radius >= 0)) return {};
  btSphereShape sphere(std::max(radius, 1e-4f));
  // The probe lives on the stack and is never added to the world; the callback gets its address to
  // tell its side of a pair from the other.
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
  OverlapHits cb(QueryFilter{layerMask, w.HitsTriggers(triggers)}, &probe);
  w.world.contactTest(&probe, cb);
  return cb.found;
}

bool PhysicsWorld::CheckSphere(const Vector3& center, float radius, int layerMask,
                               QueryTriggerInteraction triggers) const {
  return !OverlapSphere(center, radius, layerMask, triggers).empty();
}

// RaycastHit helpers.
GameObject& RaycastHit::gameObject() const { return collider->gameObject(); }
// These helpers need a hit with its collider set, as MakeHit leaves it, and that collider must
// still be alive. The name and layer are read from the GameObject at the time of the call, not at
// the time of the hit.
const std::string& RaycastHit::name() const { return collider->gameObject().name(); }
int RaycastHit::layer() const { return collider->gameObject().layer(); }

}  // namespace vel
