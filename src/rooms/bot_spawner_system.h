#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/asset.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/math/vector3.h"

namespace vel {

class GameObject;
class Transform;

// A named zone of the world held at `maxBots` AI bots.
struct SpawnZone {
  Asset<GameObject> prefab;
  std::string zoneName = "Zona 1";
  int maxBots = 5;
  Ref<Transform> spawnCenter;
  float spawnRadius = 50;
  float minHeight = 0, maxHeight = 0;  // when min < max: that far above the centre, no ground test
  float respawnTimeMinutes = 5;
  float initialDelaySeconds = 5;
  float spawnIntervalSeconds = 3;
  bool onlySpawnNearPlayers = true;
  float playerDetectionRange = 150;
  bool randomSkin = true, randomSize = true, randomStats = true;
  int sizeRange = 3;  // tenths
  // ---- State ----
  std::vector<Ref<GameObject>> spawnedBots;
  bool initialSpawnComplete = false;
  // The delayed respawns waiting for this zone; one per missing bot at most.
  std::vector<RoutineId> respawnTimers;

  void Visit(FieldVisitor& v);
};

// Fills named zones with AI bots, zone after zone, then every `systemUpdateInterval` seconds
// drops the bots that are gone and schedules one delayed respawn per missing bot, all under a
// global cap. Bots are made locally on each device; nothing is sent.
class BotSpawnerSystem : public Component {
public:
  std::vector<SpawnZone> spawnZones;
  bool enableDebugLogs = true;
  float systemUpdateInterval = 2;
  int globalMaxBots = 50;
  // ---- State ----
  float lastSystemUpdate = 0;
  int totalBotsSpawned = 0;
  std::map<std::string, int> botsPerZone;

  void Visit(FieldVisitor& v) override;
  void Start() override;
  void Update() override;

  void ForceRespawnAllZones();
  // Destroys every bot and cancels every waiting respawn, so none comes back.
  void DestroyAllBots();
  void GetSystemInfo();

  bool ArePlayersNearby(const SpawnZone& zone) const;
  void SpawnBotInZone(SpawnZone& zone);
  // A free point of the zone, or none after 20 tries.
  std::optional<Vector3> GetRandomSpawnPosition(const SpawnZone& zone);

private:
  void InitializeSpawner();
  Routine InitialSpawnSequence();
  void UpdateSpawnerSystem();
  Routine DelayedRespawn(size_t zoneIndex);
  void ConfigureBot(GameObject& bot, const SpawnZone& zone);
  void Info(std::string_view message) const;
};

}  // namespace vel
