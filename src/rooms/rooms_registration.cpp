#include "rooms/rooms_registration.h"

#include "platform/core/engine.h"
#include "rooms/follow_camera.h"
#include "rooms/hold_button.h"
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
  r.Register<HoldButton>("HoldButton");

  // A template as an asset is the store's own object: the store keeps it for the engine's
  // life, so the handle owns nothing.
  engine.resources().RegisterLoader<GameObject>(
      [](Resources& store, std::string_view path) -> std::shared_ptr<const GameObject> {
        const GameObject* t = store.Load(path);
        return t ? std::shared_ptr<const GameObject>(std::shared_ptr<const void>(), t) : nullptr;
      });
}

}  // namespace vel
