/*
 * Plays pretend rewarded ads out of a queue of timed callbacks. Initialize, Load and Show take the
 * next scripted outcome, or a default, and put closures with a due time into the shared State; a
 * later Service() takes out the ones that are due and runs them in time order, and there
 * callbacks, ad events and application notices reach the user. An outcome is picked when the call
 * is made, so a script must be queued before the call it is meant for. Ads refer to the State
 * weakly and queued steps refer to their ad weakly, so the queue never keeps an ad alive.
 */
#include "platform/ads/simulated_ad_provider.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <map>

#include "platform/ads/ads_log.h"

namespace vel {

using ads_internal::AdsLog;
using ads_internal::LogLevel;

// --- show scripts -------------------------------------------------------------------

ShowScript ShowScript::RewardBeforeClose(double playSeconds, double closeDelaySeconds) {
  // With playSeconds 5 and no close delay, Reward and Closed both stand at 5. The list order then
  // decides: Schedule numbers the steps as they come, so the reward still runs before the close.
  return ShowScript{{{0, AdStep::Opened},
                     {0, AdStep::ImpressionRecorded},
                     {0, AdStep::Paid},
                     {playSeconds, AdStep::Reward},
                     {playSeconds + closeDelaySeconds, AdStep::Closed}},
                    {},
                    playSeconds};
}

ShowScript ShowScript::RewardAfterClose(double playSeconds, double rewardDelaySeconds) {
  // With 5 and 1 the ad closes at 5 and pays at 6. This works because Closed leaves the reward
  // callback in place; an ad destroyed in between pays nothing.
  return ShowScript{{{0, AdStep::Opened},
                     {0, AdStep::ImpressionRecorded},
                     {0, AdStep::Paid},
                     {playSeconds, AdStep::Closed},
                     {playSeconds + rewardDelaySeconds, AdStep::Reward}},
                    {},
                    playSeconds};
}

ShowScript ShowScript::CloseWithoutReward(double playSeconds) {
  return ShowScript{
      {{0, AdStep::Opened}, {0, AdStep::ImpressionRecorded}, {playSeconds, AdStep::Closed}}, {}, playSeconds};
}

ShowScript ShowScript::StoreVisit(double awaySeconds) {
  // For awaySeconds 10, the click and the pause fall at 0.5, the resume and the close at 10.5.
  // There is no countdown, so secondsLeftOnScreen() gives none although the ad is on screen.
  constexpr double clickAt = 0.5;
  return ShowScript{{{0, AdStep::Opened},
                     {0, AdStep::ImpressionRecorded},
                     {clickAt, AdStep::Clicked},
                     {clickAt, AdStep::AppPaused},
                     {clickAt + awaySeconds, AdStep::AppResumed},
                     {clickAt + awaySeconds, AdStep::Closed}},
                    {},
                    std::nullopt};
}

ShowScript ShowScript::FailToOpen(int code, std::string message) {
  return ShowScript{{{0, AdStep::FailedToOpen}}, AdError{code, std::move(message)}, std::nullopt};
}

// An ad shown with this script still counts as shown, so CanShowAd() is false afterwards although
// no event ever comes.
ShowScript ShowScript::Silent() { return ShowScript{}; }

ShowScript ShowScript::Delayed(double seconds) const {
  ShowScript later = *this;
  for (ShowStep& step : later.steps) step.atSeconds += seconds;
  // The countdown is measured from the Show() call, not from the opening, so it has to move with
  // the steps. RewardBeforeClose(5) delayed by 2 opens at 2, pays at 7 and has its countdown reach
  // 0 at 7.
  if (later.countdownSeconds) *later.countdownSeconds += seconds;
  return later;
}

// --- the pretend ad and the provider's state ------------------------------------------------

namespace {

class SimulatedRewardedAd;

}  // namespace

// The queue and all that the provider, its ads and the queued closures share. Closures in
// `pending` hold this object by plain pointer or reference, which is valid because they are stored
// in it and run only while Service() holds a shared pointer to it.
struct SimulatedAdProvider::State : std::enable_shared_from_this<State> {
  struct Pending {
    std::uint64_t sequence = 0;
    double due = 0;
    const void* ad = nullptr;  // the ad this belongs to, dropped with it
    std::function<void()> fire;
  };

