/*
 * Checks that the world rotation, scale and position a Transform reports equal, bit for bit, what
 * its local values and its parents give at that moment. A small hierarchy is built and its poses
 * are read, then one local value or parent link is changed and the poses are read again, so a
 * value kept from the earlier read would show up as a difference. The same comparison is made on a
 * subtree copied with Instantiate and on a child added late.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/core/engine.h"

namespace vel {
namespace {

// Bitwise equality: a world pose must be the very value a walk from the local values gives.
template <class T>
bool SameBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// The world pose of `t` walked from its own local values.
Quaternion WalkedRotation(const Transform& t) {
  Quaternion q = t.localRotation();
  // The parent goes on the left, so tip gives root * (mid * tip). Quaternion products do not
  // commute, and rounding depends on the grouping, so another order could change the bits.
  for (const Transform* p = t.parent(); p; p = p->parent()) q = p->localRotation() * q;
  return q;
}
Vector3 WalkedScale(const Transform& t) {
  Vector3 s = t.localScale();
  for (const Transform* p = t.parent(); p; p = p->parent()) s = Vector3::Scale(s, p->localScale());
  return s;
}

struct Chain {
  // Must stay the first member: the references below are initialised in declaration order, and
  // each needs the engine and its parent to exist.
  Engine engine;
  Transform& root = engine.CreateGameObject("root").transform();
  Transform& mid = engine.CreateGameObject("mid", &root).transform();
  Transform& tip = engine.CreateGameObject("tip", &mid).transform();
  Transform& side = engine.CreateGameObject("side", &root).transform();
  Chain() {
    root.SetLocalPosition({1, 2, 3});
    root.SetLocalRotation(Quaternion::Euler(10, 20, 30));
    mid.SetLocalPosition({0.3f, 1.7f, -2});
    mid.SetLocalRotation(Quaternion::Euler(-33, 5, 71));
    mid.SetLocalScale({1.5f, 0.5f, 2});
    tip.SetLocalPosition({0, 0.9f, 0.1f});
    tip.SetLocalRotation(Quaternion::Euler(3, -80, 12));
    side.SetLocalPosition({4, 0, 0});
  }
  void ExpectFresh() const {
    for (const Transform* t : {&root, &mid, &tip, &side}) {
      EXPECT_TRUE(SameBits(t->rotation(), WalkedRotation(*t))) << t->gameObject().name();
      EXPECT_TRUE(SameBits(t->lossyScale(), WalkedScale(*t))) << t->gameObject().name();
      // One step up is enough here, because the parent's own pose is checked in the same loop.
      const Vector3 walked = t->parent() ? t->parent()->TransformPoint(t->localPosition()) : t->localPosition();
      EXPECT_TRUE(SameBits(t->position(), walked)) << t->gameObject().name();
    }
  }
};

// Every way of changing a local value, an ancestor's or the hierarchy, reaches the world
// poses of the whole subtree below it.
TEST(TransformWorldPose, EveryChangeReachesTheSubtreeBelowIt) {
  Chain c;
  using Change = void (*)(Chain&);
  // The changes run in this order on one chain, so each starts from what the earlier ones left:
  // tip is already under side when it goes back to mid.
  const Change changes[] = {
      [](Chain& k) { k.root.SetLocalRotation(Quaternion::Euler(0, 90, 0)); },
      [](Chain& k) {
        k.root.SetLocalPosition({-5, 0, 8});
      },
      [](Chain& k) {
        k.root.SetLocalScale({2, 2, 2});
      },
      [](Chain& k) {
        k.mid.SetLocalEulerAngles({15, 25, 35});
      },
      [](Chain& k) {
        k.mid.SetPosition({7, 7, 7});
      },
      [](Chain& k) { k.mid.SetRotation(Quaternion::Euler(1, 2, 3)); },
      [](Chain& k) {
        k.mid.Rotate({0, 45, 0});
      },
      [](Chain& k) {
        k.mid.Rotate({30, 0, 0}, true);
      },
      [](Chain& k) {
        k.mid.Translate({0, 1, 0});
      },
      [](Chain& k) { k.tip.SetParent(&k.side); },
      [](Chain& k) { k.tip.SetParent(&k.mid, false); },
      [](Chain& k) { k.mid.SetParent(nullptr); },
      [](Chain& k) { k.mid.SetParent(&k.side); },
  };
  c.ExpectFresh();
  for (Change change : changes) {
    c.ExpectFresh();
    change(c);
    c.ExpectFresh();
  }
}

// A subtree built by a copy starts from the copied local values, not from any stale pose.
TEST(TransformWorldPose, CopiesAndNewChildrenStartFresh) {
  Chain c;
  c.ExpectFresh();
  GameObject& copy = c.engine.Instantiate(c.mid.gameObject(), {3, 4, 5}, Quaternion::Euler(0, 30, 0), &c.side);
  Transform* tipCopy = copy.transform().Find("tip");
  ASSERT_NE(tipCopy, nullptr);
  EXPECT_TRUE(SameBits(tipCopy->rotation(), WalkedRotation(*tipCopy)));
  EXPECT_TRUE(SameBits(tipCopy->position(), copy.transform().TransformPoint(tipCopy->localPosition())));
  Transform& late = c.engine.CreateGameObject("late", &c.tip).transform();
  EXPECT_TRUE(SameBits(late.rotation(), WalkedRotation(late)));
  // The copy hangs under side, so this turn must reach tipCopy two levels down, after its pose has
  // already been read.
  c.side.SetLocalRotation(Quaternion::Euler(0, 0, 90));
  EXPECT_TRUE(SameBits(tipCopy->rotation(), WalkedRotation(*tipCopy)));
  c.ExpectFresh();
}

}  // namespace
}  // namespace vel
