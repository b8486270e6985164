// The player spawner in a small game scene: spawn points of both kinds, a main camera, the
// loading panel and the HUD, and templates of creatures whose names test the aquatic rules.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <regex>
#include <set>

#include <nlohmann/json.hpp>

#include "backend/local_stores.h"
#include "creature/creature.h"
#include "creature/creature_registry.h"
#include "platform/core/engine.h"
#include "platform/input/input_module.h"
#include "platform/log/log.h"
#include "platform/render/camera.h"
#include "platform/render/render_module.h"
#include "platform/render/renderer.h"
#include "rooms/player_spawner.h"
#include "rooms/rooms_registration.h"

namespace vel::test {
namespace {

// Land and water points share no position, so where a dinosaur stands tells which list it was
// spawned from.
const Vector3 kLand[] = {{10, 0, 0}, {20, 0, 0}};
// The start of the error text; tests append "acuático" or "terrestre", the kind of dinosaur that
// found no point.
const std::string kNoPointFor = "No se pudo encontrar un spawn point adecuado para dinosaurio ";
const Vector3 kWater[] = {{-10, -3, 0}, {-20, -3, 0}};

// A creature template, switched off like the player templates, whose body renderer is off
// too; "Rock" has no creature.
nlohmann::json CreatureTemplate(const std::string& name) {
  // The root starts inactive and the body renderer starts disabled, so a spawned copy is visible
  // only once the spawner has switched on both. The tag lets tests count the copies in the scene.
  nlohmann::json root = {{"name", name}, {"tag", "Creature"}, {"active", false}};
  if (name != "Rock") root["components"] = nlohmann::json::array({{{"type", "Creature"}}});
  root["children"] = nlohmann::json::array(
      {{{"name", "Body"},
        {"components", nlohmann::json::array({{{"type", "MeshFilter"}, {"mesh", "Primitives/Cube"}},
                                              {{"type", "MeshRenderer"}, {"enabled", false}}})}}});
  return {{"object", root}};
}

// A temporary directory for the local stores of one test world, so that preferences written by one
// case cannot reach the next. It is removed with everything in it when the world goes.
class ScratchDir {
public:
  ScratchDir() {
    std::string pattern = "/tmp/veldarra-rooms-XXXXXX";
    // mkdtemp replaces the X's in the buffer itself, which is why it gets the mutable data of the
    // string. The path is kept only if the directory was made.
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~ScratchDir() {
    std::error_code ignored;
    // The overload with an error code does not throw on a failed removal, which matters in a
    // destructor.
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

private:
  std::filesystem::path path_;
};

// Tests fill this with designated initialisers, which must follow the order of the members here.
// An empty optional leaves the preference unwritten, which is a different case from an empty
// string or 0.
struct SpawnOptions {
  bool land = true, water = true;
  std::optional<std::string> prefab = "Raptor";
  std::optional<int> aquatic;  // "SelectedPlayerIsAquatic"; none: missing
};

// One engine with the stores, input, rendering, creatures and room components registered, and a
// spawner ready to start. The constructor steps no frame, so a test can still change the spawner's
// fields before its start runs in the first Frames call.
struct SpawnWorld {
  explicit SpawnWorld(const SpawnOptions& o = SpawnOptions()) {
    // The stores come first because prefs() looks them up in the engine, and the choices below are
    // written through it.
    RegisterLocalStores(engine, dir.path());
    RegisterInput(engine);
    RegisterRender(engine);
    RegisterCreature(engine);
    RegisterGameRooms(engine);
    engine.resources().AddTemplateSource([](std::string_view path) -> std::optional<nlohmann::json> {
      // Also templates in folders, which the spawner must not reach.
      static const std::set<std::string, std::less<>> names = {
          "Raptor", "Mosasaurus", "greatWhiteShark", "Rock", "Rex", "Dinosaurs/Raptor", "Players/Raptor", "/Raptor"};
      // Names match exactly, case included. The set's transparent comparison lets it look up the
      // string_view without building a string.
      if (!names.count(path)) return std::nullopt;
      return CreatureTemplate(std::string(path));
    });
    if (o.prefab) prefs().SetString("SelectedPlayerPrefab", *o.prefab);
    if (o.aquatic) prefs().SetInt("SelectedPlayerIsAquatic", *o.aquatic);

    GameObject& cam = engine.CreateGameObject("Main Camera");
    cam.SetTag("MainCamera");
    camera = &cam.AddComponent<Camera>();
    loading = &engine.CreateGameObject("Loading");
    hud = &engine.CreateGameObject("HUD");
    GameObject& s = engine.CreateGameObject("Spawner");
    // Far above every spawn point: a dinosaur left at the spawner's own position would read as
    // "elsewhere" and not pass for a land spawn.
    s.transform().SetPosition({0, 100, 0});
    spawner = &s.AddComponent<PlayerSpawner>();
    spawner->playerLoadingScreen = loading;
    spawner->gameHUD = hud;
    // One second is 20 of the frames below; the respawn tests count on that.
    spawner->respawnDelay = 1;
    for (int i = 0; i < 2; ++i) {
      if (o.land) spawner->spawnPoints.push_back(&Point("Land" + std::to_string(i), kLand[i]));
      if (o.water) spawner->aquaticSpawnPoints.push_back(&Point("Water" + std::to_string(i), kWater[i]));
    }
  }
  // Makes a spawn point turned 30 degrees about the vertical, so a test can tell that the dinosaur
  // took the point's facing and not just its position.
  Transform& Point(const std::string& name, Vector3 at) {
    GameObject& g = engine.CreateGameObject(name);
    g.transform().SetPosition(at);
    g.transform().SetRotation(Quaternion::Euler(0, 30, 0));
    return g.transform();
  }
  PlayerPrefs& prefs() { return engine.GetModule<LocalStores>()->prefs(); }
  // Each frame is 0.05 s of game time, so 20 frames make one second.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Step(0.05f);
  }
  // Runs the start and the delayed spawn and its configuration.
  void StartAndSettle() { Frames(40); }
  GameObject* player() const { return spawner->playerInstance.get(); }
  // "land", "water" or "none" by where the dinosaur stands.
  std::string Where() const {
    // Names the list whose point lies within a millimetre of the player. A position that matches
    // no point gives "elsewhere", which no case expects, so a misplaced dinosaur fails the
    // comparison.
    if (!player()) return "none";
    const Vector3 at = player()->transform().position();
    for (const Vector3& p : kLand)
      if (Vector3::Distance(at, p) < 1e-3f) return "land";
    for (const Vector3& p : kWater)
      if (Vector3::Distance(at, p) < 1e-3f) return "water";
    return "elsewhere";
  }

  // Declared before the engine so that it is built first and destroyed last: the stores get an
  // existing directory, and it is removed only after the engine is gone.
  ScratchDir dir;
  Engine engine;
  Camera* camera = nullptr;
  GameObject* loading = nullptr;
  GameObject* hud = nullptr;
  PlayerSpawner* spawner = nullptr;
};

// A stored 1 means aquatic and a stored 0 or 7 means not, even for Mosasaurus; the name decides
// only when the preference is missing. The upper-case shark rows show that the name test ignores
// case.
TEST(PlayerSpawner, TheStoredFlagWinsOverTheNameAndMissingFallsBackToIt) {
  struct Case {
    std::optional<int> stored;
    const char* name;
    bool aquatic;
  };
  const Case cases[] = {
      {0, "Mosasaurus", false},
      {1, "Mosasaurus", true},
      {std::nullopt, "Mosasaurus", true},
      {7, "Mosasaurus", false},
      {0, "GREATWHITESHARK", false},
      {std::nullopt, "GREATWHITESHARK", true},
      {std::nullopt, "greatWhiteShark", true},
      {1, "Rex", true},
      {std::nullopt, "Rex", false},
      {7, "Rex", false},
      {std::nullopt, "SeaDragon", true},
      {std::nullopt, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " stored " + (c.stored ? std::to_string(*c.stored) : "missing"));
    LogCapture log(false);
    // The name goes straight to DetermineIfAquatic, so the selected prefab stays at its default
    // and no frame has to run.
    SpawnWorld w({.aquatic = c.stored});
    EXPECT_EQ(w.spawner->DetermineIfAquatic(c.name), c.aquatic);
    EXPECT_TRUE(log.ContainsSubstring("[AQUATIC FINAL]"));
    // An empty name counts as land, but with a warning.
    if (!*c.name) {
      EXPECT_TRUE(log.ContainsSubstring(LogLevel::Warning, "[AQUATIC]"));
    }
  }
  // The configured names are tested first and in order; keywords after them.
  SpawnWorld w;
  // Receives the configured name or keyword that matched, in its own spelling. Both "Mosa" and
  // "Mosasaurus" occur in the tested name, so the result "Mosa" proves that the first entry wins.
  std::string match;
  w.spawner->aquaticPrefabNames = {"Mosa", "Mosasaurus"};
  EXPECT_TRUE(w.spawner->NameLooksAquatic("big_mosasaurus_fish", &match));
  EXPECT_EQ(match, "Mosa");
  w.spawner->aquaticPrefabNames = {};
  EXPECT_TRUE(w.spawner->NameLooksAquatic("big_mosasaurus_fish", &match));
  EXPECT_EQ(match, "fish");
}

// The fallback flag limits only aquatic dinosaurs: with land points alone they get "land" when it
// is on and "none" when it is off. A land dinosaur without land points takes a water point even
// with the flag off.
TEST(PlayerSpawner, EachKindOfDinosaurGetsItsKindOfPointOrAFallback) {
  struct Case {
    bool aquatic, land, water, fallback;
    const char* where;
  };
  const Case cases[] = {
      {false, true, true, true, "land"},    {false, true, false, false, "land"},
      {false, false, true, false, "water"},  // no land points: a water point
      {false, false, false, true, "none"},  {true, true, true, false, "water"},
      {true, false, true, false, "water"},  {true, true, false, true, "land"},
      {true, true, false, false, "none"},   {true, false, false, true, "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.aquatic ? "aquatic" : "land") + " land points " + std::to_string(c.land) +
                 " water points " + std::to_string(c.water) + " fallback " + std::to_string(c.fallback));
    LogCapture log(false);
    SpawnWorld w({.land = c.land, .water = c.water, .aquatic = c.aquatic ? 1 : 0});
    // Set before the first frame, since the spawn that reads it happens during StartAndSettle.
    w.spawner->allowAquaticFallbackToTerrestrial = c.fallback;
    w.StartAndSettle();
    EXPECT_EQ(w.Where(), c.where);
    if (std::string(c.where) == "none") {
      // Nothing made: the loading panel stays, the HUD stays hidden.
      EXPECT_EQ(w.engine.FindGameObjectsWithTag("Creature").size(), 0u);
      EXPECT_TRUE(w.loading->activeSelf());
      EXPECT_FALSE(w.hud->activeSelf());
      // Two different errors: if either list has points, none of them was usable for this
      // dinosaur; if both are empty, nothing was configured. An aquatic one with only land points
      // and no fallback gets the first.
      EXPECT_TRUE(log.Contains(LogLevel::Error, c.land || c.water ? "No se encontró ningún spawn point utilizable!"
                                                                  : "No hay puntos de spawn configurados."));
    } else {
      EXPECT_TRUE(w.spawner->isConfigured);
      EXPECT_NEAR(w.player()->transform().eulerAngles().y, 30, 1e-3f) << "the point's facing";
    }
    // The one combination where points exist but the flag forbids them, so the error has to name
    // the aquatic kind.
    if (c.aquatic && !c.water && c.land && !c.fallback) {
      EXPECT_TRUE(log.Contains(LogLevel::Error, kNoPointFor + "acuático"));
    }
    if (!c.aquatic && !c.land && c.water) {
      EXPECT_TRUE(log.Contains(LogLevel::Error, kNoPointFor + "terrestre"));
      EXPECT_TRUE(log.ContainsSubstring(LogLevel::Warning, "[FALLBACK]"));
    }
  }
}

TEST(PlayerSpawner, UnsetPointsAreSkippedAndAllUnsetMeansNoPoint) {
  LogCapture log(false);
  SpawnWorld w({.aquatic = 1});
  // The list has two entries but none is set, so it must count as empty and not yield a null
  // point.
  w.spawner->aquaticSpawnPoints = {nullptr, nullptr};
  w.StartAndSettle();
  // The aquatic dinosaur found no set water point and took a land one.
  EXPECT_EQ(w.Where(), "land");
  EXPECT_TRUE(log.ContainsSubstring(LogLevel::Warning, "[FALLBACK]"));
  // Only one usable entry is left, so the expected position is the same however the spawner picks
  // among points. The right side is read before the list is replaced.
  w.spawner->spawnPoints = {nullptr, w.spawner->spawnPoints[1]};
  w.spawner->SpawnPlayer();
  w.Frames(10);
  EXPECT_EQ(w.player()->transform().position(), kLand[1]);
}

// A missing or empty preference falls back to the default's name, but a stored name that cannot be
// loaded does not: it makes no player even with a default set. The template source does serve the
// names "Dinosaurs/Raptor", "Players/Raptor" and "/Raptor", so those rows fail only if the spawner
// itself refuses them.
TEST(PlayerSpawner, TheTemplateComesFromThePreferenceElseByTheDefaultsName) {
  struct Case {
    std::optional<std::string> stored;
    bool withDefault;
    const char* made;  // the object's template, or "" for nothing
  };
  const Case cases[] = {
      {"Mosasaurus", true, "Mosasaurus"},
      {std::nullopt, true, "Rex"},
      {"", true, "Rex"},
      {std::nullopt, false, ""},
      {"NoSuchDinosaur", true, ""},
      // Only the top level of the store: a name with a folder fails like a missing one.
      {"Dinosaurs/Raptor", true, ""},
      {"Players/Raptor", false, ""},
      {"/Raptor", false, ""},
      {"../Raptor", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored.value_or("(missing)") + (c.withDefault ? " with default" : ""));
    LogCapture log(false);
    SpawnWorld w({.prefab = c.stored, .aquatic = 0});
    if (c.withDefault) {
      // An object merely named like the template: its name picks the template, it is not copied.
      GameObject& standIn = w.engine.CreateGameObject("Rex");
      // This shared_ptr points at the scene object but has an empty owner, so it never deletes the
      // object, which belongs to the engine.
      w.spawner->defaultPlayerPrefab =
          Asset<GameObject>(std::shared_ptr<const GameObject>(std::shared_ptr<void>(), &standIn));
    }
    w.StartAndSettle();
    if (!*c.made) {
      EXPECT_EQ(w.player(), nullptr);
      EXPECT_TRUE(w.loading->activeSelf());
      EXPECT_GT(log.Count(LogLevel::Error), 0u);
      // The error that names the prefab applies only to a stored, non-empty choice; the row with
      // neither choice nor default is checked just for some error.
      if (c.stored && !c.stored->empty()) {
        EXPECT_TRUE(log.Contains(LogLevel::Error,
                                 "[SPAWN] El prefab '" + *c.stored + "' no está en Resources: no se crea el jugador"));
      }
      continue;
    }
    ASSERT_NE(w.player(), nullptr);
    EXPECT_EQ(w.spawner->selectedPrefabName, c.made);
    EXPECT_NE(w.player()->GetComponent<Creature>(), nullptr) << "a copy of the store's template";
  }
}

TEST(PlayerSpawner, ConfiguresTheLocalPlayerStepByStepThenSwapsPanelsAndPlacesTheCamera) {
  LogCapture log(false);
  SpawnWorld w({.aquatic = 0});
  w.spawner->playerSize = 1.5f;
  w.spawner->randomSkin = false;
  w.Frames(1);  // start: the loading panel shows, the HUD hides
  EXPECT_TRUE(w.loading->activeSelf());
  EXPECT_FALSE(w.hud->activeSelf());
  EXPECT_TRUE(
      log.Contains("[SPAWN] Prefabs acuáticos: Megalodon, Leedsichthys, Mosasaurus, Plesiosaur, "
                   "Ichthyosaurus, Basilosaurus, Dunkleosteus"));
  // The first frame has already run, so counting starts at 1. The loop gives up after 40 frames,
  // or 2 s, and the assertion then reports the missing player.
  int frames = 1;
  while (!w.player() && frames < 40) w.Frames(1), ++frames;
  ASSERT_NE(w.player(), nullptr);
  // The tolerance accepts 8 to 12 frames, that is 0.40 to 0.60 s.
  EXPECT_NEAR(frames * 0.05f, 0.5f, 0.11f) << "half a second after the first frame";

  // The frame of the spawn ends with the configuration; the size follows a frame later.
  Creature* c = w.player()->GetComponent<Creature>();
  EXPECT_TRUE(c->isLocalPlayer);
  EXPECT_FALSE(c->useAI);
  EXPECT_TRUE(std::regex_match(w.player()->name(), std::regex("Player_[1-9][0-9]{3}")));
  // Still the creature's own size: the 1.5 set above must not appear until the next frame.
  EXPECT_EQ(c->size, 1);
  EXPECT_EQ(c->health, 100);
  EXPECT_EQ(c->food, 100);
  EXPECT_FALSE(w.spawner->isConfigured);
  w.Frames(1);
  EXPECT_EQ(c->size, 1.5f);
  Renderer* body = w.player()->GetComponentInChildren<Renderer>(true);
  EXPECT_FALSE(body->enabled());
  EXPECT_FALSE(w.player()->activeSelf());
  // Visible 0.2 s later, then ready.
  w.Frames(3);
  // Three frames are 0.15 s, short of the 0.2 s wait; the two after them bring it to 0.25 s, past
  // it.
  EXPECT_FALSE(w.spawner->isConfigured);
  EXPECT_FALSE(log.Contains("Jugador listo en la partida."));
  w.Frames(2);
  EXPECT_TRUE(w.spawner->isConfigured);
  EXPECT_TRUE(w.player()->activeSelf());
  EXPECT_TRUE(body->enabled());
  EXPECT_TRUE(log.Contains("Jugador listo en la partida."));
  EXPECT_FALSE(w.loading->activeSelf());
  EXPECT_TRUE(w.hud->activeSelf());
  const Vector3 at = w.player()->transform().position();
  // The offset is along the world axes: 5 up and 10 back along z, not turned by the player's 30
  // degrees. The next check is that the camera looks straight at the player.
  EXPECT_LT(Vector3::Distance(w.camera->transform().position(), at + Vector3(0, 5, -10)), 1e-4f);
  EXPECT_LT(Vector3::Distance(w.camera->transform().forward(), (at - w.camera->transform().position()).normalized()),
            1e-4f);
  // At the end of the game, where it stands.
  w.player()->transform().SetPosition({1, 2, 3});
  // Called directly, since the engine is not shut down while the log is being checked. The
  // position is written with two decimals.
  w.spawner->OnApplicationQuit();
  EXPECT_TRUE(log.Contains("[SPAWN] " + w.player()->name() + " termina la partida en (1.00, 2.00, 3.00)"));
}

TEST(PlayerSpawner, ASizeThatIsNotAboveZeroBecomesOne) {
  // Zero is the edge of the rule and -2 lies beyond it. The correction is written back to the
  // spawner's field as well as applied to the creature.
  for (float size : {0.0f, -2.0f}) {
    LogCapture log(false);
    SpawnWorld w({.aquatic = 0});
    w.spawner->playerSize = size;
    w.StartAndSettle();
    EXPECT_EQ(w.spawner->playerSize, 1.0f);
    EXPECT_EQ(w.player()->GetComponent<Creature>()->size, 1.0f);
    EXPECT_TRUE(log.ContainsSubstring(LogLevel::Warning, "playerSize"));
  }
}

TEST(PlayerSpawner, PlayerNamesAreFourDigitsFrom1000To9998) {
  // A fixed seed makes the run repeatable. There are 8999 possible numbers, so 60000 draws give
  // each about 6.7 chances, enough to expect both ends to turn up.
  Random random(99);
  // Both start outside the possible range, so the first name replaces them.
  int lowest = 10000, highest = 0;
  for (int i = 0; i < 60000; ++i) {
    const std::string name = PlayerSpawner::MakePlayerName(random);
    ASSERT_EQ(name.rfind("Player_", 0), 0u);
    // "Player_" is 7 characters long; the digits follow.
    const int n = std::stoi(name.substr(7));
    lowest = std::min(lowest, n);
    highest = std::max(highest, n);
  }
  EXPECT_EQ(lowest, 1000);
  EXPECT_EQ(highest, 9998);
}

TEST(PlayerSpawner, RespawnWaitsOnceReadsTheChoiceAgainAndASecondCallIsIgnored) {
  LogCapture log(false);
  SpawnWorld w({.aquatic = 0});
  w.StartAndSettle();
  // A Ref turns false once its object is destroyed, so the old dinosaur can be checked after it is
  // gone without touching freed memory.
  Ref<GameObject> first(w.player());
  ASSERT_TRUE(first);
  // Changed while the first player is alive: the respawn must read the preferences anew and not
  // reuse the earlier choice.
  w.prefs().SetString("SelectedPlayerPrefab", "Mosasaurus");
  w.prefs().SetInt("SelectedPlayerIsAquatic", 1);
  w.spawner->RespawnPlayer();
  w.Frames(1);
  EXPECT_FALSE(first);
  EXPECT_TRUE(w.spawner->isRespawning);
  EXPECT_TRUE(w.loading->activeSelf());
  EXPECT_FALSE(w.hud->activeSelf());
  // With the frame above that makes 7 frames, or 0.35 s of the 1 s delay, so the second call falls
  // within the wait.
  w.Frames(6);
  w.spawner->RespawnPlayer();  // during the wait: nothing
  w.Frames(30);
  EXPECT_FALSE(w.spawner->isRespawning);
  EXPECT_EQ(w.engine.FindGameObjectsWithTag("Creature").size(), 1u);
  EXPECT_EQ(w.spawner->selectedPrefabName, "Mosasaurus");
  EXPECT_EQ(w.Where(), "water");
  EXPECT_TRUE(w.spawner->isConfigured);
  // One respawn: a second sequence would have made another copy after its own wait.
  w.Frames(40);
  // Counts creation lines over the whole test: one from the start and one from the respawn. The
  // tag count alone would miss an extra copy that had already been replaced.
  size_t made = 0;
  for (const LogLine& l : log.lines()) made += l.text.find("creado en un spawn point") != std::string::npos ? 1 : 0;
  EXPECT_EQ(made, 2u);
  EXPECT_TRUE(log.Contains("[SPAWN] Ya hay un respawn en curso"));
}

TEST(PlayerSpawner, DestroyOrRespawnDuringTheConfigurationEndsItQuietly) {
  for (bool respawn : {false, true}) {
    SCOPED_TRACE(respawn ? "respawn" : "destroy");
    LogCapture log(false);
    SpawnWorld w({.aquatic = 0});
    w.Frames(1);
    while (!w.player()) w.Frames(1);
    w.Frames(1);  // configured, not yet sized and shown
    if (respawn)
      w.spawner->RespawnPlayer();
    else
      w.spawner->DestroyCurrentPlayerInstance();
    // Half a second is longer than the 0.2 s before a dinosaur is shown but shorter than the 1 s
    // respawn delay. An interrupted configuration that carried on would show here, while the new
    // player is not due yet.
    w.Frames(10);
    EXPECT_FALSE(w.spawner->isConfigured);
    EXPECT_FALSE(w.hud->activeSelf());
    EXPECT_TRUE(w.loading->activeSelf());
    EXPECT_FALSE(log.Contains("Jugador listo en la partida."));
    EXPECT_TRUE(log.ContainsSubstring("[CLEANUP]"));
    if (!respawn) continue;
    w.Frames(30);
    EXPECT_TRUE(w.spawner->isConfigured);
    EXPECT_TRUE(w.hud->activeSelf());
    size_t ready = 0;
    for (const LogLine& l : log.lines()) ready += l.text == "Jugador listo en la partida." ? 1 : 0;
    // Only the second dinosaur may report ready; a 2 would mean that the first configuration also
    // ran to its end.
    EXPECT_EQ(ready, 1u);
  }
}

// The object is made and kept, but without a Creature there is nothing to configure, so the player
// sees the loading panel and not a half-ready game.
TEST(PlayerSpawner, ATemplateWithoutACreatureStaysUnconfiguredBehindThePanel) {
  LogCapture log(false);
  SpawnWorld w({.prefab = "Rock", .aquatic = 0});
  w.StartAndSettle();
  ASSERT_NE(w.player(), nullptr);
  EXPECT_FALSE(w.spawner->isConfigured);
  EXPECT_TRUE(w.loading->activeSelf());
  EXPECT_FALSE(w.hud->activeSelf());
  EXPECT_TRUE(log.ContainsSubstring(LogLevel::Error, "Creature"));
}

TEST(PlayerSpawner, StartWarnsAboutPlayerSettingsThatDoNotSuitAPlayer) {
  LogCapture log(false);
  SpawnWorld w({.land = true, .water = false, .aquatic = 0});
  w.spawner->enableAI = true;
  w.spawner->randomSettings = true;
  w.spawner->aquaticPrefabNames.clear();
  w.spawner->spawnOnStart = false;
  // 1.5 s, well past the half-second delay after which a spawn at start would have happened.
  w.Frames(30);
  EXPECT_EQ(w.player(), nullptr) << "no spawn without spawnOnStart";
  // An exact count, so an added or lost warning at start fails the test too.
  EXPECT_EQ(log.Count(LogLevel::Warning), 4u);  // AI, random settings, no names, no water points
  EXPECT_TRUE(log.Contains("[SPAWN] Spawn points terrestres: 2, acuáticos: 0"));
  w.spawner->SpawnPlayer();
  w.Frames(10);
  // The start only warns about enableAI; the setting still reaches the creature.
  EXPECT_TRUE(w.player()->GetComponent<Creature>()->useAI);
}

TEST(PlayerSpawner, DeveloperAidsListTheSetUpAndTheDecision) {
  LogCapture log(false);
  // With no prefab chosen the detection has no name to test, so it warns. With the flag missing,
  // the later Mosasaurus answer has to come from the name.
  SpawnWorld w({.prefab = "", .aquatic = std::nullopt});
  w.spawner->spawnOnStart = false;
  w.Frames(1);
  w.spawner->TestAquaticDetection();
  EXPECT_TRUE(log.ContainsSubstring(LogLevel::Warning, "[TEST]"));
  w.prefs().SetString("SelectedPlayerPrefab", "Mosasaurus");
  InputQueue& keys = w.engine.GetModule<InputModule>()->queue();
  keys.QueueKey(KeyCode::F5, true);
  keys.QueueKey(KeyCode::F3, true);
  // The step takes the queued presses into the input state; HandleDeveloperKeys is then called by
  // hand while they count as pressed in this frame.
  w.Frames(1);
  w.spawner->HandleDeveloperKeys();
  EXPECT_TRUE(log.Contains("[TEST] Mosasaurus sería acuático"));
  EXPECT_TRUE(log.ContainsSubstring("[SETUP]   1: Water1 en"));
  w.spawner->SpawnPlayer();
  w.Frames(10);
  // Two objects now carry the creature tag but the player is switched off, and the reported count
  // of active ones is 1.
  w.player()->SetActive(false);
  w.engine.CreateGameObject("Other").SetTag("Creature");
  w.spawner->ForceRefreshAllPlayers();
  EXPECT_TRUE(log.Contains("[REFRESH] Criaturas activas: 1"));
}

}  // namespace
}  // namespace vel::test
