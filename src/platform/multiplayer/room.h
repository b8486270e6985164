#pragma once

#include <map>
#include <optional>
#include <string>

#include "platform/multiplayer/player.h"

namespace vel {

struct RoomOptions {
  int maxPlayers = 0;  // 0..255; 0 means no limit
  bool isVisible = true;
  bool isOpen = true;
};

// One entry of a lobby room list. Every update is a full list of the visible
// rooms; rooms that were listed last time and are gone (or hidden) come once
// more with `removed` set and a player count of 0.
struct RoomInfo {
  std::string name;
  int playerCount = 0;
  int maxPlayers = 0;
  bool isOpen = true;
  bool isVisible = true;
  bool removed = false;
};

// The room this client is in.
struct Room {
  std::string name;
  std::map<int, Player> players;  // by actor number, ascending
  int masterClientActor = 0;
  int maxPlayers = 0;
  bool isOpen = true;
  bool isVisible = true;

  int playerCount() const { return static_cast<int>(players.size()); }
  std::optional<Player> FindPlayer(int actorNumber) const {
    auto it = players.find(actorNumber);
    if (it == players.end()) return std::nullopt;
    return it->second;
  }
};

}  // namespace vel
