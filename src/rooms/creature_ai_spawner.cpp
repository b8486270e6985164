/*
 * Fills each configured group of creatures up to its `spawnCount` and tops it up when members die
 * or vanish. `Start` checks the groups and launches a routine that fills them one after another,
 * while `Update` runs countdowns for missing creatures; both paths end in `SpawnSingleCreature`,
 * which places, configures and records the new object. They share `spawnedCreatures`, and the
 * number alive is counted afresh from that list instead of being stored. `Start` has to run first,
 * because the filling code reads the template's name without checking for a template.
 */
#include "rooms/creature_ai_spawner.h"

#include <algorithm>

#include "creature/creature.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/log/log.h"
#include "platform/math/random.h"
#include "platform/physics/layer_mask.h"
#include "rooms/spawn_placement.h"

namespace vel {

void SpawnConfig::Visit(FieldVisitor& v) {
  v("creaturePrefab", creaturePrefab);
  v("spawnCount", spawnCount);
  v("initialSpawnInterval", initialSpawnInterval);
  v("respawnTime", respawnTime);
  v("spawnPoint", spawnPoint);
  v("spawnRadius", spawnRadius);
  v("randomSkins", randomSkins);
  v("randomSizes", randomSizes);
  v("sizeVariation", sizeVariation);
  v("randomStats", randomStats);
  v("spawnedCreatures", spawnedCreatures);
  v("respawnTimers", respawnTimers);
}

void CreatureAISpawner::Visit(FieldVisitor& v) {
  v("spawnConfigs", spawnConfigs);
  v("spawnOnStart", spawnOnStart);
  v("initialSpawnDelay", initialSpawnDelay);
  v("debugMode", debugMode);
  v("showGizmos", showGizmos);
}

void CreatureAISpawner::Start() {
  // Runs from the end because `erase` moves later groups down by one. With three groups, erasing
  // index 1 moves the old index 2 there, which has already been checked, and the loop goes on to
  // 0.
  for (int i = static_cast<int>(spawnConfigs.size()) - 1; i >= 0; --i) {
    SpawnConfig& group = spawnConfigs[static_cast<size_t>(i)];
    if (!group.creaturePrefab) {
      Debug::LogError("[CreatureAISpawner] Config {0}: No hay prefab asignado. Removiendo configuración.", i);
      spawnConfigs.erase(spawnConfigs.begin() + i);
      continue;
    }
    // A template without a creature would never count as alive, so every countdown would add
    // more copies for ever: such a group is dropped like one without a template.
    if (!group.creaturePrefab->GetComponent<Creature>()) {
      Debug::LogError("[CreatureAISpawner] El prefab " + group.creaturePrefab->name() +
                      " no tiene script Creature! Removiendo configuración.");
      spawnConfigs.erase(spawnConfigs.begin() + i);
      continue;
    }
    if (!group.spawnPoint) {
      Debug::LogWarning("[CreatureAISpawner] Config {0}: No hay spawn point asignado. Usando posición del spawner.", i);
      group.spawnPoint = &transform();
    }
    if (group.spawnCount <= 0) {
      Debug::LogWarning("[CreatureAISpawner] Config {0}: Spawn count es 0 o negativo. Configurando a 1.", i);
      // With 0 or less the number missing would never be positive and the group would stay empty
      // for good.
      group.spawnCount = 1;
    }
  }
  // Both lists are among the visited fields, so they may already hold entries here; a run begins
  // with nothing spawned and no countdown.
  for (SpawnConfig& group : spawnConfigs) {
    group.spawnedCreatures.clear();
    group.respawnTimers.clear();
  }
  // The id is kept so that `ResetSpawner` can stop the routine while it is still filling groups.
  if (spawnOnStart) initialSpawn_ = StartRoutine(InitialSpawn());
}

// `Update` runs during this routine too, so countdowns for the missing creatures start at once.
// With the defaults they last 180 s, while one group of five is full about 10 s after the start (2
// s delay plus four intervals of 2 s), and its countdowns are then cleared.
Routine CreatureAISpawner::InitialSpawn() {
  co_await WaitForSeconds(initialSpawnDelay);
  if (debugMode) Debug::Log("[CreatureAISpawner] Iniciando spawn gradual...");
  for (int i = 0; i < static_cast<int>(spawnConfigs.size()); ++i) co_await GradualSpawn(i);
  if (debugMode) Debug::Log("[CreatureAISpawner] Spawn inicial completado.");
  // 0 means that no initial spawn is running, so a later reset does not try to stop a finished
  // routine.
  initialSpawn_ = 0;
}

// Takes an index, not a reference: the routine is suspended between creatures, and a reference
// held over a wait would dangle if the vector of groups moved its elements.
Routine CreatureAISpawner::GradualSpawn(int index) {
  const std::string templateName = spawnConfigs[static_cast<size_t>(index)].creaturePrefab->name();
  const SpawnConfig& first = spawnConfigs[static_cast<size_t>(index)];
  // Fixed once as the upper limit for this fill. Creatures that die while it runs are left to the
  // countdowns.
  const int count = first.spawnCount - GetAliveCreatureCount(first);
  if (count <= 0) co_return;
  if (debugMode)
    Debug::Log("[CreatureAISpawner] Spawneando {0} {1} con intervalo de {2}s", count, templateName,
               first.initialSpawnInterval);
  for (int n = 0; n < count; ++n) {
    // No wait before the first creature, so five creatures at 2 s take 8 s, not 10. The interval
    // is read again each time, so a change applies from the next wait.
    if (n > 0) co_await WaitForSeconds(spawnConfigs[static_cast<size_t>(index)].initialSpawnInterval);
    SpawnConfig& group = spawnConfigs[static_cast<size_t>(index)];
    // Countdowns that ran out meanwhile may have filled the group already: never overshoot.
    if (GetAliveCreatureCount(group) >= group.spawnCount) co_return;
    SpawnSingleCreature(group);
  }
}

// A full group gives a count of 0 or less and the loop does nothing. Countdowns are left alone
// here; once the group is full, the next `CheckAndRespawn` clears them.
void CreatureAISpawner::InstantSpawn(SpawnConfig& group) {
  const int alive = GetAliveCreatureCount(group);
  const int count = group.spawnCount - alive;
  if (debugMode)
    Debug::Log("[CreatureAISpawner] {0}: Vivos={1}, A spawnear={2}", group.creaturePrefab->name(), alive, count);
  for (int n = 0; n < count; ++n) SpawnSingleCreature(group);
}

// Counts only the entries for which `LiveCreature` finds a creature, so the result can be lower
// than the size of the list.
int CreatureAISpawner::GetAliveCreatureCount(const SpawnConfig& group) const {
  return static_cast<int>(std::count_if(group.spawnedCreatures.begin(), group.spawnedCreatures.end(),
                                        [](const Ref<GameObject>& g) { return LiveCreature(g) != nullptr; }));
}

GameObject* CreatureAISpawner::SpawnSingleCreature(SpawnConfig& group) {
  if (!group.creaturePrefab) return nullptr;
  Random& random = engine().random();
  const Vector3 centre = group.spawnPoint ? group.spawnPoint->position() : transform().position();
  // This y stays only when no ground is found; otherwise the creature starts 1 unit above the
  // ground.
  Vector3 position = RandomPointInCircle(random, centre, group.spawnRadius);
  if (std::optional<float> ground =
          GroundHeightBelow(engine(), position.x, position.z, centre.y + 100, 200, LayerMask::DefaultRaycastLayers))
    position.y = *ground + 1;
  // Turns about the vertical axis only, so the creature stands upright whatever the heading.
  const Quaternion heading = Quaternion::Euler(0, random.Range(0.0f, 360.0f), 0);
  GameObject& made = engine().Instantiate(*group.creaturePrefab.get(), position, heading);
  ConfigureCreature(made, group);
  // Recording the object is what makes it count as alive. Without this entry the group would look
  // short and be refilled again and again.
  group.spawnedCreatures.emplace_back(&made);
  if (debugMode) Debug::Log("[CreatureAISpawner] Spawneado: {0} en {1}", made.name(), position);
  return &made;
}

void CreatureAISpawner::ConfigureCreature(GameObject& made, const SpawnConfig& group) {
  Creature* creature = made.GetComponent<Creature>();
  if (!creature) {
    Debug::LogError("[CreatureAISpawner] El prefab " + group.creaturePrefab->name() + " no tiene script Creature!");
    return;
  }
  Random& random = engine().random();
  made.SetName(NumberedName(random, group.creaturePrefab->name(), "_AI_"));
  creature->useAI = true;
  // Cleared whatever the template holds: `FollowCamera` without a target follows the first
  // creature marked as the local player, which must not be one of these.
  creature->isLocalPlayer = false;
  if (group.randomSkins) creature->ChangeMaterials(random.Range(0, 3), random.Range(0, 16));
  if (group.randomSizes) {
    // `sizeVariation` is in tenths: 3 gives a span of 0.3, so the value passed to `ChangeScale`
    // lies between 0.2 and 0.8. It must stay below 5 to keep the lowest value above 0.
    const float span = static_cast<float>(group.sizeVariation) / 10.0f;
    creature->ChangeScale(0.5f + random.Range(-span, span));
  }
  creature->health = 100;
  if (group.randomStats) {
    creature->stamina = static_cast<float>(random.Range(50, 100));
    creature->food = static_cast<float>(random.Range(50, 100));
    creature->water = static_cast<float>(random.Range(50, 100));
  } else {
    creature->stamina = creature->food = creature->water = 100;
  }
  if (debugMode)
    Debug::Log("[CreatureAISpawner] Configurado {0} como IA - Tamaño:{1:F2}, Salud:{2}, Comida:{3}, Agua:{4}",
               made.name(), creature->size, creature->health, creature->food, creature->water);
}

// ---- Maintenance ----

void CreatureAISpawner::Update() {
  for (SpawnConfig& group : spawnConfigs) CheckAndRespawn(group);
}

void CreatureAISpawner::CheckAndRespawn(SpawnConfig& group) {
  // Drops only entries whose object is gone. A dead creature that still has its object stays
  // listed, so `DespawnAllCreatures` can still destroy it.
  std::erase_if(group.spawnedCreatures, [](const Ref<GameObject>& g) { return !g; });
  const int missing = group.spawnCount - GetAliveCreatureCount(group);
  if (missing <= 0) {
    // A countdown left over from an earlier loss would make the next replacement come too soon.
    group.respawnTimers.clear();
    return;
  }
  while (static_cast<int>(group.respawnTimers.size()) < missing) group.respawnTimers.push_back(group.respawnTime);
  // Only the last `missing` countdowns tick; the others wait and go once the group is full.
  const float dt = engine().time().deltaTime;
  // Goes downwards so that erasing entry i does not shift the entries still to be visited.
  for (int i = static_cast<int>(group.respawnTimers.size()) - 1;
       i >= static_cast<int>(group.respawnTimers.size()) - missing && i >= 0; --i) {
    // A countdown added above already ticks in this frame, so a `respawnTime` of 0 replaces the
    // creature at once.
    group.respawnTimers[static_cast<size_t>(i)] -= dt;
    if (group.respawnTimers[static_cast<size_t>(i)] > 0) continue;
    SpawnSingleCreature(group);
    group.respawnTimers.erase(group.respawnTimers.begin() + i);
    if (debugMode)
      Debug::Log("[CreatureAISpawner] Respawneado {0} después de {1}s", group.creaturePrefab->name(),
                 group.respawnTime);
  }
}

// ---- Operations ----

bool CreatureAISpawner::ValidIndex(int index) const {
  if (index >= 0 && index < static_cast<int>(spawnConfigs.size())) return true;
  Debug::LogError("[CreatureAISpawner] Índice inválido: {0}", index);
  return false;
}

void CreatureAISpawner::SpawnAllCreatures() {
  for (SpawnConfig& group : spawnConfigs) InstantSpawn(group);
}

void CreatureAISpawner::SpawnGroup(int index) {
  if (ValidIndex(index)) InstantSpawn(spawnConfigs[static_cast<size_t>(index)]);
}

// Living members stay; only the missing places are filled.
void CreatureAISpawner::ForceRespawnGroup(int index) {
  if (!ValidIndex(index)) return;
  SpawnConfig& group = spawnConfigs[static_cast<size_t>(index)];
  group.respawnTimers.clear();
  InstantSpawn(group);
  if (debugMode) Debug::Log("[CreatureAISpawner] Respawn forzado del grupo {0}", index);
}

// The spawner itself keeps running: with both lists empty, the next `Update` sees every place as
// missing and starts full countdowns, so the groups come back after `respawnTime`.
void CreatureAISpawner::DespawnAllCreatures() {
  for (SpawnConfig& group : spawnConfigs) {
    for (const Ref<GameObject>& g : group.spawnedCreatures)
      if (g) engine().Destroy(g.get());
    group.spawnedCreatures.clear();
    group.respawnTimers.clear();
  }
  if (debugMode) Debug::Log("[CreatureAISpawner] Todas las criaturas despawneadas");
}

// Runs the initial spawn whatever `spawnOnStart` says, and waits `initialSpawnDelay` again.
void CreatureAISpawner::ResetSpawner() {
  // A gradual spawn still running would overlap the new one.
  if (initialSpawn_) StopRoutine(initialSpawn_);
  initialSpawn_ = 0;
  DespawnAllCreatures();
  initialSpawn_ = StartRoutine(InitialSpawn());
}

void CreatureAISpawner::PrintStats() {
  Debug::Log("=== CREATURE AI SPAWNER STATS ===");
  for (size_t i = 0; i < spawnConfigs.size(); ++i) {
    const SpawnConfig& group = spawnConfigs[i];
    Debug::Log("Grupo {0} ({1}):", i, group.creaturePrefab ? group.creaturePrefab->name() : std::string("?"));
    Debug::Log("  - Objetivo: {0}", group.spawnCount);
    Debug::Log("  - Vivos: {0}", GetAliveCreatureCount(group));
    // The current length of the list, including dead creatures whose object remains, not a running
    // total of all spawns.
    Debug::Log("  - Spawneados totales: {0}", group.spawnedCreatures.size());
    Debug::Log("  - Timers activos: {0}", group.respawnTimers.size());
    for (size_t t = 0; t < group.respawnTimers.size(); ++t)
      Debug::Log("    Timer {0}: {1:F1}s restantes", t, group.respawnTimers[t]);
  }
}

}  // namespace vel
