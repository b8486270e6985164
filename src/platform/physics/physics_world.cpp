/*
 * Keeps a Bullet world in step with the registered colliders and rigidbodies, steps it, and writes
 * the resulting poses back to the Transforms. Registration only records a component and marks the
 * structure dirty; Sync later builds shapes, gives each collider to a body or to a static object
 * of its own, and brings the bodies up to date. Colliders are synced before bodies, because they
 * set the dirty flags that the body pass clears. FixedStep then runs forces, simulation,
 * write-back and contacts in that order. The pose last written to each body is kept, so that a
 * Transform changed by other code can be told from the world's own writes. Bullet holds raw
 * pointers to shapes and objects, so a component must be removed before it is freed.
 */
#include "platform/physics/physics_world.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include "platform/core/assert.h"
#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/bullet_bridge.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"
#include "platform/physics/terrain_collider.h"

namespace vel {

namespace {

constexpr float kFriction = 0.6f;

// Child shapes of compounds are tested pair by pair; the layer matrix decides per collider.
// (Bullet keeps this hook process-wide; every world installs the same function.)
bool ChildShapesCollide(const btCollisionShape* s0, const btCollisionShape* s1) {
  const auto* a = static_cast<const Collider*>(s0->getUserPointer());
  const auto* b = static_cast<const Collider*>(s1->getUserPointer());
  // A shape without a collider, such as the probe of an overlap query, is let through here; the
  // query's own filter decides on it.
  if (!a || !b) return true;
  const PhysicsWorld* world = a->state().world;
  if (!world) return true;
  return world->impl().LayersCollide(a->state().layer, b->state().layer);
}

bool SamePose(const btTransform& a, const btTransform& b) {
  return FromBt(a.getOrigin()) == FromBt(b.getOrigin()) && FromBt(a.getRotation()) == FromBt(b.getRotation());
}

// The identity basis as the identity quaternion gives it (all zeros positive), without the conversion.
btTransform Offset(const Vector3& v) { return btTransform(btMatrix3x3::getIdentity(), ToBt(v)); }

// The offset is compared squared, so it must be shorter than 1e-6. The absolute value matters
// because q and -q are the same turn: a w of -1 is also no rotation.
bool IsIdentity(const btTransform& t) {
  return t.getOrigin().length2() < 1e-12f && std::fabs(t.getRotation().w()) > 1.0f - 1e-7f;
}

// Feeds the layer test of the broadphase. For a body the result joins the layers of all its solid
// (or trigger) colliders; an object of another kind counts as being on every layer.
int LayerBitsOf(const btCollisionObject* o) {
  switch (KindOf(o)) {
    case ObjectKind::Static: return LayerMask::Bit(static_cast<const Collider*>(o->getUserPointer())->state().layer);
    case ObjectKind::Body: return static_cast<const Rigidbody*>(o->getUserPointer())->state().layerBits;
    case ObjectKind::BodyTriggers: return static_cast<const Rigidbody*>(o->getUserPointer())->state().triggerLayerBits;
    default: return ~0;
  }
}

// Beyond these a body is taken to have blown up: nothing in the game moves this fast or this far out.
constexpr float kRunawaySpeed = 1000;
constexpr float kRunawayDistance = 1e6f;

// The spin cut to `cap` radians per second (a non-finite one to none).
btVector3 ClampedSpin(const btVector3& w, float cap) {
  // A negative limit counts as 0. With a cap of 7, a spin of (6, 8, 0) has a squared length of 100
  // > 49 and is scaled by 7 / 10 to (4.2, 5.6, 0), so the axis stays the same.
  cap = std::max(0.0f, cap);
  const float m2 = w.length2();
  if (!(m2 > cap * cap)) return w;
  return std::isfinite(m2) ? w * (cap / std::sqrt(m2)) : btVector3(0, 0, 0);
}

bool Finite(const btVector3& v) { return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z()); }

// Inverse inertia in world axes for a body free to turn only about the world axes with factor 1:
// the inverse of the inertia taken over the free axes alone. Scaling the full inverse by the
// angular factor (Bullet's way) gives, for a turned uneven body, a matrix that is not symmetric:
// a contact far from the centre can then see a tiny or negative effective mass and throw the
// body off at tens of metres per second.
btMatrix3x3 FreeAxesInvInertia(const btRigidBody& body, const Vector3& angularFactor) {
  const btMatrix3x3& r = body.getWorldTransform().getBasis();
  const btVector3 inv = body.getInvInertiaDiagLocal();
  int free[3], n = 0;
  for (int axis = 0; axis < 3; ++axis)
    if (angularFactor[axis] != 0) free[n++] = axis;
  // With every axis free this is the ordinary inverse tensor turned into world axes.
  if (n == 3) return r.scaled(inv) * r.transpose();
  btMatrix3x3 out(0, 0, 0, 0, 0, 0, 0, 0, 0);
  // With no free axis the zero matrix lets no torque or contact turn the body.
  if (n == 0) return out;
  // World inertia I = R diag(1 / inv) R^T on the free axes (an axis with no inverse is rigid).
  btVector3 local;
  // An inverse of 0 stands for an axis that cannot turn; the huge finite value keeps the sums
  // below free of infinities.
  for (int k = 0; k < 3; ++k) local[k] = inv[k] > 0 ? 1.0f / inv[k] : 1e30f;
  auto inertia = [&](int i, int j) {
    float sum = 0;
    for (int k = 0; k < 3; ++k) sum += r[i][k] * local[k] * r[j][k];
    return sum;
  };
  // One free axis takes the inverse of its own inertia entry, not the matching entry of the full
  // inverse. For an inertia of [[2, 1], [1, 2]] that is 1/2, where the full inverse would give
  // 2/3.
  if (n == 1) {
    const int a = free[0];
    out[a][a] = 1.0f / std::max(inertia(a, a), 1e-30f);
    return out;
  }
  // Two free axes use the inverse of their 2 by 2 block, which stays symmetric. For [[2, 1], [1,
  // 2]] the determinant is 3, giving 2/3 on the diagonal and -1/3 beside it.
  const int a = free[0], b = free[1];
  const float iaa = inertia(a, a), ibb = inertia(b, b), iab = inertia(a, b);
  const float det = iaa * ibb - iab * iab;
  // A block that cannot be inverted leaves the zero matrix, so the body does not turn, rather than
  // dividing by zero.
  if (!(det > 0)) return out;
  out[a][a] = ibb / det;
  out[b][b] = iaa / det;
  out[a][b] = out[b][a] = -iab / det;
  return out;
}

}  // namespace

