// The game scene's AI population over ten simulated minutes on the manual clock: every group,
// zone and type holds its target, killed creatures are replaced, and neither the object count
// nor the resident memory keeps growing.
#include <gtest/gtest.h>

#include <unistd.h>
#include <fstream>
#include <map>
#include <set>

#include "creature/creature.h"
#include "creature/creature_registry.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/storage/player_prefs.h"
#include "rooms/bot_spawner_system.h"
#include "rooms/creature_ai_spawner.h"
#include "rooms/local_creature_spawner.h"
#include "screens_world.h"

namespace vel::test {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// The address sanitizer keeps freed blocks in quarantine (up to 256 MB), so resident memory
// climbs there whatever the game does; the counts are still checked.
// It also runs the game some twenty times slower, so the run there is six minutes, still long
// enough for every spawner to replace its losses.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kUnderAddressSanitizer = true;
constexpr int kMinutes = 6;
#else
constexpr bool kUnderAddressSanitizer = false;
constexpr int kMinutes = 10;
#endif

// What GameScene is meant to hold: live AI creatures per name stem.
const std::map<std::string, int> kTargets = {{"TricLP_AI_", 2},    {"ParaLP_AI_", 2},     {"RapLP_Local_", 2},
                                             {"DiloLP_Local_", 1}, {"IchthyLP_Lago_", 2}, {"PteraLP_Cielo_", 2}};

size_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  size_t pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

struct Census {
  std::map<std::string, int> alive;  // by name stem
  std::set<std::string> names;       // every live AI creature
  int players = 0;
  int bodies = 0;              // dead AI creatures not yet removed
  size_t creatureObjects = 0;  // objects making up the AI creatures, live or dead
};

int Alive(const Census& c, const std::string& stem) { return c.alive.count(stem) ? c.alive.at(stem) : 0; }

Census Count(Engine& engine) {
  Census census;
  for (const Ref<Creature>& c : CreatureRegistry::Of(engine).entries()) {
    if (!c) continue;
    if (c->isLocalPlayer && !c->isDead) ++census.players;
    if (!c->useAI) continue;
    census.creatureObjects += c->gameObject().GetComponentsInChildren<Transform>(true).size();
    if (c->isDead) {
      ++census.bodies;
      continue;
    }
    const std::string& name = c->gameObject().name();
    census.names.insert(name);
    for (const auto& [stem, target] : kTargets)
      if (name.rfind(stem, 0) == 0) ++census.alive[stem];
  }
  return census;
}

// One live creature of each stem, killed.
std::set<std::string> KillOneOfEach(Engine& engine) {
  std::set<std::string> killed;
  std::set<std::string> stems;
  for (const Ref<Creature>& c : CreatureRegistry::Of(engine).entries()) {
    if (!c || c->isDead || !c->useAI) continue;
    for (const auto& [stem, target] : kTargets) {
      if (c->gameObject().name().rfind(stem, 0) != 0 || stems.count(stem)) continue;
      stems.insert(stem);
      killed.insert(c->gameObject().name());
      c->health = 0;
    }
  }
  return killed;
}

TEST(WorldPopulation, GameSceneHoldsItsPopulationForTenMinutes) {
  GameDevice device;
  device.prefs().SetString("SelectedPlayerPrefab", "CarnLP");
  device.prefs().SetInt("SelectedPlayerIsAquatic", 0);
  Engine& engine = *device.engine;
  ASSERT_TRUE(engine.sceneManager().LoadSceneNow("GameScene"));
  ASSERT_NE(engine.FindObjectOfType<CreatureAISpawner>(), nullptr);
  ASSERT_NE(engine.FindObjectOfType<BotSpawnerSystem>(), nullptr);
  ASSERT_NE(engine.FindObjectOfType<LocalCreatureSpawner>(), nullptr);

  // The player stays in the valley throughout (the zones fill only near a player), so the
  // carnivores may not eat it.
  auto runSeconds = [&](int seconds) {
    for (int i = 0; i < 60 * seconds; ++i) {
      engine.Step(kFrame);
      CreatureRegistry::Of(engine).ForEachOther(nullptr, [](Creature& c) {
        if (c.isLocalPlayer) c.health = 100;
        return true;
      });
    }
  };
  int totalTarget = 0;
  for (const auto& [stem, target] : kTargets) totalTarget += target;

  // The population is counted every second: never above a target, and each stem seen full.
  std::map<std::string, int> most;
  auto check = [&](const Census& c, double at) {
    for (const auto& [stem, target] : kTargets) {
      EXPECT_LE(Alive(c, stem), target) << stem << " at " << at << " s";
      most[stem] = std::max(most[stem], Alive(c, stem));
    }
  };
  for (int s = 0; s < 60; ++s) {
    runSeconds(1);
    check(Count(engine), engine.time().time);
  }
  const Census first = Count(engine);
  EXPECT_EQ(first.players, 1);
  for (const auto& [stem, target] : kTargets) EXPECT_EQ(most[stem], target) << stem << " never full in minute 1";
  // Everything but the AI creatures (scene, player, panels) stays exactly as it is now.
  const size_t otherObjects = engine.AllGameObjects().size() - first.creatureObjects;
  const size_t memoryAtOne = ResidentBytes();

  const std::set<std::string> killed = KillOneOfEach(engine);
  most.clear();
  std::set<std::string> replaced;  // stems with a creature that was not there at minute 1
  for (int minute = 2; minute <= kMinutes; ++minute) {
    for (int s = 0; s < 60; ++s) {
      runSeconds(1);
      const Census now = Count(engine);
      check(now, engine.time().time);
      for (const std::string& name : now.names)
        for (const auto& [stem, target] : kTargets)
          if (name.rfind(stem, 0) == 0 && !first.names.count(name)) replaced.insert(stem);
      for (const std::string& name : killed) EXPECT_FALSE(now.names.count(name)) << name << " came back to life";
    }
    const Census now = Count(engine);
    const size_t objects = engine.AllGameObjects().size();
    const size_t memory = ResidentBytes();
    std::printf("minute %d: objects %zu (%zu of AI creatures, %d dead), resident %zu KiB, routines %zu:", minute,
                objects, now.creatureObjects, now.bodies, memory / 1024, engine.routines().running());
    for (const auto& [stem, n] : now.alive) std::printf(" %s%d", stem.c_str(), n);
    std::printf("\n");
    EXPECT_EQ(now.players, 1);
    EXPECT_EQ(objects - now.creatureObjects, otherObjects) << "minute " << minute;
    // Bodies wait for removal a few minutes at most; live ones never exceed their targets.
    EXPECT_LE(static_cast<int>(CreatureRegistry::Of(engine).count()) - 1, 2 * totalTarget) << "minute " << minute;
    EXPECT_LE(engine.routines().running(), static_cast<size_t>(totalTarget)) << "minute " << minute;
    if (!kUnderAddressSanitizer) {
      EXPECT_LT(memory, memoryAtOne + 16u * 1024 * 1024) << "minute " << minute;
    }
  }
  for (const auto& [stem, target] : kTargets) {
    EXPECT_TRUE(replaced.count(stem)) << stem << " never replaced";
    EXPECT_EQ(most[stem], target) << stem << " never back at its target";
  }
}

}  // namespace
}  // namespace vel::test
