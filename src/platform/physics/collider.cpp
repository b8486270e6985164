/*
 * Turns collider geometry into Bullet shapes, computes their poses, and answers distance, normal
 * and bounds queries on them. A collider's own queries take the pose from its Transform, while
 * ShapeWorldTransform and the helpers using it prefer the pose held by the simulation. Queries
 * reuse the built shape in ColliderState while it matches the current geometry and otherwise build
 * a temporary one. Colliders register with the PhysicsWorld when enabled and leave it when
 * disabled or destroyed.
 */
#include "platform/physics/collider.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/physics/bullet_bridge.h"
#include "platform/physics/heightfield_shape.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/terrain_data.h"

namespace vel {

namespace {

// Floor for box half extents and for radii, so a box with size 0 on one axis still becomes a
// valid, very thin shape.
constexpr float kMinExtent = 1e-4f;
// Bullet's default margin of 0.04 would surround the hull with a visible gap.
constexpr float kHullMargin = 0.005f;

// Distance from the capsule's middle to a cap centre; 0 once the height is no more than the
// diameter, which leaves a sphere.
float CapsuleHalfSegment(const ColliderGeometry& g) { return std::max(0.0f, g.height * 0.5f - g.radius); }

Vector3 AxisVector(int direction) {
  return direction == 0 ? Vector3::right : direction == 2 ? Vector3::forward : Vector3::up;
}

}  // namespace

// The centre turns with the object unless the geometry is upright. It already includes the scale,
// which must not be applied again here.
btTransform ShapePose(const WorldPose& w, const ColliderGeometry& g) {
  if (g.upright) return btTransform(btQuaternion::getIdentity(), ToBt(w.position + g.center));
  return MakeTransform(w.position + w.rotation * g.center, w.rotation);
}

btTransform ShapePoseFromTransform(const Collider& c, const ColliderGeometry& g) {
  return ShapePose(WorldPoseOf(c.transform()), g);
}

btTransform ObjectFrame(const Rigidbody& b) {
  const WorldPose w = WorldPoseOf(b.transform());
  return MakeTransform(w.position, w.rotation);
}

// ------------------------------------------------------------------ geometry

float ColliderGeometry::volume() const {
  switch (type) {
    case Type::Box: return 8.0f * halfExtents.x * halfExtents.y * halfExtents.z;
    case Type::Sphere: return 4.0f / 3.0f * Mathf::PI * radius * radius * radius;
    case Type::Capsule: {
      const float segment = 2.0f * std::max(0.0f, height * 0.5f - radius);
      // Cylinder plus both caps as one sphere, with the shared factor taken out: radius 0.5 and
      // height 2 give about 1.31.
      return Mathf::PI * radius * radius * (segment + 4.0f / 3.0f * radius);
    }
    case Type::ConvexMesh: {
      if (points.empty()) return 0;
      Vector3 lo = points.front(), hi = points.front();
      for (const Vector3& p : points) {
        lo = Vector3::Min(lo, p);
        hi = Vector3::Max(hi, p);
      }
      const Vector3 s = hi - lo;
      return s.x * s.y * s.z;  // the box around it is close enough for mass sharing
    }
    default: return 0;
  }
}

// The returned shape has no user pointer yet. It must be set to the Collider before the shape is
// used in the world, because ResolveCollider reads it.
std::unique_ptr<btCollisionShape> BuildShape(const ColliderGeometry& g) {
  using T = ColliderGeometry::Type;
  switch (g.type) {
    case T::Box: {
      const Vector3 h = Vector3::Max(g.halfExtents, Vector3(kMinExtent, kMinExtent, kMinExtent));
      return std::make_unique<btBoxShape>(ToBt(h));
    }
    case T::Sphere: return std::make_unique<btSphereShape>(std::max(g.radius, kMinExtent));
    case T::Capsule: {
      const float r = std::max(g.radius, kMinExtent);
      const float cylinder = 2.0f * CapsuleHalfSegment(g);
      if (g.direction == 0) return std::make_unique<btCapsuleShapeX>(r, cylinder);
      if (g.direction == 2) return std::make_unique<btCapsuleShapeZ>(r, cylinder);
      return std::make_unique<btCapsuleShape>(r, cylinder);
    }
    case T::ConvexMesh: {
      if (g.points.empty()) return nullptr;
      auto hull = std::make_unique<btConvexHullShape>();
      // Passing false puts off the bounding box, which would otherwise be recomputed for each
      // point, so the recalcLocalAabb call after the loop is required.
      for (const Vector3& p : g.points) hull->addPoint(ToBt(p), false);
      hull->recalcLocalAabb();
      hull->setMargin(kHullMargin);
      return hull;
    }
    case T::Terrain: {
      if (!g.terrain) return nullptr;
      const TerrainData& d = *g.terrain;
      const int res = d.heightmapResolution();
      auto shape = std::make_unique<HeightfieldShape>(res, d.heights());
      // A row of res samples spans res - 1 cells: 5 samples over a width of 100 give a scale of
      // 25.
      const float cells = static_cast<float>(res - 1);
      shape->setLocalScaling(btVector3(d.size().x / cells, d.size().y, d.size().z / cells));
      return shape;
    }
    default: return nullptr;
  }
}

// The index matters only for compounds, where one out of range, such as -1, gives null. For a
// single shape it is ignored.
Collider* ResolveCollider(const btCollisionObject* o, int index) {
  if (!o) return nullptr;
  const btCollisionShape* shape = o->getCollisionShape();
  if (shape && shape->isCompound()) {
    const auto* compound = static_cast<const btCompoundShape*>(shape);
    if (index < 0 || index >= compound->getNumChildShapes()) return nullptr;
    shape = compound->getChildShape(index);
  }
  return shape ? static_cast<Collider*>(shape->getUserPointer()) : nullptr;
}

Rigidbody* OwnerBody(const btCollisionObject* o) {
  const ObjectKind k = KindOf(o);
  return k == ObjectKind::Body || k == ObjectKind::BodyTriggers ? static_cast<Rigidbody*>(o->getUserPointer())
                                                                : nullptr;
}

// Tries the body, then the collider's own static object, then the Transform, so a collider that is
// not in the world still gets a pose.
btTransform ShapeWorldTransform(const Collider& c) {
  const ColliderState& st = c.state();
  if (st.owner && st.world) {
    const BodyState& b = st.owner->state();
    // Bullet places a body at its centre of mass, but st.pose is relative to the object's origin.
    // With the centre of mass at (0, 1, 0), the origin lies at (0, -1, 0) in the body's frame.
    const btTransform toObject(btMatrix3x3::getIdentity(), -ToBt(b.centerOfMass()));
    if (b.body) return b.body->getWorldTransform() * toObject * st.pose;
  }
  if (st.object && st.objectInWorld) return st.object->getWorldTransform();
  return ShapePoseFromTransform(c, c.geometry());
}

namespace {

// `closest` may be null. For a point inside, its result depends on the shape: a box returns the
// point itself, a sphere a point on its surface. It is therefore meaningful only for positive
// distances.
float SignedDistance(const ColliderGeometry& g, const btCollisionShape* shape, const btTransform& pose,
                     const Vector3& p, Vector3* closest) {
  using T = ColliderGeometry::Type;
  const btVector3 q = pose.invXform(ToBt(p));
  const Vector3 local = FromBt(q);
  auto toWorld = [&](const Vector3& l) { return FromBt(pose * ToBt(l)); };
  switch (g.type) {
    case T::Box: {
      const Vector3 h = g.halfExtents;
      const Vector3 d{std::fabs(local.x) - h.x, std::fabs(local.y) - h.y, std::fabs(local.z) - h.z};
      const Vector3 outside = Vector3::Max(d, Vector3::zero);
      // Only one of the two terms is non-zero. With half extents of 1, the point (4, 5, 0) gives 5
      // + 0, and (0.5, 0, 0) gives 0 - 0.5, the depth below the nearest face.
      const float inside = std::min(std::max(d.x, std::max(d.y, d.z)), 0.0f);
      if (closest) {
        const Vector3 clamped{Mathf::Clamp(local.x, -h.x, h.x), Mathf::Clamp(local.y, -h.y, h.y),
                              Mathf::Clamp(local.z, -h.z, h.z)};
        *closest = toWorld(clamped);
      }
      return outside.magnitude() + inside;
    }
    case T::Sphere: {
      const float m = local.magnitude();
      // At the centre no direction leads to the surface, so the point itself is returned instead
      // of dividing by zero.
      if (closest) *closest = m > 1e-6f ? toWorld(local * (g.radius / m)) : p;
      return m - g.radius;
    }
    case T::Capsule: {
      const Vector3 axis = AxisVector(g.direction);
      const float half = CapsuleHalfSegment(g);
      const Vector3 onAxis = axis * Mathf::Clamp(Vector3::Dot(local, axis), -half, half);
      const Vector3 off = local - onAxis;
      const float m = off.magnitude();
      if (closest) *closest = m > 1e-6f ? toWorld(onAxis + off * (g.radius / m)) : p;
      return m - g.radius;
    }
    case T::ConvexMesh: {
      if (!shape) return Mathf::Infinity;
      btGjkEpaSolver2::sResults r;
      // The 0 is the radius of the sphere that represents the point; the first witness is the
      // matching point on the hull.
      const btScalar d = btGjkEpaSolver2::SignedDistance(ToBt(p), 0, static_cast<const btConvexShape*>(shape), pose, r);
      if (closest) *closest = FromBt(r.witnesses[0]);
      return d;
    }
    case T::Terrain: {
      if (!g.terrain) return Mathf::Infinity;
      const TerrainData& d = *g.terrain;
      // Taking the centre off again gives the corner where u and v are 0. On a terrain 100 wide, a
      // point 25 along x from there has u 0.25.
      const Vector3 base = FromBt(pose.getOrigin()) - g.center;
      const float u = (p.x - base.x) / d.size().x;
      const float v = (p.z - base.z) / d.size().z;
      const float surface = base.y + d.GetInterpolatedHeight(u, v);
      if (closest)
        *closest = {Mathf::Clamp(p.x, base.x, base.x + d.size().x), surface,
                    Mathf::Clamp(p.z, base.z, base.z + d.size().z)};
      if (u < 0 || u > 1 || v < 0 || v > 1) return Mathf::Infinity;  // off the area: never inside
      // This is a vertical height, not the shortest distance: 1 above a 45 degree slope returns 1,
      // though the slope is only about 0.71 away.
      return p.y - surface;
    }
    default:
      if (closest) *closest = p;
      return Mathf::Infinity;
  }
}

// The shape a query on the collider's current geometry reads: the built one while it matches the
// geometry, else one built for the query alone.
struct QueryShape {
  ColliderGeometry geometry;
  std::unique_ptr<btCollisionShape> temp;
  const btCollisionShape* shape;
};

// `shape` borrows from ColliderState or from `temp`, so the result must not be kept across a
// rebuild of the collider's shape. It is null when BuildShape has nothing to build.
QueryShape CurrentShape(const Collider& c) {
  QueryShape q{c.geometry(), nullptr, c.state().shape.get()};
  if (!q.shape || !(c.state().built == q.geometry)) {
    q.temp = BuildShape(q.geometry);
    q.shape = q.temp.get();
  }
  return q;
}

}  // namespace

// Measures against the shape and pose the simulation holds, unlike ClosestPoint and Contains,
// which follow the Transform. The Transform serves here only when no shape has been built.
float SignedDistanceToPoint(const Collider& c, const Vector3& p) {
  const ColliderState& st = c.state();
  if (st.shape) return SignedDistance(st.built, st.shape.get(), ShapeWorldTransform(c), p, nullptr);
  const ColliderGeometry g = c.geometry();
  auto shape = BuildShape(g);
  return SignedDistance(g, shape.get(), ShapePoseFromTransform(c, g), p, nullptr);
}

std::optional<Vector3> PrimitiveNormal(const Collider& c, const Vector3& surfacePoint) {
  using T = ColliderGeometry::Type;
  const ColliderState& st = c.state();
  const ColliderGeometry& g = st.built;
  if (!st.shape || (g.type != T::Box && g.type != T::Sphere && g.type != T::Capsule)) return std::nullopt;
  const btTransform pose = ShapeWorldTransform(c);
  const Vector3 q = FromBt(pose.invXform(ToBt(surfacePoint)));
  Vector3 local;
  if (g.type == T::Box) {
    // The face the point is nearest to, measured relative to each half extent.
    int axis = 0;
    float best = -Mathf::Infinity;
    for (int i = 0; i < 3; ++i) {
      const float h = std::max(g.halfExtents[i], 1e-6f);
      // The largest value marks the nearest face: half extents (1, 2, 3) and point (0.99, 1.5, 0)
      // give -0.01, -0.5 and -3, so x wins although the y coordinate is larger.
      const float closeness = std::fabs(q[i]) - h;
      if (closeness > best) {
        best = closeness;
        axis = i;
      }
    }
    local[axis] = q[axis] >= 0 ? 1.0f : -1.0f;
  } else if (g.type == T::Sphere) {
    local = q.normalized();
  } else {
    const Vector3 axis = AxisVector(g.direction);
    const float half = CapsuleHalfSegment(g);
    local = (q - axis * Mathf::Clamp(Vector3::Dot(q, axis), -half, half)).normalized();
  }
  // A point at a sphere's centre or on a capsule's axis has no outward direction.
  if (local == Vector3::zero) return std::nullopt;
  return FromBt(pose.getBasis() * ToBt(local));
}

// ------------------------------------------------------------------ Collider

Collider::Collider() : state_(std::make_unique<ColliderState>()) {}

Collider::~Collider() {
  // Normally OnDisable already left the world; a collider freed without it must not linger.
  if (state_->world) state_->world->RemoveCollider(*this);
}

// Computed on each call from the current scale, so it can differ from the `built` geometry behind
// the Bullet shape.
ColliderGeometry Collider::geometry() const { return GeometryAt(transform().lossyScale()); }

// Searches the hierarchy instead of reading state_->owner, so it does not depend on the collider
// having been synced.
Rigidbody* Collider::attachedRigidbody() const { return gameObject().GetComponentInParent<Rigidbody>(); }

int Collider::layer() const { return gameObject().layer(); }
const std::string& Collider::name() const { return gameObject().name(); }

Bounds Collider::bounds() const {
  const QueryShape q = CurrentShape(*this);
  Bounds b(transform().position(), Vector3::zero);
  // With no shape, as for a hull without points, the result is a box of zero size at the object's
  // position.
  if (!q.shape) return b;
  btVector3 lo, hi;
  q.shape->getAabb(ShapePoseFromTransform(*this, q.geometry), lo, hi);
  b.SetMinMax(FromBt(lo), FromBt(hi));
  return b;
}

Vector3 Collider::ClosestPoint(const Vector3& position) const {
  const QueryShape q = CurrentShape(*this);
  // Preset because SignedDistance returns without writing it when a hull's shape or the terrain is
  // missing.
  Vector3 closest = position;
  const float d = SignedDistance(q.geometry, q.shape, ShapePoseFromTransform(*this, q.geometry), position, &closest);
  return d <= 0 ? position : closest;
}

bool Collider::Contains(const Vector3& position) const {
  const QueryShape q = CurrentShape(*this);
  // The comparison is strict, so a point exactly on the surface is not contained. Beyond a
  // terrain's edges the distance is infinite and the answer is false.
  return SignedDistance(q.geometry, q.shape, ShapePoseFromTransform(*this, q.geometry), position, nullptr) < 0;
}

void Collider::Visit(FieldVisitor& v) { v("isTrigger", isTrigger); }

// Without a world the collider stays unregistered, and OnDisable then has nothing to undo. The
// warning is tied to the engine rather than to each collider.
void Collider::OnEnable() {
  if (auto* world = engine().GetModule<PhysicsWorld>())
    world->AddCollider(*this);
  else
    Debug::LogWarningOnce(&engine(), "physics.noworld",
                          "Colliders need the physics world (RegisterPhysics); none found");
}

void Collider::OnDisable() {
  if (state_->world) state_->world->RemoveCollider(*this);
}

}  // namespace vel