// ------------------------------------------------------------------ filters

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
  // Bullet asks this when two boxes begin to overlap, not on every step, so a change of layer or
  // kind takes effect only once the object is added again. RebuildBody and RefreshBroadphase do
  // that.
  const auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
  const auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
  const ObjectKind k0 = KindOf(o0), k1 = KindOf(o1);
  // Objects that are neither colliders nor bodies of this world are not filtered here.
  if (k0 == ObjectKind::None || k1 == ObjectKind::None) return true;
  const Rigidbody* b0 = OwnerBody(o0);
  const Rigidbody* b1 = OwnerBody(o1);
  if (b0 && b0 == b1) return false;  // a body's own parts
  if (k0 == ObjectKind::Static && k1 == ObjectKind::Static) return false;
  auto isTrigger = [](const btCollisionObject* o, ObjectKind k) {
    return k == ObjectKind::BodyTriggers ||
           (k == ObjectKind::Static && static_cast<const Collider*>(o->getUserPointer())->state().trigger);
  };
  // Only a dynamic body counts as moving. A body's trigger object does not, but it passes the next
  // test as a trigger.
  auto moves = [](const Rigidbody* b, ObjectKind k) { return k == ObjectKind::Body && !b->state().kinematicApplied; };
  // Static and kinematic things only meet each other through triggers.
  if (!moves(b0, k0) && !moves(b1, k1) && !isTrigger(o0, k0) && !isTrigger(o1, k1)) return false;
  // A coarse test: one colliding pair of layers between the two bit sets is enough. For compounds,
  // ChildShapesCollide later refuses the single children whose layers ignore each other.
  return world_.LayerBitsCollide(LayerBitsOf(o0), LayerBitsOf(o1));
}

void VelDynamicsWorld::solveConstraints(btContactSolverInfo& info) {
  // A body's maxDepenetrationVelocity caps how fast the solver pushes it out of an overlap:
  // each penetrating point gets an error reduction of at most cap * dt / depth.
  btDispatcher* d = getDispatcher();
  PushOutOfHeightfields(*d);
  const float dt = info.m_timeStep;
  for (int i = 0; i < d->getNumManifolds(); ++i) {
    btPersistentManifold* m = d->getManifoldByIndexInternal(i);
    // The lowest limit among the dynamic bodies of the pair wins. Static and kinematic sides set
    // none, so a pair without a dynamic body stays uncapped.
    float cap = Mathf::Infinity;
    for (const btCollisionObject* o : {m->getBody0(), m->getBody1()}) {
      if (KindOf(o) != ObjectKind::Body) continue;
      const auto* b = static_cast<const Rigidbody*>(o->getUserPointer());
      if (!b->state().kinematicApplied) cap = std::min(cap, std::max(0.0f, b->maxDepenetrationVelocity));
    }
    const bool capped = cap < 1e30f;
    for (int j = 0; j < m->getNumContacts(); ++j) {
      btManifoldPoint& p = m->getContactPoint(j);
      const float depth = -p.getDistance();
      if (!capped || depth <= 0) {
        // Contact points live on from step to step, so a flag left by an earlier, deeper contact
        // has to be cleared.
        p.m_contactPointFlags &= ~BT_CONTACT_FLAG_HAS_CONTACT_ERP;
        continue;
      }
      // Bullet's threshold is a signed distance, hence -depth: points at or below it use the split
      // impulse rate, the others the ordinary one.
      const bool split = info.m_splitImpulse && -depth <= info.m_splitImpulsePenetrationThreshold;
      const float base = split ? info.m_erp2 : info.m_erp;
      // With a cap of 3, dt of 0.02 and depth of 0.3 the reduction is at most 3 * 0.02 / 0.3 =
      // 0.2. That removes 0.06 of depth in the step, which is a speed of 3. The depth is above 0
      // here, so the division holds.
      p.m_contactERP = std::min(base, cap * dt / depth);
      p.m_contactPointFlags |= BT_CONTACT_FLAG_HAS_CONTACT_ERP;
    }
  }
  btDiscreteDynamicsWorld::solveConstraints(info);
}

void VelDynamicsWorld::integrateTransforms(btScalar timeStep) {
  // What the contacts left: no spin beyond the body's limit moves it.
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    // IntegrateForces has already limited the spin before the step, but the contact solver may
    // have added to it since. Clamping here acts before the spin turns the pose.
    btRigidBody* body = m_nonStaticRigidBodies[i];
    if (KindOf(body) != ObjectKind::Body || body->isStaticOrKinematicObject()) continue;
    const auto* b = static_cast<const Rigidbody*>(body->getUserPointer());
    body->setAngularVelocity(ClampedSpin(body->getAngularVelocity(), b->maxAngularVelocity));
  }
  btDiscreteDynamicsWorld::integrateTransforms(timeStep);
}

// ------------------------------------------------------------------ Impl

PhysicsWorld::Impl::Impl(PhysicsWorld& o) : owner(o) {
  // All bits set means that every layer collides with every other until IgnoreLayerCollision
  // clears some.
  layerMatrix.fill(0xFFFFFFFFu);
  world.setGravity(btVector3(0, 0, 0));  // gravity is integrated per body with the forces
  world.getPairCache()->setOverlapFilterCallback(&filter);
  // Static and sleeping objects now keep their old box until updateSingleAabb is called for them,
  // so code that moves one must make that call.
  world.setForceUpdateAllAabbs(false);  // static objects are refreshed when they move
  gCompoundChildShapePairCallback = &ChildShapesCollide;
  gCompoundCompoundChildShapePairCallback = &ChildShapesCollide;
}

PhysicsWorld::Impl::~Impl() {
  // The engine frees its objects first; anything left only loses its link to this world.
  for (Rigidbody* b : std::vector<Rigidbody*>(bodies)) {
    // Bodies leave Bullet while the world still exists. Their member lists are emptied so that
    // nothing leads back to a collider.
    RemoveBodyObjects(*b);
    b->state().world = nullptr;
    b->state().members.clear();
  }
  for (Collider* c : std::vector<Collider*>(colliders)) {
    RemoveStaticObject(*c);
    c->state().world = nullptr;
    c->state().owner = nullptr;
  }
}

