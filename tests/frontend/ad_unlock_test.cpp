// The selection screen's rewarded-ad unlock: three rewarded ads, one count for the whole screen,
// make every locked dinosaur playable until the screen loads its purchase states again; the try
// button and the ads counter follow the count. Ads are scripted per test on the simulated service.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/ads/ads_module.h"
#include "platform/log/log.h"
#include "selection_world.h"

namespace vel::test {
namespace {

class AdUnlockTest : public ::testing::Test {
protected:
  void SetUp() override {
    world = std::make_unique<SelectionWorld>(dir.path());
    ads = static_cast<SimulatedAdProvider*>(&RegisterAds(world->engine).service());
  }
  PlayerSelectionManager& Open() {
    world->AddClient();
    PlayerSelectionManager& s = AddScreen(world->engine, parts);
    screen = &s;
    world->StepFor(1.5f);  // started, linked, the first ad loaded
    EXPECT_TRUE(s.isAdLoaded);
    return s;
  }
  // One ad from the try button's click, and what follows it.
  // The next ad loads two seconds after the close and takes a second.
  void WatchOne(ShowScript script = ShowScript::RewardBeforeClose(2), float after = 6) {
    ads->ScriptShow(std::move(script));
    parts.tryButton->Press();
    world->StepFor(after);
  }
  bool Shown(Component* c) const { return c->gameObject().activeSelf(); }

