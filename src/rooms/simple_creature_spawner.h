#pragma once

#include <string>
#include <vector>

#include "platform/core/asset.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace vel {

class GameObject;
class Terrain;
class Transform;

// Makes one creature whenever it is asked (a random template, by index, by template or by
// name) near one of its spawn points, on the terrain. In a room, with `spawnNetworked`, the
// creature is created for every member and its configuration is sent to all of them as the
// remote calls "ConfigureNewCreature" and "SetScale"; otherwise it is made and configured here.
class SimpleCreatureSpawner : public Component {
public:
  static constexpr float kScatter = 3;      // horizontal offset from the spawn point, each way
  static constexpr float kAboveGround = 2;  // height above the terrain surface

  std::vector<Asset<GameObject>> creaturePrefabs;
  std::vector<Ref<Transform>> spawnPoints;
  bool useThisPositionAsSpawn = true;
  bool spawnWithAI = false;
  bool randomSkin = true;
  bool randomSize = true;
  float baseSize = 0.5f;
  float sizeVariation = 0.2f;
  bool randomStats = false;
  bool spawnNetworked = true;
  Ref<Terrain> terrain;
  // ---- State ----
  std::vector<Ref<GameObject>> spawnedCreatures;

  void Visit(FieldVisitor& v) override;
  void Start() override;

  GameObject* SpawnRandomCreature();
  GameObject* SpawnCreature(int index);
  GameObject* SpawnCreature(const Asset<GameObject>& prefab);
  GameObject* SpawnCreatureByName(const std::string& name);
  void DestroyAllSpawnedCreatures();
  std::vector<Ref<GameObject>> GetSpawnedCreatures();
  int GetAliveCreatureCount() const;
  void SpawnRandomCreatureFromInspector() { SpawnRandomCreature(); }
  void DestroyAllCreaturesFromInspector() { DestroyAllSpawnedCreatures(); }

  // The size spread sent with the configuration: `sizeVariation` in tenths, a half going to the
  // even neighbour (0.25 gives 2, 0.35 gives 4).
  int SizeSpreadTenths() const;
  Vector3 GetSpawnPosition();
  std::string GenerateUniqueName(const std::string& baseName);

private:
  void ConfigureCreature(GameObject& made, const std::string& uniqueName, bool networked);
  // Whether networked creation can be used now: the setting, and this device in a room.
  bool InRoom() const;
};

}  // namespace vel
