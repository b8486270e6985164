#include "platform/ads/ads_module.h"

#include "platform/core/engine.h"

namespace vel {

AdsModule& RegisterAds(Engine& engine) {
  if (AdsModule* m = engine.GetModule<AdsModule>()) return *m;
  return engine.AddModule<AdsModule>();
}

}  // namespace vel
