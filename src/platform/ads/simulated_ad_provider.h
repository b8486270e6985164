#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ads/rewarded_ad_service.h"

namespace vel {

// How the simulator answers one Initialize or Load call.
struct ScriptedAnswer {
  enum class Kind { Succeed, Fail, NoAnswer, Throw };
  Kind kind = Kind::Succeed;
  double delaySeconds = 0;  // real seconds until the answer
  AdError error;            // Fail and Throw
  bool canShow = true;      // Load only: false gives an ad whose CanShowAd() is false

  static ScriptedAnswer Success(double afterSeconds = 0) { return {Kind::Succeed, afterSeconds, {}, true}; }
  static ScriptedAnswer Error(int code, std::string message, double afterSeconds = 0) {
    return {Kind::Fail, afterSeconds, {code, std::move(message)}, true};
  }
  // The callback never runs.
  static ScriptedAnswer Never() { return {Kind::NoAnswer, 0, {}, true}; }
  // The call throws AdServiceError.
  static ScriptedAnswer Throws(std::string message) { return {Kind::Throw, 0, {0, std::move(message)}, true}; }
  // A load that succeeds with an ad that refuses to show.
  static ScriptedAnswer Unshowable(double afterSeconds = 0) { return {Kind::Succeed, afterSeconds, {}, false}; }
};

// One thing that happens while an ad is shown, at a time from the Show() call.
enum class AdStep {
  Opened,
  ImpressionRecorded,
  Paid,
  Clicked,
  Reward,
  Closed,
  FailedToOpen,
  AppPaused,  // the application is paused (the player went to the store)
  AppResumed,
};

struct ShowStep {
  double atSeconds = 0;
  AdStep step = AdStep::Opened;
};

// What one Show() does. The factories cover the sequences games must handle.
struct ShowScript {
  std::vector<ShowStep> steps;
  AdError failure;                         // for FailedToOpen
  std::optional<double> countdownSeconds;  // where the on-screen countdown reaches 0

  // Opened, impression, paid; after `playSeconds` the reward, and the close
  // `closeDelaySeconds` later (0: together).
  static ShowScript RewardBeforeClose(double playSeconds, double closeDelaySeconds = 0);
  // Opened, impression, paid, closed after `playSeconds`; the reward arrives `rewardDelaySeconds` after the close.
  static ShowScript RewardAfterClose(double playSeconds, double rewardDelaySeconds);
  // Opened, impression, closed after `playSeconds`; no reward.
  static ShowScript CloseWithoutReward(double playSeconds);
  // Opened, clicked, the app paused for `awaySeconds`, resumed, closed; no reward.
  static ShowScript StoreVisit(double awaySeconds);
  // Only "failed to open".
  static ShowScript FailToOpen(int code, std::string message);
  // Nothing at all happens.
  static ShowScript Silent();
  // Every step `seconds` later.
  ShowScript Delayed(double seconds) const;
};

struct SimulatedAdOptions {
  double initializeSeconds = 0;  // default answers
  double loadSeconds = 1.0;
  double showSeconds = 5.0;  // the countdown of a default show
  Reward reward{"Reward", 1};
  AdValue paid{10000, "USD"};
  bool focusNoticesAroundAds = true;  // focus lost when an ad opens, regained when it closes
  std::function<double()> clock;      // real seconds; empty: a steady clock
};

// A rewarded-video service that plays pretend ads. Each call takes the next
// scripted outcome, or the default: initialise at once, load after a second,
// show a countdown of a few seconds, then pay and close. Delays count real
// time on the injected clock; answers and events run only in Service().
class SimulatedAdProvider final : public RewardedAdService {
public:
  explicit SimulatedAdProvider(SimulatedAdOptions options = {});
  ~SimulatedAdProvider() override;
  SimulatedAdProvider(const SimulatedAdProvider&) = delete;
  SimulatedAdProvider& operator=(const SimulatedAdProvider&) = delete;

  void SetRequestConfiguration(RequestConfiguration configuration) override;
  void Initialize(InitializeCallback onComplete) override;
  void Load(std::string_view adUnitId, LoadCallback onLoaded) override;
  void Service() override;

  // --- scripting (consumed in call order) ---
  void ScriptInitialize(ScriptedAnswer answer);
  void ScriptLoad(ScriptedAnswer answer);                        // any unit
  void ScriptLoad(std::string adUnitId, ScriptedAnswer answer);  // this unit first
  void ScriptShow(ShowScript script);
  void SetApplicationListener(std::function<void(AppNotice)> listener) override;

  // --- what a screen draws ---
  bool adOnScreen() const override;
  std::optional<double> secondsLeftOnScreen() const override;

  // --- what tests check ---
  int initializeCalls() const;
  const std::optional<RequestConfiguration>& requestConfiguration() const;
  bool configuredBeforeInitialize() const;  // the configuration came before the first Initialize
  int loadCalls() const;
  int loadCalls(std::string_view adUnitId) const;
  int showCalls() const;
  int destroyedAds() const;
  std::size_t pendingAnswers() const;  // answers and steps not delivered yet

  struct State;

private:
  std::shared_ptr<State> state_;
};

}  // namespace vel
