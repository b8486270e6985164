#pragma once

namespace vel {

// How the local player stands with another player, by nickname.
enum class FriendshipStatus { None, Friend, RequestSent, RequestReceived, RejectedByThem, RejectedByMe };

}  // namespace vel
