#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/ads/ad_event.h"

namespace vel {

struct AdError {
  int code = 0;
  std::string message;
};

struct Reward {
  std::string type;
  double amount = 0;
};

// What an impression earned.
struct AdValue {
  std::int64_t valueMicros = 0;
  std::string currencyCode;
};

// A loaded rewarded video. Users subscribe to its events after the load,
// show it once, and release it with Destroy(). Every event and the reward
// callback run inside the service's Service(), never inside a call.
class RewardedAd {
public:
  virtual ~RewardedAd() = default;

  virtual const std::string& adUnitId() const = 0;
  // True only for a loaded ad that was never shown and is not released.
  virtual bool CanShowAd() const = 0;
  // Puts the ad on screen. The events follow; `onReward` runs once the player
  // has earned the reward. An ad that cannot be shown raises
  // onAdFullScreenContentFailed instead.
  virtual void Show(std::function<void(const Reward&)> onReward) = 0;
  // Releases the ad: no event or callback of it runs afterwards, its listeners
  // are dropped and CanShowAd() is false.
  virtual void Destroy() = 0;
  virtual bool isDestroyed() const = 0;

  AdEvent<AdValue> onAdPaid;
  AdEvent<> onAdImpressionRecorded;
  AdEvent<> onAdClicked;
  AdEvent<> onAdFullScreenContentOpened;
  AdEvent<> onAdFullScreenContentClosed;
  AdEvent<AdError> onAdFullScreenContentFailed;

protected:
  void ClearListeners() {
    onAdPaid.Clear();
    onAdImpressionRecorded.Clear();
    onAdClicked.Clear();
    onAdFullScreenContentOpened.Clear();
    onAdFullScreenContentClosed.Clear();
    onAdFullScreenContentFailed.Clear();
  }
};

}  // namespace vel