  SimulatedAdOptions options;
  std::deque<ScriptedAnswer> initializeScript;
  std::deque<ScriptedAnswer> loadScript;
  // The transparent comparison lets Load look a unit up by string_view without building a string.
  std::map<std::string, std::deque<ScriptedAnswer>, std::less<>> unitLoadScripts;
  std::deque<ShowScript> showScript;
  std::function<void(AppNotice)> appListener;

  std::vector<Pending> pending;
  std::uint64_t nextSequence = 0;
  // Set when an ad opens and not reset when it closes, so readers must check the ad's open_ as
  // well.
  std::weak_ptr<SimulatedRewardedAd> onScreen;

  int initializeCalls = 0;
  std::optional<RequestConfiguration> configuration;
  bool configuredBeforeInitialize = false;
  std::map<std::string, int, std::less<>> loadsPerUnit;
  int loads = 0;
  int shows = 0;
  int destroyed = 0;

  double Now() const { return options.clock(); }

  void Schedule(double delaySeconds, const void* ad, std::function<void()> fire) {
    // A negative delay counts as zero, and even then the closure waits for a Service() call. The
    // sequence number keeps the calling order among entries that are due at the same time.
    pending.push_back(Pending{nextSequence++, Now() + std::max(0.0, delaySeconds), ad, std::move(fire)});
  }

  void Forget(const void* ad) {
    // Reaches only entries still in the queue. Steps that a running Service() has already taken
    // out are stopped by the destroyed_ check in Run.
    std::erase_if(pending, [&](const Pending& p) { return p.ad == ad; });
  }

  void Tell(AppNotice notice) {
    // Calls a copy, so a listener may replace itself through SetApplicationListener without
    // destroying the function that is running.
    if (auto listener = appListener) listener(notice);
  }

  void Show(const std::shared_ptr<SimulatedRewardedAd>& ad, std::function<void(const Reward&)> onReward);
  void Run(const std::shared_ptr<SimulatedRewardedAd>& ad, AdStep step, const AdError& failure);
  void Service();
};

namespace {

// The ad handed to users: it keeps its own state, while the provider's State schedules and plays
// its steps. It must be owned by a shared_ptr, as Load makes it, because Show calls
// shared_from_this().
class SimulatedRewardedAd final : public RewardedAd, public std::enable_shared_from_this<SimulatedRewardedAd> {
public:
  SimulatedRewardedAd(std::weak_ptr<SimulatedAdProvider::State> state, std::string adUnitId, bool showable)
      : state_(std::move(state)), adUnitId_(std::move(adUnitId)), showable_(showable) {}

  const std::string& adUnitId() const override { return adUnitId_; }
  bool CanShowAd() const override { return showable_ && !shown_ && !destroyed_; }
  bool isDestroyed() const override { return destroyed_; }

  void Show(std::function<void(const Reward&)> onReward) override {
    if (auto state = state_.lock()) {
      state->Show(shared_from_this(), std::move(onReward));
    } else {
      AdsLog(LogLevel::Warning, "Show: the ad service is gone");
    }
  }

  void Destroy() override {
    // A second call does nothing, so each ad adds at most one to the destroyed count. An ad that
    // is merely let go of, without Destroy(), is not counted.
    if (destroyed_) return;
    destroyed_ = true;
    open_ = false;
    // Lets go of whatever the callback captured, which may include a reference to this ad. Run
    // calls a copy, so Destroy() may come from inside the reward callback itself.
    onReward_ = nullptr;
    ClearListeners();
    if (auto state = state_.lock()) {
      ++state->destroyed;
      state->Forget(this);
    }
  }

