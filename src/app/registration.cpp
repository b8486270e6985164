/*
 * Prepares an engine for the game by running the registration function of each module and feature
 * group in a fixed order: platform services first, then the game's own groups, with the screen
 * size set last. RegisterBackend calls RegisterHttp itself, so on this path that function runs
 * twice on one engine and has to keep accepting a repeated call.
 */
#include "app/registration.h"

#include "backend/backend_registration.h"
#include "creature/creature_registry.h"
#include "frontend/frontend_registration.h"
#include "kit/kit_registration.h"
#include "platform/ads/ads_module.h"
#include "platform/animation/animation_module.h"
#include "platform/audio/audio_module.h"
#include "platform/core/engine.h"
#include "platform/device/device_module.h"
#include "platform/gui/gui_module.h"
#include "platform/http/http_module.h"
#include "platform/input/input_module.h"
#include "platform/multiplayer/rooms_module.h"
#include "platform/physics/physics_world.h"
#include "platform/render/render_module.h"
#include "platform/ui/ui_module.h"
#include "progression/progression_registration.h"
#include "rooms/rooms_registration.h"
#include "species/species_registration.h"

namespace vel {

void RegisterGame(Engine& engine, std::optional<NetworkedRoomsOptions> rooms) {
  RegisterDevice(engine);
  RegisterInput(engine);
  RegisterUI(engine);
  RegisterHttp(engine);
  RegisterPhysics(engine);
  RegisterRender(engine);
  RegisterAnimation(engine);
  RegisterGui(engine);
  RegisterAudio(engine);
  // Exactly one of the two rooms services is registered. The options are moved out of the by-value
  // parameter, so `rooms` must not be read after this branch.
  if (rooms)
    RegisterNetworkedRooms(engine, std::move(*rooms));
  else
    RegisterRooms(engine);
  RegisterAds(engine);
  RegisterBackend(engine);
  RegisterCreature(engine);
  RegisterSpecies(engine);
  RegisterKit(engine);
  RegisterGameRooms(engine);
  RegisterProgression(engine);
  RegisterFrontend(engine);
  SetScreenSize(engine, 1280, 720);
}

}  // namespace vel
