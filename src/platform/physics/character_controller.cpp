/*
 * Moves a character by sweeping an upright capsule through the Bullet world. Move first pushes the
 * capsule out of overlaps, then attempts a lift by the step height, a horizontal slide, any upward
 * motion and a drop. If the drop ends on ground too steep to stand on, the attempt may be repeated
 * without the lift. Two callbacks decide which colliders the sweeps and the overlap test accept.
 * The Transform is written once, from the final position, and listeners are invoked last.
 */
#include "platform/physics/character_controller.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/physics/bullet_bridge.h"

namespace vel {

namespace {

// One pass handles one surface; motion still left after the last pass is dropped.
constexpr int kSlideIterations = 4;
constexpr int kDepenetrationIterations = 4;

struct SweepHit {
  Collider* collider = nullptr;
  float distance = 0;
  Vector3 point;
  Vector3 normal;
};

// Nearest surface the capsule runs into, skipping itself, triggers, layers the matrix keeps
// apart, and surfaces it is moving away from (so touching ground does not block a slide).
class CapsuleSweep final : public btCollisionWorld::ConvexResultCallback {
public:
  CapsuleSweep(const PhysicsWorld::Impl& w, const Collider& self, const Vector3& dir)
      : world_(w), self_(self), dir_(dir) {}
  // Replaces Bullet's group and mask test. Layers are compared per hit instead, since the children
  // of one compound can each have their own.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return o != self_.state().object.get() && KindOf(o) != ObjectKind::BodyTriggers;
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    const int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    Collider* c = ResolveCollider(r.m_hitCollisionObject, index);
    // Leaving the closest fraction unchanged rejects the hit without shortening the sweep, so a
    // surface behind it can still be found.
    if (!c || c == &self_ || c->state().trigger) return m_closestHitFraction;
    if (!world_.LayersCollide(self_.state().layer, c->state().layer)) return m_closestHitFraction;
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                     : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    Vector3 normal = FromBt(n).normalized();
    if (Vector3::Dot(normal, dir_) > 0) normal = -normal;  // face the capsule
    // After the flip the dot product is at most 0, so this drops surfaces nearly parallel to the
    // motion. Walking along a flat floor gives 0, and the floor does not stop the slide.
    if (Vector3::Dot(normal, dir_) > -1e-4f) return m_closestHitFraction;
    if (r.m_hitFraction < m_closestHitFraction) {
      m_closestHitFraction = r.m_hitFraction;
      hit.collider = c;
      hit.point = FromBt(r.m_hitPointLocal);
      hit.normal = normal;
    }
    return m_closestHitFraction;
  }
  SweepHit hit;

private:
  const PhysicsWorld::Impl& world_;
  const Collider& self_;
  Vector3 dir_;
};

// Deepest overlaps of the capsule with solid colliders, as push-out vectors.
class CapsuleOverlap final : public btCollisionWorld::ContactResultCallback {
public:
  CapsuleOverlap(const PhysicsWorld::Impl& w, const Collider& self, const btCollisionObject* probe)
      : world_(w), self_(self), probe_(probe) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return o != self_.state().object.get() && KindOf(o) != ObjectKind::BodyTriggers;
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                           const btCollisionObjectWrapper* w1, int, int index1) override {
    const float depth = -cp.getDistance();
    if (depth <= 0) return 0;
    // The probe can be either object of the pair. Bullet's normal points from the second toward
    // the first, so it is negated below when the probe is second.
    const bool probeFirst = w0->getCollisionObject() == probe_;
    const btCollisionObjectWrapper* w = probeFirst ? w1 : w0;
    auto* c = static_cast<Collider*>(w->getCollisionShape()->getUserPointer());
    if (!c) c = ResolveCollider(w->getCollisionObject(), probeFirst ? index1 : index0);
    if (!c || c == &self_ || c->state().trigger) return 0;
    if (!world_.LayersCollide(self_.state().layer, c->state().layer)) return 0;
    const Vector3 n = FromBt(cp.m_normalWorldOnB) * (probeFirst ? 1.0f : -1.0f);  // toward the capsule
    // Keeps a single push, the deepest. Adding up several contacts with the same floor would lift
    // the capsule too far; Move repeats the test for what remains.
    if (depth > deepest) {
      deepest = depth;
      push = n * depth;
    }
    return 0;
  }
  float deepest = 0;
  Vector3 push;

private:
  const PhysicsWorld::Impl& world_;
  const Collider& self_;
  const btCollisionObject* probe_;
};

}  // namespace

// Marked upright, so ShapePose ignores the object's rotation and adds the scaled centre as it is.
// Move depends on this when it converts between Transform position and capsule middle with
// g.center alone.
ColliderGeometry CharacterController::GeometryAt(const Vector3& s) const {
  ColliderGeometry g;
  g.type = ColliderGeometry::Type::Capsule;
  g.direction = 1;
  g.upright = true;
  g.center = Vector3::Scale(center, s);
  g.radius = std::fabs(radius) * std::max(std::fabs(s.x), std::fabs(s.z));
  g.height = std::max(std::fabs(height) * std::fabs(s.y), 2.0f * g.radius);
  return g;
}

