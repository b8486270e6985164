#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ads/rewarded_ad.h"

namespace vel {

// The service's public test unit for rewarded ads: every user's default ad unit.
inline constexpr const char* kTestRewardedAdUnitId = "test/rewarded-video";

struct RequestConfiguration {
  std::vector<std::string> testDeviceIds;
};

struct InitializationStatus {
  bool ready = false;
  std::string description;
};

// Raised synchronously by Initialize or Load when the service cannot take the
// request at all; callers catch it and treat it as a failure.
class AdServiceError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Application notices a full-screen ad causes, for the frame loop to pass on
// as application pause and focus changes.
enum class AppNotice { FocusLost, FocusGained, Paused, Resumed };

// The rewarded-video ad service, one per process, shared by several users.
// Answers are asynchronous: they arrive in a later Service() call (the frame
// loop calls it once per frame), never inside the request.
class RewardedAdService {
public:
  using InitializeCallback = std::function<void(const InitializationStatus&)>;
  // Exactly one of `ad` and `error` is set.
  using LoadCallback = std::function<void(std::shared_ptr<RewardedAd> ad, std::optional<AdError> error)>;

  virtual ~RewardedAdService() = default;

  // Set before Initialize for test ads.
  virtual void SetRequestConfiguration(RequestConfiguration configuration) = 0;
  // May be called by every user, and again later: each caller's callback runs once.
  virtual void Initialize(InitializeCallback onComplete) = 0;
  // Every successful load gives a new ad object.
  virtual void Load(std::string_view adUnitId, LoadCallback onLoaded) = 0;
  virtual void Service() = 0;

  // Receives the application notices the ads cause (focus lost while one plays,
  // pause while the player visits the store), inside Service().
  virtual void SetApplicationListener(std::function<void(AppNotice)> listener) = 0;
  // What a screen draws while an ad plays.
  virtual bool adOnScreen() const = 0;
  // Seconds left on the countdown of the ad on screen; none without one.
  virtual std::optional<double> secondsLeftOnScreen() const = 0;
};

}  // namespace vel
