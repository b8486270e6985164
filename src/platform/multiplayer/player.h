#pragma once

#include <string>

#include "platform/multiplayer/properties.h"

namespace vel {

// A member of a room as this client sees it. Outside a room the local player
// has actor number -1.
struct Player {
  int actorNumber = -1;
  std::string nickname;
  std::string userId;
  Properties properties;
  bool isMasterClient = false;
  bool isLocal = false;
};

}  // namespace vel
