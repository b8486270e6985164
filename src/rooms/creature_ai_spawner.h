#pragma once

#include <vector>

#include "platform/core/asset.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"

namespace vel {

class GameObject;
class Transform;

// One group of AI creatures kept around a spawn point.
struct SpawnConfig {
  Asset<GameObject> creaturePrefab;  // must carry the Creature component
  int spawnCount = 5;
  float initialSpawnInterval = 2;
  float respawnTime = 180;
  Ref<Transform> spawnPoint;  // the spawner's own transform when empty
  float spawnRadius = 20;
  bool randomSkins = true;
  bool randomSizes = true;
  int sizeVariation = 3;  // tenths
  bool randomStats = true;
  // ---- State ----
  std::vector<Ref<GameObject>> spawnedCreatures;
  std::vector<float> respawnTimers;  // seconds left, one per missing creature

  void Visit(FieldVisitor& v);
};

// Keeps groups of AI creatures alive around spawn points. After a short delay each group is
// filled gradually, one group after the other; from then on every frame gives each missing
// creature (dead or gone) its own countdown and replaces it when the countdown runs out.
// Creatures are made locally on each device; nothing is sent.
class CreatureAISpawner : public Component {
public:
  std::vector<SpawnConfig> spawnConfigs;
  bool spawnOnStart = true;
  float initialSpawnDelay = 2;
  bool debugMode = false;
  bool showGizmos = true;

  void Visit(FieldVisitor& v) override;
  void Start() override;
  void Update() override;

  // Every group (or one): its missing creatures at once.
  void SpawnAllCreatures();
  void SpawnGroup(int index);
  // Drops the group's countdowns, then fills it at once.
  void ForceRespawnGroup(int index);
  void DespawnAllCreatures();
  // Despawns everything and runs the initial spawn again, stopping one still running.
  void ResetSpawner();
  void PrintStats();

  int GetAliveCreatureCount(const SpawnConfig& group) const;
  GameObject* SpawnSingleCreature(SpawnConfig& group);

private:
  Routine InitialSpawn();
  Routine GradualSpawn(int index);
  void InstantSpawn(SpawnConfig& group);
  void CheckAndRespawn(SpawnConfig& group);
  void ConfigureCreature(GameObject& made, const SpawnConfig& group);
  bool ValidIndex(int index) const;

  RoutineId initialSpawn_ = 0;
};

}  // namespace vel
