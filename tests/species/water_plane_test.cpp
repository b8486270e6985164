// The water plane on the test world's basin (surface at 55): the underwater look follows the
// main camera across the surface, the reflection camera mirrors it about the surface, and a
// swimmer falling in raises one splash per entry.
#include <gtest/gtest.h>

#include "fixtures/creature_rigs.h"
#include "fixtures/test_world.h"
#include "platform/log/log.h"
#include "platform/physics/box_collider.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_module.h"
#include "species/water/water_plane.h"
#include "species_fixture.h"

namespace vel::test {

namespace {

ZelmorWater_Professional& MakeWater(SpeciesWorld& w) {
  GameObject& surface = w.engine.CreateGameObject("WaterSurface");
  surface.transform().SetPosition({128, TestWorld::kWaterHeight, 384});
  auto& box = surface.AddComponent<BoxCollider>();
  box.isTrigger = true;
  box.size = {128, 10, 128};
  box.center = {0, -5, 0};
  GameObject& mirror = w.engine.CreateGameObject("ReflectionCamera");
  Camera& reflection = mirror.AddComponent<Camera>();
  auto& water = surface.AddComponent<ZelmorWater_Professional>();
  water.reflectionCamera = &reflection;
  water.waterMat = std::make_shared<Material>();
  water.waterMat->SetColor("_Col", {0.1f, 0.3f, 0.4f, 1});
  water.waterMat->SetColor("_ReefCol", {0.05f, 0.2f, 0.2f, 1});
  return water;
}

TEST(WaterPlane, UnderwaterLookAndReflectionFollowTheCameraAcrossTheSurface) {
  LogCapture log(false);
  SpeciesWorld w;
  ZelmorWater_Professional& water = MakeWater(w);
  Camera& main = MakeWatchCamera(w.engine, {128, 60, 370}, {128, 60, 400});
  main.gameObject().SetTag("MainCamera");
  RenderSettings& scene = w.engine.GetModule<RenderModule>()->renderSettings;
  w.Steps(2);
  const Color startFog = scene.fogColor;
  const float startDensity = scene.fogDensity;

  struct Case {
    float y;
    bool under;
  };
  for (const Case& k :
       {Case{60, false}, Case{50, true}, Case{54.9f, true}, Case{55.1f, false}, Case{70, false}, Case{45, true}}) {
    SCOPED_TRACE(k.y);
    main.transform().SetPosition({128, k.y, 370});
    w.Steps(1);
    EXPECT_EQ(water.isUnderwater, k.under) << "screen level " << water.screenWaterY;
    if (!k.under && k.y > 60) {
      EXPECT_EQ(ToColor32(scene.fogColor), ToColor32(startFog));
      EXPECT_FLOAT_EQ(scene.fogDensity, startDensity);
    }
    if (k.under && k.y < 50) {
      EXPECT_NEAR(scene.fogDensity, water.underwaterDensity, 1e-6f);
    }

    // The reflection camera stands where the main camera stands and sees the world mirrored:
    // a point above the surface where the main camera sees its mirror image below.
    ASSERT_TRUE(water.RenderReflection(main));
    Camera& mirror = *water.reflectionCamera;
    EXPECT_EQ(mirror.transform().position(), main.transform().position());
    EXPECT_EQ(mirror.targetTexture, water.reflectionRt);
    const Vector3 above{130, TestWorld::kWaterHeight + 3, 390}, below{130, TestWorld::kWaterHeight - 3, 390};
    const Vector3 a = mirror.worldToCameraMatrix().MultiplyPoint(above),
                  b = main.worldToCameraMatrix().MultiplyPoint(below);
    EXPECT_NEAR(Vector3::Distance(a, b), 0, 1e-3f);
  }

  // Looking straight down or up the near plane is level; the level is a whole side, not a NaN.
  main.transform().SetPosition({128, 60, 370});
  main.transform().LookAt({128, 0, 370}, Vector3::forward);
  EXPECT_EQ(water.CalculateScreenWaterLevel(main), -16);
  main.transform().SetPosition({128, 50, 370});
  main.transform().LookAt({128, 100, 370}, Vector3::forward);
  EXPECT_EQ(water.CalculateScreenWaterLevel(main), 16);
  water.SetReflectionQuality(2000, 9);
  EXPECT_EQ(water.resolution, 1024);
  EXPECT_EQ(water.reflectionFrameSkip, 5);
}

TEST(WaterPlane, TheReflectionIsRenderedBeforeACameraDrawsTheSurface) {
  LogCapture log(false);
  SpeciesWorld w;
  ZelmorWater_Professional& water = MakeWater(w);
  // The surface's renderer: the plane the main camera looks down on.
  GameObject& surface = water.gameObject();
  surface.AddComponent<MeshFilter>().SetSharedMesh(
      std::make_shared<const Mesh>(CreatePrimitiveMesh(PrimitiveType::Plane)));
  surface.AddComponent<MeshRenderer>().SetSharedMaterial(water.waterMat);
  surface.transform().SetLocalScale({12, 1, 12});
  Camera& main = MakeWatchCamera(w.engine, {128, 62, 360}, {128, TestWorld::kWaterHeight, 390});
  main.gameObject().SetTag("MainCamera");
  RenderModule& render = *w.engine.GetModule<RenderModule>();
  auto mirrorViews = [&] {
    int n = 0;
    for (const RenderedView& v : render.lastFrame())
      if (v.camera.get() == water.reflectionCamera.get() && v.manual && v.camera->targetTexture == water.reflectionRt)
        ++n;
    return n;
  };

  w.Steps(1);
  ASSERT_TRUE(water.reflectionRt);
  EXPECT_EQ(water.reflectionRt->name, "WaterReflection");
  EXPECT_EQ(water.reflectionRt->width, water.resolution);
  EXPECT_EQ(water.waterMat->GetTexture("_ReflectionRT"), water.reflectionRt);
  EXPECT_EQ(mirrorViews(), 1) << "one reflection per frame, into the texture";
  EXPECT_FALSE(ZelmorWater_Professional::isRendering);
  EXPECT_FALSE(water.reflectionCamera->isActiveAndEnabled()) << "it never renders by itself";

  // Every third draw of the surface, and none while reflections are off.
  water.SetReflectionQuality(256, 3);
  int drawn = 0;
  for (int i = 0; i < 6; ++i) {
    w.Steps(1);
    drawn += mirrorViews();
  }
  EXPECT_EQ(drawn, 2);
  water.EnableReflection(false);
  w.Steps(3);
  EXPECT_EQ(mirrorViews(), 0);

  // Without a reflection camera nothing is drawn and nothing breaks.
  water.EnableReflection(true);
  water.reflectionCamera = nullptr;
  w.Steps(2);
  EXPECT_EQ(water.RenderReflection(main), false);
  EXPECT_TRUE(log.ContainsSubstring("the reflection is skipped"));
}

TEST(WaterPlane, ASwimmerFallingInSplashesOncePerEntry) {
  LogCapture log(false);
  SpeciesWorld w;
  ZelmorWater_Professional& water = MakeWater(w);
  water.splashSnd.path = "Common/Largesplash";
  ASSERT_TRUE(water.splashSnd.Resolve(w.engine.resources()));
  MakeWatchCamera(w.engine, kDeepWaterSpot + Vector3(0, 10, -30), kDeepWaterSpot);
  SpeciesController& c = w.Spawn("HeliLP", kDeepWaterSpot + Vector3(0, 12, 0));
  c.waterY = 0;
  w.stick().inputVector = {0, 1};
  w.Steps(300);
  EXPECT_TRUE(c.isInWater);
  EXPECT_EQ(c.waterY, TestWorld::kWaterHeight) << "the plane gave it its water height";
  EXPECT_EQ(w.HeardClip("Common/Largesplash").size(), 1u) << "one splash for one entry";
}

}  // namespace

}  // namespace vel::test
