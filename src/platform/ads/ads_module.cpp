/*
 * Runs the ad service once per early update and turns its queued notices into focus and pause
 * changes on the engine, so these happen at one point in the frame.
 */
#include "platform/ads/ads_module.h"

#include <utility>

#include "platform/core/engine.h"

namespace vel {

AdsModule::AdsModule(std::unique_ptr<RewardedAdService> service) : service_(std::move(service)) {
  service_->SetApplicationListener([this](AppNotice notice) { notices_.push_back(notice); });
}

void AdsModule::EarlyUpdate(Engine& engine) {
  service_->Service();
  // The queue is emptied before the loop, so a notice arriving meanwhile waits for the next update
  // instead of altering the list being walked.
  for (AppNotice notice : std::exchange(notices_, {})) {
    switch (notice) {
      case AppNotice::FocusLost: engine.SetApplicationFocused(false); break;
      case AppNotice::FocusGained: engine.SetApplicationFocused(true); break;
      case AppNotice::Paused: engine.SetApplicationPaused(true); break;
      case AppNotice::Resumed: engine.SetApplicationPaused(false); break;
    }
  }
}

AdsModule& RegisterAds(Engine& engine) {
  // A repeated call returns the module already added.
  if (AdsModule* m = engine.GetModule<AdsModule>()) return *m;
  // The ads count the engine's real time, so a stepped run plays them on its own clock.
  SimulatedAdOptions options;
  options.clock = [&engine] { return engine.time().realtimeSinceStartup; };
  return engine.AddModule<AdsModule>(std::make_unique<SimulatedAdProvider>(std::move(options)));
}

}  // namespace vel
