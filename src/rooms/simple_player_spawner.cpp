/*
 * Makes one player object at a spawn point and lets it be destroyed and made again. `hasSpawned`
 * is the gate: SpawnPlayer refuses while it is set, and DestroyPlayer clears it after removing the
 * object. RespawnPlayer joins the two, with the end of the frame between them.
 */
#include "rooms/simple_player_spawner.h"

#include "platform/core/engine.h"
#include "platform/log/log.h"

namespace vel {

void SimplePlayerSpawner::Visit(FieldVisitor& v) {
  v("playerPrefab", playerPrefab);
  v("spawnPoint", spawnPoint);
  v("spawnOnStart", spawnOnStart);
  v("useRandomOffset", useRandomOffset);
  v("randomOffsetRange", randomOffsetRange);
  v("showDebugLogs", showDebugLogs);
  v("spawnedPlayer", spawnedPlayer);
  v("hasSpawned", hasSpawned);
}

void SimplePlayerSpawner::Start() {
  if (spawnOnStart) SpawnPlayer();
}

void SimplePlayerSpawner::SpawnPlayer() {
  if (hasSpawned) {
    if (showDebugLogs) Debug::LogWarning("[SimplePlayerSpawner] El jugador ya fue spawneado");
    return;
  }
  if (!playerPrefab) {
    Debug::LogError("[SimplePlayerSpawner] No hay prefab de jugador asignado");
    return;
  }
  if (!spawnPoint) {
    Debug::LogError("[SimplePlayerSpawner] No hay punto de spawn asignado");
    return;
  }
  Vector3 position = spawnPoint->position();
  // Shifts x and z and leaves the height alone: with a range of 2, a point at x 10 gives x from 8
  // to 12.
  if (useRandomOffset) {
    Random& random = engine().random();
    position.x += random.Range(-randomOffsetRange, randomOffsetRange);
    position.z += random.Range(-randomOffsetRange, randomOffsetRange);
  }
  spawnedPlayer = &engine().Instantiate(*playerPrefab.get(), position, spawnPoint->rotation());
  // Set after the checks have passed, so a missing template or spawn point does not block a later
  // attempt.
  hasSpawned = true;
  if (showDebugLogs) Debug::Log("[SimplePlayerSpawner] Jugador spawneado en {0}", position);
  OnPlayerSpawned();
}

void SimplePlayerSpawner::OnPlayerSpawned() {
  if (showDebugLogs) Debug::Log("OnPlayerSpawned - Puedes añadir lógica adicional aquí");
}

void SimplePlayerSpawner::DestroyPlayer() {
  if (!spawnedPlayer) return;
  engine().Destroy(spawnedPlayer.get());
  spawnedPlayer = nullptr;
  hasSpawned = false;
  if (showDebugLogs) Debug::Log("[SimplePlayerSpawner] Jugador destruido");
}

void SimplePlayerSpawner::ManualSpawn() {
  if (!hasSpawned) {
    SpawnPlayer();
  } else if (showDebugLogs) {
    Debug::LogWarning("El jugador ya está spawneado. Usa DestroyPlayer() primero si quieres re-spawnear.");
  }
}

// The new player does not exist yet when this returns; it is made by the routine.
void SimplePlayerSpawner::RespawnPlayer() {
  if (hasSpawned) DestroyPlayer();
  StartRoutine(SpawnAfterFrame());
}

// If two respawns are asked for in one frame, the second routine finds `hasSpawned` set by the
// first and makes nothing.
Routine SimplePlayerSpawner::SpawnAfterFrame() {
  co_await WaitForEndOfFrame();
  SpawnPlayer();
}

}  // namespace vel
