/*
 * Writes a small menu scene to a temporary folder, loads it through an engine, and checks that a
 * button described in JSON is scaled by its canvas and calls a component's method. Types and
 * methods are registered first, then the scene is loaded and stepped once, and after that a touch
 * and a timeline click are played over separate steps.
 */
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/input/input_module.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_module.h"

namespace vel {
namespace {

struct Clicks : Component {
  int hits = 0;
  void Hit() { ++hits; }
};

// A menu built from scene data: a scaled canvas and a button wired to a scene component.
TEST(SceneUITest, ASceneWiredButtonLoadsScalesAndClicks) {
  const std::filesystem::path root = std::filesystem::path(testing::TempDir()) / "veldarra-ui-scene";
  // Clears what an earlier run may have left, since a failed ASSERT returns before the removal at
  // the end.
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root / "Scenes");
  // The unnamed stream is destroyed at the end of the statement, which closes the file before the
  // scene is loaded.
  std::ofstream(root / "Scenes" / "Menu.json") << R"({ "objects": [
    { "name": "Logic", "components": [ { "type": "Clicks" } ] },
    { "name": "Canvas", "components": [
        { "type": "Canvas" },
        { "type": "CanvasScaler", "uiScaleMode": 1, "referenceResolution": [400, 300] } ],
      "children": [ { "name": "Play", "components": [
        { "type": "RectTransform", "sizeDelta": [100, 40] },
        { "type": "Image", "color": [1, 0, 0, 1] },
        { "type": "Button", "onClick": { "persistentCalls": [
            { "target": { "ref": "Logic", "component": "Clicks" }, "method": "Hit" } ] } } ] } ] } ] })";
  EngineSettings settings;
  settings.assetRoot = root;
  Engine engine(settings);
  UIModule& ui = RegisterUI(engine);
  ui.SetScreenSize(800, 600);
  // The scene names the type and the method as strings, so both are registered before it loads.
  engine.components().Register<Clicks>("Clicks");
  engine.components().RegisterMethod<Clicks>("Hit", &Clicks::Hit);
  ASSERT_TRUE(engine.sceneManager().LoadSceneNow("Menu"));
  engine.Step(0.02f);

  Clicks* clicks = engine.FindObjectOfType<Clicks>();
  Button* play = engine.FindObjectOfType<Button>();
  ASSERT_TRUE(clicks && play);
  // The button is 100 wide and centred on a 400 unit canvas: its right edge at 250 becomes 500.
  EXPECT_FLOAT_EQ(play->GetComponent<RectTransform>()->GetWorldCorners()[2].x, 500);  // scale 2
  // Removing listeners added in code must leave the call from the scene in place; the hit counts
  // below depend on it.
  play->onClick.AddListener([] {});
  play->onClick.RemoveAllListeners();

  InputModule& input = *engine.GetModule<InputModule>();
  // Inside the scaled button, outside where an unscaled one would be.
  input.queue().QueueTouch(0, TouchPhase::Began, {480, 330});
  engine.Step(0.02f);
  input.queue().QueueTouch(0, TouchPhase::Ended, {480, 330});
  engine.Step(0.02f);
  EXPECT_EQ(clicks->hits, 1);
  input.PlayTimeline(*InputTimeline::Parse(R"([{"t": 0, "click": "Canvas/Play"}])"));
  engine.Step(0.02f);
  engine.Step(0.02f);
  EXPECT_EQ(clicks->hits, 2);
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace vel
