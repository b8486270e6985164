#pragma once

#include <string_view>

// Private to platform/ads: the ad service logs through this one function, so
// pointing it at the engine's logger is a one-line change.
namespace vel::ads_internal {

enum class LogLevel { Info, Warning, Error };

void AdsLog(LogLevel level, std::string_view text);

}  // namespace vel::ads_internal
