/*
 * Tests which renderers a frame draws and what isVisible, Saw and lastFrame report afterwards.
 * Each engine.Step renders the enabled cameras, and isVisible keeps that frame's answer until the
 * next step, except that disabling a renderer shows at once. The fixture supplies one camera at
 * the origin, and tests put unit cubes in front of it, beside it or behind it. The later tests
 * cover the hook that runs before an object is drawn, including one that renders another camera,
 * and the cleanup after objects are destroyed.
 */
#include "platform/log/log.h"
#include "render_fixture.h"

namespace vel {
namespace {

class Culling : public RenderTest {
protected:
  // Initialized after the RenderTest base, whose MakeCamera it calls, and before the test body
  // runs, so a camera made in a test comes second.
  Camera& cam = MakeCamera(Vector3::zero);  // looks along +z
};

TEST_F(Culling, InFrontIsVisibleBehindIsNot) {
  MeshRenderer& front = MakeCube({0, 0, 10}, "Front");
  MeshRenderer& behind = MakeCube({0, 0, -10}, "Behind");
  MeshRenderer& far = MakeCube({0, 0, 2000}, "Far");  // past the far plane
  EXPECT_FALSE(front.isVisible());                    // nothing rendered yet
  engine.Step(0.02f);
  EXPECT_TRUE(front.isVisible());
  EXPECT_FALSE(behind.isVisible());
  EXPECT_FALSE(far.isVisible());
  EXPECT_TRUE(module->Saw(cam, front));
  EXPECT_FALSE(module->Saw(cam, behind));
  // One record for the one camera, and in it just the front cube: culled renderers are not listed.
  ASSERT_EQ(module->lastFrame().size(), 1u);
  EXPECT_EQ(module->lastFrame()[0].renderers.size(), 1u);
}

TEST_F(Culling, VisibilityFollowsMovesAndScale) {
  MeshRenderer& cube = MakeCube({0, 0, 10});
  engine.Step(0.02f);
  ASSERT_TRUE(cube.isVisible());
  cube.transform().SetPosition({0, 0, -10});
  EXPECT_TRUE(cube.isVisible());  // still the last rendered frame's answer
  engine.Step(0.02f);
  EXPECT_FALSE(cube.isVisible());

  // Just right of the view at depth 10 (half width there is about 7.7): outside until it grows.
  cube.transform().SetPosition({9, 0, 10});
  engine.Step(0.02f);
  EXPECT_FALSE(cube.isVisible());
  // At unit size the cube begins at x 8.5, while the view reaches about 8.1 at its back face,
  // depth 10.5. Four times larger it begins at x 7 and extends to depth 12, where the view reaches
  // about 9.2, so part of it is inside.
  cube.transform().SetLocalScale({4, 4, 4});
  ExpectNear(cube.bounds().extents, {2, 2, 2}, 1e-5f);
  engine.Step(0.02f);
  EXPECT_TRUE(cube.isVisible());

  // Bounds of a child follow the parent's move and scale.
  GameObject& parent = engine.CreateGameObject("Parent");
  MeshRenderer& child = MakeCube(Vector3::zero, "Child");
  child.transform().SetParent(&parent.transform(), false);
  child.transform().SetLocalPosition({1, 0, 0});
  parent.transform().SetPosition({0, 0, -30});
  parent.transform().SetLocalScale({2, 2, 2});
  // The local offset of 1 is doubled by the parent's scale and added to its position; the half
  // size of 0.5 doubles to 1.
  ExpectNear(child.bounds().center, {2, 0, -30}, 1e-4f);
  ExpectNear(child.bounds().extents, {1, 1, 1}, 1e-4f);
  engine.Step(0.02f);
  EXPECT_FALSE(child.isVisible());
  parent.transform().SetPosition({0, 0, 30});
  engine.Step(0.02f);
  EXPECT_TRUE(child.isVisible());
}

TEST_F(Culling, OnlyEnabledCamerasCount) {
  MeshRenderer& front = MakeCube({0, 0, 10});
  MeshRenderer& behind = MakeCube({0, 0, -10});
  // Turned half round, so it sees what lies behind the fixture's camera.
  Camera& rear = MakeCamera(Vector3::zero, Quaternion::Euler(0, 180, 0), "Untagged");
  engine.Step(0.02f);
  EXPECT_TRUE(front.isVisible());
  EXPECT_TRUE(behind.isVisible());
  EXPECT_TRUE(module->Saw(rear, behind));

  rear.SetEnabled(false);
  engine.Step(0.02f);
  EXPECT_TRUE(front.isVisible());
  EXPECT_FALSE(behind.isVisible());

  cam.gameObject().SetActive(false);
  engine.Step(0.02f);
  EXPECT_FALSE(front.isVisible());
  // A frame without an enabled camera leaves an empty record list rather than the previous
  // frame's.
  EXPECT_TRUE(module->lastFrame().empty());
}

TEST_F(Culling, ManualRenderOfADisabledCameraCounts) {
  MeshRenderer& behind = MakeCube({0, 0, -10});
  Camera& rear = MakeCamera(Vector3::zero, Quaternion::Euler(0, 180, 0), "Untagged");
  rear.SetEnabled(false);
  engine.Step(0.02f);
  EXPECT_FALSE(behind.isVisible());
  rear.Render();  // between frames: counts for the next frame's answer
  engine.Step(0.02f);
  EXPECT_TRUE(behind.isVisible());
  EXPECT_TRUE(module->Saw(rear, behind));
  // The manual render is listed first because it happened before the step; the frame's own camera
  // follows.
  ASSERT_EQ(module->lastFrame().size(), 2u);
  EXPECT_TRUE(module->lastFrame()[0].manual);
  // No manual render comes before this step, so the earlier one no longer counts.
  engine.Step(0.02f);
  EXPECT_FALSE(behind.isVisible());
}

TEST_F(Culling, LayerMasksAndDisabledRenderers) {
  MeshRenderer& a = MakeCube({0, 0, 10}, "A");
  MeshRenderer& b = MakeCube({0, 0, 12}, "B");
  a.gameObject().SetLayer(8);
  // The mask has one bit per layer: this clears bit 8 and leaves the others set.
  cam.cullingMask = ~(1 << 8);
  b.SetEnabled(false);
  engine.Step(0.02f);
  EXPECT_FALSE(a.isVisible());
  EXPECT_FALSE(b.isVisible());
  cam.cullingMask = 1 << 8;
  b.SetEnabled(true);
  engine.Step(0.02f);
  EXPECT_TRUE(a.isVisible());
  EXPECT_FALSE(b.isVisible());  // layer 0 not drawn now
  a.SetEnabled(false);
  EXPECT_FALSE(a.isVisible());  // a disabled renderer is never visible
}

TEST_F(Culling, MeshRendererWithoutMeshIsNeverVisible) {
  GameObject& go = engine.CreateGameObject("Empty");
  go.transform().SetPosition({0, 0, 5});
  MeshRenderer& r = go.AddComponent<MeshRenderer>();
  engine.Step(0.02f);
  EXPECT_FALSE(r.isVisible());
  // Without a mesh the bounds shrink to a point at the object's position.
  ExpectNear(r.bounds().center, {0, 0, 5}, 0);
  ExpectNear(r.bounds().extents, Vector3::zero, 0);
}

// Records the camera that is about to draw its object; optionally renders another camera
// from inside the hook, like a planar reflection does.
struct Watcher : Component, WillRenderObjectReceiver {
  std::vector<Camera*> calls;
  // The camera the module reports as current at each call, stored at the same index as in calls.
  std::vector<Camera*> currentDuringCall;
  // Null means no nested render. If this camera also sees the object, its render calls the hook
  // again, so the recursion ends through the module's depth limit.
  Camera* renderInside = nullptr;
  void OnWillRenderObject(Camera& camera) override {
    calls.push_back(&camera);
    RenderModule* m = engine().GetModule<RenderModule>();
    currentDuringCall.push_back(m->current());
    if (renderInside) renderInside->Render();
  }
};

TEST_F(Culling, WillRenderHookSeesTheDrawingCamera) {
  MeshRenderer& cube = MakeCube({0, 0, 10});
  Watcher& w = cube.gameObject().AddComponent<Watcher>();
  EXPECT_EQ(module->current(), nullptr);
  engine.Step(0.02f);
  ASSERT_EQ(w.calls.size(), 1u);
  EXPECT_EQ(w.calls[0], &cam);
  EXPECT_EQ(w.currentDuringCall[0], &cam);
  // There is a current camera during a render but none between frames.
  EXPECT_EQ(module->current(), nullptr);

  cube.transform().SetPosition({0, 0, -10});  // not drawn: no call
  engine.Step(0.02f);
  EXPECT_EQ(w.calls.size(), 1u);
}

TEST_F(Culling, NestedRendersAreBounded) {
  MeshRenderer& cube = MakeCube({0, 0, 10});
  Watcher& w = cube.gameObject().AddComponent<Watcher>();
  Camera& mirror = MakeCamera(Vector3::zero, Quaternion::identity, "Untagged");
  mirror.SetEnabled(false);
  w.renderInside = &mirror;  // the mirror sees the cube too, which renders the mirror again...
  LogCapture log(false);
  engine.Step(0.02f);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Camera render nested too deeply; the inner render was skipped"));
  // The fifth level, a fourth mirror render, is the one skipped with the warning, so the hook does
  // not run for it.
  EXPECT_EQ(w.calls.size(), 4u);  // the frame's camera, then three nested mirror renders
  EXPECT_EQ(w.currentDuringCall[0], &cam);
  EXPECT_EQ(w.currentDuringCall[1], &mirror);
  // As the nested renders unwind, none of them may leave its camera behind as the current one.
  EXPECT_EQ(module->current(), nullptr);
  EXPECT_TRUE(cube.isVisible());
}

TEST_F(Culling, DestroyedRenderersAndCamerasLeaveNoTrace) {
  MeshRenderer& cube = MakeCube({0, 0, 10});
  engine.Step(0.02f);
  ASSERT_EQ(module->renderers().size(), 1u);
  engine.Destroy(&cube.gameObject());
  engine.Step(0.02f);
  EXPECT_TRUE(module->renderers().empty());
  // Destroy above is given a step before the lists are checked, while DestroyImmediate must have
  // removed the camera by the next line.
  engine.DestroyImmediate(&cam.gameObject());
  EXPECT_TRUE(module->allCameras().empty());
  engine.Step(0.02f);
  EXPECT_TRUE(module->lastFrame().empty());
}

}  // namespace
}  // namespace vel