  // Played by the provider.
  bool shown_ = false;
  bool open_ = false;
  bool destroyed_ = false;
  double showStart_ = 0;
  std::optional<double> countdownSeconds_;
  std::function<void(const Reward&)> onReward_;

private:
  std::weak_ptr<SimulatedAdProvider::State> state_;
  std::string adUnitId_;
  bool showable_;
};

// Takes the oldest scripted entry, or none when the queue is empty, which lets callers fall back
// to their default with value_or.
template <class T>
std::optional<T> PopFront(std::deque<T>& queue) {
  if (queue.empty()) return std::nullopt;
  T front = std::move(queue.front());
  queue.pop_front();
  return front;
}

}  // namespace

void SimulatedAdProvider::State::Show(const std::shared_ptr<SimulatedRewardedAd>& ad,
                                      std::function<void(const Reward&)> onReward) {
  // Counts every call that reaches the provider, including refused and ignored ones.
  ++shows;
  if (ad->destroyed_) {
    AdsLog(LogLevel::Warning, "Show on a released ad is ignored");
    return;
  }
  std::weak_ptr<SimulatedRewardedAd> weak = ad;
  // Refusals go through the queue too, so the failure event comes in a later Service() and never
  // inside Show().
  auto refuse = [&](AdError error) {
    Schedule(0, ad.get(), [this, weak, error] {
      if (auto locked = weak.lock()) Run(locked, AdStep::FailedToOpen, error);
    });
  };
  // Checked before the screen is: showing the ad that is already playing gives error 1, not 2. A
  // refusal consumes no script, and an ad refused with error 2 is not marked as shown, so it can
  // be tried again later.
  if (!ad->CanShowAd()) return refuse(AdError{1, "The ad is not ready to be shown"});
  if (auto other = onScreen.lock(); other && other->open_) return refuse(AdError{2, "Another ad is on screen"});

  ad->shown_ = true;
  ad->onReward_ = std::move(onReward);
  ShowScript script = PopFront(showScript).value_or(ShowScript::RewardBeforeClose(options.showSeconds));
  ad->showStart_ = Now();
  ad->countdownSeconds_ = script.countdownSeconds;
  // The whole show is laid out now. Each closure carries its own copy of the failure, since the
  // script is gone when it runs, and does nothing if the ad no longer exists.
  for (const ShowStep& step : script.steps) {
    Schedule(step.atSeconds, ad.get(), [this, weak, step = step.step, failure = script.failure] {
      if (auto locked = weak.lock()) Run(locked, step, failure);
    });
  }
}

// `ad` is held for the whole step, so a handler may release the user's last reference.
void SimulatedAdProvider::State::Run(const std::shared_ptr<SimulatedRewardedAd>& ad, AdStep step,
                                     const AdError& failure) {
  // Needed for steps taken out in the same Service() batch: when the first one's handler destroys
  // the ad, the rest must stay silent.
  if (ad->destroyed_) return;
  switch (step) {
    case AdStep::Opened:
      ad->open_ = true;
      // The state is set before the event is raised, so a handler already finds adOnScreen() true.
      // The handler may also destroy the ad, hence the second check before the focus notice.
      onScreen = ad;
      ad->onAdFullScreenContentOpened.Raise();
      if (options.focusNoticesAroundAds && !ad->destroyed_) Tell(AppNotice::FocusLost);
      return;
    case AdStep::ImpressionRecorded: return ad->onAdImpressionRecorded.Raise();
    case AdStep::Paid: return ad->onAdPaid.Raise(options.paid);
    case AdStep::Clicked: return ad->onAdClicked.Raise();
    case AdStep::Reward:
      if (auto onReward = ad->onReward_) onReward(options.reward);
      return;
    case AdStep::Closed:
      // Focus returns before the closed event, and only if the ad had opened. open_ is cleared
      // ahead of the event so that a closed handler can have another ad shown at once. The
      // listener may destroy the ad, so that is checked again.
      if (options.focusNoticesAroundAds && ad->open_) Tell(AppNotice::FocusGained);
      ad->open_ = false;
      if (!ad->destroyed_) ad->onAdFullScreenContentClosed.Raise();
      return;
    case AdStep::FailedToOpen: return ad->onAdFullScreenContentFailed.Raise(failure);
    case AdStep::AppPaused: return Tell(AppNotice::Paused);
    case AdStep::AppResumed: return Tell(AppNotice::Resumed);
  }
}

void SimulatedAdProvider::State::Service() {
  // Take what is due now; whatever the handlers schedule meanwhile waits for the next call.
  const double now = Now();
  std::vector<Pending> due;
  // Entries that stay keep their order. One due exactly at `now` is taken.
  auto stays = std::stable_partition(pending.begin(), pending.end(), [&](const Pending& p) { return p.due > now; });
  std::move(stays, pending.end(), std::back_inserter(due));
  pending.erase(stays, pending.end());
  // A slow frame can make several steps due together. If steps due at 5.0 and 5.5 are both found
  // at 6.0, they run in that order, whatever order they were scheduled in.
  std::stable_sort(due.begin(), due.end(), [](const Pending& a, const Pending& b) {
    return a.due != b.due ? a.due < b.due : a.sequence < b.sequence;
  });
  // `due` is a local list, so handlers may freely add to or remove from `pending` during this
  // loop.
  for (Pending& p : due) p.fire();
}

// --- the provider ------------------------------------------------------------------------------

SimulatedAdProvider::SimulatedAdProvider(SimulatedAdOptions options) : state_(std::make_shared<State>()) {
  // The default clock counts from construction and is steady, so changes to the system time do not
  // move due times.
  if (!options.clock) {
    options.clock = [start = std::chrono::steady_clock::now()] {
      return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
  }
  state_->options = std::move(options);
}

SimulatedAdProvider::~SimulatedAdProvider() = default;

void SimulatedAdProvider::SetRequestConfiguration(RequestConfiguration configuration) {
  // Only the first configuration decides the flag; later calls replace the value but leave the
  // flag alone.
  if (!state_->configuration) state_->configuredBeforeInitialize = state_->initializeCalls == 0;
  state_->configuration = std::move(configuration);
}

void SimulatedAdProvider::Initialize(InitializeCallback onComplete) {
  State& s = *state_;
  ++s.initializeCalls;
  const ScriptedAnswer answer =
      PopFront(s.initializeScript).value_or(ScriptedAnswer::Success(s.options.initializeSeconds));
  switch (answer.kind) {
    case ScriptedAnswer::Kind::Throw: throw AdServiceError(answer.error.message);
    case ScriptedAnswer::Kind::NoAnswer: return;
    case ScriptedAnswer::Kind::Succeed:
    case ScriptedAnswer::Kind::Fail: {
      const InitializationStatus status = answer.kind == ScriptedAnswer::Kind::Succeed
                                              ? InitializationStatus{true, "simulated ad service ready"}
                                              : InitializationStatus{false, answer.error.message};
      // Not tied to any ad, so no Destroy() can drop this answer.
      s.Schedule(answer.delaySeconds, nullptr, [onComplete = std::move(onComplete), status] {
        if (onComplete) onComplete(status);
      });
      return;
    }
  }
}

void SimulatedAdProvider::Load(std::string_view adUnitId, LoadCallback onLoaded) {
  State& s = *state_;
  ++s.loads;
  ++s.loadsPerUnit[std::string(adUnitId)];
  std::optional<ScriptedAnswer> scripted;
  // A script for this unit wins over the general queue, which wins over the default. With one of
  // each queued, the first load of the unit takes its own, the second the general one, the third
  // the default.
  if (auto unit = s.unitLoadScripts.find(adUnitId); unit != s.unitLoadScripts.end()) scripted = PopFront(unit->second);
  if (!scripted) scripted = PopFront(s.loadScript);
  const ScriptedAnswer answer = scripted.value_or(ScriptedAnswer::Success(s.options.loadSeconds));
  switch (answer.kind) {
    case ScriptedAnswer::Kind::Throw: throw AdServiceError(answer.error.message);
    case ScriptedAnswer::Kind::NoAnswer: return;
    case ScriptedAnswer::Kind::Fail:
      s.Schedule(answer.delaySeconds, nullptr, [onLoaded = std::move(onLoaded), error = answer.error] {
        if (onLoaded) onLoaded(nullptr, error);
      });
      return;
    case ScriptedAnswer::Kind::Succeed:
      s.Schedule(answer.delaySeconds, nullptr,
                 [&s, onLoaded = std::move(onLoaded), unit = std::string(adUnitId), canShow = answer.canShow] {
                   // The ad is created only when the answer is delivered; if the callback keeps no
                   // reference, it is gone right after.
                   auto ad = std::make_shared<SimulatedRewardedAd>(s.weak_from_this(), unit, canShow);
                   if (onLoaded) onLoaded(std::move(ad), std::nullopt);
                 });
      return;
  }
}

void SimulatedAdProvider::Service() {
  // A handler may destroy the provider. This extra reference keeps the State, and with it the
  // running loop, alive until the call ends.
  auto keepAlive = state_;
  keepAlive->Service();
}

void SimulatedAdProvider::ScriptInitialize(ScriptedAnswer answer) {
  state_->initializeScript.push_back(std::move(answer));
}

void SimulatedAdProvider::ScriptLoad(ScriptedAnswer answer) { state_->loadScript.push_back(std::move(answer)); }

void SimulatedAdProvider::ScriptLoad(std::string adUnitId, ScriptedAnswer answer) {
  state_->unitLoadScripts[std::move(adUnitId)].push_back(std::move(answer));
}

void SimulatedAdProvider::ScriptShow(ShowScript script) { state_->showScript.push_back(std::move(script)); }

void SimulatedAdProvider::SetApplicationListener(std::function<void(AppNotice)> listener) {
  state_->appListener = std::move(listener);
}

bool SimulatedAdProvider::adOnScreen() const {
  auto ad = state_->onScreen.lock();
  return ad && ad->open_;
}

std::optional<double> SimulatedAdProvider::secondsLeftOnScreen() const {
  auto ad = state_->onScreen.lock();
  if (!ad || !ad->open_ || !ad->countdownSeconds_) return std::nullopt;
  // Shown at 10 with a countdown of 5, the ad has 3 seconds left at 12. It stays at 0 when the
  // close comes later than the countdown's end.
  return std::max(0.0, ad->showStart_ + *ad->countdownSeconds_ - state_->Now());
}

int SimulatedAdProvider::initializeCalls() const { return state_->initializeCalls; }

const std::optional<RequestConfiguration>& SimulatedAdProvider::requestConfiguration() const {
  return state_->configuration;
}

bool SimulatedAdProvider::configuredBeforeInitialize() const {
  return state_->configuration && state_->configuredBeforeInitialize;
}

int SimulatedAdProvider::loadCalls() const { return state_->loads; }

int SimulatedAdProvider::loadCalls(std::string_view adUnitId) const {
  auto it = state_->loadsPerUnit.find(adUnitId);
  return it == state_->loadsPerUnit.end() ? 0 : it->second;
}

int SimulatedAdProvider::showCalls() const { return state_->shows; }

int SimulatedAdProvider::destroyedAds() const { return state_->destroyed; }

// Steps of an ad that was let go of without Destroy() still count until their time comes.
std::size_t SimulatedAdProvider::pendingAnswers() const { return state_->pending.size(); }

}  // namespace vel
