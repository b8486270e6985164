/*
 * Runs the simulated ad provider on a clock set by hand and compares what it calls back, line by
 * line. The fixture's provider reads now_, RunUntil advances now_ and calls Service(), and the
 * callbacks add time-stamped lines to lines_. A test queues a script, makes the request it is for,
 * and then services: answers arrive from Service(), while a script that throws does so inside the
 * request. Requests without a script get the default behaviour. The fixture keeps the last loaded
 * ad in ad_, and lines_ has to be cleared between phases.
 */
#include <algorithm>
#include <charconv>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/ads/simulated_ad_provider.h"

namespace vel {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// to_chars writes the shortest exact form, so 1.0 becomes "1" and 5.5 stays "5.5"; 32 characters
// hold any double in it. Half-second steps are exact in binary, which keeps the stamps free of
// rounding noise.
std::string Seconds(double t) {
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, t);
  return std::string(buffer, end);
}

// A provider on a hand-driven clock, and a log of everything it calls back,
// stamped with the clock's time.
class AdProviderTest : public ::testing::Test {
protected:
  AdProviderTest() : provider_(Options()) {
    provider_.SetApplicationListener([this](AppNotice n) {
      // Indexed by the notice's numeric value, so the order has to match the enumerators of
      // AppNotice.
      const char* names[] = {"focus lost", "focus gained", "paused", "resumed"};
      Log(std::string("app ") + names[static_cast<int>(n)]);
    });
  }

  // The clock captures the fixture, so other providers built from these options share the same
  // time.
  SimulatedAdOptions Options() {
    SimulatedAdOptions options;
    options.clock = [this] { return now_; };
    return options;
  }

  void Log(const std::string& what) { lines_.push_back("t=" + Seconds(now_) + " " + what); }

  // Moves the clock in steps of `step` up to `until`, servicing at every step.
  void RunUntil(double until, double step = 0.5) {
    // The first service comes one step after the current time. A request made at t=10 is thus
    // first seen at 10.5 unless the test calls Service() itself. The tolerance keeps rounding from
    // dropping the last step.
    while (now_ + step <= until + 1e-9) {
      now_ += step;
      provider_.Service();
    }
  }

  // Adds one listener to each event, which the listener counts in later tests include. Watching an
  // ad twice would double its lines.
  void Watch(RewardedAd& ad) {
    ad.onAdFullScreenContentOpened.Add([this] { Log("opened"); });
    ad.onAdImpressionRecorded.Add([this] { Log("impression"); });
    ad.onAdPaid.Add([this](const AdValue& v) { Log("paid " + std::to_string(v.valueMicros) + " " + v.currencyCode); });
    ad.onAdClicked.Add([this] { Log("clicked"); });
    ad.onAdFullScreenContentClosed.Add([this] { Log("closed"); });
    ad.onAdFullScreenContentFailed.Add([this](const AdError& e) { Log("failed " + e.message); });
  }

  RewardedAdService::LoadCallback KeepAd() {
    return [this](std::shared_ptr<RewardedAd> ad, std::optional<AdError> error) {
      // The two conditions differ when a null ad comes with an error or an ad comes without one;
      // both or neither fails.
      EXPECT_NE(ad == nullptr, !error.has_value()) << "exactly one of ad and error";
      if (ad) {
        Log("loaded");
        ad_ = std::move(ad);
      } else {
        Log("load error " + std::to_string(error->code) + " " + error->message);
      }
    };
  }

  std::function<void(const Reward&)> LogReward() {
    return [this](const Reward& r) { Log("reward " + r.type + " " + Seconds(r.amount)); };
  }

