/*
 * Creates the local player's dinosaur at a scene point and brings it to a playable state over
 * several frames. SpawnPlayer clears the previous instance, resolves the template name, classifies
 * it as aquatic or land, picks a point, instantiates the template and starts ConfigurePlayer. That
 * routine sets up the creature, scales it, shows it and then hands over to OnPlayerReady for the
 * screen and camera. A generation counter ties each configuration to its instance, so destroying
 * the dinosaur invalidates pending steps. Respawning reuses the same spawn path after a delay.
 */
#include "rooms/player_spawner.h"

#include <algorithm>
#include <cctype>

#include "backend/local_stores.h"
#include "creature/creature.h"
#include "platform/core/engine.h"
#include "platform/input/input_module.h"
#include "platform/log/log.h"
#include "platform/math/random.h"
#include "platform/render/camera.h"
#include "platform/render/render_module.h"
#include "platform/render/renderer.h"
#include "rooms/player_template.h"

namespace vel {

namespace {

// Tested when no configured name matches, in this order.
constexpr const char* kAquaticKeywords[] = {"aquatic", "water", "ocean", "sea", "marine", "fish", "shark", "whale"};

std::string Lower(std::string s) {
  // The cast to unsigned char is needed because tolower is undefined for negative values other
  // than EOF, which a plain char can hold for non-ASCII bytes.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string Join(const std::vector<std::string>& items, const char* separator) {
  std::string out;
  // The separator goes before every item except the first, so {"A", "B"} with ", " gives "A, B"
  // and an empty list gives an empty string.
  for (size_t i = 0; i < items.size(); ++i) out += (i ? separator : "") + items[i];
  return out;
}

const char* Kind(bool aquatic) { return aquatic ? "acuático" : "terrestre"; }

}  // namespace

void PlayerSpawner::Visit(FieldVisitor& v) {
  v("spawnPoints", spawnPoints);
  v("aquaticSpawnPoints", aquaticSpawnPoints);
  v("respawnDelay", respawnDelay);
  v("defaultPlayerPrefab", defaultPlayerPrefab);
  v("spawnOnStart", spawnOnStart);
  v("playerLoadingScreen", playerLoadingScreen);
  v("gameHUD", gameHUD);
  v("enableAI", enableAI);
  v("randomSkin", randomSkin);
  v("randomSettings", randomSettings);
  v("playerSize", playerSize);
  v("aquaticPrefabNames", aquaticPrefabNames);
  v("allowAquaticFallbackToTerrestrial", allowAquaticFallbackToTerrestrial);
  v("showSpawnGizmos", showSpawnGizmos);
  v("terrestrialGizmoColor", terrestrialGizmoColor);
  v("aquaticGizmoColor", aquaticGizmoColor);
  v("gizmoSize", gizmoSize);
  v("playerInstance", playerInstance);
  v("isRespawning", isRespawning);
  v("isConfigured", isConfigured);
  v("currentPlayerIsAquatic", currentPlayerIsAquatic);
  v("selectedPrefabName", selectedPrefabName);
}

// Returns null when the stores module is absent. Callers then go on with the default template's
// name and the name test, and the error is keyed to be logged once rather than at each read.
PlayerPrefs* PlayerSpawner::prefs() {
  if (LocalStores* stores = engine().GetModule<LocalStores>()) return &stores->prefs();
  Debug::LogErrorOnce(this, "prefs", "[SPAWN] No hay LocalStores: no se puede leer la selección del jugador");
  return nullptr;
}

// ---- Start ----

void PlayerSpawner::Start() {
  if (enableAI) Debug::LogWarning("[SPAWN] enableAI está activado: el jugador será controlado por la IA");
  if (randomSettings)
    Debug::LogWarning("[SPAWN] randomSettings está activado: el jugador empezará con estadísticas aleatorias");
  // Written as a negated comparison so that NaN is also replaced, along with zero and negative
  // sizes; playerSize <= 0 would let NaN through to SetScale.
  if (!(playerSize > 0)) {
    Debug::LogWarning("[SPAWN] playerSize {0} no es válido; se usa 1.0", playerSize);
    playerSize = 1.0f;
  }
  if (aquaticPrefabNames.empty())
    Debug::LogWarning("[SPAWN] No hay nombres de prefabs acuáticos configurados");
  else
    Debug::Log("[SPAWN] Prefabs acuáticos: {0}", Join(aquaticPrefabNames, ", "));

  Debug::Log("[SPAWN] Spawn points terrestres: {0}, acuáticos: {1}", spawnPoints.size(), aquaticSpawnPoints.size());
  if (spawnPoints.empty()) Debug::LogWarning("[SPAWN] No hay spawn points terrestres");
  if (aquaticSpawnPoints.empty())
    Debug::LogWarning("[SPAWN] No hay spawn points acuáticos: los dinosaurios acuáticos usarán los terrestres");

  // The loading panel goes up even when spawnOnStart is false; it comes down when a later spawn
  // reaches OnPlayerReady.
  ShowLoading(true);
  if (spawnOnStart) StartRoutine(DelayedSpawn());
}

Routine PlayerSpawner::DelayedSpawn() {
  co_await WaitForEndOfFrame();
  co_await WaitForSeconds(0.5f);
  SpawnPlayer();
}

// The panel and the HUD are kept in opposite states, and either reference may be unset.
void PlayerSpawner::ShowLoading(bool loading) {
  if (playerLoadingScreen) playerLoadingScreen->SetActive(loading);
  if (gameHUD) gameHUD->SetActive(!loading);
}

// ---- Spawn ----

std::string PlayerSpawner::ResolvePrefabName() {
  std::string name;
  if (PlayerPrefs* p = prefs()) name = p->GetString(kPrefabKey, "");
  if (name.empty() && defaultPlayerPrefab) {
    name = defaultPlayerPrefab->name();
    Debug::Log("[SPAWN] Sin selección guardada; se usa el prefab por defecto: {0}", name);
  }
  return name;
}

void PlayerSpawner::SpawnPlayer() {
  // This comes before any check, so a spawn that fails further down still leaves the old dinosaur
  // removed. It also advances generation_, which the new configuration receives below.
  DestroyCurrentPlayerInstance();
  if (spawnPoints.empty() && aquaticSpawnPoints.empty()) {
    Debug::LogError("No hay puntos de spawn configurados.");
    return;
  }
  isConfigured = false;

  selectedPrefabName = ResolvePrefabName();
  if (selectedPrefabName.empty()) {
    Debug::LogError("[SPAWN] No hay prefab seleccionado ni prefab por defecto: no se crea el jugador");
    return;
  }
  // Must follow the name resolution, since the name decides the kind when no flag is stored, and
  // precede the choice of point, which depends on the kind.
  currentPlayerIsAquatic = DetermineIfAquatic(selectedPrefabName);

  Transform* point = ChooseSpawnPoint(currentPlayerIsAquatic);
  // Records which kind of point was really used, for the log below. An aquatic dinosaur gets a
  // water point whenever that list is not empty, because ChooseSpawnPoint then draws from it
  // alone.
  bool onWaterPoint = currentPlayerIsAquatic && point && !aquaticSpawnPoints.empty();
  if (!point) {
    Debug::LogError(std::string("No se pudo encontrar un spawn point adecuado para dinosaurio ") +
                    Kind(currentPlayerIsAquatic));
    // Reached when the water list has entries but none is assigned: ChooseSpawnPoint looks only at
    // whether the list is empty, so the land fallback is tried here.
    if (currentPlayerIsAquatic && allowAquaticFallbackToTerrestrial && !spawnPoints.empty()) {
      Debug::LogWarning("[FALLBACK] Dinosaurio acuático en un spawn point terrestre");
      point = GetRandomSpawnPoint(spawnPoints, "terrestre");
      onWaterPoint = false;
    } else if (!currentPlayerIsAquatic && !aquaticSpawnPoints.empty() && spawnPoints.empty()) {
      // A land dinosaur goes to a water point only when the land list has no entries at all.
      Debug::LogWarning("[FALLBACK] Dinosaurio terrestre en un spawn point acuático");
      point = GetRandomSpawnPoint(aquaticSpawnPoints, "acuático");
      onWaterPoint = true;
    }
  }
  // The fallback draw can also come back null if its list holds nothing but unassigned entries.
  if (!point) {
    Debug::LogError("No se encontró ningún spawn point utilizable!");
    return;
  }

  const GameObject* original = LoadPlayerTemplate(engine().resources(), selectedPrefabName);
  if (!original) {
    Debug::LogError("[SPAWN] El prefab '{0}' no está en Resources: no se crea el jugador", selectedPrefabName);
    return;
  }
  GameObject& made = engine().Instantiate(*original, point->position(), point->rotation());
  playerInstance = &made;
  Debug::Log("[SPAWN] {0} creado en un spawn point {1} en {2}", selectedPrefabName, Kind(onWaterPoint),
             point->position());
  // The generation is passed by value, so the routine keeps the number of its own spawn while
  // generation_ moves on with later ones.
  configuration_ = StartRoutine(ConfigurePlayer(generation_));
}

bool PlayerSpawner::NameLooksAquatic(const std::string& prefabName, std::string* match) const {
  const std::string name = Lower(prefabName);
  for (const std::string& entry : aquaticPrefabNames) {
    const std::string fragment = Lower(entry);
    // An empty entry is skipped because find with an empty string succeeds at position 0 and would
    // mark every name as aquatic.
    if (!fragment.empty() && name.find(fragment) != std::string::npos) {
      *match = entry;
      return true;
    }
  }
  // The keywords are compared as written, so they have to be lower case. "BlueWhale_01" becomes
  // "bluewhale_01" and matches "whale"; when nothing matches, the match output is left untouched.
  for (const char* keyword : kAquaticKeywords) {
    if (name.find(keyword) != std::string::npos) {
      *match = keyword;
      return true;
    }
  }
  return false;
}

bool PlayerSpawner::DetermineIfAquatic(const std::string& prefabName) {
  // -1 stands for no stored flag, which keeps it apart from a stored 0 meaning land.
  int stored = -1;
  if (PlayerPrefs* p = prefs()) stored = p->GetInt(kAquaticKey, -1);

  // The name test runs even when a stored flag will decide, so that the log shows both results.
  bool byName = false;
  if (prefabName.empty()) {
    Debug::LogWarning("[AQUATIC] Nombre de prefab vacío: se considera terrestre");
  } else {
    std::string match;
    byName = NameLooksAquatic(prefabName, &match);
    if (byName)
      Debug::Log("[AQUATIC] '{0}' es acuático por el nombre (coincide con '{1}')", prefabName, match);
    else
      Debug::Log("[AQUATIC] '{0}' es terrestre por el nombre (sin coincidencias)", prefabName);
  }

  const bool fromPreference = stored != -1;
  // Only a stored 1 means aquatic. With 0 stored, "Megalodon" counts as land although its name
  // matches; with nothing stored, the name makes it aquatic.
  const bool aquatic = fromPreference ? stored == 1 : byName;
  Debug::Log("[AQUATIC DETECTION] {0}: preferencia {1}, nombre {2}", prefabName, stored, Kind(byName));
  Debug::Log("[AQUATIC FINAL] {0} es {1} (según {2})", prefabName, Kind(aquatic),
             fromPreference ? "la preferencia guardada" : "el nombre");
  return aquatic;
}

// Decides by whether the lists are empty, not by whether their entries are assigned, so the result
// can be null even for a list with entries.
Transform* PlayerSpawner::ChooseSpawnPoint(bool aquatic) {
  if (!aquatic) {
    if (spawnPoints.empty()) {
      Debug::LogError("[SPAWN] No hay spawn points terrestres para un dinosaurio terrestre");
      return nullptr;
    }
    return GetRandomSpawnPoint(spawnPoints, "terrestre");
  }
  if (!aquaticSpawnPoints.empty()) return GetRandomSpawnPoint(aquaticSpawnPoints, "acuático");
  Debug::LogWarning("[SPAWN] No hay spawn points acuáticos");
  if (allowAquaticFallbackToTerrestrial && !spawnPoints.empty()) {
    Debug::LogWarning("[SPAWN] Se usa un spawn point terrestre para el dinosaurio acuático");
    return GetRandomSpawnPoint(spawnPoints, "terrestre");
  }
  Debug::LogError("[SPAWN] Sin spawn points acuáticos y sin fallback terrestre");
  return nullptr;
}

// Two cases differ here: a list without entries yields the spawner's own transform, while a list
// whose entries are all unassigned yields null.
Transform* PlayerSpawner::GetRandomSpawnPoint(const std::vector<Ref<Transform>>& points, const char* kind) {
  if (points.empty()) {
    Debug::LogWarning("[SPAWN] Lista de spawn points {0} vacía: se usa la posición del spawner", kind);
    return &transform();
  }
  // Unassigned entries are filtered out before the draw, so the remaining points keep equal
  // chances. With 4 entries and 1 unassigned, the draw is among 3.
  std::vector<Transform*> set;
  for (const Ref<Transform>& p : points)
    if (p) set.push_back(p.get());
  if (set.size() < points.size())
    Debug::LogWarning("[SPAWN] {0} de {1} spawn points {2} no están asignados", points.size() - set.size(),
                      points.size(), kind);
  if (set.empty()) return nullptr;
  // The upper bound of Range is exclusive: 3 points give an index from 0 to 2.
  Transform* chosen = set[static_cast<size_t>(engine().random().Range(0, static_cast<int>(set.size())))];
  Debug::Log("[SPAWN] Spawn point {0} elegido: {1}", kind, chosen->gameObject().name());
  return chosen;
}

// ---- Configuration ----

std::string PlayerSpawner::MakePlayerName(Random& random) {
  return "Player_" + std::to_string(random.Range(1000, 9999));
}

// Both conditions matter: the number rejects a routine left from an earlier spawn, and the
// reference rejects an instance that no longer exists.
bool PlayerSpawner::StillCurrent(int generation) const { return generation == generation_ && playerInstance; }

// Spreads the set-up over several waits. The dinosaur may be destroyed or replaced during each
// wait, so every resumption checks StillCurrent before touching it.
Routine PlayerSpawner::ConfigurePlayer(int generation) {
  co_await WaitForEndOfFrame();
  if (!StillCurrent(generation)) co_return;
  GameObject& player = *playerInstance;
  Creature* creature = player.GetComponent<Creature>();
  if (!creature) {
    Debug::LogError("[SPAWN] {0} no tiene componente Creature: el jugador queda sin configurar", player.name());
    co_return;
  }
  // The raw pointer is not used past the next wait; this reference can be tested afterwards, in
  // case the creature component has gone while its object remains.
  const Ref<Creature> creatureRef(creature);
  const std::string name = MakePlayerName(engine().random());
  // Set before ConfigureNewCreature, so the creature is already marked as local while it is being
  // configured.
  creature->isLocalPlayer = true;
  creature->ConfigureNewCreature(enableAI, randomSkin, false, randomSettings, 0, name);
  Debug::Log("[SPAWN] Jugador configurado: {0}", name);

  co_await WaitForEndOfFrame();
  if (!StillCurrent(generation) || !creatureRef) co_return;
  creatureRef->SetScale(playerSize);
  Debug::Log("[SPAWN] Tamaño del jugador: {0}", playerSize);

  co_await WaitForSeconds(0.2f);
  if (!StillCurrent(generation)) co_return;
  playerInstance->SetActive(true);
  // Activating the object does not enable renderers that are switched off individually, so each
  // one is enabled as well.
  for (Renderer* r : playerInstance->GetComponentsInChildren<Renderer>()) r->SetEnabled(true);
  Debug::Log("[SPAWN] {0} visible", playerInstance->name());

  // Set only after the last check, so an interrupted configuration never reports the player as
  // configured.
  isConfigured = true;
  OnPlayerReady();
}

void PlayerSpawner::OnPlayerReady() {
  ShowLoading(false);
  RenderModule* render = engine().GetModule<RenderModule>();
  Camera* camera = render ? render->mainCamera() : nullptr;
  if (camera && playerInstance) {
    const Vector3 at = playerInstance->transform().position();
    // The offset ignores the dinosaur's rotation: at (10,2,30) the camera goes to (10,7,20).
    // LookAt follows because the direction depends on the new position.
    camera->transform().SetPosition(at + Vector3(0, kCameraUp, -kCameraBack));
    camera->transform().LookAt(at);
  } else if (!camera) {
    Debug::LogWarning("[SPAWN] No hay cámara principal que colocar");
  }
  Debug::Log("Jugador listo en la partida.");
}

// ---- Respawn and clean-up ----

void PlayerSpawner::RespawnPlayer() {
  // A second request during the delay would start another sequence, and its clean-up would destroy
  // the dinosaur the first one had just made.
  if (isRespawning) {
    Debug::Log("[SPAWN] Ya hay un respawn en curso");
    return;
  }
  StartRoutine(RespawnSequence());
}

Routine PlayerSpawner::RespawnSequence() {
  // Stays true through the delay and the SpawnPlayer call. Configuration runs on afterwards in its
  // own routine, so isConfigured, not this flag, tells when the player is ready.
  isRespawning = true;
  isConfigured = false;
  ShowLoading(true);
  DestroyCurrentPlayerInstance();
  Debug::Log("[SPAWN] Respawn en {0} segundos", respawnDelay);
  co_await WaitForSeconds(respawnDelay);
  SpawnPlayer();
  isRespawning = false;
}

void PlayerSpawner::DestroyCurrentPlayerInstance() {
  // Advanced even when there is no instance, so a configuration from before this call fails its
  // next StillCurrent check.
  ++generation_;
  // The routine is stopped before the object is destroyed, so it cannot resume on a dinosaur that
  // is being removed.
  if (configuration_) {
    StopRoutine(configuration_);
    configuration_ = 0;
  }
  if (!playerInstance) return;
  Debug::Log("[CLEANUP] Destruyendo {0}", playerInstance->name());
  engine().Destroy(playerInstance.get());
  // Cleared at once so that StillCurrent and the quit log see no player, without depending on when
  // the engine completes the destruction.
  playerInstance = nullptr;
}

void PlayerSpawner::OnApplicationQuit() {
  if (playerInstance)
    Debug::Log("[SPAWN] {0} termina la partida en {1}", playerInstance->name(), playerInstance->transform().position());
}

// ---- Developer aids ----

void PlayerSpawner::Update() {
#ifdef VELDARRA_DEVELOPMENT
  // Compiled in only when VELDARRA_DEVELOPMENT is defined; otherwise Update has an empty body.
  HandleDeveloperKeys();
#endif
}

void PlayerSpawner::HandleDeveloperKeys() {
  const InputModule* module = engine().GetModule<InputModule>();
  if (!module) return;
  const Input& input = module->input();
  if (input.GetKeyDown(KeyCode::F2)) ForceRefreshAllPlayers();
  if (input.GetKeyDown(KeyCode::F3)) LogSpawnSetup();
  if (input.GetKeyDown(KeyCode::F5)) TestAquaticDetection();
}

void PlayerSpawner::ForceRefreshAllPlayers() {
  const std::vector<GameObject*> creatures = engine().FindGameObjectsWithTag("Creature");
  Debug::Log("[REFRESH] Criaturas activas: {0}", creatures.size());
  for (GameObject* g : creatures) {
    Debug::Log("[REFRESH] {0}: activo {1}, posición {2}", g->name(), g->activeSelf(), g->transform().position());
    g->SetActive(true);
  }
}

void PlayerSpawner::LogSpawnSetup() const {
  // The printed index is the position in the configured list. With entry 1 of 3 unassigned, the
  // count says 3 and the lines show 0 and 2.
  auto list = [](const char* kind, const std::vector<Ref<Transform>>& points) {
    Debug::Log("[SETUP] Spawn points {0}: {1}", kind, points.size());
    for (size_t i = 0; i < points.size(); ++i)
      if (points[i]) Debug::Log("[SETUP]   {0}: {1} en {2}", i, points[i]->gameObject().name(), points[i]->position());
  };
  list("terrestres", spawnPoints);
  list("acuáticos", aquaticSpawnPoints);
  Debug::Log("[SETUP] Acuático: {0}, prefab: '{1}', fallback terrestre: {2}", currentPlayerIsAquatic,
             selectedPrefabName, allowAquaticFallbackToTerrestrial);
}

// Works on a local name and leaves selectedPrefabName and currentPlayerIsAquatic alone, so testing
// does not disturb the state of the current player.
void PlayerSpawner::TestAquaticDetection() {
  const std::string name = ResolvePrefabName();
  if (name.empty()) {
    Debug::LogWarning("[TEST] No hay prefab seleccionado ni por defecto que probar");
    return;
  }
  const bool aquatic = DetermineIfAquatic(name);
  Debug::Log("[TEST] {0} sería {1}", name, Kind(aquatic));
}

}  // namespace vel
