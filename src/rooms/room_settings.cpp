/*
 * Gives the rooms screens one way to reach the client, one rule for room sizes and one source of
 * fallback names.
 */
#include "rooms/room_settings.h"

#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/multiplayer/rooms_limits.h"
#include "platform/multiplayer/rooms_module.h"

namespace vel {

// The caller's address goes with the error, so code that asks every frame, as a pending region
// change does, does not flood the log.
RoomsClient* RoomsClientOf(Engine& engine, const void* who) {
  if (RoomsModule* rooms = engine.GetModule<RoomsModule>()) return &rooms->client();
  Debug::LogErrorOnce(who, "rooms", "No rooms service in this build: nothing is connected");
  return nullptr;
}

int RoomMaxPlayers(int requested) {
  if (requested > rooms_limits::kMaxPlayers) {
    Debug::LogWarning("maxPlayers {0} is more than a room holds; using {1}", requested, rooms_limits::kMaxPlayers);
    return rooms_limits::kMaxPlayers;
  }
  if (requested < 0) {
    Debug::LogWarning("maxPlayers {0} is negative; the room has no limit", requested);
    return 0;
  }
  return requested;
}

// The upper bound is exclusive, which is why 9999 does not occur.
std::string RandomPlayerName(Random& random) { return "Player" + std::to_string(random.Range(1000, 9999)); }

}  // namespace vel