  TempDir dir;
  LogCapture log{false};
  std::unique_ptr<SelectionWorld> world;
  SimulatedAdProvider* ads = nullptr;
  PlayerSelectionManager* screen = nullptr;
  ScreenParts parts;
};

TEST_F(AdUnlockTest, ThreeAdsUnlockEveryLockedDinosaurUntilTheStatesLoadAgain) {
  PlayerSelectionManager& s = Open();
  ASSERT_TRUE(s.IsAdReady());
  s.SelectPlayer(kRex);
  ASSERT_TRUE(Shown(parts.tryButton));
  EXPECT_TRUE(parts.tryButton->interactable());
  EXPECT_EQ(parts.tryLabel->text, "TRY");
  EXPECT_EQ(parts.tryLabel->color, Color::white);
  EXPECT_FALSE(Shown(parts.adCounter));
  EXPECT_FALSE(parts.connect->interactable());

  WatchOne();
  EXPECT_EQ(s.GetAdsWatched(), 1);
  ASSERT_TRUE(Shown(parts.adCounter));
  EXPECT_EQ(parts.adCounter->text, "x2 ads");
  EXPECT_EQ(parts.adCounter->color, Color::yellow);
  EXPECT_EQ(parts.tryLabel->text, "WATCH AD");
  EXPECT_TRUE(log.Contains("[PlayerSelection] STATUS: Te faltan 2 anuncios"));

  // One count for the whole screen: a free dinosaur offers the next ad too.
  s.SelectPlayer(kRaptor);
  EXPECT_TRUE(Shown(parts.tryButton));
  EXPECT_EQ(parts.tryLabel->color, Color::cyan);
  WatchOne();
  EXPECT_EQ(s.GetAdsWatched(), 2);
  EXPECT_EQ(parts.adCounter->text, "x1 ads");
  EXPECT_EQ(parts.adCounter->color, Color::red);

  // A reload of the purchase states keeps the count.
  s.LoadPlayerPurchaseStates();
  EXPECT_EQ(s.GetAdsWatched(), 2);

  s.SelectPlayer(kSpino);
  WatchOne();
  EXPECT_EQ(s.GetAdsWatched(), 0) << "the unlock starts the count over";
  for (const PlayerInfo& e : s.availablePlayers) {
    SCOPED_TRACE(e.prefabName);
    EXPECT_TRUE(e.IsAvailableToPlay());
    EXPECT_EQ(e.IsTemporarilyUnlocked(), e.IsLocked());
  }
  EXPECT_EQ(parts.cost->text, "TEMPORARILY UNLOCKED");
  EXPECT_EQ(parts.cost->color, Color::yellow);
  EXPECT_FALSE(Shown(parts.buy));
  EXPECT_FALSE(Shown(parts.tryButton)) << "nothing left to unlock";
  EXPECT_FALSE(Shown(parts.adCounter));
  EXPECT_TRUE(parts.connect->interactable());
  EXPECT_EQ(world->prefs().GetString(kSelectedPlayerPrefabKey), "Dinosaurs/SpinoLP");
  EXPECT_TRUE(log.Contains("[PlayerSelection] STATUS: TEMPORARILY UNLOCKED"));

  // Never stored: the next load of the purchase states locks them again.
  s.LoadPlayerPurchaseStates();
  EXPECT_FALSE(s.availablePlayers[kSpino].IsAvailableToPlay());
  EXPECT_FALSE(parts.connect->interactable());
  EXPECT_TRUE(Shown(parts.tryButton));
  EXPECT_EQ(parts.tryLabel->text, "TRY");
}

TEST_F(AdUnlockTest, ResetTrialStateEndsTheUnlockAndTheCount) {
  PlayerSelectionManager& s = Open();
  s.SelectPlayer(kStego);
  WatchOne();
  ASSERT_EQ(s.GetAdsWatched(), 1);
  s.ResetTrialState();
  EXPECT_EQ(s.GetAdsWatched(), 0);
  EXPECT_FALSE(Shown(parts.adCounter));
  EXPECT_EQ(parts.tryLabel->text, "TRY");
}

// The ad service contract's show sequences, each against the selection screen's ad.
struct ScreenSequence {
  const char* name;
  ShowScript script;
  bool unshowable;  // F: the loaded ad refuses to show
  bool counted;
};

class AdUnlockSequenceTest : public AdUnlockTest, public ::testing::WithParamInterface<ScreenSequence> {};

TEST_P(AdUnlockSequenceTest, OnlyARewardReportCountsAndThenOnce) {
  const ScreenSequence& c = GetParam();
  if (c.unshowable) ads->ScriptLoad(ScriptedAnswer::Unshowable(0.5));
  PlayerSelectionManager& s = Open();
  s.SelectPlayer(kRex);
  const int shows = ads->showCalls(), loads = ads->loadCalls();
  ads->ScriptShow(c.script);
  s.WatchAdForPlayer();
  world->StepFor(12);
  EXPECT_EQ(s.GetAdsWatched(), c.counted ? 1 : 0);
  EXPECT_EQ(ads->showCalls() - shows, c.unshowable ? 0 : 1);
  EXPECT_GE(ads->loadCalls() - loads, 1) << "a new ad was asked for";
  EXPECT_FALSE(s.isShowingAd);
  EXPECT_TRUE(s.IsAdReady()) << "and is there";
  EXPECT_TRUE(parts.tryButton->interactable());
}

INSTANTIATE_TEST_SUITE_P(
    AdServiceContract, AdUnlockSequenceTest,
    ::testing::Values(ScreenSequence{"A_RewardBeforeClose", ShowScript::RewardBeforeClose(2), false, true},
                      ScreenSequence{"B_RewardSoonAfterClose", ShowScript::RewardAfterClose(2, 1), false, true},
                      ScreenSequence{"B_RewardLongAfterClose", ShowScript::RewardAfterClose(2, 4), false, false},
                      ScreenSequence{"C_EarlyClose", ShowScript::CloseWithoutReward(2), false, false},
                      ScreenSequence{"D_StoreVisit", ShowScript::StoreVisit(3.5), false, false},
                      ScreenSequence{"E_FailedToOpen", ShowScript::FailToOpen(4, "Ad failed to show"), false, false},
                      ScreenSequence{"F_CannotShow", ShowScript::RewardBeforeClose(2), true, false},
                      ScreenSequence{"G_RewardWithoutClose", ShowScript::RewardBeforeClose(1, 5), false, true}),
    [](const ::testing::TestParamInfo<ScreenSequence>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vel::test
