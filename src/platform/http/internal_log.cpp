/*
 * Forwards the platform modules' warnings and errors unchanged to the Debug logger.
 */
#include "platform/http/internal_log.h"

#include "platform/log/log.h"

namespace vel::internal {

void LogWarning(std::string_view message) { Debug::LogWarning(message); }
void LogError(std::string_view message) { Debug::LogError(message); }

}  // namespace vel::internal
