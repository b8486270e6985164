// The AI spawners on small worlds: the on-demand spawner's local and networked creation and
// the guards on the creature's remote configuration; the respawn bookkeeping of the zone, group
// and local spawners.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "creature/creature.h"
#include "creature/creature_registry.h"
#include "fixtures/room_devices.h"
#include "platform/core/game_object.h"
#include "platform/core/resources.h"
#include "platform/core/transform.h"
#include "platform/multiplayer/network_view.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/physics_world.h"
#include "rooms/bot_spawner_system.h"
#include "rooms/creature_ai_spawner.h"
#include "rooms/local_creature_spawner.h"
#include "rooms/simple_creature_spawner.h"

namespace vel::test {
namespace {

// Creature templates without a body: "Net/Beast" carries a network view, "Local/Beast" not,
// "Local/Rock" has no creature at all.
void SetUpDevice(Engine& engine) {
  RegisterCreature(engine);
  RegisterPhysics(engine);
  // The source answers by path. An unknown path gives nullopt, meaning this source has no such
  // template. "Local/Rock" also ends with no components, so it is let through by name and becomes
  // a valid object without a creature.
  engine.resources().AddTemplateSource([](std::string_view path) -> std::optional<nlohmann::json> {
    nlohmann::json components = nlohmann::json::array();
    if (path == "Net/Beast" || path == "Local/Beast") components.push_back({{"type", "Creature"}});
    if (path == "Net/Beast") components.push_back({{"type", "NetworkView"}});
    if (components.empty() && path != "Local/Rock") return std::nullopt;
    const std::string name = path == "Local/Rock" ? "Rock" : "Beast";
    return nlohmann::json{{"object", {{"name", name}, {"components", components}}}};
  });
}

// Resolves the asset at once, so a wrong path fails here with its name and not later as a spawner
// that makes nothing.
Asset<GameObject> Template(Engine& engine, std::string path) {
  Asset<GameObject> a;
  a.path = std::move(path);
  EXPECT_TRUE(a.Resolve(engine.resources())) << a.path;
  return a;
}

// Random size is off and the base size fixed, so a spawned creature must measure exactly 0.7 and
// tests can compare it.
SimpleCreatureSpawner& OnDemand(Engine& engine, const std::string& path) {
  auto& s = engine.CreateGameObject("Spawner").AddComponent<SimpleCreatureSpawner>();
  s.creaturePrefabs = {Template(engine, path)};
  s.spawnWithAI = true;
  s.randomSize = false;
  s.baseSize = 0.7f;
  return s;
}

// Returns a separate list of pointers, so callers may destroy creatures while they walk through
// it.
std::vector<Creature*> Beasts(Engine& engine) {
  std::vector<Creature*> out;
  for (Creature* c : engine.FindObjectsOfType<Creature>(true)) out.push_back(c);
  return out;
}

bool StartsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

// The variation is turned into tenths, and a half goes to the even neighbour: 0.25 is 2.5 tenths
// and gives 2, while 0.35 is 3.5 and gives 4. Rounding halves upward would give 3 for the first.
TEST(SimpleCreatureSpawner, SizeSpreadRoundsHalvesToEven) {
  Engine engine;
  auto& s = engine.CreateGameObject("S").AddComponent<SimpleCreatureSpawner>();
  for (auto [variation, tenths] : std::vector<std::pair<float, int>>{{0.2f, 2}, {0.25f, 2}, {0.35f, 4}, {0, 0}}) {
    s.sizeVariation = variation;
    EXPECT_EQ(s.SizeSpreadTenths(), tenths) << variation;
  }
}

// Ana spawns and both devices must end with one creature, with the same size and AI setting. The 1
// in the name is Ana's actor number, as she entered the room first.
TEST(SimpleCreatureSpawner, NetworkedCreationReachesEveryMemberConfigured) {
  RoomDevices room(SetUpDevice);
  RoomDevices::Device& ana = room.InRoom("Ana");
  RoomDevices::Device& ben = room.InRoom("Ben");
  SimpleCreatureSpawner& spawner = OnDemand(*ana.engine, "Net/Beast");
  // Lets the new spawner and the room settle for a frame before it is used.
  room.Pump();
  GameObject* made = spawner.SpawnRandomCreature();
  ASSERT_NE(made, nullptr);
  room.Pump(4);
  for (Engine* e : {ana.engine.get(), ben.engine.get()}) {
    const std::vector<Creature*> beasts = Beasts(*e);
    ASSERT_EQ(beasts.size(), 1u);
    EXPECT_TRUE(StartsWith(beasts[0]->gameObject().name(), "Beast_1_")) << beasts[0]->gameObject().name();
    EXPECT_TRUE(beasts[0]->useAI);
    EXPECT_FLOAT_EQ(beasts[0]->size, 0.7f);
  }
  // The owner takes its creature away from every member.
  spawner.DestroyAllSpawnedCreatures();
  room.Pump(4);
  EXPECT_TRUE(Beasts(*ana.engine).empty());
  EXPECT_TRUE(Beasts(*ben.engine).empty());
}

// The choice between networked and local creation rests on being in a room, not on being
// connected. The template carries a network view here too, so the template is not what decides.
TEST(SimpleCreatureSpawner, ConnectedButNotInARoomCreatesLocally) {
  RoomDevices room(SetUpDevice);
  RoomDevices::Device& ana = room.Connected("Ana");
  ASSERT_TRUE(ana.client().isConnected());
  SimpleCreatureSpawner& spawner = OnDemand(*ana.engine, "Net/Beast");
  room.Pump();
  GameObject* made = spawner.SpawnRandomCreature();
  ASSERT_NE(made, nullptr);
  const std::string name = made->name();
  EXPECT_TRUE(StartsWith(name, "Beast_")) << name;
  // Ten characters leave room for the prefix and four more. A networked name, with its extra
  // number and underscore, would be longer.
  EXPECT_EQ(name.size(), std::string("Beast_1234").size()) << name;  // no actor number
  EXPECT_FLOAT_EQ(made->GetComponent<Creature>()->size, 0.7f);
}

// Goes through the refusals one by one: an empty list, an index past the two entries, a template
// without a creature, and a name in the wrong case. The last call uses the exact name and
// succeeds, which shows the list itself was usable.
TEST(SimpleCreatureSpawner, RefusalsCreateNothing) {
  RoomDevices room(SetUpDevice);
  Engine& e = *room.Connected("Ana").engine;
  auto& s = e.CreateGameObject("S").AddComponent<SimpleCreatureSpawner>();
  EXPECT_EQ(s.SpawnRandomCreature(), nullptr);
  s.creaturePrefabs = {Template(e, "Local/Rock"), Template(e, "Local/Beast")};
  EXPECT_EQ(s.SpawnCreature(5), nullptr);
  EXPECT_EQ(s.SpawnCreature(0), nullptr);  // no creature on it
  EXPECT_EQ(s.SpawnCreatureByName("beast"), nullptr);
  EXPECT_TRUE(Beasts(e).empty());
  EXPECT_NE(s.SpawnCreatureByName("Beast"), nullptr);
}

// Two conditions guard the remote calls: the sender must own the creature, and the values must be
// in range. Both copies are checked, because a call to every member also runs on the sender's own
// device.
TEST(CreatureRemoteConfiguration, OnlyTheOwnerWithSaneValuesIsHeard) {
  RoomDevices room(SetUpDevice);
  RoomDevices::Device& ana = room.InRoom("Ana");
  RoomDevices::Device& ben = room.InRoom("Ben");
  SimpleCreatureSpawner& spawner = OnDemand(*ana.engine, "Net/Beast");
  room.Pump();
  ASSERT_NE(spawner.SpawnRandomCreature(), nullptr);
  room.Pump(4);
  // Using at(0) throws when the creature has not arrived, which fails the test at this point.
  Creature* onBen = Beasts(*ben.engine).at(0);
  Creature* onAna = Beasts(*ana.engine).at(0);
  const std::string name = onAna->gameObject().name();
  // Ben does not own the creature: his calls change nobody's copy.
  NetworkView* bensView = onBen->GetComponent<NetworkView>();
  bensView->RPC("SetScale", RpcTarget::All, 3.0f);
  bensView->RPC("ConfigureNewCreature", RpcTarget::All, false, false, false, false, 0, std::string("Stolen"));
  room.Pump(4);
  EXPECT_FLOAT_EQ(onAna->size, 0.7f);
  EXPECT_FLOAT_EQ(onBen->size, 0.7f);
  EXPECT_EQ(onAna->gameObject().name(), name);
  // The owner's calls with values out of range are refused too; sane ones are taken.
  NetworkView* anasView = onAna->GetComponent<NetworkView>();
  // Too large, negative and not a number. NaN needs its own case because every ordered comparison
  // with it is false, so a check written as "below the minimum or above the maximum" would let it
  // pass.
  for (float bad : {1e6f, -1.0f, std::nanf("")}) anasView->RPC("SetScale", RpcTarget::All, bad);
  // The name contains markup, and the call is refused as a whole: the old name stays.
  anasView->RPC("ConfigureNewCreature", RpcTarget::All, true, false, false, false, 0, std::string("<b>Big</b>"));
  room.Pump(4);
  EXPECT_FLOAT_EQ(onBen->size, 0.7f);
  EXPECT_EQ(onBen->gameObject().name(), name);
  // The same view and method with a value in range. It shows that the calls before were refused
  // for their values and not because the route was broken.
  anasView->RPC("SetScale", RpcTarget::All, 1.2f);
  room.Pump(4);
  EXPECT_FLOAT_EQ(onBen->size, 1.2f);
  EXPECT_FLOAT_EQ(onAna->size, 1.2f);
}

// ---- The world spawners on flat ground ----

struct Flat {
  Engine engine;
  Flat() {
    SetUpDevice(engine);
    GameObject& ground = engine.CreateGameObject("Ground");
    ground.AddComponent<BoxCollider>().size = {400, 1, 400};
    // The box is 1 thick and centred on -0.5, so its top lies at height 0 and creatures placed on
    // it should have y near 0.
    ground.transform().SetPosition({0, -0.5f, 0});
  }
  // Steps of 0.1 s, so 20 s is about 200 frames. The float sum may add one frame at the end, and
  // the tests leave margins wider than that.
  void Run(float seconds) {
    for (float t = 0; t < seconds; t += 0.1f) engine.Step(0.1f);
  }
  int Alive() {
    int n = 0;
    for (Creature* c : Beasts(engine)) n += c->isDead ? 0 : 1;
    return n;
  }
  // Sets the health and the flag directly on the first living creature. The object stays in the
  // world, so removing it is left to the spawner under test.
  void KillOne() {
    for (Creature* c : Beasts(engine))
      if (!c->isDead) {
        c->health = 0;
        c->isDead = true;
        return;
      }
  }
};

// One zone of three bots with a respawn time of one minute. The counts are read from
// bots.spawnZones[0], because the zone was copied into the list and the local one no longer
// changes.
TEST(BotSpawnerSystem, EachMissingBotGetsOneRespawnAndDestroyAllCancelsThem) {
  Flat w;
  auto& centre = w.engine.CreateGameObject("Centre");
  centre.transform().SetPosition({20, 0, 20});
  auto& bots = w.engine.CreateGameObject("Bots").AddComponent<BotSpawnerSystem>();
  SpawnZone zone;
  zone.prefab = Template(w.engine, "Local/Beast");
  zone.spawnCenter = &centre.transform();
  zone.maxBots = 3;
  zone.respawnTimeMinutes = 1;
  zone.onlySpawnNearPlayers = false;
  bots.spawnZones = {zone};
  w.Run(20);
  ASSERT_EQ(w.Alive(), 3);
  // Two bots gone: over a whole minute of passes, two respawns wait, not two per pass.
  int gone = 0;
  for (Creature* c : Beasts(w.engine))
    if (gone < 2) {
      w.engine.Destroy(&c->gameObject());
      ++gone;
    }
  // Still short of the minute, so both respawns must be waiting. The 15 s that follow bring the
  // total to 65 s, past the minute, and the zone must be full again with no timer left.
  w.Run(50);
  EXPECT_EQ(bots.spawnZones[0].respawnTimers.size(), 2u);
  w.Run(15);
  EXPECT_EQ(w.Alive(), 3);
  EXPECT_TRUE(bots.spawnZones[0].respawnTimers.empty());
  // A respawn waiting when DestroyAllBots runs is cancelled with the bots. (No player: the later
  // passes schedule nothing new.)
  w.engine.Destroy(&Beasts(w.engine).at(0)->gameObject());
  // Long enough for a pass to notice the missing bot, and far too short for its respawn to fall
  // due.
  w.Run(3);
  ASSERT_EQ(bots.spawnZones[0].respawnTimers.size(), 1u);
  bots.spawnZones[0].onlySpawnNearPlayers = true;
  bots.DestroyAllBots();
  // Twice the respawn time, so a timer that survived the cancellation would have produced a bot by
  // now.
  w.Run(120);
  EXPECT_EQ(w.Alive(), 0);
  EXPECT_TRUE(bots.spawnZones[0].respawnTimers.empty());
}

// The rock group must leave the list within the first second, while the beast group beside it goes
// on. With a respawn time of 5 s, a group that stayed would have had about twelve chances in the
// next minute, and the object count would show its rocks.
TEST(CreatureAISpawner, AGroupWhoseTemplateHasNoCreatureIsDropped) {
  Flat w;
  auto& s = w.engine.CreateGameObject("Groups").AddComponent<CreatureAISpawner>();
  SpawnConfig rocks, beasts;
  rocks.creaturePrefab = Template(w.engine, "Local/Rock");
  rocks.respawnTime = 5;
  beasts.creaturePrefab = Template(w.engine, "Local/Beast");
  beasts.spawnCount = 2;
  beasts.initialSpawnInterval = 0.5f;
  s.spawnConfigs = {rocks, beasts};
  w.Run(1);
  ASSERT_EQ(s.spawnConfigs.size(), 1u);
  w.Run(60);
  EXPECT_EQ(w.engine.AllGameObjects().size(), 1u + 1 + 2);  // ground, spawner, two beasts
  EXPECT_EQ(w.Alive(), 2);
}

// Three entries, of which one can be used: the first has no template and the rock has no creature.
// Neither may stop the beast after them from being spawned.
TEST(LocalCreatureSpawner, FlatEmptyGroundIsTakenAndUnregisteredTypesAreSkipped) {
  Flat w;
  GameObject& home = w.engine.CreateGameObject("Home");
  home.transform().SetPosition({50, 0, 50});
  auto& s = home.AddComponent<LocalCreatureSpawner>();
  CreatureSpawnConfig rock, beast;
  rock.creaturePrefab = Template(w.engine, "Local/Rock");
  rock.maxCount = 2;
  beast.creaturePrefab = Template(w.engine, "Local/Beast");
  beast.maxCount = 1;
  s.creatureConfigs = {CreatureSpawnConfig{}, rock, beast};
  s.respawnDelay = 10;
  w.Run(1);
  ASSERT_EQ(w.Alive(), 1);
  // On open ground the first try stands: the creature is not left on the spawner's own point.
  const Vector3 at = Beasts(w.engine)[0]->transform().position();
  EXPECT_NEAR(at.y, 0, 1e-3f);
  // The spawner stands at height 0 as well, so this distance is an offset along the ground.
  EXPECT_GT(Vector3::Distance(at, home.transform().position()), 1e-3f);
  // The dead one is removed within 2 s and replaced once, after the delay.
  w.KillOne();
  w.Run(2.1f);
  EXPECT_TRUE(Beasts(w.engine).empty());
  // The waiting count is kept per template, and the copied config still refers to the same
  // template object, so the local one can be used to ask.
  EXPECT_EQ(s.PendingCount(beast.creaturePrefab.get()), 1);
  // The delay runs from the removal, which has already happened, so 10 s more must bring exactly
  // one replacement.
  w.Run(10);
  EXPECT_EQ(w.Alive(), 1);
  EXPECT_EQ(w.engine.AllGameObjects().size(), 1u + 1 + 1);  // no rock was made
}

}  // namespace
}  // namespace vel::test
