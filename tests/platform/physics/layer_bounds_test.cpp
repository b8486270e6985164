#include <map>
#include <string>
#include <vector>

#include "physics_test_util.h"
#include "platform/physics/layer_bounds.h"

namespace vel {
namespace {

using LayerBoundsTest = PhysicsTest;

constexpr int kWater = 4;

// Every column whose downward ray first hits something on `layer` must lie over one of that
// layer's boxes; returns how many such columns there were per hit object name.
std::map<std::string, int> CheckColumns(const PhysicsWorld& physics, const std::vector<Bounds>& boxes, int layer) {
  std::map<std::string, int> hitsByName;
  int misses = 0;
  std::string firstMiss;
  for (float x = -30; x <= 30; x += 0.25f)
    for (float z = -30; z <= 30; z += 0.25f) {
      const auto hit = physics.Raycast({x, 50, z}, Vector3::down);
      if (!hit || hit->layer() != layer) continue;
      ++hitsByName[hit->name()];
      if (!AnyBoxOverColumn(boxes, x, z) && misses++ == 0)
        firstMiss = hit->name() + " at " + std::to_string(x) + ", " + std::to_string(z);
    }
  EXPECT_EQ(misses, 0) << "first: " << firstMiss;
  return hitsByName;
}

TEST_F(LayerBoundsTest, EveryColumnThatHitsTheLayerLiesOverItsBoxes) {
  Ground(0, {80, 1, 80});
  // A rotated pool, a trigger volume, a body that falls, and a pool moved by code after the
  // last step (the queries still see it where it was).
  GameObject& turned = StaticBox("Turned", {-12, 1, -12}, {10, 1, 3}, kWater);
  turned.transform().SetRotation(Quaternion::Euler(0, 35, 0));
  StaticBox("Volume", {12, 3, -12}, {4, 4, 4}, kWater, true);
  Rigidbody& ball = Ball({12, 6, 12}, 1.5f);
  ball.gameObject().SetLayer(kWater);
  GameObject& moved = StaticBox("Moved", {-12, 1, 12}, {4, 1, 4}, kWater);
  // Not on the layer: the boxes leave it out.
  StaticBox("Rock", {0, 2, 0}, {6, 3, 6}, 0);
  Steps(40);
  moved.transform().SetPosition({-20, 1, 20});
  // Joined the layer after it was registered: a hit reports the object's current layer.
  GameObject& late = StaticBox("Late", {0, 1, 20}, {3, 1, 3}, 0);
  late.SetLayer(kWater);

  const std::vector<Bounds> boxes = LayerBounds(physics, kWater);
  EXPECT_EQ(boxes.size(), 5u);
  const std::map<std::string, int> hits = CheckColumns(physics, boxes, kWater);
  for (const char* name : {"Turned", "Volume", "Ball", "Moved", "Late"}) EXPECT_GT(hits.count(name), 0u) << name;

  // The boxes are close around the shapes: bare ground and the rock lie outside them.
  EXPECT_FALSE(AnyBoxOverColumn(boxes, 0, 0));
  EXPECT_FALSE(AnyBoxOverColumn(boxes, 25, 0));
  EXPECT_FALSE(AnyBoxOverColumn(boxes, -20, 20)) << "the queries do not see the move yet";
  EXPECT_TRUE(AnyBoxOverColumn(boxes, -12, 12));
  EXPECT_LT(ball.transform().position().y, 5.0f) << "the ball fell before the boxes were taken";
  EXPECT_TRUE(AnyBoxOverColumn(boxes, ball.transform().position().x, ball.transform().position().z));
}

TEST_F(LayerBoundsTest, LayersWithoutCollidersGiveNoBoxes) {
  StaticBox("Pool", {0, 0, 0}, {4, 1, 4}, kWater);
  GameObject& off = StaticBox("Off", {10, 0, 0}, {4, 1, 4}, kWater);
  off.GetComponent<Collider>()->SetEnabled(false);
  EXPECT_EQ(LayerBounds(physics, kWater).size(), 1u) << "a disabled collider is not in the world";
  EXPECT_TRUE(LayerBounds(physics, 5).empty());
  EXPECT_TRUE(LayerBounds(physics, 36).empty()) << "no object is on a layer beyond 31";
  EXPECT_FALSE(AnyBoxOverColumn({}, 0, 0));
}

}  // namespace
}  // namespace vel
