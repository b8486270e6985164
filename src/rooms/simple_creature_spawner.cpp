/*
 * Creates creatures from templates and configures them, through the network for a whole room or
 * locally. Spawning at random, by index or by name ends in the SpawnCreature that takes a
 * template: it checks the template, picks position, rotation and name, tries networked creation if
 * wanted and otherwise makes a local copy. ConfigureCreature then sends the settings as remote
 * calls or applies them directly. Each creature made is recorded in `spawnedCreatures`, from which
 * listing, counting and destruction work.
 */
#include "rooms/simple_creature_spawner.h"

#include <cmath>

#include "creature/creature.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/log/log.h"
#include "platform/math/random.h"
#include "platform/multiplayer/network_objects.h"
#include "platform/multiplayer/network_view.h"
#include "platform/multiplayer/rooms_module.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/terrain.h"
#include "rooms/spawn_placement.h"

namespace vel {

void SimpleCreatureSpawner::Visit(FieldVisitor& v) {
  v("creaturePrefabs", creaturePrefabs);
  v("spawnPoints", spawnPoints);
  v("useThisPositionAsSpawn", useThisPositionAsSpawn);
  v("spawnWithAI", spawnWithAI);
  v("randomSkin", randomSkin);
  v("randomSize", randomSize);
  v("baseSize", baseSize);
  v("sizeVariation", sizeVariation);
  v("randomStats", randomStats);
  v("spawnNetworked", spawnNetworked);
  v("terrain", terrain);
  v("spawnedCreatures", spawnedCreatures);
}

void SimpleCreatureSpawner::Start() {
  // A terrain assigned beforehand is kept; the active one is looked up just when none is set.
  if (!terrain)
    if (const PhysicsWorld* physics = engine().GetModule<PhysicsWorld>()) terrain = physics->activeTerrain();
  if (spawnPoints.empty() && useThisPositionAsSpawn) spawnPoints = {Ref<Transform>(&transform())};
}

// "Connected" is not enough: in the lobby a networked creation gives nothing.
bool SimpleCreatureSpawner::InRoom() const {
  RoomsModule* rooms = engine().GetModule<RoomsModule>();
  return rooms && rooms->client().inRoom();
}

// Relies on the default rounding mode for halves: 0.25 * 10 is 2.5 and gives 2, where std::round
// would give 3.
int SimpleCreatureSpawner::SizeSpreadTenths() const { return static_cast<int>(std::nearbyint(sizeVariation * 10.0f)); }

GameObject* SimpleCreatureSpawner::SpawnRandomCreature() {
  if (creaturePrefabs.empty()) {
    Debug::LogError("No hay prefabs de criaturas asignados!");
    return nullptr;
  }
  // The upper bound is exclusive, so three templates give an index from 0 to 2.
  return SpawnCreature(engine().random().Range(0, static_cast<int>(creaturePrefabs.size())));
}

GameObject* SimpleCreatureSpawner::SpawnCreature(int index) {
  if (index < 0 || index >= static_cast<int>(creaturePrefabs.size())) {
    Debug::LogError("Índice de prefab inválido: {0}", index);
    return nullptr;
  }
  return SpawnCreature(creaturePrefabs[static_cast<size_t>(index)]);
}

// The first template with this name wins; empty entries are passed over.
GameObject* SimpleCreatureSpawner::SpawnCreatureByName(const std::string& name) {
  for (const Asset<GameObject>& prefab : creaturePrefabs)
    if (prefab && prefab->name() == name) return SpawnCreature(prefab);
  Debug::LogError("No se encontró un prefab con nombre: " + name);
  return nullptr;
}

// Picks one of the spawn points that still exist, or this object's own position when there is
// none, and scatters it. A point at x 10, z 5 gives x from 7 to 13 and z from 2 to 8, a square
// rather than a circle.
Vector3 SimpleCreatureSpawner::GetSpawnPosition() {
  Random& random = engine().random();
  Vector3 p = transform().position();
  std::vector<const Transform*> points;
  for (const Ref<Transform>& t : spawnPoints)
    if (t) points.push_back(t.get());
  if (!points.empty()) p = points[static_cast<size_t>(random.Range(0, static_cast<int>(points.size())))]->position();
  p.x += random.Range(-kScatter, kScatter);
  p.z += random.Range(-kScatter, kScatter);
  // Sampled after the scatter, so the height belongs to the final x and z. The sample is relative
  // to the terrain, hence its own y is added: a sample of 4 on a terrain at y 10 gives 16. Without
  // a terrain the y of the spawn point stays.
  if (terrain) p.y = terrain->SampleHeight(p) + terrain->position().y + kAboveGround;
  return p;
}

std::string SimpleCreatureSpawner::GenerateUniqueName(const std::string& baseName) {
  if (InRoom()) {
    // The actor number tells the members of a room apart, so two devices using the same template
    // start from different base names: "Rex" becomes "Rex_3" for actor 3.
    const int actor = engine().GetModule<RoomsModule>()->client().localPlayer().actorNumber;
    return NumberedName(engine().random(), baseName + "_" + std::to_string(actor), "_");
  }
  return NumberedName(engine().random(), baseName, "_");
}

GameObject* SimpleCreatureSpawner::SpawnCreature(const Asset<GameObject>& prefab) {
  if (!prefab) {
    Debug::LogError("Prefab es null!");
    return nullptr;
  }
  const std::string& templateName = prefab->name();
  if (!prefab->GetComponent<Creature>()) {
    Debug::LogError("El prefab " + templateName + " no tiene el componente Creature!");
    return nullptr;
  }
  // Position, rotation and name are chosen before creation, so the local fallback uses the same
  // ones as the networked attempt.
  const Vector3 position = GetSpawnPosition();
  const Quaternion rotation = Quaternion::Euler(0, static_cast<float>(engine().random().Range(0, 360)), 0);
  const std::string uniqueName = GenerateUniqueName(templateName);

  GameObject* made = nullptr;
  bool networked = false;
  if (spawnNetworked && InRoom()) {
    Debug::Log("Spawneando criatura en red: " + templateName);
    if (NetworkObjects* objects = NetworkObjects::Of(engine()))
      made = objects->Instantiate(prefab.path.empty() ? templateName : prefab.path, position, rotation);
    // Records what really happened, not what was asked: after a failed networked attempt
    // ConfigureCreature must treat the creature as local.
    networked = made != nullptr;
    if (!made) Debug::LogWarning("No se pudo crear {0} en red; se crea localmente", templateName);
  }
  if (!made) {
    Debug::Log("Spawneando criatura local: " + templateName);
    made = &engine().Instantiate(*prefab.get(), position, rotation);
  }
  ConfigureCreature(*made, uniqueName, networked);
  spawnedCreatures.emplace_back(made);
  Debug::Log("Criatura spawneada exitosamente: " + uniqueName);
  return made;
}

void SimpleCreatureSpawner::ConfigureCreature(GameObject& made, const std::string& uniqueName, bool networked) {
  Creature* creature = made.GetComponent<Creature>();
  if (!creature) return;
  const int spread = SizeSpreadTenths();
  NetworkView* view = made.GetComponent<NetworkView>();
  // Only a copy the room knows can be reached by the calls; a local copy is configured here.
  if (networked && view && view->ViewID() != 0) {
    // The calls go to all members, this device included, so the return below keeps the creature
    // from being configured a second time here.
    view->RPC("ConfigureNewCreature", RpcTarget::All, spawnWithAI, randomSkin, randomSize, randomStats, spread,
              uniqueName);
    if (!randomSize) view->RPC("SetScale", RpcTarget::All, baseSize);
    return;
  }
  creature->ConfigureNewCreature(spawnWithAI, randomSkin, randomSize, randomStats, spread, uniqueName);
  // `baseSize` counts just when the size is not random; otherwise it would overwrite the size
  // chosen by the configuration.
  if (!randomSize) creature->SetScale(baseSize);
}

// Goes through the list from newest to oldest. Local creatures are destroyed by the engine,
// networked ones through the network objects and just when this device owns them. The list is
// emptied in either case, so a creature left in the world is no longer counted here.
void SimpleCreatureSpawner::DestroyAllSpawnedCreatures() {
  NetworkObjects* objects = NetworkObjects::Of(engine());
  for (auto it = spawnedCreatures.rbegin(); it != spawnedCreatures.rend(); ++it) {
    GameObject* g = it->get();
    if (!g) continue;
    const NetworkView* view = g->GetComponent<NetworkView>();
    if (!view || view->ViewID() == 0) {
      engine().Destroy(g);
    } else if (view->IsMine() && objects) {
      objects->Destroy(*g);
    }  // another member's creature stays in the world
  }
  spawnedCreatures.clear();
  Debug::Log("Todas las criaturas spawneadas han sido destruidas.");
}

// Drops the entries whose object is gone, then returns a copy; changing the result does not affect
// the spawner.
std::vector<Ref<GameObject>> SimpleCreatureSpawner::GetSpawnedCreatures() {
  std::erase_if(spawnedCreatures, [](const Ref<GameObject>& g) { return !g; });
  return spawnedCreatures;
}

int SimpleCreatureSpawner::GetAliveCreatureCount() const {
  int n = 0;
  for (const Ref<GameObject>& g : spawnedCreatures) n += LiveCreature(g) ? 1 : 0;
  return n;
}

}  // namespace vel
