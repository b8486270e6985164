// A creature template that carries the growth component, as scene data wires it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "growth_fixture.h"
#include "platform/core/scene_loader.h"
#include "platform/log/log.h"

namespace vel::test {
namespace {

// Builds scene JSON, instantiates it in a test world and checks that the growth component comes
// out wired to its settings, clips and camera guard. The camera reference is the one variable
// part: it is patched into the template, so the same scene serves a valid and an invalid guard.
// SceneWorld has to register its component types and clips before the build. A successful build is
// adopted into the active scene, where the first test looks objects up by path and steps the world
// once before reading results.
nlohmann::json Scene(const nlohmann::json& cameraProtection) {
  return nlohmann::json::parse(R"({"objects": [
    {"name": "Rig", "children": [{"name": "Camera", "components": [{"type": "RecordingCameraGuard"}]}]},
    {"name": "OtherRig", "tag": "Player", "components": [{"type": "RecordingCameraGuard"}]},
    {"name": "RexLP", "tag": "Creature", "children": [{"name": "Rex", "children": [{"name": "Spine0"}]}],
     "components": [
       {"type": "SlotLP", "food": 50, "water": 50, "Smallstep": "Sounds/step", "Largesplash": "Sounds/splash"},
       {"type": "CreatureGrowthSystem", "creatureUniqueID": "rex-scene", "debugMode": false,
        "totalGrowthTimeMinutes": 2, "massGrowthCurve": 4, "juvenileThreshold": 0.3,
        "babyStepSound": "Sounds/baby-step", "babySplashSound": "Sounds/baby-splash"}]}
  ]})")
      .patch(nlohmann::json::array(
          {{{"op", "add"}, {"path", "/objects/2/components/1/cameraProtection"}, {"value", cameraProtection}}}));
}

struct SceneWorld {
  SceneWorld() {
    Engine& e = w.engine();
    e.components().Register<SlotLP>("SlotLP");
    e.components().Register<RecordingCameraGuard>("RecordingCameraGuard");
    // The clips are added under the same strings the JSON uses in its sound fields, since those
    // fields refer to assets by name.
    for (const char* name : {"Sounds/step", "Sounds/splash", "Sounds/baby-step", "Sounds/baby-splash"})
      e.resources().AddAsset<AudioClip>(name, MakeClip(name));
  }
  SceneBuild Build(const nlohmann::json& cameraProtection) {
    SceneBuild build = BuildObjects(w.engine(), Scene(cameraProtection), "growth-scene");
    // A failed build is returned with its error and nothing is adopted, so the caller can inspect
    // the failure.
    if (build.ok()) w.engine().AdoptIntoScene(build.roots, w.engine().activeScene());
    return build;
  }
  GrowthWorld w;
};

TEST(GrowthSceneData, TemplateWiresSettingsClipsAndTheCameraGuard) {
  LogCapture log(false);
  SceneWorld s;
  const SceneBuild build = s.Build({{"ref", "Rig/Camera"}});
  ASSERT_TRUE(build.ok()) << build.error;
  GameObject* rex = s.w.engine().Find("RexLP");
  ASSERT_NE(rex, nullptr);
  auto* g = rex->GetComponent<CreatureGrowthSystem>();
  auto* c = rex->GetComponent<SlotLP>();
  auto* wired = s.w.engine().Find("Rig/Camera")->GetComponent<RecordingCameraGuard>();
  s.w.Step();
  EXPECT_EQ(g->creature.get(), c);
  // The scene gives 2 minutes, so 2 * 60 = 120 seconds.
  EXPECT_EQ(g->totalTimeSeconds, 120.0f);
  EXPECT_EQ(g->massGrowthCurve, Curve::CustomStaged);
  EXPECT_FLOAT_EQ(g->juvenileThreshold, 0.3f);
  // The wired guard is used, not the one under the object tagged "Player".
  EXPECT_EQ(g->cameraGuard(), wired);
  EXPECT_GT(wired->calls, 0);
  EXPECT_EQ(c->Smallstep.path, "Sounds/baby-step");
  EXPECT_EQ(c->Largesplash.path, "Sounds/baby-splash");
  EXPECT_EQ(c->Largesplash->name, "Sounds/baby-splash");
}

TEST(GrowthSceneData, CameraGuardMustBeAGuard) {
  LogCapture log(false);
  SceneWorld s;
  // RexLP exists, so the reference has a target; the build must fail over the missing guard
  // component and name the field.
  const SceneBuild build = s.Build({{"ref", "RexLP"}});  // an object without a guard
  EXPECT_FALSE(build.ok());
  EXPECT_NE(build.error.find("cameraProtection"), std::string::npos) << build.error;
}

}  // namespace
}  // namespace vel::test
