#pragma once

#include <string_view>

// Private to platform/multiplayer: every log line of the rooms client and the
// loopback server goes through RoomsLog, so pointing it at the engine's logger
// is a one-line change.
namespace vel::rooms_internal {

enum class LogLevel { Info, Warning, Error };

void RoomsLog(LogLevel level, std::string_view text);

}  // namespace vel::rooms_internal
