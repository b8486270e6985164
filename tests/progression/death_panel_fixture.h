#pragma once
// The real CarnLP player template in a game scene of its own, with the simulated ad service on
// the engine's real-time clock: spawned as a spawner does it, killed, clicked through.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "backend/local_stores.h"
#include "fixtures/game_modules.h"
#include "growth_fixture.h"
#include "platform/ads/ads_module.h"
#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_module.h"
#include "progression/death_panel_manager.h"
#include "species/species_controller.h"

namespace vel::test {

class DeathPanelFixture : public ::testing::Test {
protected:
  void SetUp() override {
    engine = MakeGameEngine(dir.path());
    ads = static_cast<SimulatedAdProvider*>(&engine->GetModule<AdsModule>()->service());
  }

  // The player's dinosaur as a spawner makes it: from its template, marked local, then shown.
  DeathPanelManager& Spawn(bool local = true) {
    const GameObject* t = engine->resources().Load("CarnLP");
    EXPECT_NE(t, nullptr) << engine->resources().lastError();
    GameObject& player = engine->Instantiate(*t, Vector3(0, 200, 0), Quaternion::identity);
    creature = player.GetComponent<SpeciesController>();
    growth = player.GetComponent<CreatureGrowthSystem>();
    creature->isLocalPlayer = local;
    player.SetActive(true);
    Frames(3);
    return *player.GetComponent<DeathPanelManager>();
  }
  void Frames(int n, float dt = 0.05f) {
    for (int i = 0; i < n; ++i) engine->Step(dt);
  }
  void Kill() {
    creature->health = 0;
    creature->isDead = true;
    Frames(1);
  }
  void Click(Button* b) {
    ASSERT_NE(b, nullptr);
    UIModule& ui = *engine->GetModule<UIModule>();
    ASSERT_TRUE(ui.Tap(b->gameObject()));
    for (int i = 0; i < 20 && ui.tapPending(); ++i) Frames(1);
    ASSERT_FALSE(ui.tapPending());
  }
  bool HasSave() { return engine->GetModule<LocalStores>()->prefs().HasKey(growth->GetSaveKey("TimeSeconds")); }
  static std::string Label(const Ref<Text>& t) { return t ? t->text : "<none>"; }

  // Real seconds in frames of 0.05 s, whatever the time scale.
  void Run(double seconds) { Frames(static_cast<int>(seconds / 0.05 + 0.5)); }
  PlayerPrefs& prefs() { return engine->GetModule<LocalStores>()->prefs(); }

  ScratchDir dir;
  LogCapture log{false};
  std::unique_ptr<Engine> engine;
  Creature* creature = nullptr;
  CreatureGrowthSystem* growth = nullptr;
  SimulatedAdProvider* ads = nullptr;
};

}  // namespace vel::test
