#include "rooms/game_manager.h"

#include <cmath>
#include <functional>
#include <utility>

#include "creature/creature.h"
#include "creature/joystick.h"
#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/ui/button.h"
#include "platform/ui/hold_button.h"
#include "platform/ui/text.h"
#include "rooms/game_data_manager.h"
#include "rooms/player_template.h"

namespace vel {

namespace {

using Action = void (Creature::*)();

// Name fragment of a scene button, the creature field it fills, tested in this order, and what
// the button does to the creature: held (press and release) or clicked (a toggle).
struct ButtonRole {
  const char* fragment;
  Ref<Button> Creature::*field;
  Action press, release, click;
};
constexpr ButtonRole kButtonRoles[] = {
    {"Attack", &Creature::attackButton, &Creature::AttackButtonDown, &Creature::AttackButtonUp, nullptr},
    {"Jump", &Creature::jumpButton, &Creature::JumpButtonDown, &Creature::JumpButtonUp, nullptr},
    {"Roar", &Creature::roarButton, &Creature::RoarButtonDown, &Creature::RoarButtonUp, nullptr},
    {"Sleep", &Creature::sleepButton, &Creature::SleepButtonDown, &Creature::SleepButtonUp, nullptr},
    {"Run", &Creature::runButton, nullptr, nullptr, &Creature::ToggleRun},
    {"Eat", &Creature::eatButton, &Creature::EatButtonDown, &Creature::EatButtonUp, nullptr},
    {"Crouch", &Creature::crouchButton, &Creature::CrouchButtonDown, &Creature::CrouchButtonUp, nullptr},
    {"PreciseMovement", &Creature::preciseMovementButton, nullptr, nullptr, &Creature::TogglePreciseMovement},
};

// Calls `action` on the creature while it lives.
std::function<void()> On(const Ref<Creature>& creature, Action action) {
  return [creature, action] {
    if (Creature* c = creature.get()) (c->*action)();
  };
}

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
  // The path names the species; the player plays it with the player kit fitted, the same
  // template the first way in creates.
  const GameObject* original = LoadPlayerTemplate(engine().resources(), d.prefabName);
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
  std::vector<const ButtonRole*> bound(std::size(kButtonRoles), nullptr);
  for (Button* button : engine().FindObjectsOfType<Button>()) {
    const std::string& name = button->gameObject().name();
    for (const ButtonRole& role : kButtonRoles) {
      if (name.find(role.fragment) != std::string::npos) {
        creature.*role.field = button;
        bound[static_cast<size_t>(&role - kButtonRoles)] = &role;
        break;
      }
    }
  }
  // The scene's buttons cannot be wired to a dinosaur that did not exist when the scene was
  // made: each bound button now drives its action on this one (held buttons through their
  // press and release, toggles through their click).
  const Ref<Creature> target(&creature);
  for (const ButtonRole* role : bound) {
    if (!role) continue;
    Button* button = (creature.*role->field).get();
    if (role->click) {
      button->onClick.AddListener(On(target, role->click));
    } else if (HoldButton* hold = button->gameObject().GetComponent<HoldButton>()) {
      hold->onPress.AddListener(On(target, role->press));
      hold->onRelease.AddListener(On(target, role->release));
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
  // Configured and sized while switched off, it now wakes: body, growth and its own HUD.
  creature->gameObject().SetActive(true);
  Debug::Log("[GameManager] Jugador configurado: {0}, skin {1}, ojos {2}, tamaño {3}", playerName, skinIndex, eyesIndex,
             size);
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
