#include "rooms/rooms_registration.h"

#include "platform/core/engine.h"
#include "rooms/follow_camera.h"
#include "rooms/player_spawner.h"

namespace vel {

void RegisterGameRooms(Engine& engine) {
  ComponentRegistry& r = engine.components();
  r.Register<PlayerSpawner>("PlayerSpawner");
  r.RegisterMethod<PlayerSpawner>("RespawnPlayer", &PlayerSpawner::RespawnPlayer);
  r.RegisterMethod<PlayerSpawner>("DestroyCurrentPlayerInstance", &PlayerSpawner::DestroyCurrentPlayerInstance);
  r.RegisterMethod<PlayerSpawner>("ForceRefreshAllPlayers", &PlayerSpawner::ForceRefreshAllPlayers);
  r.RegisterMethod<PlayerSpawner>("TestAquaticDetection", &PlayerSpawner::TestAquaticDetection);
  r.Register<FollowCamera>("FollowCamera");
}

}  // namespace vel