  // Loads an ad at once (scripted), watched, with the clock unchanged.
  std::shared_ptr<RewardedAd> LoadNow() {
    // The scripted success with no delay is answered by the single Service() below, so now_
    // doesn't move. The "loaded" line is cleared, and the log starts with what the test does next.
    provider_.ScriptLoad(ScriptedAnswer::Success(0));
    provider_.Load("unit", KeepAd());
    provider_.Service();
    EXPECT_TRUE(ad_) << "no ad loaded";
    if (ad_) Watch(*ad_);
    lines_.clear();
    // The ad is now held by both ad_ and the returned pointer; a test that wants to drop the last
    // reference has to reset both.
    return ad_;
  }

  // Declared before provider_, whose options read it through the clock, so it is initialised
  // first.
  double now_ = 0;
  SimulatedAdProvider provider_;
  std::shared_ptr<RewardedAd> ad_;
  std::vector<std::string> lines_;
};

TEST_F(AdProviderTest, DefaultGameFlowLoadsInASecondAndPaysAfterTheCountdown) {
  bool initialized = false;
  provider_.Initialize([&](const InitializationStatus& s) {
    initialized = true;
    EXPECT_TRUE(s.ready);
  });
  EXPECT_FALSE(initialized) << "never inside the call";
  provider_.Service();
  EXPECT_TRUE(initialized);

  provider_.Load("rewarded-test-unit", KeepAd());
  // A load takes one second by default: nothing at 0.5, the ad at 1.0.
  RunUntil(0.5);
  EXPECT_EQ(ad_, nullptr);
  RunUntil(1.0);
  ASSERT_NE(ad_, nullptr);
  EXPECT_EQ(ad_->adUnitId(), "rewarded-test-unit");
  EXPECT_TRUE(ad_->CanShowAd());
  Watch(*ad_);
  lines_.clear();

  ad_->Show(LogReward());
  EXPECT_THAT(lines_, IsEmpty()) << "never inside the call";
  EXPECT_FALSE(ad_->CanShowAd()) << "an ad shows once";
  provider_.Service();
  EXPECT_TRUE(provider_.adOnScreen());
  // The ad opens at t=1 and counts down five seconds, so 3 are left at t=3 and the reward is due
  // at t=6.
  EXPECT_EQ(provider_.secondsLeftOnScreen(), 5.0);
  RunUntil(3.0);
  EXPECT_EQ(provider_.secondsLeftOnScreen(), 3.0);
  RunUntil(6.0);
  // The paid value is in millionths, so 10000 is one cent. The reward comes before the close when
  // both fall due together.
  EXPECT_THAT(lines_, ElementsAre("t=1 opened", "t=1 app focus lost", "t=1 impression", "t=1 paid 10000 USD",
                                  "t=6 reward Reward 1", "t=6 app focus gained", "t=6 closed"));
  EXPECT_FALSE(provider_.adOnScreen());
  // With no ad up there is no value at all, rather than zero.
  EXPECT_FALSE(provider_.secondsLeftOnScreen().has_value());
  EXPECT_EQ(provider_.pendingAnswers(), 0u);
}

