#pragma once

namespace vel {
// The game version the rooms service and the version gate compare against.
inline constexpr const char* kGameVersion = "1.0";
}  // namespace vel
