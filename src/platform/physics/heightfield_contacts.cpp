#include <algorithm>

#include "platform/physics/bullet_bridge.h"
#include "platform/physics/terrain_data.h"

namespace vel {

namespace {

// The terrain collider behind a static height-field object, or null.
const Collider* HeightfieldCollider(const btCollisionObject* o) {
  if (KindOf(o) != ObjectKind::Static || o->getCollisionShape()->getShapeType() != TERRAIN_SHAPE_PROXYTYPE)
    return nullptr;
  const auto* c = static_cast<const Collider*>(o->getUserPointer());
  return c->state().built.terrain ? c : nullptr;
}

// The convex part of `body` that made contact `childIndex`, with its world transform.
const btConvexShape* ContactPart(const btCollisionObject* body, int childIndex, btTransform& pose) {
  const btCollisionShape* shape = body->getCollisionShape();
  pose = body->getWorldTransform();
  if (shape->isCompound()) {
    const auto* compound = static_cast<const btCompoundShape*>(shape);
    if (childIndex < 0 || childIndex >= compound->getNumChildShapes()) return nullptr;
    pose = pose * compound->getChildTransform(childIndex);
    shape = compound->getChildShape(childIndex);
  }
  return shape->isConvex() ? static_cast<const btConvexShape*>(shape) : nullptr;
}

}  // namespace

// A height field is a sheet of two-sided triangles: a part whose centre has sunk below it finds its
// shortest way out through the underside, and the solver pushes it further down. Every contact
// that would push a part into the ground is turned to the surface normal under the part's centre,
// with the depth of the part's lowest point below that surface.
void PushOutOfHeightfields(btDispatcher& dispatcher) {
  for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const Collider* terrain = HeightfieldCollider(m->getBody0());
    const bool terrainFirst = terrain != nullptr;
    if (!terrain) terrain = HeightfieldCollider(m->getBody1());
    if (!terrain) continue;
    const btCollisionObject* body = terrainFirst ? m->getBody1() : m->getBody0();
    if (KindOf(body) != ObjectKind::Body) continue;

    const ColliderGeometry& g = terrain->state().built;
    const TerrainData& data = *g.terrain;
    const Vector3 base = FromBt(terrain->state().object->getWorldTransform().getOrigin()) - g.center;
    for (int j = 0; j < m->getNumContacts(); ++j) {
      btManifoldPoint& p = m->getContactPoint(j);
      btTransform pose;
      const btConvexShape* part = ContactPart(body, terrainFirst ? p.m_index1 : p.m_index0, pose);
      if (!part) continue;
      const Vector3 centre = FromBt(pose.getOrigin());
      const float u = (centre.x - base.x) / data.size().x;
      const float v = (centre.z - base.z) / data.size().z;
      if (u < 0 || u > 1 || v < 0 || v > 1) continue;
      const Vector3 up = data.GetInterpolatedNormal(u, v);
      // The normal from the ground toward the body (the manifold's runs from body 1 to body 0).
      const Vector3 towardBody = FromBt(p.m_normalWorldOnB) * (terrainFirst ? -1.0f : 1.0f);
      if (Vector3::Dot(towardBody, up) > 0) continue;

      const Vector3 surface{centre.x, base.y + data.GetInterpolatedHeight(u, v), centre.z};
      const btVector3 lowest = pose * part->localGetSupportingVertex(pose.getBasis().transpose() * ToBt(-up));
      const float depth = std::max(0.0f, Vector3::Dot(surface - FromBt(lowest), up));
      const btVector3 onGround = lowest + ToBt(up * depth);
      const btVector3& pointA = terrainFirst ? onGround : lowest;
      const btVector3& pointB = terrainFirst ? lowest : onGround;
      p.m_normalWorldOnB = ToBt(terrainFirst ? -up : up);
      p.m_positionWorldOnA = pointA;
      p.m_positionWorldOnB = pointB;
      p.m_localPointA = m->getBody0()->getWorldTransform().invXform(pointA);
      p.m_localPointB = m->getBody1()->getWorldTransform().invXform(pointB);
      p.m_distance1 = -depth;
      p.m_appliedImpulse = 0;  // what was pushed the other way last step does not carry over
      p.m_contactPointFlags &= ~BT_CONTACT_FLAG_LATERAL_FRICTION_INITIALIZED;
    }
  }
}

}  // namespace vel
