#include "platform/multiplayer/rooms_log.h"

#include <cstdio>

namespace vel::rooms_internal {

void RoomsLog(LogLevel level, std::string_view text) {
  const char* prefix = level == LogLevel::Error     ? "[rooms] error: "
                       : level == LogLevel::Warning ? "[rooms] warning: "
                                                    : "[rooms] ";
  std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(text.size()), text.data());
}

}  // namespace vel::rooms_internal