bool PhysicsWorld::Impl::LayerBitsCollide(int bitsA, int bitsB) const {
  // Only the set bits are visited: a creature's layer is far from bit 0, and pairs form every step.
  auto a = static_cast<std::uint32_t>(bitsA);
  const auto b = static_cast<std::uint32_t>(bitsB);
  // `a &= a - 1` drops the lowest set bit. For layers 3 and 5 (binary 101000) the loop looks at
  // row 3, then row 5, testing each against all of b's layers at once. With no bits set the answer
  // is false, so a body without solid colliders pairs with nothing through its solid object.
  for (; a; a &= a - 1)
    if (layerMatrix[static_cast<size_t>(std::countr_zero(a))] & b) return true;
  return false;
}

Rigidbody* PhysicsWorld::Impl::FindOwner(const Collider& c) const {
  // A height field cannot move, and a character controller moves itself: both stay static.
  if (dynamic_cast<const TerrainCollider*>(&c) || dynamic_cast<const CharacterController*>(&c)) return nullptr;
  // The search starts at the collider's own object and goes up, so the nearest body wins. A body
  // not registered with this world is passed over and the search goes on above it. Null means the
  // collider stays static.
  for (const Transform* t = &c.transform(); t; t = t->parent()) {
    Rigidbody* b = t->gameObject().GetComponent<Rigidbody>();
    if (b && b->state().world == &owner) return b;
  }
  return nullptr;
}

