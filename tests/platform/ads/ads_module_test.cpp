// The ads module passes the notices a playing ad causes to the game's components.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/ads/ads_module.h"
#include "platform/core/engine.h"

namespace vel {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Keeps the notices in order of arrival, so a test can compare both which came and their sequence.
struct AppWatcher : Component {
  std::vector<std::string> seen;
  void OnApplicationFocus(bool focused) override { seen.push_back(focused ? "focus" : "no focus"); }
  void OnApplicationPause(bool paused) override { seen.push_back(paused ? "paused" : "resumed"); }
};

class AdsModuleTest : public testing::Test {
protected:
  AdsModuleTest() {
    SimulatedAdOptions options;
    // The provider's clock is read from the engine at each call, so stepping the engine is what
    // moves the ad along.
    options.clock = [this] { return engine.time().realtimeSinceStartup; };
    auto provider = std::make_unique<SimulatedAdProvider>(options);
    // The raw pointer is taken before the module takes ownership, and stays valid as long as the
    // module keeps the provider.
    simulator = provider.get();
    ads = &engine.AddModule<AdsModule>(std::move(provider));
    watcher = &engine.CreateGameObject("Watcher").AddComponent<AppWatcher>();
  }
  // Loads an ad (a second on the real clock) and shows it with `script`.
  void Show(ShowScript script) {
    simulator->ScriptShow(std::move(script));
    std::shared_ptr<RewardedAd> loaded;
    ads->service().Load("unit", [&](std::shared_ptr<RewardedAd> ad, std::optional<AdError>) { loaded = ad; });
    // The load needs one second; 1.2 leaves a margin for steps of 0.1.
    Run(1.2);
    ASSERT_NE(loaded, nullptr);
    ad = loaded;
    ad->Show([](const Reward&) {});
  }
  void Run(double seconds) {
    // The small tolerance keeps rounding in the sum from adding a step, so 1.2 seconds are 12
    // steps.
    for (double t = 0; t < seconds - 1e-9; t += 0.1) engine.Step(0.1f);
  }

  Engine engine;
  SimulatedAdProvider* simulator = nullptr;
  AdsModule* ads = nullptr;
  AppWatcher* watcher = nullptr;
  std::shared_ptr<RewardedAd> ad;
};

TEST_F(AdsModuleTest, TheApplicationLosesFocusWhileAnAdPlays) {
  Show(ShowScript::RewardBeforeClose(3));
  EXPECT_THAT(watcher->seen, IsEmpty()) << "nothing inside the call";
  Run(0.2);
  EXPECT_THAT(watcher->seen, ElementsAre("no focus"));
  EXPECT_TRUE(ads->service().adOnScreen());
  // With the 0.2 already run this passes the three seconds, so the ad has closed.
  Run(3.2);
  EXPECT_THAT(watcher->seen, ElementsAre("no focus", "focus"));
  EXPECT_FALSE(ads->service().adOnScreen());
}

TEST_F(AdsModuleTest, AStoreVisitPausesTheApplicationUntilThePlayerComesBack) {
  Show(ShowScript::StoreVisit(3));
  Run(8);
  // The notices nest: the pause lies inside the loss of focus and ends before focus returns.
  EXPECT_THAT(watcher->seen, ElementsAre("no focus", "paused", "resumed", "focus"));
}

}  // namespace
}  // namespace vel
