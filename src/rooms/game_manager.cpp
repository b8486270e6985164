#include "rooms/game_manager.h"

#include <cmath>
#include <utility>

#include "creature/creature.h"
#include "creature/joystick.h"
#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "rooms/game_data_manager.h"

namespace vel {

namespace {

// Name fragment of a scene button and the creature field it fills, tested in this order.
struct ButtonRole {
  const char* fragment;
  Ref<Button> Creature::*field;
};
constexpr ButtonRole kButtonRoles[] = {
    {"Attack", &Creature::attackButton}, {"Jump", &Creature::jumpButton},   {"Roar", &Creature::roarButton},
    {"Sleep", &Creature::sleepButton},   {"Run", &Creature::runButton},     {"Eat", &Creature::eatButton},
    {"Crouch", &Creature::crouchButton}, {"PreciseMovement", &Creature::preciseMovementButton},
};

}  // namespace

void GameManager::Visit(FieldVisitor& v) {
  v("spawnPoints", spawnPoints);
  v("respawnDelay", respawnDelay);
  v("connectionStatusText", connectionStatusText);
  v("reconnectButton", reconnectButton);
  v("isRespawning", isRespawning);
  v("playerDinosaur", playerDinosaur);
}

void GameManager::Start() {
  if (reconnectButton) reconnectButton->SetActive(false);
  if (Text* t = connectionStatusText.get()) t->text = "Listo";
  Spawn();
}

void GameManager::Spawn() {
  if (isRespawning) return;
  GameDataManager* record = GameDataManager::Instance(engine());
  if (!record || record->selectedDinosaur.prefabName.empty()) {
    Debug::LogError("No hay dinosaurio seleccionado");
    return;
  }
  const DinosaurData& d = record->selectedDinosaur;
  const std::string path = kTemplateFolder + d.prefabName;
  Vector3 position(0, 5, 0);
  std::vector<Transform*> points;
  for (const Ref<Transform>& p : spawnPoints)
    if (p) points.push_back(p.get());
  if (points.empty()) {
    Debug::LogWarning("No hay puntos de spawn configurados");
  } else {
    position = points[static_cast<size_t>(engine().random().Range(0, static_cast<int>(points.size())))]->position();
  }
  const GameObject* original = engine().resources().Load(path);
  if (!original) {
    Debug::LogError("[GameManager] No se encontró el prefab {0}", path);
    return;
  }
  GameObject& made = engine().Instantiate(*original, position, Quaternion::identity);
  playerDinosaur = &made;
  Debug::Log("[GameManager] {0} creado en {1}", path, position);
  Creature* creature = made.GetComponent<Creature>();
  if (!creature) return;
  creature->isLocalPlayer = true;
  BindControls(*creature);
  float size = d.size;
  if (!std::isfinite(size) || !(size > 0)) {
    Debug::LogWarning("[GameManager] Tamaño {0} no válido; se usa {1}", size, GameDataManager::kDefaultSize);
    size = GameDataManager::kDefaultSize;
  }
  StartRoutine(Configure(Ref<Creature>(creature), d.skinIndex, d.eyesIndex, d.playerName, size));
}

void GameManager::BindControls(Creature& creature) {
  if (Joystick* stick = engine().FindObjectOfType<Joystick>()) creature.movementJoystick = stick;
  for (Button* button : engine().FindObjectsOfType<Button>()) {
    const std::string& name = button->gameObject().name();
    for (const ButtonRole& role : kButtonRoles) {
      if (name.find(role.fragment) != std::string::npos) {
        creature.*role.field = button;
        break;
      }
    }
  }
}

Routine GameManager::Configure(Ref<Creature> creature, int skinIndex, int eyesIndex, std::string playerName,
                               float size) {
  co_await WaitForEndOfFrame();
  if (!creature) co_return;
  creature->ConfigureNewCreature(false, false, false, false, 0, playerName);
  creature->SetMaterials(skinIndex, eyesIndex);
  creature->SetScale(size);
  Debug::Log("[GameManager] Jugador configurado: {0}, skin {1}, ojos {2}, tamaño {3}", playerName, skinIndex,
             eyesIndex, size);
}

void GameManager::RespawnPlayer() {
  if (isRespawning || playerDinosaur) return;
  StartRoutine(RespawnSequence());
}

Routine GameManager::RespawnSequence() {
  isRespawning = true;
  co_await WaitForSeconds(respawnDelay);
  isRespawning = false;
  Spawn();
}

void GameManager::OnApplicationQuit() {
  if (playerDinosaur)
    Debug::Log("[GameManager] {0} termina la partida en {1}", playerDinosaur->name(),
               playerDinosaur->transform().position());
}

}  // namespace vel
