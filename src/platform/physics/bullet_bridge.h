#pragma once
// Internal to src/platform/physics: the Bullet objects behind the public components.
// Only .cpp files of this folder include it; no public header does.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include "platform/math/quaternion.h"
#include "platform/math/vector3.h"
#include "platform/physics/collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/compound_shape.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/ray_broadphase.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/world_pose.h"

namespace vel {

inline btVector3 ToBt(const Vector3& v) { return {v.x, v.y, v.z}; }
inline Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
inline Quaternion FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
inline btTransform MakeTransform(const Vector3& p, const Quaternion& q) { return btTransform(ToBt(q), ToBt(p)); }

// Bullet keeps the world inverse inertia private and only recomputes it from the local one
// (updateInertiaTensor), which cannot express the free-axes inverse the step needs. The body is
// ours and never const, so writing through the getter is defined; this is the one place that does.
inline void SetInvInertiaTensorWorld(btRigidBody& body, const btMatrix3x3& invInertiaWorld) {
  const_cast<btMatrix3x3&>(body.getInvInertiaTensorWorld()) = invInertiaWorld;
}

// What a btCollisionObject stands for (its user index); the user pointer is the Collider for
// Static and the Rigidbody for Body and BodyTriggers. Every child shape's user pointer is its Collider.
enum class ObjectKind : int { None = 0, Static = 1, Body = 2, BodyTriggers = 3 };

inline ObjectKind KindOf(const btCollisionObject* o) { return static_cast<ObjectKind>(o->getUserIndex()); }

struct ColliderState {
  PhysicsWorld* world = nullptr;  // registered with, while enabled
  ColliderGeometry built;         // what `shape` was made from
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btCollisionObject> object;  // own object while static
  bool objectInWorld = false;
  Rigidbody* owner = nullptr;  // body whose compound holds the shape
  bool ownerSeen = false;      // owner was resolved at least once
  // What the owner was resolved against: the world's registrations and the engine's hierarchy.
  std::uint64_t ownerEpoch = 0, ownerHierarchy = 0;
  btTransform pose = btTransform::getIdentity();  // attached: relative to the body's object frame
  int layer = 0;                                  // as last applied
  bool trigger = false;
  bool warnedNoTerrain = false;
};

struct BodyState {
  PhysicsWorld* world = nullptr;
  float mass = 1;
  std::unique_ptr<CompoundShape> solid;
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<CompoundShape> triggerShape;
  std::unique_ptr<btCollisionObject> triggerObject;
  bool bodyInWorld = false;
  bool triggersInWorld = false;
  std::vector<Collider*> members;   // colliders whose owner is this body
  std::vector<Collider*> solids;    // children of `solid`, in child order
  std::vector<Collider*> triggers;  // children of `triggerShape`
  bool shapeDirty = true;           // members or shapes changed: rebuild both compounds
  bool posesDirty = false;          // only child poses changed
  bool massDirty = false;           // mass changed: new mass properties
  bool kinematicApplied = false;
  int layerBits = 0;  // layers of the solid colliders
  int triggerLayerBits = 0;
  // Centre of mass in the body's frame: explicit or taken from the colliders.
  std::optional<Vector3> customCenterOfMass;
  Vector3 autoCenterOfMass;
  // Pose last written to (or read from) the Transform; a difference means code moved it.
  Vector3 writtenPosition;
  Quaternion writtenRotation;
  bool hasWritten = false;
  // Accumulated until the next step.
  Vector3 force, acceleration, impulse, velocityChange;
  Vector3 torque, angularAcceleration, angularImpulse, angularVelocityChange;
  std::optional<Vector3> movePosition;
  std::optional<Quaternion> moveRotation;
  // Velocities going into the step (before contacts), for Collision::relativeVelocity.
  Vector3 stepVelocity, stepAngularVelocity;

  Vector3 centerOfMass() const { return customCenterOfMass ? *customCenterOfMass : autoCenterOfMass; }
  bool HasPendingForces() const;
  void ClearForces();
};

// A contact or trigger overlap between two colliders during one step. Side a is the manifold's
// first object; normals point from b toward a.
struct ContactPair {
  Collider* a = nullptr;
  Collider* b = nullptr;
  bool trigger = false;
  bool asleep = false;  // neither side simulated this step: no stay callbacks
  Vector3 velocityOfBRelativeToA;
  Vector3 impulseOnA;
  std::vector<ContactPoint> points;  // as seen from a
};

struct PairKey {
  const Collider* first;
  const Collider* second;
  bool operator==(const PairKey&) const = default;
};
struct PairKeyHash {
  size_t operator()(const PairKey& k) const {
    const auto a = reinterpret_cast<std::uintptr_t>(k.first);
    const auto b = reinterpret_cast<std::uintptr_t>(k.second);
    return std::hash<std::uintptr_t>()(a * 0x9E3779B97F4A7C15ull ^ b);
  }
};
inline PairKey MakeKey(const Collider* a, const Collider* b) { return a < b ? PairKey{a, b} : PairKey{b, a}; }

struct ContactSet {
  std::vector<ContactPair> pairs;
  std::unordered_map<PairKey, size_t, PairKeyHash> index;
  void Clear() {
    pairs.clear();
    index.clear();
  }
  ContactPair* Find(const Collider* a, const Collider* b) {
    auto it = index.find(MakeKey(a, b));
    return it == index.end() ? nullptr : &pairs[it->second];
  }
};

// Broadphase pair filter: bodies against their own parts, static against static, and layers
// the matrix keeps apart never pair.
class PairFilter final : public btOverlapFilterCallback {
public:
  explicit PairFilter(const PhysicsWorld::Impl& world) : world_(world) {}
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;

private:
  const PhysicsWorld::Impl& world_;
};

// The dynamics world; turns terrain contacts out of the ground, caps each contact's push-out
// speed at the bodies' maxDepenetrationVelocity and the spin the contacts leave at their
// maxAngularVelocity.
class VelDynamicsWorld final : public btDiscreteDynamicsWorld {
public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
  void solveConstraints(btContactSolverInfo& info) override;
  void integrateTransforms(btScalar timeStep) override;
};

struct PhysicsWorld::Impl {
  explicit Impl(PhysicsWorld& owner);
  ~Impl();

