/*
 * Keeps each spawn zone filled with computer-controlled creatures. Start clears the bookkeeping
 * and launches a routine that fills the zones one after another, with pauses between bots. Once a
 * zone's first fill is over, Update takes care of it: at intervals it drops bots that are gone,
 * counts the shortage and starts one delayed respawn for each missing bot. Both paths end in
 * SpawnBotInZone, which finds a place, makes the bot and raises the counts. The zone's own limit
 * and the global limit are tested by the callers, so a new caller has to test them too.
 */
#include "rooms/bot_spawner_system.h"

#include <algorithm>

#include "creature/creature.h"
#include "creature/creature_registry.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/log/log.h"
#include "platform/math/random.h"
#include "platform/physics/layer_mask.h"
#include "rooms/spawn_placement.h"

namespace vel {

namespace {
// Bounds the search, so a zone too full for another bot gives up instead of looping on.
constexpr int kPositionTries = 20;
constexpr float kMinimumSpacing = 10;
}  // namespace

void SpawnZone::Visit(FieldVisitor& v) {
  v("prefab", prefab);
  v("zoneName", zoneName);
  v("maxBots", maxBots);
  v("spawnCenter", spawnCenter);
  v("spawnRadius", spawnRadius);
  v("minHeight", minHeight);
  v("maxHeight", maxHeight);
  v("respawnTimeMinutes", respawnTimeMinutes);
  v("initialDelaySeconds", initialDelaySeconds);
  v("spawnIntervalSeconds", spawnIntervalSeconds);
  v("onlySpawnNearPlayers", onlySpawnNearPlayers);
  v("playerDetectionRange", playerDetectionRange);
  v("randomSkin", randomSkin);
  v("randomSize", randomSize);
  v("randomStats", randomStats);
  v("sizeRange", sizeRange);
  v("spawnedBots", spawnedBots);
  v("initialSpawnComplete", initialSpawnComplete);
}

void BotSpawnerSystem::Visit(FieldVisitor& v) {
  v("spawnZones", spawnZones);
  v("enableDebugLogs", enableDebugLogs);
  v("systemUpdateInterval", systemUpdateInterval);
  v("globalMaxBots", globalMaxBots);
  v("lastSystemUpdate", lastSystemUpdate);
  v("totalBotsSpawned", totalBotsSpawned);
}

void BotSpawnerSystem::Info(std::string_view message) const {
  if (enableDebugLogs) Debug::Log(message);
}

void BotSpawnerSystem::Start() {
  InitializeSpawner();
  // Started after the reset, because the routine compares totalBotsSpawned with the global limit
  // and adds to the zone lists.
  StartRoutine(InitialSpawnSequence());
  Info("[BotSpawner] Sistema iniciado.");
}

void BotSpawnerSystem::InitializeSpawner() {
  for (SpawnZone& zone : spawnZones) {
    zone.spawnedBots.clear();
    zone.respawnTimers.clear();
    zone.initialSpawnComplete = false;
    // Counts are kept under the zone's name, so zones need different names to have separate
    // counts.
    botsPerZone[zone.zoneName] = 0;
  }
  totalBotsSpawned = 0;
  Info(Format("[BotSpawner] Sistema inicializado con {0} zonas de spawn", spawnZones.size()));
}

Routine BotSpawnerSystem::InitialSpawnSequence() {
  Info("[BotSpawner] Iniciando secuencia de spawn inicial...");
  for (size_t i = 0; i < spawnZones.size(); ++i) {
    {
      const SpawnZone& zone = spawnZones[i];
      // A template without a creature would hold its slots for ever, unconfigured and undying.
      const bool usable = zone.prefab && zone.spawnCenter && zone.prefab->GetComponent<Creature>();
      if (!usable) {
        Debug::LogWarning("[BotSpawner] Zona '" + zone.zoneName + "' tiene configuración incompleta. Saltando...");
        // A skipped zone keeps initialSpawnComplete false, and so the maintenance pass leaves it
        // alone as well.
        continue;
      }
    }
    // Zones run in sequence, so this delay starts when the zone before is done. With 3 bots at 2
    // seconds each in the first zone, the second zone's delay begins 6 seconds after the first
    // bot.
    co_await WaitForSeconds(spawnZones[i].initialDelaySeconds);
    for (int n = 0; n < spawnZones[i].maxBots; ++n) {
      // The zone is fetched again by index after each wait, since a reference held while the
      // routine is suspended could go stale if the list changed.
      SpawnZone& zone = spawnZones[i];
      if (totalBotsSpawned >= globalMaxBots) {
        Debug::LogWarning("[BotSpawner] Límite global de bots alcanzado ({0})", globalMaxBots);
        break;
      }
      if (zone.onlySpawnNearPlayers && !ArePlayersNearby(zone)) {
        Info("[BotSpawner] No hay jugadores cerca de '" + zone.zoneName + "'. Saltando spawn...");
        break;
      }
      SpawnBotInZone(zone);
      co_await WaitForSeconds(zone.spawnIntervalSeconds);
    }
    SpawnZone& zone = spawnZones[i];
    // Also reached when the loop stopped early, for the global limit or for want of a player
    // nearby. Such a zone counts as complete with few or no bots, and maintenance fills it later.
    zone.initialSpawnComplete = true;
    Info(Format("[BotSpawner] Spawn inicial completado en zona '{0}': {1} bots", zone.zoneName,
                zone.spawnedBots.size()));
  }
  Info(Format("[BotSpawner] ¡Spawn inicial completado! Total de bots: {0}", totalBotsSpawned));
}

// Measures from the zone's centre to the first creature marked as the local player; the walk goes
// on until one is found. No centre, no registry or no such player counts as not near.
bool BotSpawnerSystem::ArePlayersNearby(const SpawnZone& zone) const {
  if (!zone.spawnCenter) return false;
  const CreatureRegistry* registry = CreatureRegistry::Find(engine());
  if (!registry) return false;
  const Creature* player = nullptr;
  registry->ForEachOther(nullptr, [&](const Creature& c) {
    if (c.isLocalPlayer) player = &c;
    return player == nullptr;
  });
  if (!player) return false;
  return Vector3::Distance(zone.spawnCenter->position(), player->transform().position()) <= zone.playerDetectionRange;
}

std::optional<Vector3> BotSpawnerSystem::GetRandomSpawnPosition(const SpawnZone& zone) {
  Random& random = engine().random();
  const Vector3 centre = zone.spawnCenter->position();
  for (int attempt = 0; attempt < kPositionTries; ++attempt) {
    Vector3 p = RandomPointInCircle(random, centre, zone.spawnRadius);
    // A proper height range is taken relative to the centre: a centre at 50 with a range of 5 to
    // 15 gives heights from 55 to 65. With equal or reversed limits the bot goes 1 above the
    // ground instead, or at the centre's height if no ground is found.
    if (zone.minHeight < zone.maxHeight) {
      p.y = centre.y + random.Range(zone.minHeight, zone.maxHeight);
    } else {
      const std::optional<float> ground =
          GroundHeightBelow(engine(), p.x, p.z, centre.y + 100, 200, LayerMask::DefaultRaycastLayers);
      p.y = ground ? *ground + 1 : centre.y;
    }
    // Compares with this zone's own bots only, skipping references whose bot is gone. A bot 6
    // units away rejects the point, and a new one is drawn.
    const bool crowded = std::any_of(zone.spawnedBots.begin(), zone.spawnedBots.end(), [&](const Ref<GameObject>& b) {
      return b && Vector3::Distance(b->transform().position(), p) < kMinimumSpacing;
    });
    if (!crowded) return p;
  }
  return std::nullopt;
}

void BotSpawnerSystem::SpawnBotInZone(SpawnZone& zone) {
  if (!zone.prefab || !zone.spawnCenter) return;
  const std::optional<Vector3> position = GetRandomSpawnPosition(zone);
  // Nothing has been counted yet, so the zone simply stays short and a later maintenance pass
  // tries again.
  if (!position) {
    Debug::LogWarning("[BotSpawner] No se pudo encontrar posición válida en '" + zone.zoneName + "'");
    return;
  }
  GameObject& bot = engine().Instantiate(*zone.prefab.get(), *position, Quaternion::identity);
  ConfigureBot(bot, zone);
  zone.spawnedBots.emplace_back(&bot);
  ++botsPerZone[zone.zoneName];
  ++totalBotsSpawned;
  Info(Format("[BotSpawner] Bot '{0}' spawneado en '{1}' en posición {2}", zone.prefab->name(), zone.zoneName,
              *position));
}

void BotSpawnerSystem::ConfigureBot(GameObject& bot, const SpawnZone& zone) {
  // Drops any scale set on the template, so configuration starts from the same size for each bot.
  bot.transform().SetLocalScale(Vector3::one);
  Creature* creature = bot.GetComponent<Creature>();
  if (!creature) {
    Debug::LogError("[BotSpawner] El prefab '" + zone.prefab->name() + "' no tiene componente Creature!");
    return;
  }
  const std::string name = NumberedName(engine().random(), zone.prefab->name() + "_" + zone.zoneName, "_");
  creature->ConfigureNewCreature(true, zone.randomSkin, zone.randomSize, zone.randomStats, zone.sizeRange, name);
  Info("[BotSpawner] Bot configurado como AI: " + name);
}

// ---- Maintenance ----

void BotSpawnerSystem::Update() {
  const float now = static_cast<float>(engine().time().time);
  if (now - lastSystemUpdate < systemUpdateInterval) return;
  // Set to the current time and not moved on by one interval, so a long frame leads to one pass
  // and not to several in a row.
  lastSystemUpdate = now;
  UpdateSpawnerSystem();
}

void BotSpawnerSystem::UpdateSpawnerSystem() {
  for (size_t i = 0; i < spawnZones.size(); ++i) {
    SpawnZone& zone = spawnZones[i];
    if (!zone.initialSpawnComplete) continue;
    // A reference tests false once its object is gone; these must go before the count, or dead
    // bots would hide the shortage.
    std::erase_if(zone.spawnedBots, [](const Ref<GameObject>& b) { return !b; });
    const int count = static_cast<int>(zone.spawnedBots.size());
    botsPerZone[zone.zoneName] = count;
    // Respawns already waiting cover part of the shortage: each missing bot gets one, once.
    const int missing = zone.maxBots - count - static_cast<int>(zone.respawnTimers.size());
    // With a maximum of 5, 3 bots present and 1 respawn waiting, 1 is missing. The global total
    // used here is the one from the last recount plus later spawns, and each respawn tests it
    // again when it comes due.
    if (missing <= 0 || totalBotsSpawned >= globalMaxBots) continue;
    if (zone.onlySpawnNearPlayers && !ArePlayersNearby(zone)) continue;
    // The routine gets the index and not the zone, as it runs on long after this pass. Its id is
    // kept so that DestroyAllBots can stop it.
    for (int n = 0; n < missing; ++n) zone.respawnTimers.push_back(StartRoutine(DelayedRespawn(i)));
  }
  // Spawning only adds to the total, so this recount is what lowers it after bots have died.
  totalBotsSpawned = 0;
  for (const SpawnZone& zone : spawnZones) totalBotsSpawned += static_cast<int>(zone.spawnedBots.size());
}

Routine BotSpawnerSystem::DelayedRespawn(size_t zoneIndex) {
  const float minutes = spawnZones[zoneIndex].respawnTimeMinutes;
  Info(Format("[BotSpawner] Respawn programado en '{0}' en {1:F1} minutos", spawnZones[zoneIndex].zoneName, minutes));
  co_await WaitForSeconds(minutes * 60);
  SpawnZone& zone = spawnZones[zoneIndex];
  // This respawn is no longer waiting; drop its entry (the first one: they come due in order).
  if (!zone.respawnTimers.empty()) zone.respawnTimers.erase(zone.respawnTimers.begin());
  // Things may have changed during the wait: more bots may have died, or ForceRespawnAllZones may
  // have filled the zone. The list is cleaned and both limits are tested again before spawning.
  std::erase_if(zone.spawnedBots, [](const Ref<GameObject>& b) { return !b; });
  if (static_cast<int>(zone.spawnedBots.size()) < zone.maxBots && totalBotsSpawned < globalMaxBots)
    SpawnBotInZone(zone);
}

// ---- Operations ----

void BotSpawnerSystem::ForceRespawnAllZones() {
  for (SpawnZone& zone : spawnZones) {
    // The loop counts attempts, not successes, so it ends even when no free place is found.
    // Respawns already waiting are left running, and they do nothing if they find the zone full.
    for (int n = static_cast<int>(zone.spawnedBots.size()); n < zone.maxBots && totalBotsSpawned < globalMaxBots; ++n)
      SpawnBotInZone(zone);
  }
}

void BotSpawnerSystem::DestroyAllBots() {
  for (SpawnZone& zone : spawnZones) {
    for (auto it = zone.spawnedBots.rbegin(); it != zone.spawnedBots.rend(); ++it)
      if (*it) engine().Destroy(it->get());
    zone.spawnedBots.clear();
    // Waiting respawns are stopped too, or they would bring bots back after the clearing. Zones
    // stay marked as complete, so the next maintenance pass can schedule new respawns.
    for (RoutineId id : zone.respawnTimers) StopRoutine(id);
    zone.respawnTimers.clear();
    botsPerZone[zone.zoneName] = 0;
  }
  totalBotsSpawned = 0;
  Info("[BotSpawner] Todos los bots eliminados");
}

void BotSpawnerSystem::GetSystemInfo() {
  Debug::Log("=== INFO DEL SISTEMA DE BOTS ===");
  Debug::Log("Total de bots: {0}/{1}", totalBotsSpawned, globalMaxBots);
  for (const SpawnZone& zone : spawnZones) {
    // Uses find so that a report does not add entries to the map. The figures date from the last
    // spawn or maintenance pass, so a bot that has just died may still be counted.
    const auto it = botsPerZone.find(zone.zoneName);
    Debug::Log("Zona '{0}': {1}/{2} bots", zone.zoneName, it == botsPerZone.end() ? 0 : it->second, zone.maxBots);
  }
  Debug::Log("================================");
}

}  // namespace vel
