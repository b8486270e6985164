/*
 * Checks render state that can be tested without drawing: primitive meshes, mesh sharing, skinned
 * and line bounds, quality presets and the pool of temporary render textures. Expected bounds are
 * worked out by hand from the positions, rotations and scales that each test sets. Tests of
 * out-of-range input also check that values are clamped or ignored, and in some cases what is
 * logged.
 */
#include "platform/log/log.h"
#include "platform/render/line_renderer.h"
#include "platform/render/quality_settings.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "render_fixture.h"

namespace vel {
namespace {

using RenderState = RenderTest;

// Each primitive must validate, be centred on the origin and have exactly the listed size. The
// plane and the quad are flat, so one of their sizes is 0.
TEST(Mesh, PrimitivesHaveTheirSizeAndFaceOutward) {
  struct Case {
    PrimitiveType type;
    Vector3 size;
  } cases[] = {
      {PrimitiveType::Cube, {1, 1, 1}},     {PrimitiveType::Sphere, {1, 1, 1}},  {PrimitiveType::Capsule, {1, 2, 1}},
      {PrimitiveType::Cylinder, {1, 2, 1}}, {PrimitiveType::Plane, {10, 0, 10}}, {PrimitiveType::Quad, {1, 1, 0}},
  };
  for (const Case& c : cases) {
    const Mesh m = CreatePrimitiveMesh(c.type);
    SCOPED_TRACE(m.name);
    std::string error;
    ASSERT_TRUE(m.Validate(&error)) << error;
    ASSERT_FALSE(m.triangles.empty());
    ExpectNear(m.bounds.center, Vector3::zero, 1e-5f);
    ExpectNear(m.bounds.size(), c.size, 1e-4f);
    // Clockwise from the front: each face's cross product agrees with its vertex normals.
    for (size_t t = 0; t < m.triangles.size(); t += 3) {
      const int a = m.triangles[t], b = m.triangles[t + 1], d = m.triangles[t + 2];
      // A triangle without area has a zero cross product and fails the strict comparison too, so
      // collapsed triangles, for instance at a sphere's poles, are ruled out as well.
      const Vector3 face = Vector3::Cross(m.vertices[b] - m.vertices[a], m.vertices[d] - m.vertices[a]);
      EXPECT_GT(Vector3::Dot(face, m.normals[a] + m.normals[b] + m.normals[d]), 0) << "triangle " << t / 3;
    }
  }
  // The quad faces the viewer at -z; recomputed normals agree.
  Mesh quad = CreatePrimitiveMesh(PrimitiveType::Quad);
  quad.RecalculateNormals();
  for (const Vector3& n : quad.normals) ExpectNear(n, Vector3::back, 1e-5f);
}

TEST_F(RenderState, MeshFilterCopiesBeforeEdits) {
  GameObject& a = CreatePrimitive(engine, PrimitiveType::Cube, "A");
  GameObject& b = CreatePrimitive(engine, PrimitiveType::Cube, "B");
  MeshFilter& fa = *a.GetComponent<MeshFilter>();
  MeshFilter& fb = *b.GetComponent<MeshFilter>();
  EXPECT_EQ(fa.sharedMesh(), fb.sharedMesh());  // one shared cube
  EXPECT_EQ(a.GetComponent<MeshRenderer>()->sharedMaterial(), module->defaultMaterial());
  // Asking for mesh() gives this filter its own copy and makes sharedMesh() return it. Scaling the
  // copy by 4 therefore changes A's bounds and leaves B's cube at size 1.
  Mesh& own = fa.mesh();
  for (Vector3& v : own.vertices) v = v * 4;
  // Bounds are stored with the mesh, so they must be recomputed after the vertices are edited by
  // hand.
  own.RecalculateBounds();
  EXPECT_EQ(fa.sharedMesh(), &own);
  ExpectNear(fb.sharedMesh()->bounds.size(), {1, 1, 1}, 1e-5f);
  ExpectNear(a.GetComponent<MeshRenderer>()->bounds().size(), {4, 4, 4}, 1e-4f);
}

TEST_F(RenderState, SkinnedBoundsFollowTheRootBone) {
  GameObject& rex = engine.CreateGameObject("Rex");
  GameObject& root = engine.CreateGameObject("Root", &rex.transform());
  auto& skin = rex.AddComponent<SkinnedMeshRenderer>();
  skin.rootBone = &root.transform();
  skin.localBounds = Bounds({0, 1, 0}, {2, 2, 6});
  rex.transform().SetPosition({10, 0, 0});
  root.transform().SetLocalPosition({0, 3, 0});
  // The local bounds are placed by the root bone, not by the renderer's own object: the bone is at
  // (10, 3, 0) and the box centre lies 1 above it.
  ExpectNear(skin.bounds().center, {10, 4, 0}, 1e-5f);
  root.transform().SetLocalRotation(Quaternion::Euler(0, 90, 0));  // long axis turns to x
  // The size (2, 2, 6) has extents (1, 1, 3); the quarter turn about y swaps x and z.
  ExpectNear(skin.bounds().extents, {3, 1, 1}, 1e-4f);
  rex.transform().SetLocalScale({2, 2, 2});
  ExpectNear(skin.bounds().extents, {6, 2, 2}, 1e-4f);
  // The parent's scale also doubles the bone's offset: 2 * (3 + 1) = 8.
  ExpectNear(skin.bounds().center, {10, 8, 0}, 1e-4f);
}

TEST_F(RenderState, LineRendererPoints) {
  GameObject& go = engine.CreateGameObject("Line");
  LineRenderer& line = go.AddComponent<LineRenderer>();
  // Without points there is no box to report, so the result is empty rather than a zero box at the
  // origin.
  EXPECT_FALSE(line.worldBounds().has_value());
  line.SetPositionCount(2);
  line.SetPosition(0, {0, 0, 0});
  line.SetPosition(1, {4, 0, 0});
  line.startWidth = 0.5f;
  line.endWidth = 0.1f;
  // The width runs evenly from start to end: halfway between 0.5 and 0.1 is 0.3.
  EXPECT_FLOAT_EQ(line.WidthAt(0.5f), 0.3f);
  ExpectNear(line.bounds().center, {2, 0, 0}, 1e-5f);
  EXPECT_NEAR(line.bounds().size().x, 4.5f, 1e-5f);  // widened by the widest end

  go.transform().SetPosition({0, 10, 0});
  ExpectNear(line.bounds().center, {2, 0, 0}, 1e-5f);  // world-space points ignore the object
  line.useWorldSpace = false;
  ExpectNear(line.bounds().center, {2, 10, 0}, 1e-5f);

  LogCapture log(false);
  line.SetPosition(2, {9, 9, 9});
  line.SetPosition(-1, {9, 9, 9});
  // Reading outside the range gives zero. The two bad writes and this read leave the points
  // unchanged and add up to a single logged error.
  ExpectNear(line.GetPosition(5), Vector3::zero, 0);
  EXPECT_EQ(line.positionCount(), 2);
  EXPECT_EQ(log.Count(LogLevel::Error), 1u);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "LineRenderer on 'Line': position index 2 is outside 0..1"));
  // SetPositions replaces the whole list and its count, so no SetPositionCount is needed first.
  line.SetPositions({{1, 1, 1}, {2, 2, 2}, {3, 3, 3}});
  EXPECT_EQ(line.positionCount(), 3);
  ExpectNear(line.GetPosition(2), {3, 3, 3}, 0);
  line.SetPositionCount(-4);
  EXPECT_EQ(line.positionCount(), 0);
}

