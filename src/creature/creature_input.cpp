// The player's side of a creature: the action buttons and toggles, the per-step reading of the
// stick and the flags into animation parameters, eating, drinking, sleeping and the swimmers'
// dash. Steering is camera-relative: pushing the stick up moves the way the camera looks.
#include <array>
#include <string_view>
#include <utility>

#include "creature/creature.h"
#include "creature/creature_params.h"
#include "creature/creature_registry.h"
#include "creature/growth_hook.h"
#include "creature/joystick.h"
#include "platform/core/component_registry.h"
#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/terrain.h"
#include "platform/physics/terrain_data.h"
#include "platform/render/camera.h"
#include "platform/ui/button.h"

namespace vel {

namespace {

constexpr Color kGreen{0, 1, 0, 1};
constexpr Color kYellow{1, 0.92156863f, 0.015686275f, 1};
constexpr Color kBlue{0, 0, 1, 1};
constexpr Color kWhite{1, 1, 1, 1};

// Stick axes below this magnitude count as 0.
constexpr float kAxisThreshold = 0.1f;
// Vitals gained per physics step while eating, drinking or sleeping.
constexpr float kFeedStep = 0.05f;

float Clamp100(float v) { return Mathf::Clamp(v, 0.0f, 100.0f); }

void SetNormalColor(Button* button, Color c) {
  if (!button) return;
  ColorBlock colors = button->colors;
  colors.normalColor = c;
  button->colors = colors;
}

// Animation parameters; without an animator reads give 0 and writes do nothing.
int GetInt(const Animator* a, const AnimatorParam& name) { return a ? a->GetInteger(name) : 0; }
float GetFloat(const Animator* a, const AnimatorParam& name) { return a ? a->GetFloat(name) : 0.0f; }
void SetInt(Animator* a, const AnimatorParam& name, int v) {
  if (a) a->SetInteger(name, v);
}
void SetFloat(Animator* a, const AnimatorParam& name, float v) {
  if (a) a->SetFloat(name, v);
}

// A constraints mask as its flag names, largest named value first taken out ("None",
// "FreezeRotation", "FreezePositionY, FreezeRotation").
std::string ConstraintsText(int mask) {
  static constexpr std::array<std::pair<int, const char*>, 9> kNames{{
      {RigidbodyConstraints::FreezeAll, "FreezeAll"},
      {RigidbodyConstraints::FreezeRotation, "FreezeRotation"},
      {RigidbodyConstraints::FreezeRotationZ, "FreezeRotationZ"},
      {RigidbodyConstraints::FreezeRotationY, "FreezeRotationY"},
      {RigidbodyConstraints::FreezeRotationX, "FreezeRotationX"},
      {RigidbodyConstraints::FreezePosition, "FreezePosition"},
      {RigidbodyConstraints::FreezePositionZ, "FreezePositionZ"},
      {RigidbodyConstraints::FreezePositionY, "FreezePositionY"},
      {RigidbodyConstraints::FreezePositionX, "FreezePositionX"},
  }};
  if (mask == 0) return "None";
  std::vector<const char*> parts;
  int rest = mask;
  for (const auto& [value, name] : kNames)
    if ((rest & value) == value) {
      parts.push_back(name);
      rest &= ~value;
    }
  if (rest != 0) return std::to_string(mask);  // bits without a name
  std::string out;
  for (size_t i = parts.size(); i-- > 0;) {
    out += parts[i];
    if (i > 0) out += ", ";
  }
  return out;
}

// Heading of the stick in world yaw degrees, relative to the camera's yaw.
float StickHeading(float cameraYaw, float h, float v) { return cameraYaw + Mathf::Atan2(h, v) * 57.29578f; }

// Roar "Idle" values by species controller, tested in this order.
struct RoarEntry {
  std::array<std::string_view, 2> species;
  std::array<int, 3> values;
  int count;
};
constexpr std::array<RoarEntry, 12> kRoars{{
    {{"CarnLP", ""}, {1, 0, 0}, 1},
    {{"RapLP", ""}, {2, 0, 0}, 1},
    {{"AnkyLP", ""}, {1, 2, 0}, 2},
    {{"DiloLP", ""}, {2, 3, 0}, 2},
    {{"DimeLP", "BaryLP"}, {1, 0, 0}, 1},
    {{"OviLP", ""}, {1, 2, 0}, 2},
    {{"QuetLP", ""}, {1, 3, 0}, 2},
    {{"SpinoLP", ""}, {1, 0, 0}, 1},
    {{"StegLP", ""}, {1, 2, 3}, 3},
    {{"PachyLP", ""}, {3, 0, 0}, 1},
    {{"KentLP", ""}, {2, 0, 0}, 1},
    {{"SarcoLP", "RexLP"}, {1, 0, 0}, 1},
}};

}  // namespace

// ---- Buttons and toggles ----

void Creature::CrouchButtonDown() {
  isCrouchPressed = true;
  Debug::Log("CROUCH BUTTON DOWN ACTIVADO");
}

void Creature::CrouchButtonUp() {
  isCrouchPressed = false;
  Debug::Log("CROUCH BUTTON UP ACTIVADO");
}

void Creature::RoarButtonDown() {
  if (isDead) return;
  isRoarPressed = true;
  const int idle = GetRandomRoarIdle();
  SetInt(anm.get(), CreatureParam::Idle, idle);
  Debug::Log("ROAR EJECUTADO - Idle: {0} de {1}", idle, gameObject().name());
}

void Creature::RoarButtonUp() {
  if (isDead) return;
  isRoarPressed = false;
}

void Creature::DashButtonDown() {
  if (isDead || !canSwim) return;
  isDashPressed = true;
  Debug::Log("DASH BUTTON PRESSED");
}

void Creature::DashButtonUp() {
  if (isDead || !canSwim) return;
  isDashPressed = false;
}

void Creature::ToggleRun() {
  if (isDead) return;
  if (!isRunToggled && stamina < minStaminaToRun) {
    Debug::Log("Sin stamina para correr!");
    return;
  }
  isRunToggled = !isRunToggled;
  SetNormalColor(runButton.get(), isRunToggled ? kGreen : kWhite);
  Debug::Log("RUN TOGGLE: {0}", isRunToggled);
}

void Creature::ToggleCrouch() {
  isCrouchPressed = !isCrouchPressed;
  SetNormalColor(crouchButton.get(), isCrouchPressed ? kYellow : kWhite);
}

void Creature::TogglePreciseMovement() {
  isPreciseMovementToggled = !isPreciseMovementToggled;
  SetNormalColor(preciseMovementButton.get(), isPreciseMovementToggled ? kBlue : kWhite);
}

void Creature::RegisterPlayerControls(ComponentRegistry& types) {
  static constexpr std::array<std::pair<const char*, void (Creature::*)()>, 19> kHandlers{{
      {"AttackButtonDown", &Creature::AttackButtonDown},
      {"AttackButtonUp", &Creature::AttackButtonUp},
      {"JumpButtonDown", &Creature::JumpButtonDown},
      {"JumpButtonUp", &Creature::JumpButtonUp},
      {"SleepButtonDown", &Creature::SleepButtonDown},
      {"SleepButtonUp", &Creature::SleepButtonUp},
      {"EatButtonDown", &Creature::EatButtonDown},
      {"EatButtonUp", &Creature::EatButtonUp},
      {"DrinkButtonDown", &Creature::DrinkButtonDown},
      {"DrinkButtonUp", &Creature::DrinkButtonUp},
      {"CrouchButtonDown", &Creature::CrouchButtonDown},
      {"CrouchButtonUp", &Creature::CrouchButtonUp},
      {"RoarButtonDown", &Creature::RoarButtonDown},
      {"RoarButtonUp", &Creature::RoarButtonUp},
      {"DashButtonDown", &Creature::DashButtonDown},
      {"DashButtonUp", &Creature::DashButtonUp},
      {"ToggleRun", &Creature::ToggleRun},
      {"ToggleCrouch", &Creature::ToggleCrouch},
      {"TogglePreciseMovement", &Creature::TogglePreciseMovement},
  }};
  for (const auto& [name, method] : kHandlers) types.RegisterMethod<Creature>(name, method);
}

// ---- The player's physics step ----

void Creature::GetUserInputs(int, int, int, int, int eat, int drink, int sleep, int rise) {
  Animator* a = anm.get();
  if (!a)
    Debug::LogWarningOnce(
        this, "input-animator",
        Format("[Creature] {0}: no animator; the player's input sets no animation parameters", gameObject().name()));

  // 1. Behaviour name: walking out of the rest, or the fight and hunt timers running out.
  if (behavior == "Repose" && GetInt(a, CreatureParam::Move) != 0) {
    behavior = "Player";
  } else if (behaviorCount <= 0) {
    objTGT = nullptr;
    behavior = "Player";
    behaviorCount = 0;
  } else {
    behaviorCount -= 1;
  }

  // 2. Running is allowed this step.
  const bool run = isRunToggled && stamina >= minStaminaToRun;

  // 3. Attack.
  if (canAttack) {
    if (a) a->SetBool(CreatureParam::Attack, isAttackPressed);
    if (isAttackPressed) {
      behaviorCount = 500;
      behavior = "Hunt";
    }
  }

  // 4. Crouch (the bone pass eases it back once released).
  onCrouch = useIK && isCrouchPressed;
  if (onCrouch) crouch = crouch_Max * size;

  // 5. Stick.
  float h = 0, v = 0;
  if (movementJoystick) {
    h = movementJoystick->Horizontal();
    v = movementJoystick->Vertical();
    if (!(Mathf::Abs(h) >= kAxisThreshold)) h = 0;
    if (!(Mathf::Abs(v) >= kAxisThreshold)) v = 0;
  }

  // 6. Dash, again as soon as the cooldown is over while the button is held.
  if (canSwim && (isInWater || isOnWater) && isDashPressed && stamina >= dashStaminaCost && dashCooldownTimer <= 0 &&
      !isDashing)
    ExecuteAquaticDash();

  // 7. Pitch of swimmers and fliers.
  if (canSwim) {
    SetFloat(a, CreatureParam::Pitch, isCrouchPressed ? 1.0f : isJumpPressed ? -1.0f : 0.0f);
  } else if (canFly) {
    float p = 0;
    if (isCrouchPressed) {
      p = -1;
    } else if (isJumpPressed) {
      p = 1;
    } else if (useCameraPitchControl && mainCamera) {
      float e = mainCamera->transform().eulerAngles().x;
      if (e > 180) e -= 360;
      const float z = cameraPitchDeadZone;
      if (Mathf::Abs(e) <= z)
        p = 0;
      else if (e > 0)
        p = Mathf::Clamp((e - z) / 30, 0.0f, 1.0f) * cameraPitchSensitivity;
      else
        p = -Mathf::Clamp((e + z) / -30, 0.0f, 1.0f) * cameraPitchSensitivity;
    }
    SetFloat(a, CreatureParam::Pitch, p);
  }

  // 8. Move and Turn.
  const float cameraYaw = mainCamera ? mainCamera->transform().eulerAngles().y : 0.0f;
  const int forward = run ? 2 : 1;
  if (canJump && isJumpPressed && !onJump) {
    SetInt(a, CreatureParam::Move, 3);
  } else if (h == 0 && v == 0) {
    // A swimmer off the ground keeps swimming while it climbs or dives.
    const bool swimming = canSwim && !isOnGround && GetFloat(a, CreatureParam::Pitch) != 0;
    SetInt(a, CreatureParam::Move, swimming ? forward : 0);
  } else if (isPreciseMovementToggled) {
    if (v > 0)
      SetInt(a, CreatureParam::Move, forward);
    else if (v < 0)
      SetInt(a, CreatureParam::Move, -1);
    else
      SetInt(a, CreatureParam::Move, h > 0 ? -10 : 10);  // turn in place
    if (h != 0 && v != 0)
      SetFloat(a, CreatureParam::Turn, GetFloat(a, CreatureParam::Turn) + h * 45 * engine().time().fixedDeltaTime);
  } else {
    SetFloat(a, CreatureParam::Turn, StickHeading(cameraYaw, h, v));
    SetInt(a, CreatureParam::Move, forward);
    if (!run && isRunToggled && stamina < minStaminaToRun) {
      isRunToggled = false;
      SetNormalColor(runButton.get(), kWhite);
    }
  }

  // 9. Actions; a held roar keeps its "Idle" value.
  if (!isRoarPressed) {
    if (isEatPressed) {
      // Looked for on every step: food found once is not eaten after walking away from it,
      // after it is gone, or when the target left is the drinking spot.
      const bool found = FindPlayerFood();
      const bool mayEatHere = canSwim || !isOnWater;
      if (found && mayEatHere) {
        SetInt(a, CreatureParam::Idle, eat);
        behavior = "Food";
        if (food < 100) food = Clamp100(food + kFeedStep);
        if (water < 25) water += kFeedStep;
      } else {
        Debug::Log(mayEatHere ? "Nothing to eat..." : "Use Drink button to drink water...");
      }
    } else if (isDrinkPressed) {
      if (isOnWater) {
        SetInt(a, CreatureParam::Idle, drink);
        if (water < 100) {
          behavior = "Water";
          water = Clamp100(water + kFeedStep);
        }
        posTGT = transform().position();
      } else {
        Debug::Log("No water source nearby to drink...");
      }
    } else if (isSleepPressed) {
      SetInt(a, CreatureParam::Idle, GetInt(a, CreatureParam::Move) != 0 ? 0 : sleep);  // no sleeping on the move
    } else if (rise != 0 && isJumpPressed) {
      SetInt(a, CreatureParam::Idle, rise);
    } else {
      SetInt(a, CreatureParam::Idle, 0);
      posTGT = Vector3::zero;  // the food target is forgotten when eating stops
    }
  }

  // 10. Heading error against the camera, -180 to 180.
  if (mainCamera) {
    const float r = Mathf::Repeat(GetFloat(a, CreatureParam::Turn) - cameraYaw, 360);
    delta = r > 180 ? r - 360 : r;
  }

  // 11. Sleeping rests and heals.
  if (OnAnmIs("Sleep")) {
    behavior = "Repose";
    stamina = Clamp100(stamina + kFeedStep);
    if (GrowthHook* g = growth(); g && g->UseDynamicHealth())
      g->HealDynamic(0.08f);
    else
      health = Clamp100(health + 1);
  }
}

int Creature::GetRandomRoarIdle() {
  const std::string_view type = typeName();
  for (const RoarEntry& entry : kRoars)
    if (type == entry.species[0] || (!entry.species[1].empty() && type == entry.species[1]))
      return entry.count == 1 ? entry.values[0]
                              : entry.values[static_cast<size_t>(engine().random().Range(0, entry.count))];
  return engine().random().Range(1, 5);
}

bool Creature::FindPlayerFood() {
  auto none = [this] {
    objTGT = nullptr;
    posTGT = Vector3::zero;
    return false;
  };

  if (!herbivorous) {
    // A carcass near the head; meat eaters never eat plants.
    if (!Head) return none();
    const Vector3 head = Head->position();
    Creature* carcass = nullptr;
    if (const CreatureRegistry* registry = CreatureRegistry::Find(engine()))
      registry->ForEachOther(this, [&](Creature& other) {
        if (other.isDead && Vector3::Distance(other.transform().position(), head) <= boxscale.z) carcass = &other;
        return carcass == nullptr;
      });
    if (!carcass) return none();
    objTGT = &carcass->gameObject();
    posTGT = carcass->body ? carcass->body->worldCenterOfMass() : carcass->transform().position();
    return true;
  }

  if (!t || !tdata) return none();

  if (withersSize > 8) {
    // Tall browsers eat from the trees around their head.
    const PhysicsWorld* physics = engine().GetModule<PhysicsWorld>();
    if (Head && physics && physics->CheckSphere(Head->position(), withersSize, treeLayer)) {
      posTGT = Head->position();
      return true;
    }
    return false;
  }

  // Grass in the terrain cell under the root (the cell rule of CanEat).
  const Vector3 area = tdata->size();
  if (!(area.x > 0) || !(area.z > 0) || !(tres > 0)) return none();
  const Vector3 root = transform().position();
  const float xf = tres * (root.x - tpos.x) / area.x;
  const float zf = tres * (root.z - tpos.z) / area.z;
  if (xf < 0 || zf < 0 || xf > tres || zf > tres) return none();  // off the terrain: no grass
  const int x = Mathf::TruncToInt(xf);
  const int z = Mathf::TruncToInt(zf);
  bool grass = false;
  for (int layer = 0; layer < tdata->detailLayerCount() && !grass; ++layer)
    grass = tdata->DetailDensity(layer, x, z) > 0;
  if (!grass) return none();
  Vector3 spot{xf * area.x / tres + tpos.x, 0, zf * area.z / tres + tpos.z};
  // A world height, so that the head aims at the grass wherever the terrain lies.
  spot.y = tpos.y + t->SampleHeight(spot);
  posTGT = spot;
  objTGT = nullptr;
  return true;
}

void Creature::ExecuteAquaticDash() {
  if (!canSwim || !(isInWater || isOnWater) || isDead || isDashing) return;
  if (stamina < dashStaminaCost) {
    Debug::Log("Sin stamina para dash!");
    return;
  }
  if (!body) {
    Debug::LogWarningOnce(this, "dash-body", Format("[Creature] {0}: no rigid body; no dash", gameObject().name()));
    return;
  }
  Rigidbody& rb = *body;
  Debug::Log("DASH DEBUG - Masa: {0}, Drag: {1}, Constraints: {2}", rb.mass(), rb.drag,
             ConstraintsText(rb.constraints));
  Debug::Log("DASH DEBUG - Velocidad actual: {0}", rb.velocity().magnitude());

  // Along the stick heading, else straight ahead.
  Vector3 direction = transform().forward();
  if (movementJoystick) {
    const float h = movementJoystick->Horizontal();
    const float v = movementJoystick->Vertical();
    if (Mathf::Abs(h) > kAxisThreshold || Mathf::Abs(v) > kAxisThreshold) {
      const float cameraYaw = mainCamera ? mainCamera->transform().eulerAngles().y : 0.0f;
      direction = Quaternion::Euler(0, StickHeading(cameraYaw, h, v), 0) * Vector3::forward;
    }
  }
  // Under water the pitch tilts the burst; at the surface it keeps its own vertical part.
  if (isInWater) {
    direction.y = GetFloat(anm.get(), CreatureParam::Pitch) * 0.3f;
    direction = direction.normalized();
  }

  const float speedChange = dashForceMultiplier * 20;
  const int originalConstraints = rb.constraints;
  const float originalDrag = rb.drag;
  rb.SetVelocity(Vector3::zero);
  rb.constraints = RigidbodyConstraints::FreezeRotation;
  rb.drag = 0.1f;
  rb.AddForce(direction * speedChange, ForceMode::VelocityChange);

  stamina = Clamp100(stamina - dashStaminaCost);
  isDashing = true;
  dashTimer = 0.5f;  // the stamina step ends the dash and starts the cooldown

  Debug::Log("DASH EJECUTADO: Dirección={0}, Velocidad={1}", direction, speedChange);
  Debug::Log("DASH DEBUG - Nueva velocidad: {0}", rb.velocity());
  StartRoutine(RestoreRigidbodySettings(originalConstraints, originalDrag));
}

void Creature::TestDashForce() {
  if (!canSwim) return;
  Debug::Log("=== PRUEBA DE DASH ===");
  Debug::Log("CanSwim: {0}", canSwim);
  Debug::Log("IsInWater: {0}", isInWater);
  Debug::Log("IsOnWater: {0}", isOnWater);
  Debug::Log("Stamina: {0}/{1}", stamina, dashStaminaCost);
  Debug::Log("Cooldown: {0}", dashCooldownTimer);
  Debug::Log("IsDashing: {0}", isDashing);
  if (body) {
    Debug::Log("Masa del body: {0}", body->mass());
    Debug::Log("Drag del body: {0}", body->drag);
    Debug::Log("Constraints: {0}", ConstraintsText(body->constraints));
  } else {
    Debug::Log("Masa del body: {0}", "-");
    Debug::Log("Drag del body: {0}", "-");
    Debug::Log("Constraints: {0}", "-");
  }
  Debug::Log("DashForceMultiplier: {0}", dashForceMultiplier);
  if (stamina >= dashStaminaCost && dashCooldownTimer <= 0) ExecuteAquaticDash();
}

}  // namespace vel