  PhysicsWorld& owner;
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  RayBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  VelDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  PairFilter filter{*this};

  Vector3 gravity{0, -9.81f, 0};
  std::array<std::uint32_t, 32> layerMatrix;  // bit b of row a: layers a and b collide
  bool matrixDirty = false;

  std::vector<Collider*> colliders;
  std::vector<Rigidbody*> bodies;
  std::vector<Terrain*> terrains;
  bool structureDirty = false;                             // registrations changed since the last sync
  std::uint64_t registrationEpoch = 1;                     // grows with every body or collider added or removed
  std::vector<std::unique_ptr<btCollisionShape>> retired;  // replaced shapes a compound may still name
  std::vector<std::pair<std::string, TerrainGenerator>> generators;

  ContactSet previous;
  ContactSet current;

  // Grows whenever an object enters or leaves the Bullet world or the layers or trigger flags a
  // query filters on change: what a query can accept is known anew after that.
  std::uint64_t queryEpoch = 1;
  // The objects a ray with this mask can accept, for the rays that pass over the moving tree;
  // `many` when there are too many to check each ray (the whole tree is walked then).
  struct RayTargets {
    int mask = 0;
    bool triggers = false;
    std::uint64_t epoch = 0;  // 0: unused
    bool many = false;
    std::vector<const btCollisionObject*> objects;
  };
  std::array<RayTargets, 4> rayTargets;
  size_t nextRayTargets = 0;  // the entry a new mask takes

  bool LayersCollide(int a, int b) const { return (layerMatrix[a & 31] >> (b & 31)) & 1u; }
  bool LayerBitsCollide(int bitsA, int bitsB) const;

  // Sync of code-side changes into Bullet.
  void Sync(bool poses);
  // The object frame of the body whose collider was synced last: a body's colliders are
  // registered together, so they share one walk. Nothing moves a Transform during a sync.
  struct LastFrame {
    const Rigidbody* body = nullptr;
    btTransform frame;
  } lastFrame;
  const btTransform& FrameOf(const Rigidbody& b);
  void SyncCollider(Collider& c, bool poses);
  void SyncBody(Rigidbody& b, bool poses);
  void RebuildBody(Rigidbody& b);
  void DetachCollider(Collider& c);
  void AddStaticObject(Collider& c);
  void RemoveStaticObject(Collider& c);
  void AddBodyObjects(Rigidbody& b);
  void RemoveBodyObjects(Rigidbody& b);
  void RefreshBroadphase();
  Rigidbody* FindOwner(const Collider& c) const;

  // Stepping.
  void IntegrateForces(Rigidbody& b, float dt);
  void WriteBack(Rigidbody& b);
  // Puts a body that blew up this step back at rest at its last pose; false when it is sane.
  bool RestoreRunaway(Rigidbody& b);
  void GatherContacts();
  void DeliverContacts(Engine& engine);

  // Queries.
  bool HitsTriggers(QueryTriggerInteraction q) const {
    return q == QueryTriggerInteraction::Collide ||
           (q == QueryTriggerInteraction::UseGlobal && owner.queriesHitTriggers);
  }
};

// The pose of a body's object from its Transform (no scale).
btTransform ObjectFrame(const Rigidbody& b);
// Pose of a collider's shape from its object's Transform (rather than from the simulation).
btTransform ShapePoseFromTransform(const Collider& c, const ColliderGeometry& g);
// ShapePoseFromTransform from an object's world pose.
btTransform ShapePose(const WorldPose& w, const ColliderGeometry& g);
// The world transform of a collider's shape (static or as part of its body).
btTransform ShapeWorldTransform(const Collider& c);
// The collider behind a hit on object `o` (child `index` of a compound).
Collider* ResolveCollider(const btCollisionObject* o, int index);
// The body a collider belongs to in the world, or null.
Rigidbody* OwnerBody(const btCollisionObject* o);
// Builds the Bullet shape of a geometry; null for Type::None or an empty terrain.
std::unique_ptr<btCollisionShape> BuildShape(const ColliderGeometry& g);
// Exact outward normal of a box, sphere or capsule at a surface point; nothing for other shapes.
std::optional<Vector3> PrimitiveNormal(const Collider& c, const Vector3& surfacePoint);
// Signed distance from a point to the collider's surface (negative inside); terrain: height above it.
float SignedDistanceToPoint(const Collider& c, const Vector3& p);
// Turns every contact that would push a body into a terrain to the terrain's surface normal.
void PushOutOfHeightfields(btDispatcher& dispatcher);

}  // namespace vel
