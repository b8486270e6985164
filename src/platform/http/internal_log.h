#pragma once

#include <string_view>

// Warnings and errors of the storage, JSON and HTTP modules go through these two calls, so that
// they can be pointed at the game's logger in one place. Never pass stored values, request bodies
// or URLs with queries: they may hold credentials.
namespace vel::internal {
void LogWarning(std::string_view message);
void LogError(std::string_view message);
}  // namespace vel::internal
