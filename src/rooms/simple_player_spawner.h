#pragma once

#include "platform/core/asset.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"

namespace vel {

class GameObject;
class Transform;

// Creates one fixed template at one point, optionally shifted at random on the ground plane,
// and configures nothing. A subclass hooks in with OnPlayerSpawned.
class SimplePlayerSpawner : public Component {
public:
  Asset<GameObject> playerPrefab;
  Ref<Transform> spawnPoint;
  bool spawnOnStart = true;
  bool useRandomOffset = false;
  float randomOffsetRange = 2;
  bool showDebugLogs = true;

  Ref<GameObject> spawnedPlayer;
  bool hasSpawned = false;

  void SpawnPlayer();
  void DestroyPlayer();
  void ManualSpawn();
  void RespawnPlayer();
  GameObject* GetSpawnedPlayer() const { return spawnedPlayer.get(); }
  bool IsPlayerSpawned() const { return hasSpawned && spawnedPlayer; }
  virtual void OnPlayerSpawned();

  void Visit(FieldVisitor& v) override;
  void Start() override;

private:
  Routine SpawnAfterFrame();
};

}  // namespace vel