TEST_F(AdProviderTest, ScriptedShowSequences) {
  struct Case {
    const char* what;
    ShowScript script;
    std::vector<std::string> expected;
  };
  // The second argument counts from the first event: RewardBeforeClose(2, 1.5) rewards at 2 and
  // closes at 3.5, and RewardAfterClose(2, 3.5) closes at 2 and rewards at 5.5. Delayed(4) shifts
  // the whole sequence. Scripts without a reward log no payment.
  const std::vector<Case> cases = {
      {"reward before close",
       ShowScript::RewardBeforeClose(2),
       {"t=0 opened", "t=0 app focus lost", "t=0 impression", "t=0 paid 10000 USD", "t=2 reward Reward 1",
        "t=2 app focus gained", "t=2 closed"}},
      {"reward while the ad stays open",
       ShowScript::RewardBeforeClose(2, 1.5),
       {"t=0 opened", "t=0 app focus lost", "t=0 impression", "t=0 paid 10000 USD", "t=2 reward Reward 1",
        "t=3.5 app focus gained", "t=3.5 closed"}},
      {"reward after close",
       ShowScript::RewardAfterClose(2, 3.5),
       {"t=0 opened", "t=0 app focus lost", "t=0 impression", "t=0 paid 10000 USD", "t=2 app focus gained",
        "t=2 closed", "t=5.5 reward Reward 1"}},
      {"close without reward",
       ShowScript::CloseWithoutReward(1),
       {"t=0 opened", "t=0 app focus lost", "t=0 impression", "t=1 app focus gained", "t=1 closed"}},
      {"store visit",
       ShowScript::StoreVisit(3),
       {"t=0 opened", "t=0 app focus lost", "t=0 impression", "t=0.5 clicked", "t=0.5 app paused", "t=3.5 app resumed",
        "t=3.5 app focus gained", "t=3.5 closed"}},
      {"failed to open", ShowScript::FailToOpen(3, "no fill"), {"t=0 failed no fill"}},
      {"no answer", ShowScript::Silent(), {}},
      {"late",
       ShowScript::CloseWithoutReward(1).Delayed(4),
       {"t=4 opened", "t=4 app focus lost", "t=4 impression", "t=5 app focus gained", "t=5 closed"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    // One provider serves all the cases, so the clock goes back to zero and the expected stamps
    // can be written from t=0.
    now_ = 0;
    ad_.reset();
    LoadNow();
    provider_.ScriptShow(test.script);
    ad_->Show(LogReward());
    // Servicing at t=0 lets the ad open there; RunUntil alone would first service at 0.5.
    provider_.Service();
    RunUntil(10);
    EXPECT_EQ(lines_, test.expected);
    EXPECT_FALSE(provider_.adOnScreen());
    lines_.clear();
  }
}

TEST_F(AdProviderTest, ScriptedLoadAnswers) {
  struct Case {
    const char* what;
    ScriptedAnswer answer;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"success", ScriptedAnswer::Success(0.5), {"t=0.5 loaded"}},
      {"error", ScriptedAnswer::Error(3, "No fill", 2), {"t=2 load error 3 No fill"}},
      {"no answer", ScriptedAnswer::Never(), {}},
      // After a caller's 10-second time-out: the answer still comes, on the injected clock.
      {"late answer", ScriptedAnswer::Success(12), {"t=12 loaded"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    now_ = 0;
    lines_.clear();
    provider_.ScriptLoad(test.answer);
    provider_.Load("unit", KeepAd());
    // Stops half a second short of the late answer's 12, to check that it hasn't come early; the
    // second run goes past it.
    RunUntil(11.5);
    if (std::string(test.what) == "late answer") {
      EXPECT_THAT(lines_, IsEmpty()) << "not before its time";
    }
    RunUntil(20);
    EXPECT_EQ(lines_, test.expected);
  }

  // A throwing script raises from the call itself, so no callback or Service() is involved.
  provider_.ScriptLoad(ScriptedAnswer::Throws("SDK not ready"));
  EXPECT_THROW(provider_.Load("unit", KeepAd()), AdServiceError);
  provider_.ScriptInitialize(ScriptedAnswer::Throws("SDK missing"));
  EXPECT_THROW(provider_.Initialize([](const InitializationStatus&) {}), AdServiceError);
  // Four cases and the load that threw: a call counts even when it fails at once.
  EXPECT_EQ(provider_.loadCalls("unit"), 5);
}

TEST_F(AdProviderTest, EveryInitializeCallerIsAnsweredOnce) {
  provider_.SetRequestConfiguration({{"ABCDEF012345"}});
  int calls[3] = {0, 0, 0};
  // The scripts are used up in order, one for each call: the first caller succeeds, the second
  // gets an error after a second and the third hears nothing.
  provider_.ScriptInitialize(ScriptedAnswer::Success(0));
  provider_.ScriptInitialize(ScriptedAnswer::Error(1, "offline", 1));
  provider_.ScriptInitialize(ScriptedAnswer::Never());
  std::vector<InitializationStatus> statuses;
  // Each callback refers to its own element of `calls`, which outlives the loop, so the later
  // answers still count in the right place.
  for (int& count : calls) {
    provider_.Initialize([&](const InitializationStatus& s) {
      ++count;
      statuses.push_back(s);
    });
  }
  provider_.Initialize({});  // a caller without a callback is fine
  RunUntil(5);
  EXPECT_EQ(calls[0], 1);
  EXPECT_EQ(calls[1], 1);
  EXPECT_EQ(calls[2], 0);
  // The unanswered caller adds nothing, and the callback-less one has nowhere to report, so two
  // statuses remain, ordered by their delays.
  ASSERT_EQ(statuses.size(), 2u);
  EXPECT_TRUE(statuses[0].ready);
  EXPECT_FALSE(statuses[1].ready);
  EXPECT_EQ(statuses[1].description, "offline");
  EXPECT_EQ(provider_.initializeCalls(), 4);
  ASSERT_TRUE(provider_.requestConfiguration().has_value());
  EXPECT_THAT(provider_.requestConfiguration()->testDeviceIds, ElementsAre("ABCDEF012345"));
  EXPECT_TRUE(provider_.configuredBeforeInitialize());

  // A second provider makes the two calls in the opposite order, since the first one's answer is
  // already settled.
  SimulatedAdProvider late(Options());
  late.Initialize({});
  late.SetRequestConfiguration({{"ABCDEF012345"}});
  EXPECT_FALSE(late.configuredBeforeInitialize());
}

TEST_F(AdProviderTest, UnitScriptsComeFirstAndEveryLoadIsANewAd) {
  provider_.ScriptLoad("gold", ScriptedAnswer::Error(1, "gold fails", 0));
  provider_.ScriptLoad(ScriptedAnswer::Success(0));
  provider_.ScriptLoad(ScriptedAnswer::Success(0));
  std::vector<std::shared_ptr<RewardedAd>> ads;
  std::vector<std::string> errors;
  auto collect = [&](std::shared_ptr<RewardedAd> ad, std::optional<AdError> error) {
    if (ad) ads.push_back(ad);
    if (error) errors.push_back(error->message);
  };
  // The first load takes gold's own script and fails. Gold has none left for the second, which
  // takes a general one, and silver takes the other.
  provider_.Load("gold", collect);
  provider_.Load("gold", collect);
  provider_.Load("silver", collect);
  // One service answers all three, because each script has no delay.
  provider_.Service();
  EXPECT_THAT(errors, ElementsAre("gold fails"));
  ASSERT_EQ(ads.size(), 2u);
  EXPECT_NE(ads[0], ads[1]);
  EXPECT_EQ(ads[0]->adUnitId(), "gold");
  EXPECT_EQ(ads[1]->adUnitId(), "silver");
  EXPECT_EQ(provider_.loadCalls("gold"), 2);
  EXPECT_EQ(provider_.loadCalls("silver"), 1);
  EXPECT_EQ(provider_.loadCalls(), 3);
}

TEST_F(AdProviderTest, AdsThatCannotShowFailInsteadOfOpening) {
  // This ad loads normally but reports that it can't be shown, so the failure comes from Show, and
  // then only at the next service.
  provider_.ScriptLoad(ScriptedAnswer::Unshowable(0));
  provider_.Load("unit", KeepAd());
  provider_.Service();
  ASSERT_NE(ad_, nullptr);
  Watch(*ad_);
  EXPECT_FALSE(ad_->CanShowAd());
  ad_->Show(LogReward());
  EXPECT_THAT(lines_, ElementsAre("t=0 loaded"));
  RunUntil(10);
  EXPECT_THAT(lines_, ElementsAre("t=0 loaded", "t=0.5 failed The ad is not ready to be shown"));
  // The attempt is counted although nothing opened.
  EXPECT_EQ(provider_.showCalls(), 1);

  // A shown ad cannot be shown again, and one ad at a time is on screen.
  lines_.clear();
  // LoadNow replaces ad_ each time, so the first ad lives on through this local pointer. Both are
  // watched and write to the same log.
  auto first = LoadNow();
  auto second = LoadNow();
  first->Show(LogReward());
  // Opens the first ad at t=10, before the other two requests are made. They fail at the next
  // step, 10.5, while the first ad runs on to its reward at 15.
  provider_.Service();
  second->Show(LogReward());
  first->Show(LogReward());
  RunUntil(30);
  // Counting a line, rather than comparing the whole log, leaves the order of the two failures at
  // 10.5 open.
  EXPECT_EQ(std::count(lines_.begin(), lines_.end(), "t=10.5 failed Another ad is on screen"), 1);
  EXPECT_EQ(std::count(lines_.begin(), lines_.end(), "t=10.5 failed The ad is not ready to be shown"), 1);
  EXPECT_EQ(std::count(lines_.begin(), lines_.end(), "t=15 reward Reward 1"), 1);
}

TEST_F(AdProviderTest, HandlersRunOnlyInServiceAndTheirRequestsWaitForTheNextOne) {
  // A load callback that loads again at once, and a closed handler that shows
  // the next ad: nothing they start may complete within the same Service().
  int loads = 0;
  // Declared before it is assigned because the lambda passes itself on; it is captured by
  // reference and has to outlive the loads.
  std::function<void(std::shared_ptr<RewardedAd>, std::optional<AdError>)> reload;
  reload = [&](std::shared_ptr<RewardedAd> ad, std::optional<AdError>) {
    ++loads;
    ad_ = ad;
    // The limit ends the chain at three loads. Each service completes one, since a request made
    // inside a callback isn't picked up until the next.
    if (loads < 3) {
      provider_.ScriptLoad(ScriptedAnswer::Success(0));
      provider_.Load("unit", reload);
    }
  };
  provider_.ScriptLoad(ScriptedAnswer::Success(0));
  provider_.Load("unit", reload);
  provider_.Service();
  EXPECT_EQ(loads, 1);
  provider_.Service();
  EXPECT_EQ(loads, 2);
  provider_.Service();
  EXPECT_EQ(loads, 3);

  bool rewardedInsideShow = false;
  // True only while Show runs, so either handler firing inside the call would set the other flag
  // for good.
  bool inShow = false;
  // A countdown of zero makes the reward due at once, the case most likely to fire too early.
  provider_.ScriptShow(ShowScript::RewardBeforeClose(0));
  ad_->onAdFullScreenContentOpened.Add([&] { rewardedInsideShow |= inShow; });
  inShow = true;
  ad_->Show([&](const Reward&) { rewardedInsideShow |= inShow; });
  inShow = false;
  provider_.Service();
  EXPECT_FALSE(rewardedInsideShow);
}

TEST_F(AdProviderTest, NothingRunsAfterDestroy) {
  auto ad = LoadNow();
  // Watch's listener was added first and logs its line before this one destroys the ad. The
  // listener after it, the focus notice and the impression are then all dropped.
  ad->onAdFullScreenContentOpened.Add([&] { ad->Destroy(); });
  ad->onAdFullScreenContentOpened.Add([&] { Log("opened, after the release"); });
  ad->Show(LogReward());
  RunUntil(10);
  EXPECT_THAT(lines_, ElementsAre("t=0.5 opened")) << "listeners after the destroying one are skipped too";
  EXPECT_TRUE(ad->isDestroyed());
  EXPECT_FALSE(ad->CanShowAd());
  // Destroying the ad also empties its events, which releases whatever the listeners captured.
  EXPECT_EQ(ad->onAdFullScreenContentClosed.listenerCount(), 0u);
  EXPECT_EQ(provider_.pendingAnswers(), 0u);
  EXPECT_EQ(provider_.destroyedAds(), 1);
  ad->Destroy();
  EXPECT_EQ(provider_.destroyedAds(), 1) << "a second release counts once";

  // A user that releases and drops its only reference inside the closed
  // handler, then loads the next ad (the usual reload).
  lines_.clear();
  ad_.reset();
  auto shown = LoadNow();
  // With ad_ cleared, `shown` is the only reference the test holds, so the reset in the handler
  // gives up the ad in the middle of its own event.
  ad_.reset();
  shown->onAdFullScreenContentClosed.Add([&] {
    shown->Destroy();
    shown.reset();
    // No script is queued, so this load takes the default second: asked at t=11, answered at 12.
    provider_.Load("unit", KeepAd());
  });
  // The times count from Show at t=10, not from the opening at 10.5: the close falls at 11 and the
  // reward would be due at 12.
  provider_.ScriptShow(ShowScript::RewardAfterClose(1, 1));
  shown->Show(LogReward());
  RunUntil(20);
  EXPECT_THAT(lines_, ElementsAre("t=10.5 opened", "t=10.5 app focus lost", "t=10.5 impression",
                                  "t=10.5 paid 10000 USD", "t=11 app focus gained", "t=11 closed", "t=12 loaded"))
      << "no reward after the release";
}

TEST_F(AdProviderTest, ListenerCountsShowDoubleWiring) {
  auto ad = LoadNow();
  int closed = 0;
  ad->onAdFullScreenContentClosed.Add([&] { ++closed; });
  const auto second = ad->onAdFullScreenContentClosed.Add([&] { ++closed; });
  // A count above the expected one tells that handlers were attached twice, which the run below
  // confirms by calling both.
  EXPECT_EQ(ad->onAdFullScreenContentClosed.listenerCount(), 3u);  // with Watch's
  ad->Show({});
  RunUntil(10);
  EXPECT_EQ(closed, 2);
  // The id removes just its own listener, and a second removal finds nothing and returns false.
  EXPECT_TRUE(ad->onAdFullScreenContentClosed.Remove(second));
  EXPECT_FALSE(ad->onAdFullScreenContentClosed.Remove(second));
  EXPECT_EQ(ad->onAdFullScreenContentClosed.listenerCount(), 2u);
}

TEST(AdEvent, AListenerRemovedDuringTheEventIsSkipped) {
  AdEvent<int> event;
  std::vector<std::string> calls;
  // Declared ahead so that the first listener can refer to it; the real id is filled in below,
  // before the event is raised.
  AdEvent<int>::ListenerId second = 0;
  event.Add([&](int v) {
    calls.push_back("first " + std::to_string(v));
    event.Remove(second);
    event.Add([&](int) { calls.push_back("added during the event"); });
  });
  second = event.Add([&](int) { calls.push_back("second"); });
  // The second listener is removed before its turn and isn't called. The one added during the
  // event waits for the next raise.
  event.Raise(7);
  EXPECT_THAT(calls, ElementsAre("first 7"));
  calls.clear();
  event.Raise(8);
  // This raise adds yet another listener, but only the one from the first raise runs. Removing the
  // same id again does no harm.
  EXPECT_THAT(calls, ElementsAre("first 8", "added during the event"));
}

TEST_F(AdProviderTest, AdsOutliveTheProvider) {
  // A provider of its own rather than the fixture's, so it can be destroyed while the ad is still
  // held.
  auto provider = std::make_unique<SimulatedAdProvider>(Options());
  std::shared_ptr<RewardedAd> ad;
  provider->ScriptLoad(ScriptedAnswer::Success(0));
  provider->Load("unit", [&](std::shared_ptr<RewardedAd> a, std::optional<AdError>) { ad = a; });
  provider->Service();
  ASSERT_NE(ad, nullptr);
  provider.reset();
  // The ad has to cope with its provider being gone: both calls return normally, and Destroy still
  // marks it as destroyed.
  ad->Show({});
  ad->Destroy();
  EXPECT_TRUE(ad->isDestroyed());
}

}  // namespace
}  // namespace vel
