/*
 * Keeps a local population of AI creatures, tracked in one registration per template that holds
 * the creatures made and the respawns waiting. Start checks the configured types, registers the
 * usable ones and starts a staggered first spawn. From then on Update runs a periodic pass that
 * drops dead or vanished creatures and queues delayed respawns for the gaps. First spawns,
 * respawns and forced spawns all go through SpawnLocalCreature, which picks a place, creates the
 * creature, sets it up as AI and tracks it.
 */
#include "rooms/local_creature_spawner.h"

#include "creature/creature.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/log/log.h"
#include "platform/math/random.h"
#include "platform/physics/physics_world.h"
#include "rooms/spawn_placement.h"

namespace vel {

namespace {
// The obstacle sphere sits this far above its own radius over the ground point, so the ground
// it stands on is not taken for an obstacle.
constexpr float kObstacleClearance = 0.25f;

// Searches again from the start after each removal, so "Rex(Clone)(Clone)" becomes "Rex".
std::string WithoutClone(std::string name) {
  const std::string clone = "(Clone)";
  for (size_t at = name.find(clone); at != std::string::npos; at = name.find(clone)) name.erase(at, clone.size());
  return name;
}
}  // namespace

void CreatureSpawnConfig::Visit(FieldVisitor& v) {
  v("creaturePrefab", creaturePrefab);
  v("maxCount", maxCount);
  v("useCustomSettings", useCustomSettings);
  v("randomizeSkin", randomizeSkin);
  v("randomizeSize", randomizeSize);
  v("sizeVariationRange", sizeVariationRange);
  v("randomizeStats", randomizeStats);
}

// The bookkeeping in registered_ is not handed to the visitor; InitializeSpawner fills it from
// creatureConfigs.
void LocalCreatureSpawner::Visit(FieldVisitor& v) {
  v("creatureConfigs", creatureConfigs);
  v("respawnDelay", respawnDelay);
  v("spawnPoints", spawnPoints);
  v("spawnRadius", spawnRadius);
  v("globalRandomizeSkin", globalRandomizeSkin);
  v("globalRandomizeSize", globalRandomizeSize);
  v("globalSizeVariationRange", globalSizeVariationRange);
  v("globalRandomizeSettings", globalRandomizeSettings);
  v("groundLayers", groundLayers);
  v("checkForObstacles", checkForObstacles);
  v("obstacleCheckRadius", obstacleCheckRadius);
  v("enableDebugLogs", enableDebugLogs);
  v("showSpawnArea", showSpawnArea);
  v("isInitialized", isInitialized);
  v("lastUpdateTime", lastUpdateTime);
}

// Mutes progress messages only; configuration errors go to Debug::LogError directly and show
// whatever enableDebugLogs says.
void LocalCreatureSpawner::Info(std::string_view message) const {
  if (enableDebugLogs) Debug::Log(message);
}

// Null means InitializeSpawner turned the type down, for want of a template or of a Creature on
// it. Callers must check, as such types stay in creatureConfigs and keep their index.
LocalCreatureSpawner::Registration* LocalCreatureSpawner::Find(const CreatureSpawnConfig& type) {
  const auto it = registered_.find(type.creaturePrefab.get());
  return it == registered_.end() ? nullptr : &it->second;
}

void LocalCreatureSpawner::Start() { InitializeSpawner(); }

// With no types at all it returns before setting isInitialized, and Update and the forced spawns
// then do nothing. A single bad type is merely skipped, and the others still work.
void LocalCreatureSpawner::InitializeSpawner() {
  const std::string& self = gameObject().name();
  if (creatureConfigs.empty()) {
    Debug::LogError("LocalCreatureSpawner en " + self + ": No se han configurado criaturas!");
    return;
  }
  for (size_t i = 0; i < creatureConfigs.size(); ++i) {
    const CreatureSpawnConfig& type = creatureConfigs[i];
    if (!type.creaturePrefab) {
      Debug::LogError("LocalCreatureSpawner en {0}: Criatura {1} no tiene prefab asignado!", self, i);
      continue;
    }
    if (!type.creaturePrefab->GetComponent<Creature>()) {
      Debug::LogError("LocalCreatureSpawner en " + self + ": El prefab " + type.creaturePrefab->name() +
                      " no tiene el componente Creature!");
      continue;
    }
    // try_emplace leaves an existing entry alone, so a second type with the same template joins
    // the first one's registration.
    registered_.try_emplace(type.creaturePrefab.get());
  }
  isInitialized = true;
  Info(Format("LocalCreatureSpawner inicializado: {0} - {1} tipos de criaturas configurados", self,
              creatureConfigs.size()));
  StartRoutine(InitialSpawn());
}

// Makes one creature every 0.3 s, type after type: a maxCount of 5 takes 1.5 s. Upkeep may run in
// between and see the type as short; RespawnAfterDelay checks the count again for that reason.
Routine LocalCreatureSpawner::InitialSpawn() {
  for (size_t i = 0; i < creatureConfigs.size(); ++i) {
    // Types that were never registered (no template, or no creature on it) spawn nothing.
    if (!Find(creatureConfigs[i])) continue;
    for (int n = 0; n < creatureConfigs[i].maxCount; ++n) {
      SpawnLocalCreature(creatureConfigs[i]);
      co_await WaitForSeconds(0.3f);
    }
  }
}

// ---- Upkeep ----

void LocalCreatureSpawner::Update() {
  if (!isInitialized) return;
  const float now = static_cast<float>(engine().time().time);
  if (now - lastUpdateTime < kUpkeepInterval) return;
  lastUpdateTime = now;
  // Cleanup comes first, so a creature found dead in this pass already counts as missing when
  // respawns are queued.
  CleanupDestroyedCreatures();
  CheckForRespawn();
}

void LocalCreatureSpawner::CleanupDestroyedCreatures() {
  for (auto& [prefab, registration] : registered_) {
    std::vector<Ref<Creature>>& list = registration.creatures;
    // Runs backwards because erasing an entry shifts the ones after it, and those have been
    // visited by then.
    for (size_t i = list.size(); i-- > 0;) {
      Creature* c = list[i].get();
      if (c && !c->isDead) continue;
      // An empty reference means the object is already gone, so just its entry is dropped; a dead
      // creature still has an object to destroy.
      if (c) {
        Info("Criatura local " + prefab->name() + " muerta detectada en spawner " + gameObject().name());
        engine().Destroy(&c->gameObject());
      }
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
}

void LocalCreatureSpawner::CheckForRespawn() {
  for (size_t i = 0; i < creatureConfigs.size(); ++i) {
    Registration* registration = Find(creatureConfigs[i]);
    if (!registration) continue;
    // With maxCount 5, 3 tracked and none pending, two respawns start. The next pass finds 2
    // pending for 2 missing and adds none, so repeated passes do not pile up respawns. More
    // creatures than maxCount give a negative value and start nothing.
    const int missing = creatureConfigs[i].maxCount - static_cast<int>(registration->creatures.size());
    while (missing > 0 && static_cast<int>(registration->pending.size()) < missing)
      registration->pending.push_back(StartRoutine(RespawnAfterDelay(i)));
  }
}

// Takes an index and looks the type up again after the wait, so no reference is held across it.
// Entries of creatureConfigs must therefore not be removed or reordered while a respawn is
// pending.
Routine LocalCreatureSpawner::RespawnAfterDelay(size_t typeIndex) {
  const std::string name = creatureConfigs[typeIndex].creaturePrefab->name();
  Info(Format("Local Spawner {0}: Esperando {1} segundos para respawn de {2}...", gameObject().name(), respawnDelay,
              name));
  co_await WaitForSeconds(respawnDelay);
  const CreatureSpawnConfig& type = creatureConfigs[typeIndex];
  Registration* registration = Find(type);
  if (!registration) co_return;
  // The gap may have been filled during the wait, by the first spawn or a forced one; then nothing
  // is made, but the pending entry is still removed below.
  if (static_cast<int>(registration->creatures.size()) < type.maxCount) SpawnLocalCreature(type);
  // Respawns of one type come due in the order they started.
  if (!registration->pending.empty()) registration->pending.erase(registration->pending.begin());
}

// ---- Spawning ----

Vector3 LocalCreatureSpawner::GetValidSpawnPosition() {
  Random& random = engine().random();
  Vector3 base = transform().position();
  float radius = spawnRadius;
  if (!spawnPoints.empty()) {
    const Ref<Transform>& point =
        spawnPoints[static_cast<size_t>(random.Range(0, static_cast<int>(spawnPoints.size())))];
    if (point) {
      base = point->position();
      Info("Usando spawn point: " + point->gameObject().name());
    }
    // Once spawn points are configured this replaces spawnRadius, even when the chosen reference
    // is empty and the base is still the spawner's own position.
    radius = 3;
  }
  const PhysicsWorld* physics = engine().GetModule<PhysicsWorld>();
  // Without a physics module the loop does not run at all and the base point is returned. A try
  // that finds no ground, or an obstacle, is used up and a new random point is drawn.
  for (int attempt = 0; attempt < kPositionTries && physics; ++attempt) {
    const Vector3 p = RandomPointInCircle(random, base, radius);
    const std::optional<float> ground = GroundHeightBelow(engine(), p.x, p.z, base.y + 50, 100, groundLayers);
    if (!ground) continue;
    const Vector3 hit{p.x, *ground, p.z};
    if (!checkForObstacles) return hit;
    // With a radius of 3 the centre is 3.25 above the ground and the sphere's lowest point 0.25
    // above it.
    const Vector3 centre = hit + Vector3(0, obstacleCheckRadius + kObstacleClearance, 0);
    if (!physics->CheckSphere(centre, obstacleCheckRadius)) return hit;
  }
  // This point has not been tested for ground or obstacles and keeps its own height.
  return base;
}

void LocalCreatureSpawner::SpawnLocalCreature(const CreatureSpawnConfig& type) {
  if (!type.creaturePrefab) return;
  const Vector3 position = GetValidSpawnPosition();
  if (position == Vector3::zero) {
    Info("No se encontró posición válida para spawn local de " + type.creaturePrefab->name() + " en " +
         gameObject().name());
    return;
  }
  const Quaternion heading = Quaternion::Euler(0, engine().random().Range(0.0f, 360.0f), 0);
  GameObject& made = engine().Instantiate(*type.creaturePrefab.get(), position, heading);
  Creature* creature = made.GetComponent<Creature>();
  Registration* registration = Find(type);
  if (!creature || !registration) return;
  // Set up before it is tracked, so the registration lists creatures that already have their AI
  // flag, size and name.
  ConfigureLocalCreatureAsAI(*creature, type);
  registration->creatures.emplace_back(creature);
  int total = 0;
  for (const auto& [prefab, r] : registered_) total += static_cast<int>(r.creatures.size());
  Info(Format("Criatura LOCAL spawneada: {0} en spawner {1} (Total: {2})", type.creaturePrefab->name(),
              gameObject().name(), total));
}

void LocalCreatureSpawner::ConfigureLocalCreatureAsAI(Creature& creature, const CreatureSpawnConfig& type) {
  creature.useAI = true;
  creature.isLocalPlayer = false;
  // One switch picks the whole set: either all four values come from the type or all four from the
  // spawner's globals, with no mixing.
  const bool custom = type.useCustomSettings;
  const bool skin = custom ? type.randomizeSkin : globalRandomizeSkin;
  const bool sized = custom ? type.randomizeSize : globalRandomizeSize;
  const int range = custom ? type.sizeVariationRange : globalSizeVariationRange;
  const bool stats = custom ? type.randomizeStats : globalRandomizeSettings;
  Random& random = engine().random();
  // The range is in tenths: 3 gives a span of 0.3 and sizes from 0.2 to 0.8. Without size
  // variation each creature gets 0.5.
  const float span = static_cast<float>(range) / 10.0f;
  const float size = sized ? 0.5f + random.Range(-span, span) : 0.5f;
  creature.ChangeScale(size);
  if (skin) creature.ChangeMaterials(random.Range(0, 3), random.Range(0, 16));
  // Health is fixed at 100 while the other three vary. When this is off, the values that came with
  // the template stay.
  if (stats) {
    creature.health = 100;
    creature.stamina = random.Range(50.0f, 100.0f);
    creature.food = random.Range(30.0f, 100.0f);
    creature.water = random.Range(30.0f, 100.0f);
  }
  // Built from the template's name instead of the new object's, with any "(Clone)" taken out
  // first.
  creature.gameObject().SetName(NumberedName(random, WithoutClone(type.creaturePrefab->name()), "_Local_"));
  Info(Format("Criatura LOCAL configurada - {0} AI: {1}, Tamaño: {2:F2}", type.creaturePrefab->name(), creature.useAI,
              size));
}

// ---- Operations ----

void LocalCreatureSpawner::ForceLocalSpawn() {
  // Does not look at maxCount, so the type may go over it. Upkeep removes no living creature for
  // that; it just queues no respawn until the count falls below maxCount.
  if (isInitialized && !creatureConfigs.empty()) SpawnLocalCreature(creatureConfigs.front());
}

void LocalCreatureSpawner::ForceLocalSpawnByIndex(int index) {
  if (isInitialized && index >= 0 && index < static_cast<int>(creatureConfigs.size()))
    SpawnLocalCreature(creatureConfigs[static_cast<size_t>(index)]);
}

// Leaves isInitialized and the registrations in place, so the next upkeep pass sees every type as
// short and queues respawns, which come due after respawnDelay.
void LocalCreatureSpawner::ClearAllLocalCreatures() {
  for (auto& [prefab, registration] : registered_) {
    for (const Ref<Creature>& c : registration.creatures)
      if (c) engine().Destroy(&c->gameObject());
    registration.creatures.clear();
    // A stopped routine cannot remove its own pending entry, so the list must be cleared here as
    // well; stale ids would count as waiting respawns and hold back new ones.
    for (RoutineId id : registration.pending) StopRoutine(id);
    registration.pending.clear();
  }
}

int LocalCreatureSpawner::TrackedCount(const GameObject* prefab) const {
  const auto it = registered_.find(prefab);
  if (it == registered_.end()) return 0;
  int n = 0;
  // Skips references whose object is gone but whose entry upkeep has not yet removed. A dead
  // creature still counts until that pass destroys it.
  for (const Ref<Creature>& c : it->second.creatures) n += c ? 1 : 0;
  return n;
}

int LocalCreatureSpawner::PendingCount(const GameObject* prefab) const {
  const auto it = registered_.find(prefab);
  return it == registered_.end() ? 0 : static_cast<int>(it->second.pending.size());
}

std::string LocalCreatureSpawner::GetSpawnerInfo() const {
  if (!isInitialized) return "Spawner no inicializado";
  std::string info = "LocalCreatureSpawner - " + gameObject().name() + "\n";
  info += Format("Tipos configurados: {0}", creatureConfigs.size()) + "\n";
  int live = 0, wanted = 0;
  for (const CreatureSpawnConfig& type : creatureConfigs) {
    // Types without a template are left out of the rows and both totals, though the count of
    // configured types above includes them.
    if (!type.creaturePrefab) continue;
    const int count = TrackedCount(type.creaturePrefab.get());
    info += Format("- {0}: {1}/{2}", type.creaturePrefab->name(), count, type.maxCount) + "\n";
    live += count;
    wanted += type.maxCount;
  }
  return info + Format("Total: {0}/{1}", live, wanted);
}

}  // namespace vel