void CharacterController::Visit(FieldVisitor& v) {
  Collider::Visit(v);
  v("center", center);
  v("radius", radius);
  v("height", height);
  v("slopeLimit", slopeLimit);
  v("stepOffset", stepOffset);
  v("skinWidth", skinWidth);
  v("minMoveDistance", minMoveDistance);
}

int CharacterController::Move(const Vector3& motion) {
  PhysicsWorld* physics = state().world;
  const ColliderGeometry g = geometry();
  const Vector3 start = transform().position() + g.center;
  const float dt = engine().time().deltaTime;
  if (!physics) {
    Debug::LogWarningOnce(this, "physics.nocontroller",
                          "CharacterController moved without a physics world: no collisions");
    transform().SetPosition(transform().position() + motion);
    velocity_ = dt > 0 ? motion / dt : Vector3::zero;
    collisionFlags_ = CollisionFlags::None;
    return collisionFlags_;
  }
  // A shorter motion leaves the Transform alone but still resets the flags, so isGrounded() is
  // false after it. With minMoveDistance 0 even a zero motion goes on to the sweeps.
  if (motion.sqrMagnitude() < minMoveDistance * minMoveDistance) {
    velocity_ = Vector3::zero;
    collisionFlags_ = CollisionFlags::None;
    return collisionFlags_;
  }
  PhysicsWorld::Impl& w = physics->impl();
  // Colliders added or removed since the last sync have to reach Bullet before the sweeps query
  // it.
  if (w.structureDirty) w.Sync(false);

  const float halfSegment = std::max(0.0f, g.height * 0.5f - g.radius);
  // Bullet wants the length between the cap centres, not end to end: height 2 and radius 0.5 give
  // a half segment of 0.5 and a length of 1.
  btCapsuleShape capsule(g.radius, 2.0f * halfSegment);
  const float skin = std::max(0.0f, skinWidth);
  // The y of a unit normal is the cosine of the surface's slope, so the limit becomes a lower
  // bound on it: 45 degrees gives about 0.707.
  const float walkableY = std::cos(Mathf::Clamp(slopeLimit, 0.0f, 90.0f) * Mathf::Deg2Rad);

  auto sweep = [&](const Vector3& from, const Vector3& dir, float length) -> std::optional<SweepHit> {
    CapsuleSweep cb(w, *this, dir);
    const btTransform a(btQuaternion::getIdentity(), ToBt(from));
    const btTransform b(btQuaternion::getIdentity(), ToBt(from + dir * length));
    w.world.convexSweepTest(&capsule, a, b, cb);
    if (!cb.hit.collider) return std::nullopt;
    SweepHit h = cb.hit;
    h.distance = cb.m_closestHitFraction * length;
    return h;
  };
  auto classify = [&](const Vector3& n) {
    // The second bound matters at a limit of 90 degrees, where the cosine is about 0 and a
    // vertical wall could pass as ground.
    if (n.y >= walkableY && n.y > 1e-3f) return CollisionFlags::Below;
    if (n.y < -0.5f) return CollisionFlags::Above;
    return CollisionFlags::Sides;
  };
  // Collected rather than raised at once, so a discarded attempt can drop its hits and listeners
  // run after position, velocity and flags are set.
  std::vector<ControllerColliderHit> hits;
  auto report = [&](const SweepHit& h, const Vector3& dir, float left) {
    hits.push_back(ControllerColliderHit{h.collider, h.point, h.normal, dir, left});
  };

  // Moves along `move`, sliding along what it meets. With walls on, steep slopes and anything
  // met above `stepTop` (higher than a step from where the move began) count as walls.
  auto slide = [&](Vector3 pos, Vector3 move, bool walls, float stepTop, int& flags) {
    for (int i = 0; i < kSlideIterations; ++i) {
      const float len = move.magnitude();
      if (len < 1e-6f) break;
      const Vector3 dir = move / len;
      const auto hit = sweep(pos, dir, len + skin);
      if (!hit) {
        pos += move;
        break;
      }
      // Stops a skin width short of the surface: with skin 0.08 a wall 0.5 away allows 0.42 of
      // travel, and one 0.05 away allows none.
      const float travel = Mathf::Clamp(hit->distance - skin, 0.0f, len);
      pos += dir * travel;
      flags |= classify(hit->normal);
      report(*hit, dir, len - travel);
      Vector3 plane = hit->normal;
      // The rounded cap on an edge can yield a normal that looks walkable, so the contact height
      // is checked as well. Surfaces facing mostly down keep their own normal.
      const bool wall = walls && plane.y > -0.5f && (plane.y < walkableY || hit->point.y > stepTop);
      if (wall) {
        plane.y = 0;  // no climbing up a slope that is too steep
        plane = plane.normalized();
        if (plane == Vector3::zero) break;
      }
      Vector3 left = dir * (len - travel);
      const float into = Vector3::Dot(left, plane);
      // Removes only the part heading into the surface: (1, 0, 0) left on a slope with normal
      // (-0.6, 0.8, 0) becomes (0.64, 0.48, 0), uphill and shorter.
      if (into < 0) left -= plane * into;
      move = left;
    }
    return pos;
  };

  // One attempt: optional step up, the horizontal slide, the vertical part, then settle down.
  const Vector3 horizontal{motion.x, 0, motion.z};
  const float vertical = motion.y;
  auto attempt = [&](const Vector3& from, bool allowStep, int& flags, bool& steepLanding) {
    Vector3 pos = from;
    float stepUp = 0;
    if (allowStep && stepOffset > 0 && horizontal.sqrMagnitude() > 0) {
      const auto up = sweep(pos, Vector3::up, stepOffset + skin);
      stepUp = up ? Mathf::Clamp(up->distance - skin, 0.0f, stepOffset) : stepOffset;
      pos.y += stepUp;
    }
    // Measured from the feet before the lift, with a small tolerance: from.y 1, height 2 and
    // stepOffset 0.3 give 0.31.
    const float stepTop = from.y - g.height * 0.5f + std::max(0.0f, stepOffset) + 0.01f;
    pos = slide(pos, horizontal, true, stepTop, flags);
    if (vertical > 0) pos = slide(pos, Vector3::up * vertical, false, 0, flags);
    // The lift is taken back together with any fall: raised by 0.3 and falling 0.1, the capsule
    // sweeps down 0.4.
    const float down = stepUp + std::max(0.0f, -vertical);
    steepLanding = false;
    if (down > 0) {
      const auto hit = sweep(pos, Vector3::down, down + skin);
      if (!hit) {
        pos.y -= down;
      } else {
        const float travel = Mathf::Clamp(hit->distance - skin, 0.0f, down);
        pos.y -= travel;
        int side = classify(hit->normal);
        if (side != CollisionFlags::Below && horizontal.sqrMagnitude() > 0) {
          // A steep normal may only be the rounded cap meeting an edge: look straight down
          // just past the contact, in the direction of travel, for ground to stand on.
          const Vector3 ahead = horizontal.normalized() * 0.02f;
          auto ground = physics->Raycast(hit->point + ahead + Vector3::up * 0.05f, Vector3::down, 0.1f,
                                         LayerMask::AllLayers, QueryTriggerInteraction::Ignore);
          if (ground && ground->collider != this && classify(ground->normal) == CollisionFlags::Below)
            side = CollisionFlags::Below;
        }
        // Whatever it landed on, it may not be higher than a step above where the move began.
        if (stepUp > 0 && hit->point.y > stepTop) side = CollisionFlags::Sides;
        if (side == CollisionFlags::Below) {
          flags |= CollisionFlags::Below;
          report(*hit, Vector3::down, down - travel);
        } else {
          // Lets Move retry without the lift; otherwise repeated lifts could carry the capsule up
          // slopes beyond the limit.
          steepLanding = true;
          flags |= side;
          report(*hit, Vector3::down, down - travel);
          // Too steep to stand on: the rest of the fall slides down along it.
          Vector3 rest = Vector3::down * (down - travel);
          rest -= hit->normal * Vector3::Dot(rest, hit->normal);
          pos = slide(pos, rest, false, 0, flags);
        }
      }
    }
    return pos;
  };

  // Out of any overlap first (something may have moved into the capsule).
  Vector3 begin = start;
  {
    btCollisionObject probe;
    probe.setCollisionShape(&capsule);
    for (int i = 0; i < kDepenetrationIterations; ++i) {
      probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(begin)));
      CapsuleOverlap cb(w, *this, &probe);
      w.world.contactTest(&probe, cb);
      // A push out of one collider can press the capsule into another, so the overlap is tested
      // again after each push.
      if (cb.deepest <= 1e-4f) break;
      begin += cb.push;
    }
  }

  int flags = CollisionFlags::None;
  bool steep = false;
  Vector3 end = attempt(begin, true, flags, steep);
  if (steep && stepOffset > 0 && horizontal.sqrMagnitude() > 0) {
    // The step landed on ground too steep to stand on: walk without stepping instead.
    hits.clear();
    flags = CollisionFlags::None;
    end = attempt(begin, false, flags, steep);
  }

  transform().SetPosition(end - g.center);
  // Measured from the position before the overlap push, so that push counts as movement too.
  velocity_ = dt > 0 ? (end - start) / dt : Vector3::zero;
  collisionFlags_ = flags;
  for (const ControllerColliderHit& h : hits) onColliderHit.Invoke(h);
  return collisionFlags_;
}

}  // namespace vel
