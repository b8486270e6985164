/*
 * Builds engines for the rooms tests over a scratch directory and moves their time by hand. The
 * base constructor sets up stores, device, UI and the rooms client; the derived one then adds the
 * game's other modules to that same engine, with the real assets as its root. Worlds that share a
 * server have to be stepped in turn to exchange anything.
 */
#include "screens_world.h"

#include <cstdlib>

#include "backend/local_stores.h"
#include "creature/creature_registry.h"
#include "frontend/frontend_registration.h"
#include "platform/animation/animation_module.h"
#include "platform/audio/audio_module.h"
#include "platform/device/device_module.h"
#include "platform/input/input_module.h"
#include "platform/physics/physics_world.h"
#include "platform/render/render_module.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_module.h"
#include "progression/progression_registration.h"
#include "rooms/rooms_registration.h"
#include "species/species_registration.h"

namespace vel::test {

ScratchFolder::ScratchFolder() {
  // mkdtemp rewrites the X's in place, so it needs a writable buffer; the same string then holds
  // the directory's real name.
  std::string pattern = "/tmp/veldarra-screens-XXXXXX";
  if (mkdtemp(pattern.data())) path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  // The error_code overload reports a file error instead of throwing from a destructor. `data` is
  // declared before `engine`, so the engine is destroyed first.
  std::filesystem::remove_all(path_, ignored);
}

ScreensWorld::ScreensWorld(std::shared_ptr<LoopbackRoomsServer> shared, std::filesystem::path assets)
    : server(std::move(shared)) {
  EngineSettings settings;
  settings.assetRoot = assets.empty() ? data.path() / "assets" : assets;
  std::filesystem::create_directories(settings.assetRoot / "Scenes");
  engine = std::make_unique<Engine>(settings);
  RegisterLocalStores(*engine, data.path() / "data");
  RegisterDevice(*engine);
  RegisterUI(*engine).SetScreenSize(1280, 720);
  rooms = &RegisterRooms(*engine, server);
  RegisterGameRooms(*engine);
}

PlayerPrefs& ScreensWorld::prefs() { return engine->GetModule<LocalStores>()->prefs(); }

GameObject& ScreensWorld::Object(const std::string& name) { return engine->CreateGameObject(name); }

Text& ScreensWorld::NewText(const std::string& name) { return Object(name).AddComponent<Text>(); }

Slider& ScreensWorld::NewSlider(const std::string& name) { return Object(name).AddComponent<Slider>(); }

void ScreensWorld::Run(float seconds, float dt) {
  // The slack absorbs float error in `t`, which could otherwise add a frame: 0.05 seconds at the
  // default `dt` is one step.
  for (float t = 0; t < seconds - 1e-4f; t += dt) engine->Step(dt);
}

void ScreensWorld::ConnectToLobby() {
  ConnectSettings settings;
  settings.fixedRegion = "eu";
  client().ConnectUsingSettings(settings);
  // Both waits give up after 20 frames, so a connection that fails can't hang the test; callers
  // check the state themselves.
  for (int i = 0; i < 20 && client().state() != ClientState::ConnectedToMaster; ++i) Frames(1);
  client().JoinLobby();
  for (int i = 0; i < 20 && !client().inLobby(); ++i) Frames(1);
}

GameDevice::GameDevice(std::shared_ptr<LoopbackRoomsServer> shared)
    : ScreensWorld(std::move(shared), std::filesystem::path(VELDARRA_SOURCE_DIR) / "assets") {
  RegisterInput(*engine);
  RegisterRender(*engine);
  RegisterPhysics(*engine);
  RegisterAnimation(*engine);
  RegisterAudio(*engine);
  RegisterCreature(*engine);
  RegisterSpecies(*engine);
  RegisterProgression(*engine);
  RegisterFrontend(*engine);
}

}  // namespace vel::test