void PhysicsWorld::Impl::AddStaticObject(Collider& c) {
  ColliderState& st = c.state();
  // A collider whose geometry gave no shape gets no object and is simply absent from the world.
  if (!st.shape) return;
  // The object is kept when a collider leaves the world, so adding it again only resets its
  // fields.
  if (!st.object) st.object = std::make_unique<btCollisionObject>();
  btCollisionObject& o = *st.object;
  o.setCollisionShape(st.shape.get());
  o.setUserIndex(static_cast<int>(ObjectKind::Static));
  o.setUserPointer(&c);
  // Triggers still produce contacts, but with this flag the solver does not push anything because
  // of them.
  o.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                      (st.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
  o.setFriction(kFriction);
  o.setWorldTransform(ShapePoseFromTransform(c, st.built));
  world.addCollisionObject(&o, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  // A sleeping object is left out of the box updates of every step.
  o.forceActivationState(ISLAND_SLEEPING);
  st.objectInWorld = true;
  // Cached ray target lists are built for one epoch; without this step a ray could miss the new
  // object.
  ++queryEpoch;
}

// Does nothing in Bullet for a collider that is not in the world, so callers need not check first.
// The object itself stays allocated.
void PhysicsWorld::Impl::RemoveStaticObject(Collider& c) {
  ColliderState& st = c.state();
  if (st.object && st.objectInWorld) {
    world.removeCollisionObject(st.object.get());
    ++queryEpoch;
  }
  st.objectInWorld = false;
}

// Adds only what is not there yet, going by the two flags, so it can be called again for a body
// that is already in the world.
void PhysicsWorld::Impl::AddBodyObjects(Rigidbody& b) {
  BodyState& s = b.state();
  if (!s.bodyInWorld) {
    world.addRigidBody(s.body.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    s.bodyInWorld = true;
    ++queryEpoch;
  }
  // A kinematic body must not fall asleep. When it turns dynamic, that state has to be lifted or
  // it would stay awake for good; the forced call is needed because Bullet's plain setter refuses
  // to leave DISABLE_DEACTIVATION.
  if (s.kinematicApplied)
    s.body->forceActivationState(DISABLE_DEACTIVATION);
  else if (s.body->getActivationState() == DISABLE_DEACTIVATION)
    s.body->forceActivationState(ACTIVE_TAG);
  // The trigger object may exist without any triggers left, since it is kept once made; then it
  // stays out of the world.
  if (s.triggerObject && !s.triggers.empty() && !s.triggersInWorld) {
    s.triggerObject->setWorldTransform(s.body->getWorldTransform());
    world.addCollisionObject(s.triggerObject.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    s.triggerObject->forceActivationState(DISABLE_DEACTIVATION);
    s.triggersInWorld = true;
    ++queryEpoch;
  }
}

// The Bullet objects stay alive, so AddBodyObjects can put them back after a change.
void PhysicsWorld::Impl::RemoveBodyObjects(Rigidbody& b) {
  BodyState& s = b.state();
  if (s.bodyInWorld) world.removeRigidBody(s.body.get());
  if (s.triggersInWorld) world.removeCollisionObject(s.triggerObject.get());
  if (s.bodyInWorld || s.triggersInWorld) ++queryEpoch;
  s.bodyInWorld = s.triggersInWorld = false;
}

// Leaves the collider without an owner, to be placed again by the next SyncCollider. The old
// body's compound still holds the shape after this; shapeDirty asks for the rebuild that drops it.
void PhysicsWorld::Impl::DetachCollider(Collider& c) {
  ColliderState& st = c.state();
  if (st.owner) {
    BodyState& s = st.owner->state();
    std::erase(s.members, &c);
    s.shapeDirty = true;
  }
  RemoveStaticObject(c);
  st.owner = nullptr;
  st.ownerSeen = false;
}

// Derives everything Bullet needs from the member list: solids and triggers, centre of mass,
// compounds, layer bits, mass and inertia. It takes the body out of the world only when a change
// needs that, since re-adding throws away its pairs.
void PhysicsWorld::Impl::RebuildBody(Rigidbody& b) {
  BodyState& s = b.state();
  s.solids.clear();
  s.triggers.clear();
  for (Collider* m : s.members) {
    if (!m->state().shape) continue;
    (m->state().trigger ? s.triggers : s.solids).push_back(m);
  }

  // Centre of mass: the volume-weighted centre of the solid shapes, in the object frame.
  float totalVolume = 0;
  Vector3 weighted;
  for (Collider* m : s.solids) {
    // The small floor keeps a shape without volume from dropping out and the sum from being 0.
    // Volumes 1 at x = 0 and 3 at x = 4 put the centre at 12 / 4 = 3.
    const float v = std::max(m->state().built.volume(), 1e-9f);
    totalVolume += v;
    weighted += FromBt(m->state().pose.getOrigin()) * v;
  }
  s.autoCenterOfMass = totalVolume > 0 ? weighted / totalVolume : Vector3::zero;
  const Vector3 com = s.centerOfMass();
  // Bullet keeps a body's origin at its centre of mass. Child shapes are therefore shifted by -com
  // and the body's pose by +com; WriteBack takes the shift out again.
  const btTransform toCom = Offset(-com);

  // Refilled from scratch, so that child i is always list[i]; the pose update in SyncBody relies
  // on that order.
  auto fill = [&](btCompoundShape& compound, const std::vector<Collider*>& list) {
    while (compound.getNumChildShapes() > 0) compound.removeChildShapeByIndex(compound.getNumChildShapes() - 1);
    for (Collider* m : list) compound.addChildShape(toCom * m->state().pose, m->state().shape.get());
  };
  fill(*s.solid, s.solids);
  // Made when the first trigger appears and kept from then on. It is kinematic because it follows
  // the body instead of being simulated.
  if (!s.triggers.empty() && !s.triggerShape) {
    s.triggerShape = std::make_unique<CompoundShape>();
    s.triggerObject = std::make_unique<btCollisionObject>();
    s.triggerObject->setCollisionShape(s.triggerShape.get());
    s.triggerObject->setUserIndex(static_cast<int>(ObjectKind::BodyTriggers));
    s.triggerObject->setUserPointer(&b);
    s.triggerObject->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT |
                                       btCollisionObject::CF_NO_CONTACT_RESPONSE);
  }
  // Also runs with no triggers left, which clears out the old children.
  if (s.triggerShape) fill(*s.triggerShape, s.triggers);

  int layerBits = 0, triggerBits = 0;
  for (Collider* m : s.solids) layerBits |= LayerMask::Bit(m->state().layer);
  for (Collider* m : s.triggers) triggerBits |= LayerMask::Bit(m->state().layer);

  // Inertia: each solid's own, by its share of the volume, moved to the centre of mass.
  btVector3 inertia(0, 0, 0);
  for (Collider* m : s.solids) {
    const ColliderState& st = m->state();
    const float share = totalVolume > 0 ? std::max(st.built.volume(), 1e-9f) / totalVolume : 1.0f / s.solids.size();
    // Mass is shared out by volume, so a solid with a quarter of the volume carries a quarter of
    // the mass.
    const float mi = s.mass * share;
    btVector3 local;
    st.shape->calculateLocalInertia(mi, local);
    const btTransform t = toCom * st.pose;
    const btMatrix3x3& r = t.getBasis();
    const btVector3 d = t.getOrigin();
    for (int axis = 0; axis < 3; ++axis) {
      float rotated = 0;
      // Only the diagonal of the turned inertia is kept, as Bullet takes one value per axis.
      for (int k = 0; k < 3; ++k) rotated += r[axis][k] * r[axis][k] * local[k];
      // The parallel axis rule: a part of mass 2 at (3, 0, 0) adds 2 * (9 - 9) = 0 about x and 2 *
      // 9 = 18 about y and z.
      inertia[axis] += rotated + mi * (d.length2() - d[axis] * d[axis]);
    }
  }
  // Without solids there is no shape to measure, so a fixed share of the mass stands in.
  if (s.solids.empty()) inertia.setValue(0.1f * s.mass, 0.1f * s.mass, 0.1f * s.mass);
  // Bullet reads an inertia of 0 as an axis that cannot turn; the floor keeps each axis movable.
  for (int axis = 0; axis < 3; ++axis) inertia[axis] = std::max(inertia[axis], 1e-6f * s.mass);

  // A lone shape centred on the body needs no compound around it (cheaper contacts).
  btCollisionShape* shape = s.solid.get();
  if (s.solids.size() == 1 && IsIdentity(toCom * s.solids[0]->state().pose)) shape = s.solids[0]->state().shape.get();
  const bool kinematic = b.isKinematic;
  // Pairs are filtered when they form, so new layers or a new kind need a fresh start in the
  // broadphase. The comparison with triggersInWorld is true when the trigger object is in the
  // world without triggers, or out of it with some.
  const bool readd = !s.bodyInWorld || layerBits != s.layerBits || triggerBits != s.triggerLayerBits ||
                     kinematic != s.kinematicApplied || s.triggers.empty() == s.triggersInWorld ||
                     s.body->getCollisionShape() != shape;
  // Out before the flags, mass and shape change, because Bullet reads them when a body is added.
  if (readd) RemoveBodyObjects(b);
  if (layerBits != s.layerBits || triggerBits != s.triggerLayerBits) ++queryEpoch;
  s.layerBits = layerBits;
  s.triggerLayerBits = triggerBits;
  s.kinematicApplied = kinematic;
  btRigidBody& body = *s.body;
  body.setCollisionShape(shape);
  if (kinematic) {
    body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    body.setMassProps(0, btVector3(0, 0, 0));
  } else {
    // Bullet marks a body of mass 0 as static and setMassProps clears that mark for a real mass;
    // the kinematic flag has to be cleared by hand.
    body.setCollisionFlags(body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    body.setMassProps(s.mass, inertia);
  }
  body.updateInertiaTensor();
  // Uses the pose last written, not the Transform's present one. If code has moved the Transform
  // meanwhile, SyncBody still sees the difference and treats it as a teleport.
  const btTransform objectPose = s.hasWritten ? MakeTransform(s.writtenPosition, s.writtenRotation) : ObjectFrame(b);
  body.setWorldTransform(objectPose * Offset(com));
  // Both poses must agree, or the shift would look like motion to Bullet.
  body.setInterpolationWorldTransform(body.getWorldTransform());
  if (s.triggerObject) s.triggerObject->setWorldTransform(body.getWorldTransform());
  if (readd) {
    AddBodyObjects(b);
  } else {
    // The pairs can stay, but the shape may have changed its size, so the boxes are refreshed.
    world.updateSingleAabb(&body);
    if (s.triggersInWorld) world.updateSingleAabb(s.triggerObject.get());
  }
  // A rebuild covers child poses and mass too, so all three requests are met.
  s.shapeDirty = s.posesDirty = s.massDirty = false;
}

void PhysicsWorld::Impl::SyncCollider(Collider& c, bool poses) {
  ColliderState& st = c.state();
  // The owner changes only with registrations or parents; most steps reuse the last answer.
  const std::uint64_t hierarchy = c.engine().hierarchyStamp();
  Rigidbody* ownerBody = st.owner;
  // A parent walk per collider and step would be costly, so the last answer stands until a
  // registration or the hierarchy changes. A collider that was just detached has ownerSeen false
  // and is always looked up.
  if (!st.ownerSeen || st.ownerEpoch != registrationEpoch || st.ownerHierarchy != hierarchy) {
    ownerBody = FindOwner(c);
    st.ownerEpoch = registrationEpoch;
    st.ownerHierarchy = hierarchy;
  }
  const int layer = c.gameObject().layer();
  const bool trigger = c.isTrigger;
  const WorldPose w = WorldPoseOf(c.transform());
  ColliderGeometry g = c.GeometryAt(w.scale);
  bool rebuilt = false;
  // Geometry is taken at the present world scale, so scaling a Transform leads here as well.
  if (!st.shape || !(g == st.built)) {
    // The old shape may still be a child of a compound until that body rebuilds.
    if (st.shape) retired.push_back(std::move(st.shape));
    // The static object points to the old shape, so it leaves the world before that shape is
    // replaced.
    RemoveStaticObject(c);
    st.shape = BuildShape(g);
    // ChildShapesCollide and OverlapHits go from a shape back to its collider through this
    // pointer.
    if (st.shape) st.shape->setUserPointer(&c);
    st.built = std::move(g);
    rebuilt = true;
  }
  if (rebuilt || !st.ownerSeen || ownerBody != st.owner || layer != st.layer || trigger != st.trigger) {
    // Must come before the owner is overwritten, since it removes the collider from the old
    // owner's member list.
    DetachCollider(c);
    st.owner = ownerBody;
    st.ownerSeen = true;
    if (layer != st.layer || trigger != st.trigger) ++queryEpoch;
    st.layer = layer;
    st.trigger = trigger;
    if (ownerBody) {
      // The pose is kept relative to the body, so it does not change when the two move together.
      // The compound is filled later, when SyncBody finds shapeDirty set.
      st.pose = FrameOf(*ownerBody).inverseTimes(ShapePose(w, st.built));
      ownerBody->state().members.push_back(&c);
      ownerBody->state().shapeDirty = true;
    } else {
      AddStaticObject(c);
    }
    // The pose was set just now in either branch, so the comparison below is not needed.
    return;
  }
  // A query's sync stops here: colliders already placed keep the pose Bullet last had.
  if (!poses) return;
  if (ownerBody) {
    const btTransform rel = FrameOf(*ownerBody).inverseTimes(ShapePose(w, st.built));
    // Only a collider moved against its body gets past this. Updating the child poses then
    // suffices; no full rebuild is asked for.
    if (!SamePose(rel, st.pose)) {
      st.pose = rel;
      ownerBody->state().posesDirty = true;
    }
  } else if (st.object && st.objectInWorld) {
    const btTransform pose = ShapePose(w, st.built);
    // A static collider that did not move costs no box update.
    if (!SamePose(pose, st.object->getWorldTransform())) {
      st.object->setWorldTransform(pose);
      world.updateSingleAabb(st.object.get());
    }
  }
}

void PhysicsWorld::Impl::SyncBody(Rigidbody& b, bool poses) {
  BodyState& s = b.state();
  // Switching between kinematic and dynamic changes flags and mass, which RebuildBody sets.
  if (b.isKinematic != s.kinematicApplied) s.shapeDirty = true;
  if (s.shapeDirty) {
    RebuildBody(b);
  } else {
    if (s.posesDirty && s.body->getCollisionShape() != s.solid.get()) {
      RebuildBody(b);  // a lone shape moved off the centre: it needs the compound now
    } else if (s.posesDirty) {
      VEL_ASSERT(s.solid->getNumChildShapes() == static_cast<int>(s.solids.size()),
                 "a body's compound holds one child per solid collider");
      VEL_ASSERT(!s.triggerShape || s.triggerShape->getNumChildShapes() == static_cast<int>(s.triggers.size()),
                 "a body's trigger compound holds one child per trigger collider");
      // The centre of mass is left as the last rebuild found it; only the children move. Passing
      // false puts off the bounds, which are then worked out once for all children.
      const btTransform toCom = Offset(-s.centerOfMass());
      for (int i = 0; i < static_cast<int>(s.solids.size()); ++i)
        s.solid->updateChildTransform(i, toCom * s.solids[static_cast<size_t>(i)]->state().pose, false);
      s.solid->recalculateLocalAabb();
      if (s.triggerShape) {
        for (int i = 0; i < static_cast<int>(s.triggers.size()); ++i)
          s.triggerShape->updateChildTransform(i, toCom * s.triggers[static_cast<size_t>(i)]->state().pose, false);
        s.triggerShape->recalculateLocalAabb();
      }
      s.posesDirty = false;
    }
    if (s.massDirty) {
      // Same shape: the inertia scales with the mass.
      if (!s.kinematicApplied) {
        // A kinematic body has mass 0 in Bullet, so its new mass waits for the rebuild that makes
        // it dynamic. Otherwise, going from mass 2 to 6 gives 6 * 0.5 = 3 and the inertia triples.
        const float invMass = s.body->getInvMass();
        const btVector3 inertia = s.body->getLocalInertia() * (invMass > 0 ? s.mass * invMass : 1.0f);
        s.body->setMassProps(s.mass, inertia);
        s.body->updateInertiaTensor();
      }
      s.massDirty = false;
    }
  }
  if (!poses) return;
  const WorldPose frame = WorldPoseOf(b.transform());
  const Vector3 p = frame.position;
  const Quaternion q = frame.rotation;
  // Exact comparison: any write by code counts as a teleport.
  const bool moved = !s.hasWritten || p.x != s.writtenPosition.x || p.y != s.writtenPosition.y ||
                     p.z != s.writtenPosition.z || q.x != s.writtenRotation.x || q.y != s.writtenRotation.y ||
                     q.z != s.writtenRotation.z || q.w != s.writtenRotation.w;
  // Leaves the simulated pose alone when the Transform still holds exactly what WriteBack stored.
  if (!moved) return;
  const bool first = !s.hasWritten;
  s.writtenPosition = p;
  s.writtenRotation = q;
  s.hasWritten = true;
  // Velocities are not touched, so a teleported body keeps its motion.
  s.body->setWorldTransform(MakeTransform(p, q) * Offset(s.centerOfMass()));
  s.body->setInterpolationWorldTransform(s.body->getWorldTransform());
  if (s.triggerObject) s.triggerObject->setWorldTransform(s.body->getWorldTransform());
  if (s.bodyInWorld) world.updateSingleAabb(s.body.get());
  if (s.triggersInWorld) world.updateSingleAabb(s.triggerObject.get());
  // Placing a new body is no teleport and does not wake it; any later write does.
  if (!first) s.body->activate(true);
}

// Remembers one frame, which helps when colliders of the same body follow one another. The
// reference holds only until a call for another body.
const btTransform& PhysicsWorld::Impl::FrameOf(const Rigidbody& b) {
  if (lastFrame.body != &b) {
    lastFrame.frame = ObjectFrame(b);
    lastFrame.body = &b;
  }
  return lastFrame.frame;
}

void PhysicsWorld::Impl::Sync(bool poses) {
  // Bodies may have moved since the last sync, so the remembered frame is dropped first.
  lastFrame.body = nullptr;
  for (Collider* c : colliders) SyncCollider(*c, poses);
  for (Rigidbody* b : bodies) {
    SyncBody(*b, poses);
    VEL_ASSERT(!b->state().shapeDirty && !b->state().posesDirty && !b->state().massDirty,
               "a body is in step with its colliders after the sync");
  }
  // Old shapes are freed only now, after every compound that named them has been rebuilt.
  retired.clear();
  structureDirty = false;
  // Comes last, so that the re-added objects already have their new layers and shapes.
  if (matrixDirty) {
    RefreshBroadphase();
    matrixDirty = false;
  }
}

void PhysicsWorld::Impl::RefreshBroadphase() {
  // Pairs are filtered when they form; re-adding every object makes them form again.
  for (Rigidbody* b : bodies) {
    // Objects that are out of the world have no pairs to form again, so they stay out.
    if (!b->state().bodyInWorld) continue;
    RemoveBodyObjects(*b);
    AddBodyObjects(*b);
  }
  for (Collider* c : colliders) {
    if (!c->state().objectInWorld) continue;
    RemoveStaticObject(*c);
    AddStaticObject(*c);
  }
}

// ------------------------------------------------------------------ stepping

void PhysicsWorld::Impl::IntegrateForces(Rigidbody& b, float dt) {
  BodyState& s = b.state();
  if (!s.bodyInWorld) return;
  btRigidBody& body = *s.body;
  // The threshold is kinetic energy per unit of mass, while Bullet wants a speed: 0.005 becomes
  // sqrt(0.01) = 0.1. The same number serves for spin.
  const float threshold = std::sqrt(2.0f * std::max(0.0f, b.sleepThreshold));
  body.setSleepingThresholds(threshold, threshold);

  if (s.kinematicApplied) {
    // Kinematic: go to the target pose with the velocity that gets there in one step.
    const btTransform pose = body.getWorldTransform();
    const Vector3 com = s.centerOfMass();
    // A request for only one of the two keeps the other as last written.
    const Vector3 p = s.movePosition.value_or(s.writtenPosition);
    const Quaternion q = s.moveRotation.value_or(s.writtenRotation);
    const btTransform target = MakeTransform(p, q) * Offset(com);
    btVector3 v(0, 0, 0), w(0, 0, 0);
    if (s.movePosition || s.moveRotation) {
      btTransformUtil::calculateVelocity(pose, target, dt, v, w);
      // Bullet takes a kinematic body's velocity from the interpolation pose to the new one.
      body.setInterpolationWorldTransform(pose);
      body.setWorldTransform(target);
      if (s.triggerObject) s.triggerObject->setWorldTransform(target);
      world.updateSingleAabb(&body);
      if (s.triggersInWorld) world.updateSingleAabb(s.triggerObject.get());
    }
    // With both poses equal Bullet derives no velocity, so a body without a target stands still.
    if (!s.movePosition && !s.moveRotation) body.setInterpolationWorldTransform(pose);
    body.setLinearVelocity(v);
    body.setAngularVelocity(w);
    s.stepVelocity = FromBt(v);
    s.stepAngularVelocity = FromBt(w);
    // The requested pose is kept for WriteBack, which puts it in the Transform and clears it.
    s.ClearForces();
    return;
  }

  // For a dynamic body the request is a teleport, done before the step. It is cleared here because
  // the solver decides where the body ends up.
  if (s.movePosition || s.moveRotation) {
    const Vector3 p = s.movePosition.value_or(s.writtenPosition);
    const Quaternion q = s.moveRotation.value_or(s.writtenRotation);
    body.setWorldTransform(MakeTransform(p, q) * Offset(s.centerOfMass()));
    body.setInterpolationWorldTransform(body.getWorldTransform());
    world.updateSingleAabb(&body);
    body.activate(true);
    s.movePosition.reset();
    s.moveRotation.reset();
  }
  if (s.HasPendingForces()) body.activate(true);

  const int c = b.constraints;
  const Vector3 linearFactor{(c & RigidbodyConstraints::FreezePositionX) ? 0.0f : 1.0f,
                             (c & RigidbodyConstraints::FreezePositionY) ? 0.0f : 1.0f,
                             (c & RigidbodyConstraints::FreezePositionZ) ? 0.0f : 1.0f};
  const Vector3 angularFactor{(c & RigidbodyConstraints::FreezeRotationX) ? 0.0f : 1.0f,
                              (c & RigidbodyConstraints::FreezeRotationY) ? 0.0f : 1.0f,
                              (c & RigidbodyConstraints::FreezeRotationZ) ? 0.0f : 1.0f};
  body.setLinearFactor(ToBt(linearFactor));
  body.setAngularFactor(ToBt(angularFactor));
  // Also for a sleeping body: a contact may wake it inside the step. The tensor also follows
  // a teleport, which Bullet leaves stale.
  SetInvInertiaTensorWorld(body, FreeAxesInvInertia(body, angularFactor));
  // Gravity is added below this point, so a sleeping body does not feel it.
  if (!body.isActive()) {
    s.ClearForces();
    s.stepVelocity = s.stepAngularVelocity = Vector3::zero;
    return;
  }

  const float invMass = 1.0f / s.mass;
  Vector3 v = FromBt(body.getLinearVelocity());
  Vector3 w = FromBt(body.getAngularVelocity());
  const Vector3 g = b.useGravity ? gravity : Vector3::zero;
  // Forces and accelerations act over dt, impulses and velocity changes at once. With mass 2 and
  // dt 0.02, a force of 10 adds 0.1 and an impulse of 10 adds 5.
  v += (s.force * invMass + s.acceleration + g) * dt + s.impulse * invMass + s.velocityChange;
  const btMatrix3x3& invInertia = body.getInvInertiaTensorWorld();
  w += FromBt(invInertia * ToBt(s.torque * dt + s.angularImpulse)) + s.angularAcceleration * dt +
       s.angularVelocityChange;
  // Accelerations and velocity changes do not pass through mass or the inertia tensor, so frozen
  // axes are cleared here.
  v = Vector3::Scale(v, linearFactor);
  w = Vector3::Scale(w, angularFactor);
  // Dividing cannot reverse the motion however strong the drag. Drag 100 with dt 0.02 divides by
  // 3, where a factor of 1 - 2 = -1 would turn the body round.
  v /= 1.0f + std::max(0.0f, b.drag) * dt;
  w /= 1.0f + std::max(0.0f, b.angularDrag) * dt;
  w = FromBt(ClampedSpin(ToBt(w), b.maxAngularVelocity));
  body.setLinearVelocity(ToBt(v));
  body.setAngularVelocity(ToBt(w));
  // Kept as the velocity with which the body goes into the solver, before contacts change it.
  s.stepVelocity = v;
  s.stepAngularVelocity = w;
  s.ClearForces();
}

// Returns true when the body had to be reset. WriteBack then stops, so the Transform and the
// stored pose still agree and the next sync sees no teleport.
bool PhysicsWorld::Impl::RestoreRunaway(Rigidbody& b) {
  BodyState& s = b.state();
  btRigidBody& body = *s.body;
  const btTransform& t = body.getWorldTransform();
  const btVector3 v = body.getLinearVelocity();
  const btVector3 w = body.getAngularVelocity();
  const btVector3 p = t.getOrigin();
  const bool finite = Finite(p) && Finite(v) && Finite(w) && Finite(t.getBasis()[0]) && Finite(t.getBasis()[1]) &&
                      Finite(t.getBasis()[2]);
  // Speed and distance have limits here; spin only has to be finite, since integrateTransforms
  // already bounds it.
  if (finite && v.length2() <= kRunawaySpeed * kRunawaySpeed &&
      std::max({std::fabs(p.x()), std::fabs(p.y()), std::fabs(p.z())}) <= kRunawayDistance)
    return false;
  Debug::LogWarningOnce(
      &b, "physics.runaway",
      Format("Rigidbody on \"{0}\" blew up (speed {1}, spin {2}, at {3}); reset to rest at its last pose",
             b.gameObject().name(), v.length(), w.length(), FromBt(p)));
  // Back to the pose of the last good step (what the Transform still holds), at rest.
  const btTransform good = MakeTransform(s.writtenPosition, s.writtenRotation) * Offset(s.centerOfMass());
  body.setWorldTransform(good);
  body.setInterpolationWorldTransform(good);
  body.setLinearVelocity(btVector3(0, 0, 0));
  body.setAngularVelocity(btVector3(0, 0, 0));
  body.setInterpolationLinearVelocity(btVector3(0, 0, 0));
  body.setInterpolationAngularVelocity(btVector3(0, 0, 0));
  body.clearForces();
  body.updateInertiaTensor();
  // An overflowing box makes Bullet drop the body from the simulation: take it back.
  if (body.getActivationState() == DISABLE_SIMULATION) body.forceActivationState(ACTIVE_TAG);
  // The old box belongs to the runaway pose.
  if (s.bodyInWorld) world.updateSingleAabb(&body);
  if (s.triggerObject) {
    s.triggerObject->setWorldTransform(good);
    if (s.triggersInWorld) world.updateSingleAabb(s.triggerObject.get());
  }
  s.stepVelocity = s.stepAngularVelocity = Vector3::zero;
  return true;
}

void PhysicsWorld::Impl::WriteBack(Rigidbody& b) {
  BodyState& s = b.state();
  if (!s.bodyInWorld) return;
  if (s.kinematicApplied) {
    // Without a request the Transform already holds the body's pose.
    if (!s.movePosition && !s.moveRotation) return;
    // Writes the requested values themselves rather than Bullet's pose, which has been through the
    // shift to the centre of mass.
    b.transform().SetPositionAndRotation(s.movePosition.value_or(s.writtenPosition),
                                         s.moveRotation.value_or(s.writtenRotation));
    s.movePosition.reset();
    s.moveRotation.reset();
  } else {
    if (RestoreRunaway(b)) return;
    const btTransform& t = s.body->getWorldTransform();
    const Quaternion q = FromBt(t.getRotation());
    // Takes the centre of mass out again. With no rotation, a centre of (0, 1, 0) and the body at
    // (0, 5, 0), the object stands at (0, 4, 0).
    b.transform().SetPositionAndRotation(FromBt(t.getOrigin()) - q * s.centerOfMass(), q);
    if (s.triggerObject) {
      // The body's triggers sleep with it (no stay callbacks, no updates) and wake with it.
      s.triggerObject->setWorldTransform(t);
      s.triggerObject->forceActivationState(s.body->isActive() ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    }
  }
  // Read back from the Transform, since a parent's frame may round the values on the way. SyncBody
  // compares exactly, so storing the values passed in could make every step look like a teleport.
  s.writtenPosition = b.transform().position();
  s.writtenRotation = b.transform().rotation();
}

// ------------------------------------------------------------------ PhysicsWorld

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>(*this)) {}
PhysicsWorld::~PhysicsWorld() = default;

Vector3 PhysicsWorld::gravity() const { return impl_->gravity; }
// Taken up by the next step. Sleeping bodies are not woken by it.
void PhysicsWorld::SetGravity(const Vector3& g) { impl_->gravity = g; }

void PhysicsWorld::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
  if (layer1 < 0 || layer1 > 31 || layer2 < 0 || layer2 > 31) {
    Debug::LogError("IgnoreLayerCollision: layers must be 0-31, got {0} and {1}", layer1, layer2);
    return;
  }
  auto& m = impl_->layerMatrix;
  const std::uint32_t before = m[layer1];
  // Both rows change together, which keeps the matrix symmetric whichever layer is asked first.
  // For layers 2 and 5, row 2 loses bit 5 and row 5 loses bit 2.
  if (ignore) {
    m[layer1] &= ~(1u << layer2);
    m[layer2] &= ~(1u << layer1);
  } else {
    m[layer1] |= 1u << layer2;
    m[layer2] |= 1u << layer1;
  }
  // Only a real change pays for re-adding every object, and that waits for the next Sync. As the
  // rows change together, checking one is enough.
  if (m[layer1] != before) impl_->matrixDirty = true;
}

bool PhysicsWorld::GetIgnoreLayerCollision(int layer1, int layer2) const {
  if (layer1 < 0 || layer1 > 31 || layer2 < 0 || layer2 > 31) return false;
  return !impl_->LayersCollide(layer1, layer2);
}

// Lets queries see Transforms moved since the last step, which their own sync leaves out.
void PhysicsWorld::SyncTransforms() { impl_->Sync(true); }

// With several active terrains, the one registered first is returned.
Terrain* PhysicsWorld::activeTerrain() const {
  for (Terrain* t : impl_->terrains)
    if (t->isActiveAndEnabled()) return t;
  return nullptr;
}

const std::vector<Terrain*>& PhysicsWorld::terrains() const { return impl_->terrains; }

void PhysicsWorld::RegisterTerrainGenerator(std::string name, TerrainGenerator generator) {
  // Registering a known name replaces its generator.
  for (auto& [n, g] : impl_->generators)
    if (n == name) {
      g = std::move(generator);
      return;
    }
  impl_->generators.emplace_back(std::move(name), std::move(generator));
}

// The pointer leads into the list, so a later registration of a new name can make it invalid. An
// unknown name gives null.
const TerrainGenerator* PhysicsWorld::FindTerrainGenerator(const std::string& name) const {
  for (auto& [n, g] : impl_->generators)
    if (n == name) return &g;
  return nullptr;
}

void PhysicsWorld::AddCollider(Collider& c) {
  ColliderState& st = c.state();
  // Adding a collider twice would list it twice, so the second call does nothing.
  if (st.world == this) return;
  impl_->colliders.push_back(&c);
  st.world = this;
  st.ownerSeen = false;
  st.owner = nullptr;
  impl_->structureDirty = true;
  // A new epoch makes all colliders look up their owner again at the next sync.
  ++impl_->registrationEpoch;
}

void PhysicsWorld::RemoveCollider(Collider& c) {
  ColliderState& st = c.state();
  if (st.world != this) return;
  std::erase(impl_->colliders, &c);
  // Taken before DetachCollider clears it.
  Rigidbody* owner = st.owner;
  impl_->DetachCollider(c);
  // The body's compound must stop naming this shape now: the collider may be freed next.
  if (owner && owner->state().world == this) impl_->RebuildBody(*owner);
  st.world = nullptr;
  impl_->structureDirty = true;
  ++impl_->registrationEpoch;
}

void PhysicsWorld::AddBody(Rigidbody& b) {
  BodyState& s = b.state();
  if (s.world == this) return;
  impl_->bodies.push_back(&b);
  s.world = this;
  s.shapeDirty = true;
  // The first sync will then take the pose from the Transform without treating it as a teleport.
  s.hasWritten = false;
  // Colliders under it that were static (or parts of an outer body) join it at the next sync.
  impl_->structureDirty = true;
  ++impl_->registrationEpoch;
}

void PhysicsWorld::RemoveBody(Rigidbody& b) {
  BodyState& s = b.state();
  if (s.world != this) return;
  std::erase(impl_->bodies, &b);
  impl_->RemoveBodyObjects(b);
  // The members stay registered but have no place in Bullet until the next sync, which finds them
  // an outer body or makes them static.
  for (Collider* m : s.members) {
    m->state().owner = nullptr;
    m->state().ownerSeen = false;
  }
  s.members.clear();
  s.solids.clear();
  s.triggers.clear();
  // The body may be using a lone collider's shape directly. It goes back to its own compound,
  // which is then emptied, so no pointer to a collider's shape remains.
  s.body->setCollisionShape(s.solid.get());
  while (s.solid->getNumChildShapes() > 0) s.solid->removeChildShapeByIndex(s.solid->getNumChildShapes() - 1);
  if (s.triggerShape)
    while (s.triggerShape->getNumChildShapes() > 0)
      s.triggerShape->removeChildShapeByIndex(s.triggerShape->getNumChildShapes() - 1);
  s.world = nullptr;
  impl_->structureDirty = true;
  ++impl_->registrationEpoch;
}

void PhysicsWorld::AddTerrain(Terrain& t) {
  if (std::find(impl_->terrains.begin(), impl_->terrains.end(), &t) == impl_->terrains.end())
    impl_->terrains.push_back(&t);
}

void PhysicsWorld::RemoveTerrain(Terrain& t) { std::erase(impl_->terrains, &t); }

size_t PhysicsWorld::bodyCount() const { return impl_->bodies.size(); }
size_t PhysicsWorld::colliderCount() const { return impl_->colliders.size(); }

void PhysicsWorld::FixedStep(Engine& engine, float dt) {
  Impl& w = *impl_;
  w.Sync(true);
  for (Rigidbody* b : w.bodies) w.IntegrateForces(*b, dt);
  // With 0 substeps Bullet takes exactly one step of dt and keeps no time left over, so the caller
  // must pass its fixed step.
  w.world.stepSimulation(dt, 0);
  for (Rigidbody* b : w.bodies) w.WriteBack(*b);
  // Contacts come after the write-back, so the Transforms already hold this step's poses when they
  // are delivered.
  w.GatherContacts();
  w.DeliverContacts(engine);
}

void PhysicsWorld::OnObjectDestroyed(Engine&, Object& object) {
  // The casts need the object to be whole, so this must be called before its destructor runs.
  if (auto* c = dynamic_cast<Collider*>(&object)) {
    RemoveCollider(*c);
    // No exit for a freed collider: nothing may name it after this.
    for (ContactSet* set : {&impl_->previous, &impl_->current})
      for (ContactPair& p : set->pairs)
        if (p.a == c || p.b == c) {
          // The key is made from both addresses, so it is erased before they are cleared. The pair
          // stays in the list with null ends, and code that walks the list must expect that.
          set->index.erase(MakeKey(p.a, p.b));  // a new collider may reuse the address
          p.a = p.b = nullptr;
        }
  } else if (auto* b = dynamic_cast<Rigidbody*>(&object)) {
    RemoveBody(*b);
  } else if (auto* t = dynamic_cast<Terrain*>(&object)) {
    RemoveTerrain(*t);
  }
}

PhysicsWorld& RegisterPhysics(Engine& engine) {
  PhysicsWorld* world = engine.GetModule<PhysicsWorld>();
  // A second call for the same engine uses the world that is already there.
  if (!world) world = &engine.AddModule<PhysicsWorld>();
  ComponentRegistry& r = engine.components();
  r.Register<Rigidbody>("Rigidbody");
  r.Register<BoxCollider>("BoxCollider");
  r.Register<SphereCollider>("SphereCollider");
  r.Register<CapsuleCollider>("CapsuleCollider");
  r.Register<MeshCollider>("MeshCollider");
  r.Register<TerrainCollider>("TerrainCollider");
  r.Register<Terrain>("Terrain");
  r.Register<CharacterController>("CharacterController");
  // Sets no heights, so the terrain keeps what TerrainData starts with. Detail is set up only when
  // a resolution above 0 is asked for.
  world->RegisterTerrainGenerator("flat", [](const TerrainRequest& req, std::string*) -> std::optional<TerrainData> {
    TerrainData data(req.heightmapResolution, req.size);
    if (req.detailResolution > 0) data.SetDetailResolution(req.detailResolution, 0);
    return data;
  });
  return *world;
}

}  // namespace vel
