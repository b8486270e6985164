#pragma once

#include <memory>

#include "platform/ads/simulated_ad_provider.h"
#include "platform/core/engine_module.h"

namespace vel {

class Engine;

// The rewarded-video service, serviced at the start of every frame so that its answers reach
// the game on the main thread and never inside the game's own calls.
class AdsModule final : public EngineModule {
public:
  explicit AdsModule(std::unique_ptr<RewardedAdService> service = std::make_unique<SimulatedAdProvider>())
      : service_(std::move(service)) {}
  RewardedAdService& service() { return *service_; }
  void EarlyUpdate(Engine&) override { service_->Service(); }

private:
  std::unique_ptr<RewardedAdService> service_;
};

AdsModule& RegisterAds(Engine& engine);

}  // namespace vel
