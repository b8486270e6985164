// Contact and trigger callbacks: after each step the touching collider pairs are compared with
// the previous step's; new pairs enter, continuing ones stay, vanished ones exit.
#include <algorithm>
#include <memory>
#include <unordered_map>

#include "platform/core/engine.h"
#include "platform/physics/bullet_bridge.h"
#include "platform/physics/terrain.h"

namespace vel {

namespace {

// Surfaces closer than this count as touching (resting contacts hover around zero).
constexpr float kContactOffset = 0.01f;

// Velocity of the collider's body at world point p, zero without a body. Spin adds to the linear
// part: turning at 2 about y, a point 3 along x from the centre of mass gains 6 along -z.
Vector3 PointVelocity(const Collider& c, const Vector3& p) {
  const Rigidbody* b = c.state().owner;
  if (!b) return Vector3::zero;
  const BodyState& s = b->state();
  const Vector3 com = FromBt(s.body->getWorldTransform().getOrigin());
  return s.stepVelocity + Vector3::Cross(s.stepAngularVelocity, p - com);
}

using Receivers = std::vector<std::shared_ptr<ObjectHandle>>;

// Components of an object that may take callbacks (the physics components themselves take
// none), held by handle so that one callback destroying another component is noticed.
// Looked up once per object and step.
class ReceiverCache {
public:
  // Fills the list on the first request and then returns it unchanged, so a component added by a
  // callback during the same delivery is not called. The reference stays valid as more objects are
  // added, since the map does not move its elements.
  const Receivers& Of(GameObject& object) {
    auto [it, fresh] = byObject_.try_emplace(&object);
    if (fresh)
      for (const auto& c : object.components()) {
        Component* comp = c.get();
        if (comp->HearsPhysicsMessages()) it->second.push_back(comp->handle());
      }
    return it->second;
  }

private:
  std::unordered_map<const GameObject*, Receivers> byObject_;
};

enum class Phase { Enter, Stay, Exit };

}  // namespace

// Turns Bullet's manifolds into one entry per collider pair, merging points that several manifolds
// report for the same two colliders. Must run once per step before DeliverContacts: the swap makes
// the last result the one to compare with, so a second call would lose the real previous step.
void PhysicsWorld::Impl::GatherContacts() {
  std::swap(previous, current);
  current.Clear();
  const int manifolds = dispatcher.getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const int n = m->getNumContacts();
    if (n == 0) continue;
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    // With both bodies asleep the pair is still recorded, so it gets no Exit, but its asleep flag
    // holds back Stay.
    const bool simulated = o0->isActive() || o1->isActive();
    for (int j = 0; j < n; ++j) {
      const btManifoldPoint& pt = m->getContactPoint(j);
      Collider* a = ResolveCollider(o0, pt.m_index0);
      Collider* b = ResolveCollider(o1, pt.m_index1);
      if (!a || !b || a == b) continue;
      const ColliderState& sa = a->state();
      const ColliderState& sb = b->state();
      if (sa.world != &owner || sb.world != &owner) continue;
      const bool trigger = sa.trigger || sb.trigger;
      // A gap of 0.005 counts as touching for solid colliders but not for a trigger, which needs
      // the distance to be zero or less.
      if (pt.getDistance() > (trigger ? 0.0f : kContactOffset)) continue;
      if (!LayersCollide(sa.layer, sb.layer)) continue;
      ContactPair* pair = current.Find(a, b);
      if (!pair) {
        // The size before the push is the index the new pair will get, so these two lines must
        // keep their order.
        current.index.emplace(MakeKey(a, b), current.pairs.size());
        current.pairs.push_back(ContactPair{a, b, trigger, !simulated, {}, {}, {}});
        pair = &current.pairs.back();
      }
      // One active manifold is enough to wake a pair that an earlier one marked asleep.
      if (simulated) pair->asleep = false;
      // The pair may have been stored from a manifold with the bodies the other way round. The
      // normal (0, 1, 0) then becomes (0, -1, 0), and an applied impulse of 3 adds (0, -3, 0), so
      // sums stay in terms of pair->a.
      const bool flip = pair->a != a;
      const Vector3 normal = FromBt(pt.m_normalWorldOnB) * (flip ? -1.0f : 1.0f);  // toward pair->a
      const Vector3 point = FromBt((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
      // Only the first accepted point sets the pair's approach velocity; later points add impulse
      // and contacts.
      if (pair->points.empty())
        pair->velocityOfBRelativeToA = PointVelocity(*pair->b, point) - PointVelocity(*pair->a, point);
      pair->impulseOnA += normal * pt.getAppliedImpulse();
      pair->points.push_back(ContactPoint{point, normal, pt.getDistance(), pair->a, pair->b});
    }
  }
}

// Works in two passes: it first lists all events by comparing the two pair sets, then runs the
// callbacks. Callbacks can destroy colliders, so events keep an index and the pair is read again
// before each side's turn.
void PhysicsWorld::Impl::DeliverContacts(Engine&) {
  // Pairs live in `current` and `previous`; a collider destroyed by a callback nulls its pairs.
  struct Pending {
    Phase phase;
    bool fromPrevious;
    size_t index;
  };
  std::vector<Pending> events;
  events.reserve(current.pairs.size() + previous.pairs.size());
  for (size_t i = 0; i < current.pairs.size(); ++i) {
    const ContactPair& p = current.pairs[i];
    const bool had = previous.Find(p.a, p.b) != nullptr;
    if (!had)
      events.push_back({Phase::Enter, false, i});
    else if (!p.asleep)
      events.push_back({Phase::Stay, false, i});
  }
  for (size_t i = 0; i < previous.pairs.size(); ++i) {
    const ContactPair& p = previous.pairs[i];
    // A pair nulled by a destroyed collider is skipped here, so the surviving side gets no Exit
    // for it.
    if (p.a && !current.Find(p.a, p.b)) events.push_back({Phase::Exit, true, i});
  }
  if (events.empty()) return;

  ReceiverCache cache;
  Receivers receivers;
  Collision col;  // filled anew for each side; its contact list keeps its room
  for (const Pending& e : events) {
    // A body hears of a contact before the static collider it touched.
    const ContactPair& first = (e.fromPrevious ? previous : current).pairs[e.index];
    // The order is swapped only when a is static and b has a body; between two bodies, a goes
    // first.
    const bool bFirst = first.a && first.b && !first.a->state().owner && first.b->state().owner;
    for (int turn = 0; turn < 2; ++turn) {
      const ContactPair& p = (e.fromPrevious ? previous : current).pairs[e.index];
      // The first side's callbacks may have destroyed a collider, which also cancels the second
      // side's turn.
      if (!p.a || !p.b) break;
      const int side = bFirst ? 1 - turn : turn;
      Collider* self = side == 0 ? p.a : p.b;
      Collider* other = side == 0 ? p.b : p.a;
      // Receivers: the body's object, then the collider's own object when it is another one.
      receivers.clear();
      Rigidbody* selfBody = self->state().owner;
      if (selfBody) {
        const Receivers& r = cache.Of(selfBody->gameObject());
        receivers.insert(receivers.end(), r.begin(), r.end());
      }
      // Without this test, a collider on the body's own object would have its components called
      // twice.
      if (!selfBody || &selfBody->gameObject() != &self->gameObject()) {
        const Receivers& r = cache.Of(self->gameObject());
        receivers.insert(receivers.end(), r.begin(), r.end());
      }
      if (receivers.empty()) continue;
      const std::shared_ptr<ObjectHandle> selfHandle = self->handle();
      const std::shared_ptr<ObjectHandle> otherHandle = other->handle();
      // Checked before each call, since an earlier receiver may have destroyed either collider, or
      // destroyed or disabled this component. Any of these yields null and the receiver is passed
      // over.
      auto alive = [&](const std::shared_ptr<ObjectHandle>& h) {
        auto* c = static_cast<Component*>(h->object);
        return c && selfHandle->object && otherHandle->object && c->isActiveAndEnabled() ? c : nullptr;
      };
      if (p.trigger) {
        for (const auto& h : receivers) {
          Component* c = alive(h);
          if (!c) continue;
          if (e.phase == Phase::Enter)
            c->OnTriggerEnter(*other);
          else if (e.phase == Phase::Stay)
            c->OnTriggerStay(*other);
          else
            c->OnTriggerExit(*other);
        }
        continue;
      }
      Rigidbody* otherBody = other->state().owner;
      col.collider = other;
      col.rigidbody = otherBody;
      col.gameObject = otherBody ? &otherBody->gameObject() : &other->gameObject();
      col.transform = &col.gameObject->transform();
      col.thisCollider = self;
      // Pair values are stored as seen by a, so b gets them negated: a relative velocity of (0,
      // -4, 0) for a reads (0, 4, 0) for b. Impulse and normals flip alike, while separation has
      // no side and stays.
      const float sign = side == 0 ? 1.0f : -1.0f;
      col.relativeVelocity = p.velocityOfBRelativeToA * sign;
      col.impulse = p.impulseOnA * sign;
      col.contacts.clear();
      col.contacts.reserve(p.points.size());
      for (const ContactPoint& cp : p.points)
        col.contacts.push_back(ContactPoint{cp.point, cp.normal * sign, cp.separation, self, other});
      for (const auto& h : receivers) {
        Component* c = alive(h);
        if (!c) continue;
        if (e.phase == Phase::Enter)
          c->OnCollisionEnter(col);
        else if (e.phase == Phase::Stay)
          c->OnCollisionStay(col);
        else
          c->OnCollisionExit(col);
      }
    }
  }
}

}  // namespace vel
