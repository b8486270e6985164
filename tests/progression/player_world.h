/*
 * Builds an engine for tests with its stores in a scratch directory, its modules registered and
 * the minimap's scene objects in place. The constructor does all the setup, so a test starts with
 * a usable engine and adds its own objects. Time moves in frames of 0.02 s, either in bulk or one
 * frame per touch, and a fixed seed keeps random choices repeatable.
 */
#pragma once
// The game's own registration on the test world: the player templates with the kit, the
// screen, and taps on its controls.
#include <filesystem>

#include "backend/local_stores.h"
#include "creature/creature_registry.h"
#include "growth_fixture.h"
#include "platform/animation/animation_module.h"
#include "platform/audio/audio_module.h"
#include "platform/input/input_module.h"
#include "platform/multiplayer/rooms_module.h"
#include "platform/physics/physics_world.h"
#include "platform/render/render_module.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_module.h"
#include "progression/progression_registration.h"
#include "rooms/minimap_references.h"
#include "rooms/rooms_registration.h"
#include "species/species_registration.h"

namespace vel::test {

struct PlayerWorld {
  explicit PlayerWorld(std::filesystem::path assets = std::filesystem::path(VELDARRA_SOURCE_DIR) / "assets")
      : engine(EngineSettings{.assetRoot = std::move(assets), .clock = nullptr, .randomSeed = 7}) {
    RegisterLocalStores(engine, dir.path());
    RegisterPhysics(engine);
    RegisterRender(engine);
    RegisterAnimation(engine);
    RegisterAudio(engine);
    RegisterUI(engine).SetScreenSize(1280, 720);
    RegisterCreature(engine);
    RegisterSpecies(engine);
    RegisterRooms(engine);  // the kit's network view
    RegisterGameRooms(engine);
    RegisterProgression(engine);
    AddMinimapReferences();
  }
  // What the game scenes hand the kit's minimap: the map picture, the icon and the map area.
  void AddMinimapReferences() {
    auto& refs = engine.CreateGameObject("MinimapReferences").AddComponent<MinimapReferences>();
    refs.playerIcon = &engine.CreateGameObject("MinimapIcon").AddComponent<RectTransform>();
    refs.mapBackground = &engine.CreateGameObject("MinimapMap").AddComponent<RectTransform>();
    GameObject& area = engine.CreateGameObject("MinimapArea");
    GameObject& end = engine.CreateGameObject("MinimapEnd");
    // Parented first, so the 256 by 256 offset is local to the area object and moves with it.
    end.transform().SetParent(&area.transform());
    end.transform().SetLocalPosition({256, 0, 256});
    refs.map3dParent = &area.transform();
    refs.map3dEnd = &end.transform();
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) engine.Step(0.02f);
  }
  // Midpoint of two opposite corners: (100, 40) and (300, 80) give (200, 60). The object must
  // carry a RectTransform, as the pointer is used unchecked.
  Vector2 Centre(const GameObject& g) const {
    const auto c = g.GetComponent<RectTransform>()->GetWorldCorners();
    return {(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2};
  }
  // Each call queues one phase and runs one frame, so a tap takes two calls: finger down, then up.
  void Touch(int finger, TouchPhase phase, Vector2 at) {
    engine.GetModule<InputModule>()->queue().QueueTouch(finger, phase, at);
    engine.Step(0.02f);
  }

  // Declared before the engine so that the directory exists when the stores get its path and is
  // removed after the engine is gone.
  ScratchDir dir;
  Engine engine;
};

}  // namespace vel::test
