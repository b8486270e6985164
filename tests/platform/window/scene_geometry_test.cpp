#include "platform/window/scene_geometry.h"

#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/render/line_renderer.h"
#include "platform/render/render_module.h"

namespace vel {
namespace {

Vector3 Cross(const MeshData& m, size_t triangle) {
  const Vector3 a = m.positions[m.indices[triangle * 3]], b = m.positions[m.indices[triangle * 3 + 1]],
                c = m.positions[m.indices[triangle * 3 + 2]];
  return Vector3::Cross(b - a, c - a);
}

TEST(TerrainMeshTest, GridPointsLieOnTheHeightsWithFrontFacesUp) {
  // 3 x 3 points over 20 x 20 m, 10 m high, from (1, 2, 3).
  const std::vector<float> h = {0, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f};
  const MeshData m = BuildTerrainMesh(h, 3, {20, 10, 20}, {1, 2, 3});
  ASSERT_EQ(m.positions.size(), 9u);
  ASSERT_EQ(m.normals.size(), 9u);
  ASSERT_EQ(m.colors.size(), 9u);
  ASSERT_EQ(m.indices.size(), 24u);
  EXPECT_EQ(m.positions[0], Vector3(1, 2, 3));
  EXPECT_EQ(m.positions[5], Vector3(21, 7, 13));  // x 2, z 1
  // Clockwise seen from above: the edges' cross product points up, as the meshes' convention says.
  for (size_t t = 0; t < m.indices.size() / 3; ++t) EXPECT_GT(Cross(m, t).y, 0) << t;
  // A slope rising 1 m per 10 m along x and 3 m per 10 m along z.
  const Vector3 n = m.normals[4];
  EXPECT_NEAR(n.x, (Vector3(-0.1f, 1, -0.3f).normalized()).x, 1e-5f);
  EXPECT_NEAR(n.z, (Vector3(-0.1f, 1, -0.3f).normalized()).z, 1e-5f);
}

TEST(TerrainMeshTest, FineGridsAreSampledDownAndBadGridsGiveNothing) {
  std::vector<float> h(25);
  for (int z = 0; z < 5; ++z)
    for (int x = 0; x < 5; ++x) h[static_cast<size_t>(z * 5 + x)] = 0.1f * static_cast<float>(x + z);
  const MeshData m = BuildTerrainMesh(h, 5, {4, 1, 4}, {}, std::nullopt, 3);
  ASSERT_EQ(m.positions.size(), 9u);
  EXPECT_NEAR(m.positions[4].y, 0.4f, 1e-6f);  // source point (2, 2)
  EXPECT_NEAR(m.positions[8].y, 0.8f, 1e-6f);
  EXPECT_EQ(m.positions[8].x, 4);
  EXPECT_TRUE(BuildTerrainMesh(h, 4, {4, 1, 4}, {}).positions.empty());
  EXPECT_TRUE(BuildTerrainMesh({}, 1, {4, 1, 4}, {}).positions.empty());
}

TEST(TerrainMeshTest, ColoursFollowSlopeAndWaterLine) {
  // Flat at 0 on the left half, a cliff to 10 m on the right.
  std::vector<float> h(9, 0);
  h[2] = h[5] = h[8] = 1;
  const MeshData m = BuildTerrainMesh(h, 3, {2, 10, 2}, {});
  const Color flat = m.colors[3], cliff = m.colors[4];
  EXPECT_GT(flat.g, flat.r);             // grass
  EXPECT_NEAR(cliff.r, cliff.g, 0.06f);  // rock is grey
  const MeshData wet = BuildTerrainMesh(std::vector<float>(9, 0), 3, {2, 10, 2}, {}, 0.5f);
  EXPECT_GT(wet.colors[0].r, wet.colors[0].g * 0.95f);  // sand just under the water line
  EXPECT_GT(wet.colors[0].r, 0.7f);
}

class SkeletonTest : public testing::Test {
protected:
  Engine engine;
  Transform& Bone(const std::string& name, Vector3 at, Transform* parent = nullptr) {
    Transform& t = engine.CreateGameObject(name, parent).transform();
    t.SetPosition(at);
    return t;
  }
};

TEST_F(SkeletonTest, LimbsJoinListedBonesThroughHelpersAndTaperOutward) {
  Transform& hips = Bone("Hips", {0, 2, 0});
  Transform& helper = Bone("Helper", {0, 2, 0.5f}, &hips);
  Transform& spine = Bone("Spine", {0, 2, 1}, &helper);
  Transform& head = Bone("Head", {0, 2, 2}, &spine);
  Transform& tail = Bone("Tail", {0, 2, -1}, &hips);
  const std::vector<Ref<Transform>> bones = {Ref<Transform>(&hips), Ref<Transform>(&spine), Ref<Transform>(&head),
                                             Ref<Transform>(&tail), Ref<Transform>()};
  const Bounds box({0, 2, 0.5f}, {2, 2, 4});
  const std::vector<BoneSegment> s = BoneSegments(bones, box);
  ASSERT_EQ(s.size(), 4u);  // hips-spine (past the helper), spine-head, hips-tail, a ball at the hips
  EXPECT_EQ(s[0].from, hips.position());
  EXPECT_EQ(s[0].to, spine.position());
  EXPECT_EQ(s[1].to, head.position());
  EXPECT_GT(s[0].radius, s[1].radius);  // the spine carries the head
  for (const BoneSegment& b : s) EXPECT_LE(b.radius, 2 * 0.22f * 1.4f + 1e-5f);
  EXPECT_EQ(s[3].from, s[3].to);
  EXPECT_EQ(s[3].from, hips.position());
  EXPECT_GT(s[3].radius, s[0].radius);

  // A bone without a listed ancestor, or standing on its parent, draws nothing.
  Transform& lone = Bone("Lone", {5, 5, 5});
  Transform& same = Bone("Same", {5, 5, 5}, &lone);
  EXPECT_TRUE(BoneSegments({Ref<Transform>(&lone), Ref<Transform>(&same)}, box).empty());
}

TEST(LineRibbonTest, RibbonFollowsPointsWidthsColoursAndSpace) {
  Engine engine;
  RegisterRender(engine);
  GameObject& g = engine.CreateGameObject("Trail");
  g.transform().SetPosition({10, 0, 0});
  LineRenderer& line = g.AddComponent<LineRenderer>();
  line.SetPositions({{0, 0, 0}, {2, 0, 0}, {4, 0, 0}});
  line.startWidth = 1;
  line.endWidth = 0.5f;
  line.startColor = Color::red;
  line.endColor = Color::blue;
  const Vector3 eye{2, 0, -10};  // looking along +z: the ribbon spans y
  MeshData m = BuildLineRibbon(line, eye);
  ASSERT_EQ(m.positions.size(), 6u);
  ASSERT_EQ(m.indices.size(), 12u);
  EXPECT_NEAR(Vector3::Distance(m.positions[0], m.positions[1]), 1.0f, 1e-5f);
  EXPECT_NEAR(Vector3::Distance(m.positions[4], m.positions[5]), 0.5f, 1e-5f);
  EXPECT_NEAR(std::fabs(m.positions[0].y), 0.5f, 1e-5f);
  EXPECT_NEAR(m.positions[0].x, 0, 1e-5f);
  EXPECT_EQ(m.colors[0], Color::red);
  EXPECT_EQ(m.colors[5], Color::blue);
  EXPECT_NEAR(m.colors[2].r, 0.5f, 1e-5f);

  line.loop = true;  // back to the first point
  EXPECT_EQ(BuildLineRibbon(line, eye).positions.size(), 8u);
  line.loop = false;
  line.useWorldSpace = false;  // points are in the object's space
  m = BuildLineRibbon(line, eye);
  EXPECT_NEAR((m.positions[0] + m.positions[1]).x * 0.5f, 10, 1e-5f);
  line.SetPositions({{0, 0, 0}});
  EXPECT_TRUE(BuildLineRibbon(line, eye).positions.empty());
}

}  // namespace
}  // namespace vel
