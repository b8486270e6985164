// The menu's rewarded ads for gold and silver: the configuration row read from the local
// database stack, the daily limit per currency and its reset at the local day change, and
// watched ads that are paid once, also when the row cannot be read again at that moment or no
// account is there yet. Ads are scripted per test on the simulated service.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "../backend/backend_world.h"
#include "platform/ads/ads_module.h"
#include "platform/device/device_module.h"
#include "platform/log/log.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "progression/ad_mob_reward_manager.h"
#include "progression/ad_reward_config.h"

namespace vel::test {
namespace {

using namespace std::chrono;

// ---------------------------------------------------------------- reading the row

TEST(AdRewardConfigReading, TheRowIsTakenOverOnlyWithinItsRanges) {
  // Each row gives the raw answer, whether a configuration must come out of it, and a piece of the
  // message expected on refusal. The piece is searched for as a substring, so the wording around
  // it may change without breaking the test.
  struct Case {
    const char* answer;
    bool valid;
    const char* errorFragment;
  };
  // The first two rows sit on the upper ends (1000, 100, 50) and the lower ends (1) of the ranges
  // and must pass. The refused rows after them push one value just outside, such as 1001 silver or
  // 51 ads, and keep the other two valid, so the message has to name the right field. The last two
  // are an empty result and an answer that is not JSON.
  const Case cases[] = {
      {R"([{"silver_reward_amount":1000,"gold_reward_amount":100,"max_ads_per_day":50}])", true, ""},
      {R"([{"silver_reward_amount":1,"gold_reward_amount":1,"max_ads_per_day":1}])", true, ""},
      {R"([{"silver_reward_amount":1001,"gold_reward_amount":4,"max_ads_per_day":5}])", false, "silver"},
      {R"([{"silver_reward_amount":0,"gold_reward_amount":4,"max_ads_per_day":5}])", false, "silver"},
      {R"([{"silver_reward_amount":75,"gold_reward_amount":101,"max_ads_per_day":5}])", false, "oro"},
      {R"([{"silver_reward_amount":75,"gold_reward_amount":4,"max_ads_per_day":51}])", false, "día"},
      {R"([{"silver_reward_amount":75,"gold_reward_amount":4,"max_ads_per_day":0}])", false, "día"},
      {"[]", false, "No se encontró"},
      {"<html>bad gateway</html>", false, "Error leyendo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    const AdConfigReading reading = ReadAdConfigAnswer(c.answer);
    EXPECT_EQ(reading.config.has_value(), c.valid);
    EXPECT_NE(reading.error.find(c.errorFragment), std::string::npos) << reading.error;
  }
  // The three texts are optional. One is given, one is null and one is left out, and the defaults
  // are built from the amounts of the same row: 4 gold and 75 silver.
  const AdConfigReading texts = ReadAdConfigAnswer(
      R"([{"silver_reward_amount":75,"gold_reward_amount":4,"max_ads_per_day":5,"free_text":"Gratis","gold_reward_text":null}])");
  ASSERT_TRUE(texts.config);
  EXPECT_EQ(texts.config->freeText, "Gratis");
  EXPECT_EQ(texts.config->goldRewardText, "Get 4 Gold") << "null gives the default";
  EXPECT_EQ(texts.config->silverRewardText, "Get 75 Silver") << "missing too";
  EXPECT_EQ(AdConfigQuery("default"), "id=eq.default&config_enabled=eq.true&limit=1");
  // Inside the id, & becomes %26 and = becomes %3D, so the whole string stays the value of the id
  // filter and the limit remains 1.
  EXPECT_EQ(AdConfigQuery("a&limit=9"), "id=eq.a%26limit%3D9&config_enabled=eq.true&limit=1")
      << "the id cannot add a filter";
}

// ---------------------------------------------------------------- the manager with the stack

// The menu's panel: two ad buttons with labels, their counters and the three texts.
struct AdPanel {
  // These pointers own nothing. The objects belong to the engine of the world that Launch creates
  // and are gone with it.
  Button* silver = nullptr;
  Button* gold = nullptr;
  Text *silverCounter = nullptr, *goldCounter = nullptr;
  Text *freeText = nullptr, *goldText = nullptr, *silverText = nullptr;
  // There is no null check, so each button needs a Text below it; Launch adds a "Label" child for
  // that.
  static std::string LabelOf(Button* b) { return b->gameObject().GetComponentInChildren<Text>(true)->text; }
};

// A test calls Launch first, then usually waits with Ready before it watches ads. Until Launch has
// run, the world, the ads and the manager are null.
class AdRewardManagerTest : public ::testing::Test {
protected:
  // Nothing is stepped in here. What beforeStart writes to the preferences or scripts on the ad
  // service is therefore in place before the manager's first frame. The default of 60 seconds
  // keeps timed re-reads out of tests that step only a few seconds.
  void Launch(const StackAddress& stack, float rereadSeconds = 60,
              const std::function<void(BackendWorld&)>& beforeStart = {}) {
    world = std::make_unique<BackendWorld>(dir.path(), stack);
    Engine& e = world->engine;
    // The cast is unchecked and holds only while RegisterAds puts the simulated provider behind
    // the service.
    ads = static_cast<SimulatedAdProvider*>(&RegisterAds(e).service());
    // The clock stands still at the given instant, two hours ahead of UTC. Stepping the engine
    // does not bring midnight closer; a test that needs another day sets a new clock.
    DeviceOf(e).SetClock(DeviceClock::Fixed(clockAt, hours(2)));
    auto text = [&](const char* name) -> Text* { return &e.CreateGameObject(name).AddComponent<Text>(); };
    auto button = [&](const char* name) -> Button* {
      GameObject& b = e.CreateGameObject(name);
      e.CreateGameObject("Label", &b.transform()).AddComponent<Text>();
      return &b.AddComponent<Button>();
    };
    // The values follow the order of AdPanel's fields, where the gold text comes before the silver
    // one. All the texts have the same type, so a swap would compile and only show up as wrong
    // labels.
    panel = {button("SilverAdButton"), button("GoldAdButton"), text("SilverCounter"),   text("GoldCounter"),
             text("FreeText"),         text("GoldRewardText"), text("SilverRewardText")};
    manager = &e.CreateGameObject("AdRewards").AddComponent<AdMobRewardManager>();
    manager->textUpdateInterval = rereadSeconds;
    manager->silverAdButton = panel.silver;
    manager->goldAdButton = panel.gold;
    manager->silverCounterText = panel.silverCounter;
    manager->goldCounterText = panel.goldCounter;
    manager->freeText = panel.freeText;
    manager->goldRewardText = panel.goldText;
    manager->silverRewardText = panel.silverText;
    // Calling an empty std::function throws, and the default argument is an empty one.
    if (beforeStart) beforeStart(*world);
  }
  bool Ready() {
    // The row and the two ads arrive separately, so all three are awaited. A wait that runs out
    // returns false, which the callers turn into a failure with ASSERT_TRUE.
    return world->StepUntil(
        [&] { return manager->isSystemReady && manager->isSilverAdLoaded && manager->isGoldAdLoaded; });
  }
  // A watched ad (the default: five seconds, then the reward and the close) and what follows.
  void Watch(const char* kind, ShowScript script = ShowScript::RewardBeforeClose(5)) {
    // The script has to be queued before the show that plays it.
    ads->ScriptShow(std::move(script));
    manager->ShowRewardedAd(kind);
    // The default ad pays after five seconds; the rest of the 6.5 leaves room for the close.
    // Settle then lets the requests started by the payment finish before a test looks at balances.
    world->StepFor(6.5f);
    world->Settle();
  }
  PlayerPrefs& prefs() { return world->prefs(); }
  // How many times the valid configuration of the stack's row was logged.
  size_t ValidLines() const {
    // Only the exact line with 75, 4 and 5 counts, so a valid row with other amounts would not be
    // found here.
    size_t n = 0;
    for (const LogLine& l : log.lines())
      n += l.text == "[AdMob] Configuración válida: 75 silver, 4 oro, 5 anuncios por día" ? 1 : 0;
    return n;
  }

  // 2026-12-27 10:00 local (UTC+2).
  system_clock::time_point clockAt = sys_days{year{2026} / 12 / 27} + hours(8);
  LogCapture log{false};
  TempDir dir;
  // Members are destroyed in reverse order, so the world goes before the directory it works in and
  // before the log capture. The pointers below it lead into the world.
  std::unique_ptr<BackendWorld> world;
  SimulatedAdProvider* ads = nullptr;
  AdMobRewardManager* manager = nullptr;
  AdPanel panel;
};

TEST_F(AdRewardManagerTest, TheRowOfTheStackSetsAmountsLimitAndTextsAndAGuestIsPaid) {
  const StackAddress& stack = SharedStack();
  VELDARRA_REQUIRE_STACK(stack);
  Launch(stack);
  world->engine.Step(0.02f);  // started, the row not answered yet
  EXPECT_EQ(AdPanel::LabelOf(panel.silver), "Sistema no listo");
  EXPECT_FALSE(panel.silver->interactable());
  ASSERT_TRUE(Ready());
  EXPECT_EQ(manager->silverRewardAmount, 75);
  EXPECT_EQ(manager->goldRewardAmount, 4);
  EXPECT_EQ(manager->maxAdsPerDay, 5);
  EXPECT_EQ(panel.freeText->text, "Free!");
  EXPECT_EQ(panel.goldText->text, "Get 4 Gold");
  EXPECT_EQ(panel.silverText->text, "Get 75 Silver");
  EXPECT_EQ(panel.silverCounter->text, "5 - 5");
  EXPECT_EQ(AdPanel::LabelOf(panel.silver), "Ver Anuncio");
  EXPECT_TRUE(panel.silver->interactable());
  ASSERT_TRUE(world->db.currentUser());
  // The balances are compared as differences, so the test does not depend on what a new guest
  // starts with.
  const int silver = world->db.GetSilverValue(), oro = world->db.GetOroValue();

  // No show is scripted here: the simulated service plays its own sequence, which has to pay
  // within the 6.5 seconds.
  panel.silver->Press();  // the button's own click
  world->StepFor(6.5f);
  EXPECT_EQ(world->db.GetSilverValue(), silver + 75);
  EXPECT_EQ(panel.silverCounter->text, "4 - 5");
  // The count and its local date are stored as well, which is how a later start can tell today's
  // counters from old ones.
  EXPECT_EQ(prefs().GetInt(kSilverAdRemainingKey, -1), 4);
  EXPECT_EQ(prefs().GetString(kSilverAdDateKey), "2026-12-27");
  Watch("gold");
  EXPECT_EQ(world->db.GetOroValue(), oro + 4);
  EXPECT_EQ(panel.goldCounter->text, "4 - 5");
  EXPECT_EQ(manager->unpaidSilverAds() + manager->unpaidGoldAds(), 0);
}

// The manager lives on into the rooms and reads the row again and again: the same valid row is
// logged once, not at every read.
TEST_F(AdRewardManagerTest, TheSameValidRowIsLoggedOnceHoweverOftenItIsRead) {
  const StackAddress& stack = SharedStack();
  VELDARRA_REQUIRE_STACK(stack);
  // With one second between re-reads, the 4.5 seconds below bring several of them.
  Launch(stack, 1);
  ASSERT_TRUE(Ready());
  world->StepFor(4.5f);
  Watch("silver");  // the reward reads the row once more
  // A read still under way could log a second line after the count, so it is awaited first.
  ASSERT_TRUE(world->StepUntil([&] { return !manager->configurationReadRunning(); }));
  EXPECT_EQ(ValidLines(), 1u);
}

TEST_F(AdRewardManagerTest, TheDailyLimitHoldsUntilTheLocalDayChanges) {
  const StackAddress& stack = SharedStack();
  VELDARRA_REQUIRE_STACK(stack);
  Launch(stack, 60, [&](BackendWorld& w) {
    // Today's counters, one silver ad left; an edited gold count above the limit.
    w.prefs().SetString(kSilverAdDateKey, "2026-12-27");
    w.prefs().SetInt(kSilverAdRemainingKey, 1);
    w.prefs().SetString(kGoldAdDateKey, "2026-12-27");
    w.prefs().SetInt(kGoldAdRemainingKey, 99);
  });
  ASSERT_TRUE(Ready());
  // The stored date is today's, so the stored 1 is kept rather than reset to 5. The gold count of
  // 99 has the same date but is cut down to the limit.
  EXPECT_EQ(manager->silverAdsRemaining, 1);
  EXPECT_EQ(manager->goldAdsRemaining, 5) << "never more than the day allows";
  const int silver = world->db.GetSilverValue();
  Watch("silver");
  EXPECT_EQ(world->db.GetSilverValue(), silver + 75);
  // The next ad is awaited even though the limit is used up. With an ad loaded, the locked button
  // can only come from the limit and not from a missing ad.
  world->StepUntil([&] { return manager->isSilverAdLoaded; });
  EXPECT_EQ(AdPanel::LabelOf(panel.silver), "Límite alcanzado");
  EXPECT_FALSE(panel.silver->interactable());
  const int shows = ads->showCalls();
  manager->ShowRewardedAd("silver");
  EXPECT_EQ(ads->showCalls(), shows) << "nothing shown past the limit";

  // Past local midnight, with the game still open.
  DeviceOf(world->engine).SetClock(DeviceClock::Fixed(clockAt + hours(14) + minutes(1), hours(2)));
  // 10:00 plus 14 hours and one minute is 00:01 on the 28th locally, but still 22:01 on the 27th
  // in UTC. The reset must therefore follow the local date.
  Watch("silver");
  EXPECT_EQ(world->db.GetSilverValue(), silver + 150);
  EXPECT_EQ(manager->currentDateKey, "2026-12-28");
  // Reset to 5, then one ad watched. Gold goes back to 5 and gets the new date without an ad of
  // its own, so the day change covers both currencies at once.
  EXPECT_EQ(manager->silverAdsRemaining, 4);
  EXPECT_EQ(manager->goldAdsRemaining, 5);
  EXPECT_EQ(prefs().GetString(kGoldAdDateKey), "2026-12-28");
}

TEST_F(AdRewardManagerTest, NoRowMeansNoAdsAndTheButtonsSaySo) {
  PrivateStack stack;
  ASSERT_TRUE(stack.Up());
  VELDARRA_REQUIRE_STACK(stack.address());
  // The stack was started to get a real address and is stopped again, so the reads go to a place
  // where nothing answers.
  ASSERT_TRUE(stack.Down());
  Launch(stack.address(), 2);
  world->StepFor(3);
  // The two-second interval may have started another read just now; its outcome is awaited before
  // the state is checked.
  world->StepUntil([&] { return !manager->configurationReadRunning(); });
  EXPECT_FALSE(manager->isSystemReady);
  EXPECT_TRUE(log.ContainsSubstring(LogLevel::Error, "SISTEMA BLOQUEADO"));
  EXPECT_EQ(AdPanel::LabelOf(panel.silver), "Sistema no listo");
  EXPECT_FALSE(panel.gold->interactable());
  // No ad is requested before a valid row is there.
  EXPECT_EQ(ads->loadCalls(), 0);
  manager->ShowRewardedAd("silver");
  EXPECT_EQ(ads->showCalls(), 0);

  // The stack comes back: the next re-read makes the ads available.
  ASSERT_TRUE(stack.Up());
  ASSERT_TRUE(world->StepUntil([&] { return manager->isSystemReady && manager->isSilverAdLoaded; }, 30));
  EXPECT_EQ(AdPanel::LabelOf(panel.silver), "Ver Anuncio");
  world->StepFor(5);  // more re-reads of the same row
  EXPECT_EQ(ValidLines(), 1u) << "valid once it came back, and logged once";
}

TEST_F(AdRewardManagerTest, AdsWatchedWithoutAnAccountOrWithTheStackDownReachTheRowOnce) {
  PrivateStack stack;
  ASSERT_TRUE(stack.Up());
  VELDARRA_REQUIRE_STACK(stack.address());
  const std::string nickname = UniqueNickname(), email = EmailFor(nickname), password = "secret-77";
  // The account starts with 10 gold and 20 silver, the base of the sums below.
  ASSERT_GT(CreateAccount(stack.address(), nickname, email, password, 10, 20), 0);
  // A remembered sign-in that no longer matches: the automatic sign-in fails, no account.
  Launch(stack.address(), 2, [&](BackendWorld& w) {
    // A failed ASSERT leaves only this lambda; the test itself would go on.
    ASSERT_NE(w.stores.secureStore(), nullptr);
    w.stores.secureStore()->Set("SavedEmail", email);
    w.stores.secureStore()->Set("SavedPasswordHash", "0000");
  });
  ASSERT_TRUE(Ready());
  // Without this wait a missing user could just mean that the sign-in has not been answered yet.
  ASSERT_TRUE(world->Settle());
  ASSERT_FALSE(world->db.currentUser());

  Watch("silver");
  // The reward has no account to go to, so it is kept as one unpaid ad, in memory and in the
  // preferences. The day's count drops from 5 to 4 now and not again when the ad is paid.
  EXPECT_EQ(manager->unpaidSilverAds(), 1) << "kept";
  EXPECT_EQ(manager->silverAdsRemaining, 4) << "counted against the day once";
  EXPECT_EQ(prefs().GetInt(kSilverAdUnpaidKey, -1), 1);

  world->db.StartRoutine(world->db.LoginUser(email, password, false));
  // The sign-in alone is enough to have the kept ad paid; no further ad is watched.
  ASSERT_TRUE(world->StepUntil([&] { return world->db.isLoggedIn() && manager->unpaidSilverAds() == 0; }));
  EXPECT_EQ(world->db.GetSilverValue(), 20 + 75);

  // The database goes away; a gold ad is watched meanwhile.
  ASSERT_TRUE(stack.Down());
  Watch("gold");
  EXPECT_EQ(manager->unpaidGoldAds(), 1);
  EXPECT_EQ(world->db.GetOroValue(), 10) << "not paid while the row cannot be read";
  EXPECT_EQ(manager->goldAdsRemaining, 4);

  ASSERT_TRUE(stack.Up());
  ASSERT_TRUE(world->StepUntil([&] { return manager->unpaidGoldAds() == 0; }, 30));
  EXPECT_EQ(world->db.GetOroValue(), 14);
  // The balances checked so far are the game's own. The sync writes them out, so that the row
  // fetched directly from the stack can confirm them.
  world->db.ForceSyncNow();
  ASSERT_TRUE(world->Settle());
  std::optional<AccountRow> row = FetchRow(stack.address(), email);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->silver, 95);
  EXPECT_EQ(row->oro, 14);

  // Five seconds hold at least two re-reads at this interval. A second payment would show as 170
  // silver or 18 gold.
  world->StepFor(5);  // further re-reads pay nothing more
  world->db.ForceSyncNow();
  ASSERT_TRUE(world->Settle());
  row = FetchRow(stack.address(), email);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->silver, 95);
  EXPECT_EQ(row->oro, 14);
  EXPECT_EQ(manager->goldAdsRemaining, 4);
  EXPECT_EQ(manager->silverAdsRemaining, 4);
}

// The ad service contract's show sequences, each against the manager's silver ad.
struct ManagerSequence {
  const char* name;
  ShowScript script;
  bool unshowable;  // F: the loaded ad refuses to show
  bool paid;
};

class AdRewardSequenceTest : public AdRewardManagerTest, public ::testing::WithParamInterface<ManagerSequence> {};

TEST_P(AdRewardSequenceTest, OnlyTheRewardPaysAndThenOnce) {
  const ManagerSequence& s = GetParam();
  const StackAddress& stack = SharedStack();
  VELDARRA_REQUIRE_STACK(stack);
  Launch(stack, 60, [&](BackendWorld&) {
    // Launch has already set the ads pointer when this runs, and the answer is queued before the
    // first load asks for it.
    if (s.unshowable) ads->ScriptLoad(ScriptedAnswer::Unshowable(0.5));
  });
  ASSERT_TRUE(Ready());
  const int silver = world->db.GetSilverValue();
  const int shows = ads->showCalls();
  ads->ScriptShow(s.script);
  manager->ShowRewardedAd("silver");
  // Ten seconds outlast the longest sequence, a reward four seconds after a close at two, and
  // leave time to load the next ad.
  world->StepFor(10);
  world->Settle();
  EXPECT_EQ(world->db.GetSilverValue(), silver + (s.paid ? 75 : 0));
  // A show without a reward costs nothing of the day's limit.
  EXPECT_EQ(manager->silverAdsRemaining, s.paid ? 4 : 5);
  EXPECT_EQ(ads->showCalls() - shows, s.unshowable ? 0 : 1);
  EXPECT_TRUE(manager->isSilverAdLoaded) << "the next ad is there";
  EXPECT_EQ(AdPanel::LabelOf(panel.silver), "Ver Anuncio");
}

// The two B cases bracket the wait after a close: a reward one second later still pays, one four
// seconds later does not. G shows that payment does not wait for the close. The names become part
// of the test names, so they must be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    AdServiceContract, AdRewardSequenceTest,
    ::testing::Values(ManagerSequence{"A_RewardBeforeClose", ShowScript::RewardBeforeClose(2), false, true},
                      ManagerSequence{"B_RewardSoonAfterClose", ShowScript::RewardAfterClose(2, 1), false, true},
                      ManagerSequence{"B_RewardLongAfterClose", ShowScript::RewardAfterClose(2, 4), false, false},
                      ManagerSequence{"C_EarlyClose", ShowScript::CloseWithoutReward(2), false, false},
                      ManagerSequence{"D_StoreVisit", ShowScript::StoreVisit(3.5), false, false},
                      ManagerSequence{"E_FailedToOpen", ShowScript::FailToOpen(4, "Ad failed to show"), false, false},
                      ManagerSequence{"F_CannotShow", ShowScript::RewardBeforeClose(2), true, false},
                      ManagerSequence{"G_RewardWithoutClose", ShowScript::RewardBeforeClose(1, 5), false, true}),
    [](const ::testing::TestParamInfo<ManagerSequence>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vel::test
