/*
 * Passes each line to the engine's logger through the call that matches its level, with the text
 * unchanged.
 */
#include "platform/multiplayer/rooms_log.h"

#include "platform/log/log.h"

namespace vel::rooms_internal {

void RoomsLog(LogLevel level, std::string_view text) {
  switch (level) {
    case LogLevel::Error: Debug::LogError(text); break;
    case LogLevel::Warning: Debug::LogWarning(text); break;
    case LogLevel::Info: Debug::Log(text); break;
  }
}

}  // namespace vel::rooms_internal
