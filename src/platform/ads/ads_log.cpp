/*
 * Maps the three ad log levels onto the engine's matching Debug calls; any other value logs
 * nothing.
 */
#include "platform/ads/ads_log.h"

#include "platform/log/log.h"

namespace vel::ads_internal {

void AdsLog(LogLevel level, std::string_view text) {
  switch (level) {
    case LogLevel::Error: Debug::LogError(text); break;
    case LogLevel::Warning: Debug::LogWarning(text); break;
    case LogLevel::Info: Debug::Log(text); break;
  }
}

}  // namespace vel::ads_internal
