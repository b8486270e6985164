#include <bit>
#include <cstdint>
#include <random>
#include <vector>

#include "physics_test_util.h"
#include "platform/physics/layer_bounds.h"
#include "platform/physics/world_pose.h"

namespace vel {
namespace {

using SyncPoseTest = PhysicsTest;

constexpr int kLayer = 6;

std::vector<std::uint32_t> Bits(const Bounds& b) {
  std::vector<std::uint32_t> out;
  for (const Vector3& v : {b.min(), b.max()})
    for (int i = 0; i < 3; ++i) out.push_back(std::bit_cast<std::uint32_t>(v[i]));
  return out;
}

template <typename T>
std::vector<std::uint32_t> Floats(const T& v, int n) {
  std::vector<std::uint32_t> out;
  for (int i = 0; i < n; ++i) out.push_back(std::bit_cast<std::uint32_t>(reinterpret_cast<const float*>(&v)[i]));
  return out;
}

// The one walk gives exactly the getters' bits on random chains, with zeros of both signs,
// mirrored axes and unnormalised rotations among the values.
TEST_F(SyncPoseTest, OneWalkGivesTheGettersBitsOnRandomChains) {
  std::mt19937 rng(23);
  std::uniform_real_distribution<float> value(-3, 3);
  auto pick = [&] {
    switch (rng() % 8) {
      case 0: return 0.0f;
      case 1: return -0.0f;
      default: return value(rng);
    }
  };
  for (int chainIndex = 0; chainIndex < 40; ++chainIndex) {
    Transform* parent = nullptr;
    const int depth = 1 + chainIndex % 14;
    for (int level = 0; level < depth; ++level) {
      Transform& t = engine.CreateGameObject("Node").transform();
      if (parent) t.SetParent(parent, false);
      t.SetLocalPosition({pick(), pick(), pick()});
      const Quaternion q{pick(), pick(), pick(), pick()};
      t.SetLocalRotation(level % 3 == 0 ? q : q.normalized());
      t.SetLocalScale({pick(), pick(), pick()});
      parent = &t;
      const WorldPose w = WorldPoseOf(t);
      EXPECT_EQ(Floats(w.position, 3), Floats(t.position(), 3)) << "chain " << chainIndex << " level " << level;
      EXPECT_EQ(Floats(w.rotation, 4), Floats(t.rotation(), 4)) << "chain " << chainIndex << " level " << level;
      EXPECT_EQ(Floats(w.scale, 3), Floats(t.lossyScale(), 3)) << "chain " << chainIndex << " level " << level;
    }
  }
}

// The world reads a collider's pose and scale in one walk up its parents; the box the queries see
// (LayerBounds, from the synced shape) must then be bit for bit the box of the Transform's own
// getters (Collider::bounds), however deep, turned and unevenly scaled the chain is.
TEST_F(SyncPoseTest, SyncedShapesSitWhereTheTransformGettersPutThemToTheBit) {
  Transform* parent = nullptr;
  std::vector<Transform*> chain;
  for (int depth = 0; depth < 7; ++depth) {
    GameObject& go = engine.CreateGameObject("Link" + std::to_string(depth));
    Transform& t = go.transform();
    if (parent) t.SetParent(parent, false);
    t.SetLocalPosition({0.37f * depth - 0.9f, 0.61f + 0.13f * depth, -0.29f * depth});
    t.SetLocalRotation(Quaternion::Euler(11.3f * depth + 7, -23.9f + 5.1f * depth, 3.7f * depth));
    t.SetLocalScale({1.07f + 0.05f * depth, 0.93f, 1.0f + 0.11f * (depth % 3)});
    chain.push_back(&t);
    parent = &t;
  }
  // One shape of each kind at different depths; all static (no body anywhere in the chain).
  auto& box = chain[6]->gameObject().AddComponent<BoxCollider>();
  box.size = {0.7f, 1.3f, 0.45f};
  box.center = {0.11f, -0.23f, 0.31f};
  auto& sphere = chain[4]->gameObject().AddComponent<SphereCollider>();
  sphere.radius = 0.41f;
  sphere.center = {-0.17f, 0.05f, 0.2f};
  auto& capsule = chain[5]->gameObject().AddComponent<CapsuleCollider>();
  capsule.radius = 0.2f;
  capsule.height = 1.1f;
  capsule.direction = 2;
  const std::vector<const Collider*> colliders{&box, &sphere, &capsule};
  for (const Collider* c : colliders) c->gameObject().SetLayer(kLayer);

  for (int step = 0; step < 12; ++step) {
    // Something along the chain moves, turns or scales every step.
    Transform& t = *chain[static_cast<size_t>(step % 7)];
    t.SetLocalPosition(t.localPosition() + Vector3(0.013f, -0.007f * step, 0.021f));
    t.SetLocalRotation(t.localRotation() * Quaternion::Euler(1.9f, 2.3f * step, -0.7f));
    if (step % 3 == 0) t.SetLocalScale(t.localScale() * 1.013f);
    physics.SyncTransforms();
    const std::vector<Bounds> boxes = LayerBounds(physics, kLayer);
    ASSERT_EQ(boxes.size(), colliders.size());
    for (size_t i = 0; i < colliders.size(); ++i) {
      Bounds expected = colliders[i]->bounds();
      expected.Expand(0.1f);  // the slack LayerBounds adds
      EXPECT_EQ(Bits(boxes[i]), Bits(expected)) << colliders[i]->name() << " at step " << step;
    }
  }
}

}  // namespace
}  // namespace vel
