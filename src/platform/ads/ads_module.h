#pragma once

#include <memory>
#include <vector>

#include "platform/ads/simulated_ad_provider.h"
#include "platform/core/engine_module.h"

namespace vel {

class Engine;

// The rewarded-video service, serviced at the start of every frame so that its answers reach
// the game on the main thread and never inside the game's own calls. The application notices
// an ad causes reach every component as application focus and pause changes in the same
// frame: the application loses focus while an ad plays, and is paused while the player is
// away in the store.
class AdsModule final : public EngineModule {
public:
  explicit AdsModule(std::unique_ptr<RewardedAdService> service = std::make_unique<SimulatedAdProvider>());
  AdsModule(const AdsModule&) = delete;
  AdsModule& operator=(const AdsModule&) = delete;
  RewardedAdService& service() { return *service_; }
  const RewardedAdService& service() const { return *service_; }
  void EarlyUpdate(Engine& engine) override;

private:
  std::unique_ptr<RewardedAdService> service_;
  std::vector<AppNotice> notices_;  // raised during the last Service(), not yet passed on
};

AdsModule& RegisterAds(Engine& engine);

}  // namespace vel
