#include "platform/http/internal_log.h"

#include <cstdio>

namespace vel::internal {

namespace {
void Write(const char* level, std::string_view message) {
  std::fprintf(stderr, "%s: %.*s\n", level, static_cast<int>(message.size()), message.data());
  std::fflush(stderr);
}
}  // namespace

void LogWarning(std::string_view message) { Write("Warning", message); }
void LogError(std::string_view message) { Write("Error", message); }

}  // namespace vel::internal
