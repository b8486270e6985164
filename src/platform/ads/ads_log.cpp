#include "platform/ads/ads_log.h"

#include <cstdio>

namespace vel::ads_internal {

void AdsLog(LogLevel level, std::string_view text) {
  const char* prefix = level == LogLevel::Error     ? "[ads] error: "
                       : level == LogLevel::Warning ? "[ads] warning: "
                                                    : "[ads] ";
  std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(text.size()), text.data());
}

}  // namespace vel::ads_internal
