// The free-look rig, the look pad and the deformation demo: their faults' mends and the edges of
// their rules.
#include <gtest/gtest.h>

#include "kit/deformation/nask_deformation.h"
#include "kit/first_person/fp_lookpad.h"
#include "kit/free_look/free_look_cam.h"
#include "kit/kit_registration.h"
#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/physics/collision.h"
#include "platform/physics/physics_world.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_module.h"
#include "platform/ui/pointer_event_data.h"

namespace vel {
namespace {

// These tests set up a camera rig, a look pad or a deformable mesh in code, feed it input directly
// and step the engine to read the outcome. They centre on the edges: a reference not assigned, a
// frame without time, a value beyond its limit and a frame long enough to overshoot. For the mesh,
// a hit first computes the dented vertices as a target, and the following frames ease the visible
// mesh towards it, so the order of hit, step and check matters.
TEST(FreeLookCam, WithoutAPivotItLogsAndStillTurns) {
  Engine engine;
  GameObject& rig = engine.CreateGameObject("Rig");
  FreeLookCam& cam = rig.AddComponent<FreeLookCam>();
  LogCapture log(false);
  engine.Step(0.02f);
  EXPECT_TRUE(log.ContainsSubstring(LogLevel::Error, "m_Pivot is not set"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "FP_Lookpad no está asignado en FreeLookCam."));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Slider no está asignado en FreeLookCam."));
  cam.touchInput = {10, 100};
  engine.Step(0.02f);
  EXPECT_FLOAT_EQ(cam.m_LookAngle, 15);
  EXPECT_FLOAT_EQ(cam.m_TiltAngle, -45) << "the tilt stays within its limits";
  EXPECT_NEAR(rig.transform().eulerAngles().y, 15, 1e-3f);
}

TEST(FreeLookCam, TiltsThePivotWithinItsLimitsAndStandsStillWhenPaused) {
  Engine engine;
  GameObject& rig = engine.CreateGameObject("Rig");
  GameObject& pivot = engine.CreateGameObject("Pivot", &rig.transform());
  GameObject& target = engine.CreateGameObject("Target");
  target.transform().SetPosition({3, 4, 5});
  FreeLookCam& cam = rig.AddComponent<FreeLookCam>();
  // The pivot and the target are assigned before the first step, so the rig starts complete.
  cam.m_Pivot = &pivot.transform();
  cam.m_Target = &target.transform();
  engine.Step(0.02f);
  cam.touchInput = {0, -100};
  engine.Step(0.02f);
  EXPECT_FLOAT_EQ(cam.m_TiltAngle, 75);
  EXPECT_NEAR(pivot.transform().localEulerAngles().x, 75, 1e-3f);
  // The rig stands 1 above its target, which is at (3, 4, 5).
  EXPECT_EQ(rig.transform().position(), Vector3(3, 5, 5));
  // Turning depends on time and following does not, so moving the target as well as pushing the
  // look shows the two apart.
  engine.time().timeScale = 0;
  cam.touchInput = {50, 50};
  target.transform().SetPosition({0, 0, 0});
  engine.Step(0.02f);
  EXPECT_FLOAT_EQ(cam.m_LookAngle, 0) << "paused: no turn";
  EXPECT_EQ(rig.transform().position(), Vector3(0, 1, 0)) << "but it still follows";
}

TEST(FP_Lookpad, TheDragIsPixelsAFrameAndNothingWithoutTime) {
  Engine engine;
  FP_Lookpad& pad = engine.CreateGameObject("Pad").AddComponent<FP_Lookpad>();
  engine.Step(0.02f);
  PointerEventData e;
  e.position = {100, 100};
  pad.OnPointerDown(e);
  // 10 px right and 5 px down within one frame give (10, -5).
  e.position = {110, 95};
  pad.OnDrag(e);
  engine.Step(0.02f);
  EXPECT_NEAR(pad.LookInput().x, 10, 1e-3f);
  EXPECT_NEAR(pad.LookInput().y, -5, 1e-3f);
  // The 20 px drag that follows falls in a frame of zero length, which must give zero and not a
  // division by it.
  engine.time().timeScale = 0;
  e.position = {130, 95};
  pad.OnDrag(e);
  engine.Step(0.02f);
  EXPECT_EQ(pad.touchInput, Vector2::zero) << "a frame without time has no speed";
  pad.OnPointerUp(e);
  EXPECT_FALSE(pad.IsPressed());
}

// A deformable quad of four vertices in a row along x, 0.1 apart, and a hit at the first.
struct Dentable {
  Engine engine;
  Nask_Deformation* d = nullptr;
  MeshFilter* filter = nullptr;
  Dentable() {
    RegisterPhysics(engine);
    RegisterRender(engine);
    RegisterKit(engine);
    GameObject& g = engine.CreateGameObject("Target");
    // The object stays inactive until the mesh and the mode are set, so the deformation does not
    // start on an empty filter.
    g.SetActive(false);
    filter = &g.AddComponent<MeshFilter>();
    Mesh m;
    m.vertices = {{0, 0, 0}, {0.1f, 0, 0}, {0.2f, 0, 0}, {0.3f, 0, 0}};
    filter->SetSharedMesh(std::make_shared<const Mesh>(m));
    d = &g.AddComponent<Nask_Deformation>();
    d->deformationMode = DeformationMode::Smooth;
    // A value of 0 sets no limit on how far a vertex may go: the capped hit below moves one by a
    // full unit.
    d->maximumDeformation = 0;
    g.SetActive(true);
  }
  // The collision is made by hand and given straight to the handler, so the impulse is exact and
  // no physics step is needed. The contact lies on the first vertex and its normal points along
  // +z, the direction of the dent.
  void Hit(float impulse) {
    Collision col;
    GameObject& other = engine.CreateGameObject("Ball");
    col.gameObject = &other;
    col.impulse = {0, 0, impulse};
    col.contacts.push_back(ContactPoint{{0, 0, 0}, {0, 0, 1}, 0, nullptr, nullptr});
    d->HandleHit(col);
  }
};

TEST(NaskDeformation, ImpulsesBelowTheThresholdDentNothingAndStrongOnesAreCapped) {
  Dentable a;
  a.Hit(999);
  EXPECT_EQ(a.d->deformState, DeformState::Deformed);
  // An impulse of 10000 counts as 1, so this one would be 200 without the cap.
  a.Hit(2000000);
  EXPECT_EQ(a.d->deformState, DeformState::Deforming);
  // Capped at 10: the vertex at the contact moves by 10 x 1 / 10 = 1 along the normal.
  EXPECT_NEAR(a.d->damagedMeshData[0].meshVerts[0].z, 1, 1e-4f);
}

TEST(NaskDeformation, ALongFrameEasesOntoTheDentNotPastIt) {
  Dentable a;
  a.Hit(50000);  // 5: the first vertex's target is 0.5 ahead
  // The target is read before the step, while the visible mesh is still flat.
  const Vector3 target = a.d->damagedMeshData[0].meshVerts[0];
  a.engine.Step(0.2f);  // 20 x 0.2 = 4 times the gap, unclamped
  const Vector3 now = a.filter->sharedMesh()->vertices[0];
  EXPECT_LE(Vector3::Distance(now, target), 1e-4f) << now;
  EXPECT_FLOAT_EQ(Nask_Deformation::SmoothFraction(20, 0.2f), 1);
  EXPECT_FLOAT_EQ(Nask_Deformation::SmoothFraction(5, 0.1f), 0.5f);
  // Repairing eases back at a rate of 5 instead of 20, so it takes a longer frame to overshoot.
  a.d->Repair();
  a.engine.Step(0.5f);  // 5 x 0.5 = 2.5 times the gap
  EXPECT_LE(Vector3::Distance(a.filter->sharedMesh()->vertices[0], Vector3::zero), 1e-4f);
  // The vertices are already home; one more frame is needed to notice that and change the state.
  a.engine.Step(0.02f);
  EXPECT_EQ(a.d->repairState, RepairState::Repaired);
}

TEST(NaskDeformation, TheResolutionSetsTheStride) {
  // In these rows the stride grows by 5 for each 50 points of resolution lost: 100 gives 1, 50
  // gives 6 and 0 gives 11.
  const std::vector<std::pair<int, int>> cases = {{100, 1}, {50, 6}, {0, 11}};
  for (auto [resolution, stride] : cases) {
    SCOPED_TRACE(resolution);
    Dentable a;
    Mesh m;
    // The 23 vertices span only 0.022, so all are near the contact and the stride alone decides
    // which ones move. With a stride of 11 these are 0, 11 and 22.
    for (int i = 0; i < 23; ++i) m.vertices.push_back({0, 0.001f * i, 0});
    a.filter->SetSharedMesh(std::make_shared<const Mesh>(m));
    a.d->deformResolution = resolution;
    a.Hit(10000);
    const auto& verts = a.d->damagedMeshData[0].meshVerts;
    for (size_t j = 0; j < verts.size(); ++j) EXPECT_EQ(verts[j].z > 0, j % static_cast<size_t>(stride) == 0) << j;
  }
}

}  // namespace
}  // namespace vel
