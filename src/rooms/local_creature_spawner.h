#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/asset.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/math/quaternion.h"
#include "platform/math/vector3.h"

namespace vel {

class Creature;
class GameObject;
class Transform;

// One creature type of the local spawner.
struct CreatureSpawnConfig {
  Asset<GameObject> creaturePrefab;  // also the key of the type's bookkeeping
  int maxCount = 0;
  bool useCustomSettings = false;
  bool randomizeSkin = false;
  bool randomizeSize = false;
  int sizeVariationRange = 0;  // tenths
  bool randomizeStats = false;

  void Visit(FieldVisitor& v);
};

// Keeps `maxCount` AI creatures of each type alive on this device, placed on clear ground at
// spawn points or around the spawner. Every 2 s dead creatures are removed at once and each
// missing one gets a single delayed respawn. Two types with one template share one list.
class LocalCreatureSpawner : public Component {
public:
  static constexpr float kUpkeepInterval = 2;
  static constexpr int kPositionTries = 30;

  std::vector<CreatureSpawnConfig> creatureConfigs = {CreatureSpawnConfig{}};
  float respawnDelay = 180;
  std::vector<Ref<Transform>> spawnPoints;
  float spawnRadius = 15;
  bool globalRandomizeSkin = true;
  bool globalRandomizeSize = true;
  int globalSizeVariationRange = 3;
  bool globalRandomizeSettings = true;
  int groundLayers = 1;
  bool checkForObstacles = true;
  float obstacleCheckRadius = 3;
  bool enableDebugLogs = true;
  bool showSpawnArea = true;
  // ---- State ----
  bool isInitialized = false;
  float lastUpdateTime = 0;

  void Visit(FieldVisitor& v) override;
  void Start() override;
  void Update() override;

  void ForceLocalSpawn();
  void ForceLocalSpawnByIndex(int index);
  // Destroys every tracked creature and stops every pending respawn.
  void ClearAllLocalCreatures();
  std::string GetSpawnerInfo() const;

  // Live creatures tracked for a template, and its waiting respawns.
  int TrackedCount(const GameObject* prefab) const;
  int PendingCount(const GameObject* prefab) const;
  // A ground point near a base point: clear of obstacles when checked; the base point after
  // 30 failed tries.
  Vector3 GetValidSpawnPosition();

private:
  struct Registration {
    std::vector<Ref<Creature>> creatures;
    std::vector<RoutineId> pending;
  };
  void InitializeSpawner();
  Routine InitialSpawn();
  void CleanupDestroyedCreatures();
  void CheckForRespawn();
  Routine RespawnAfterDelay(size_t typeIndex);
  void SpawnLocalCreature(const CreatureSpawnConfig& type);
  void ConfigureLocalCreatureAsAI(Creature& creature, const CreatureSpawnConfig& type);
  Registration* Find(const CreatureSpawnConfig& type);
  void Info(std::string_view message) const;

  std::map<const GameObject*, Registration> registered_;
};

}  // namespace vel
