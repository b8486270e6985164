#pragma once
// An engine with every game module, its local stores in a directory of the test's own (kept
// across Reopen, as a device keeps them across starts), stepped at 60 frames a second.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "../backend/backend_world.h"
#include "backend/local_stores.h"
#include "fixtures/game_modules.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene_manager.h"
#include "platform/input/input_module.h"
#include "platform/log/log.h"
#include "platform/storage/player_prefs.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"

namespace vel::test {

class TutorialWorld : public ::testing::Test {
protected:
  static constexpr float kFrame = 1.0f / 60;

  void SetUp() override { Reopen(); }
  // A new start of the game on the same device.
  void Reopen() {
    engine.reset();
    EngineSettings settings;
    settings.assetRoot = std::filesystem::path(VELDARRA_SOURCE_DIR) / "assets";
    engine = std::make_unique<Engine>(settings);
    RegisterGameModules(*engine, dir.path());
  }
  ::testing::AssertionResult Load(const std::string& scene) {
    if (!engine->sceneManager().LoadSceneNow(scene)) return ::testing::AssertionFailure() << "cannot load " << scene;
    return ::testing::AssertionSuccess();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine->Step(kFrame);
  }
  void Seconds(float s) { Frames(static_cast<int>(s / kFrame + 0.5f)); }
  // Steps until `done` holds, at most `limit` seconds; false when it never did.
  bool StepUntil(const std::function<bool()>& done, float limit = 30) {
    for (int i = 0; i < static_cast<int>(limit / kFrame); ++i) {
      if (done()) return true;
      engine->Step(kFrame);
    }
    return done();
  }
  PlayerPrefs& prefs() { return engine->GetModule<LocalStores>()->prefs(); }
  InputQueue& input() { return engine->GetModule<InputModule>()->queue(); }
  // A finger put down and lifted at a screen point (pixels from the bottom-left).
  void TouchAt(Vector2 p) {
    input().QueueTouch(3, TouchPhase::Began, p);
    engine->Step(kFrame);
    input().QueueTouch(3, TouchPhase::Ended, p);
    engine->Step(kFrame);
  }
  GameObject* Find(const std::string& path) const { return engine->Find(path); }
  bool Shown(const std::string& path) const { return engine->Find(path) != nullptr; }
  Button* ButtonAt(const std::string& path) const {
    GameObject* g = engine->Find(path);
    return g ? g->GetComponent<Button>() : nullptr;
  }
  Text* TextAt(const std::string& path) const {
    GameObject* g = engine->Find(path);
    return g ? g->GetComponent<Text>() : nullptr;
  }

  TempDir dir;
  LogCapture log{false};
  std::unique_ptr<Engine> engine;
};

}  // namespace vel::test