TEST(QualitySettings, LevelsApplyTheirShadowPresets) {
  QualitySettings q;
  EXPECT_EQ(q.names(), (std::vector<std::string>{"Very Low", "Low", "Medium", "High", "Very High", "Ultra"}));
  EXPECT_EQ(q.GetQualityLevel(), 3);
  q.SetQualityLevel(0);
  EXPECT_EQ(q.shadows, ShadowQuality::Disable);
  q.SetQualityLevel(2);
  EXPECT_EQ(q.shadows, ShadowQuality::HardOnly);
  EXPECT_EQ(q.shadowResolution, ShadowResolution::Low);
  // Single values can then be set on their own.
  q.shadowDistance = 100;
  q.shadowResolution = ShadowResolution::High;
  EXPECT_EQ(q.GetQualityLevel(), 2);
  LogCapture log(false);
  // Levels run from 0 to 5, so 9 is clamped to 5. Applying a level writes its whole preset again:
  // the 100 set by hand above becomes 150.
  q.SetQualityLevel(9);
  EXPECT_EQ(q.GetQualityLevel(), 5);
  EXPECT_FLOAT_EQ(q.shadowDistance, 150);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Quality level 9 does not exist; using 5"));
  q.SetQualityLevel(-1);
  EXPECT_EQ(q.GetQualityLevel(), 0);
}

// A released texture is handed out again for a request of the same size and depth, even if it was
// renamed meanwhile. Sizes below 1 are raised to 1.
TEST_F(RenderState, TemporaryTexturesAreReusedAfterRelease) {
  auto a = module->GetTemporary(256, 256, 24);
  auto b = module->GetTemporary(256, 256, 24);
  EXPECT_NE(a, b);  // both in use
  EXPECT_TRUE(a->IsCreated());
  a->name = "WaterReflection";
  module->ReleaseTemporary(a);
  EXPECT_EQ(module->GetTemporary(256, 256, 24), a);
  EXPECT_NE(module->GetTemporary(256, 256, 16), a);  // other depth: another texture
  auto tiny = module->GetTemporary(0, -3);
  EXPECT_EQ(tiny->width, 1);
  EXPECT_EQ(tiny->height, 1);
}

}  // namespace
}  // namespace vel
