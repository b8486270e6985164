#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/multiplayer/properties.h"
#include "platform/multiplayer/remote_call.h"
#include "platform/multiplayer/rooms_status.h"

// Size caps of the rooms service. Client and server both apply them: the
// client to fail early with a clear message, the server because it cannot
// trust any client.
namespace vel::rooms_limits {

inline constexpr std::size_t kMaxRoomName = 64;    // UTF-16 units
inline constexpr std::size_t kMaxNickname = 32;    // UTF-16 units
inline constexpr std::size_t kMaxText = 512;       // UTF-16 units, any text value
inline constexpr std::size_t kMaxKey = 64;         // property keys, method and template names
inline constexpr std::size_t kMaxRpcBytes = 1024;  // all arguments of one call together
inline constexpr int kMaxPlayers = 255;

// Length of UTF-8 text in UTF-16 units (invalid bytes count one unit each).
std::size_t Utf16Length(std::string_view utf8);

struct LimitError {
  RoomsError code = RoomsError::InvalidArgument;  // InvalidArgument or TooLarge
  std::string message;
};

// Each says what is wrong, or returns none when the value is acceptable.
std::optional<LimitError> CheckRoomName(std::string_view name);
std::optional<LimitError> CheckNickname(std::string_view nickname);
std::optional<LimitError> CheckRoomOptions(int maxPlayers);
std::optional<LimitError> CheckProperties(const Properties& properties);
std::optional<LimitError> CheckName(std::string_view what, std::string_view name);  // method or template
std::optional<LimitError> CheckArgs(const RpcArgs& args);

}  // namespace vel::rooms_limits
