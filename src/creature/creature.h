#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/animation/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/core/asset.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/core/shared_list.h"
#include "platform/math/bounds.h"
#include "platform/math/quaternion.h"
#include "platform/math/vector3.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/texture.h"

namespace vel {

class Button;
class Camera;
class GameObject;
class GrowthHook;
class Image;
class Joystick;
class SkinnedMeshRenderer;
class Renderer;
class Terrain;
class TerrainData;
class Transform;

// The component at the root of every animal in the world, player-driven or autonomous. It holds
// the whole state of one creature and offers the operations its species controller calls once
// per physics step, in a fixed order: StatusUpdate, then AI or player input, then gravity or the
// surface hold, movement, and bone limits last. It declares no virtual operations of its own.
class Creature : public Component {
public:
  // ---- Nested types ----
  enum class Skin { SkinA = 0, SkinB = 1, SkinC = 2 };
  enum class Eyes {
    Type0 = 0,
    Type1,
    Type2,
    Type3,
    Type4,
    Type5,
    Type6,
    Type7,
    Type8,
    Type9,
    Type10,
    Type11,
    Type12,
    Type13,
    Type14,
    Type15
  };
  // Body type for leg posing and bone limits.
  enum class IkType { None = 0, Convex = 1, Quad = 2, Flying = 3, SmBiped = 4, LgBiped = 5 };
  // Turning mode of the autonomous steering.
  enum class Vect { forward = 0, strafe = 1, backward = 2, zero = 3 };
  enum class PathType { Walk = 0, Run = 1 };
  enum class TargetAction { None = 0, Sleep = 1, Eat = 2, Drink = 3 };
  enum class TargetType { Enemy = 0, Friend = 1 };

  // A designer waypoint.
  struct PathEditor {
    Ref<GameObject> waypoint;
    PathType pathType = PathType::Walk;
    TargetAction targetAction = TargetAction::None;
    int priority = 0;  // 0 to 100
    template <class V>
    void Visit(V& v) {
      v("waypoint", waypoint);
      v("pathType", pathType);
      v("targetAction", targetAction);
      v("priority", priority);
    }
  };
  // A designer friend or enemy.
  struct TargetEditor {
    Ref<GameObject> _Target;
    TargetType _TargetType = TargetType::Enemy;
    int MaxRange = 0;  // 0 means unlimited
    template <class V>
    void Visit(V& v) {
      v("_Target", _Target);
      v("_TargetType", _TargetType);
      v("MaxRange", MaxRange);
    }
  };

  // ---- Class constants ----
  // Search radii of the autonomous searches, in world units.
  static constexpr float enemyMaxRange = 50;
  static constexpr float waterMaxRange = 200;
  static constexpr float foodMaxRange = 200;
  static constexpr float friendMaxRange = 200;
  static constexpr float preyMaxRange = 200;
  // Help texts for level designers; nothing reads them.
  static constexpr const char* TIP1 =
      "Waypoints form a path the creature follows in list order. Each waypoint's priority (0-100) is the "
      "chance that the creature goes to it instead of choosing a goal of its own.";
  static constexpr const char* TIP2 = "Place every waypoint where the creature can reach it.";
  static constexpr const char* TIP3 =
      "A priority of 100 turns autonomous goal choice off for that waypoint; obstacle avoidance and "
      "custom targets stay on.";
  static constexpr const char* TIP4 = "Custom targets name scene objects as friends or enemies of this creature.";
  static constexpr const char* TIP5 =
      "A MaxRange of 0 is unlimited; otherwise an enemy is attacked or tracked once it is within range.";

  // ---- Player controls ----
  bool isLocalPlayer = false;
  Ref<Joystick> movementJoystick;
  Ref<Button> attackButton, jumpButton, roarButton, sleepButton;
  Ref<Button> runButton, crouchButton, preciseMovementButton;
  Ref<Button> eatButton, drinkButton;
  Ref<Image> healthBar, foodBar, waterBar, staminaBar;

  // ---- Input state ----
  bool isRunToggled = false;
  bool isPreciseMovementToggled = false;
  bool isAttackPressed = false, isJumpPressed = false, isRoarPressed = false, isSleepPressed = false,
       isEatPressed = false, isDrinkPressed = false;
  bool isCrouchToggled = false;
  float dinosaurForwardDirection = 0;
  bool isCrouchPressed = false;

  // ---- Template switches and layers ----
  bool useIK = true;
  bool realtimeGame = false;  // never culled by distance
  int timeAfterDead = 10000;  // physics steps from death to removal; 0 keeps the body
  bool useRaycast = true;
  int waterLayer = 4;
  int treeLayer = 0;  // a layer number in the template, a one-bit mask once started
  float MaxSlope = 0.75f;
  float waterAlt = 55;
  Ref<GameObject> bloodParticle;
  bool useAI = false;
  std::vector<PathEditor> pathEditor;
  int nextPath = 0;
  std::vector<TargetEditor> targetEditor;
  Skin bodyTexture = Skin::SkinA;
  Eyes eyesTexture = Eyes::Type0;

  // ---- Vitals and multipliers ----
  float health = 100;
  float water = 100;
  float food = 100;
  float stamina = 100;
  float damageMultiplier = 1;
  float armorMultiplier = 1;
  float animSpeed = 1;

  // ---- Abilities ----
  bool herbivorous = false;
  bool canAttack = false;
  bool canHeadAttack = false;
  bool canTailAttack = false;
  bool canWalk = false;
  bool canJump = false;
  bool canFly = false;
  bool canSwim = false;
  bool lowAltitude = false;
  bool canInvertBody = false;

  // ---- Body tuning ----
  float baseMass = 1;
  float ang_T = 0.025f;
  float crouch_Max = 0;
  float yaw_Max = 0;
  float pitch_Max = 0;

  // ---- Stamina and dash ----
  float runStaminaDrain = 1;
  float flyStaminaDrain = 1.5f;
  float minStaminaToRun = 10;
  float staminaRegenRate = 0.5f;
  Ref<Button> dashButton;
  float dashStaminaCost = 15;
  float dashForceMultiplier = 5;
  float dashCooldown = 2;
  bool isDashPressed = false;
  bool isDashing = false;
  float dashTimer = 0;
  float dashCooldownTimer = 0;

  // ---- Component references ----
  Ref<Rigidbody> body;
  Ref<Component> lod;  // level-of-detail group; nothing reads it
  Ref<Animator> anm;
  std::vector<Ref<AudioSource>> source;        // [0] voice, [1] steps and hits
  std::vector<Ref<SkinnedMeshRenderer>> rend;  // material 0 the body, material 1 the eyes
  SharedList<Asset<Texture>> skin;             // by Skin; the species' one list until changed
  SharedList<Asset<Texture>> eyes;             // by Eyes; likewise
  Ref<Transform> Head;
  Ref<Camera> mainCamera;

  // ---- Per-step state ----
  AnimatorStateInfo OnAnm;
  // Whether OnAnm is this species' `state`, as OnAnm.IsName(specie + "|" + state) without
  // building the name.
  bool OnAnmIs(std::string_view state) const;
  bool isActive = false;
  bool isVisible = false;
  bool isDead = false;
  bool isOnGround = false, isOnWater = false, isInWater = false;
  bool isConstrained = false;
  bool isOnLevitation = false;
  bool onAttack = false;
  bool onJump = false;
  bool onCrouch = false;
  bool onReset = false;
  bool onInvert = false;
  bool onHeadMove = false;
  bool onAutoLook = false;
  bool onTailAttack = false;
  int rndX = 0, rndY = 0;
  int rndMove = 0, rndIdle = 0;
  int loop = 0;
  std::string behavior;
  std::string specie;
  Ref<GameObject> objTGT;
  Ref<GameObject> objCOL;
  Vector3 headPos;
  Vector3 posCOL;
  Vector3 posTGT;
  Vector3 lookTGT;
  Vector3 boxscale;
  Vector3 normal;
  Quaternion angTGT = Quaternion::identity;
  Quaternion normAng = Quaternion::identity;
  float currframe = 0;
  float lastframe = 0;
  float lastHit = 0;
  float crouch = 0;
  float spineX = 0, spineY = 0, headX = 0, headY = 0;
  float pitch = 0, roll = 0;
  float reverse = 0;
  float posY = 0;
  float waterY = 0;
  float withersSize = 0;
  float size = 0;
  float speed = 0;
  float behaviorCount = 0;
  float distTGT = 0;
  float delta = 0;
  float actionDist = 0;
  float angleAdd = 0;
  float avoidDelta = 0, avoidAdd = 0;

  // ---- Terrain cache (filled at start when a terrain is active) ----
  Ref<Terrain> t;
  std::shared_ptr<TerrainData> tdata;
  Vector3 tpos;
  float tres = 0;

  // ---- Camera pitch of fliers ----
  bool useCameraPitchControl = false;
  float cameraPitchSensitivity = 1;
  float cameraPitchDeadZone = 5;
  float customUnderwaterDensity = -1;
  float customVisibilityMultiplier = 1;

  // ---- Leg-rig values ----
  Vector3 FR_HIT, FL_HIT, BR_HIT, BL_HIT;
  Vector3 FR_Norm = Vector3::up, FL_Norm = Vector3::up, BR_Norm = Vector3::up, BL_Norm = Vector3::up;
  float BR1 = 0, BR2 = 0, BR3 = 0, BR_Add = 0, BL1 = 0, BL2 = 0, BL3 = 0, BL_Add = 0;
  float alt1 = 0, alt2 = 0, a1 = 0, a2 = 0, b1 = 0, b2 = 0, c1 = 0, c2 = 0;
  float FR1 = 0, FR2 = 0, FR3 = 0, FR_Add = 0, FL1 = 0, FL2 = 0, FL3 = 0, FL_Add = 0;
  float alt3 = 0, alt4 = 0, a3 = 0, a4 = 0, b3 = 0, b4 = 0, c3 = 0, c4 = 0;

  // Smallest size the size operations accept: mass and the bite ratio need a positive size.
  static constexpr float kMinimumSize = 0.1f;

  // ---- Lifecycle ----
  void Visit(FieldVisitor& v) override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void OnCollisionExit(const Collision&) override { objCOL = nullptr; }

  // Start-up: camera, terrain cache, tree mask, head bone.
  void InitializeStandalone();
  // Waits one physics step, then puts the body's constraints back. The drag is not restored:
  // species controllers set it every step.
  Routine RestoreRigidbodySettings(int originalConstraints, float originalDrag);

  // ---- Configuration and appearance ----
  void ConfigureNewCreature(bool spawnAI, bool rndSkin, bool rndSize, bool rndSetting, int rndSizeSpan,
                            std::string creatureName);
  void SetScale(float resize);
  // Largest size a remote "SetScale" may ask for, and the longest name "ConfigureNewCreature" may
  // give; a remote call beyond them, or from a member that does not own the creature, is refused.
  static constexpr float kMaximumRemoteSize = 5;
  static constexpr size_t kMaximumRemoteNameLength = 64;
  static constexpr int kMaximumRemoteSizeSpan = 10;
  void ChangeScale(float resize) { SetScale(resize); }
  // Like SetScale, quietly skipping each step whose object is missing.
  void SetSizeWithScale(float newSize);
  void SetMaterials(int bodyindex, int eyesindex);
  void ChangeMaterials(int bodyindex, int eyesindex) { SetMaterials(bodyindex, eyesindex); }
  void ChangeAI(bool UseAI);
  void ChangeCreatureName(std::string newName);
  void SetAnimSpeed(float newAnimSpeed) { animSpeed = newAnimSpeed; }
  void SetHealth(float newHealth) { health = newHealth; }
  void SyncHealth(float newHealth) { health = newHealth; }
  void SetFood(float newFood) { food = newFood; }
  void SetWater(float newWater) { water = newWater; }
  void SetStamina(float newStamina) { stamina = newStamina; }
  void SetDamageMultiplier(float newDamage) { damageMultiplier = newDamage; }
  void SetArmorMultiplier(float newArmor) { armorMultiplier = newArmor; }
  // Every creature a device holds is its own.
  bool IsOwner() const { return true; }

  // ---- Vitals, stamina and death ----
  // First call of every physics step: culling, animation bookkeeping, death, the vitals tick.
  void StatusUpdate();
  float GetMaxHealthValue() const;
  void ApplyDamageWithGrowthSystem(float damage);
  // Each frame: stamina by the frame's seconds, the dash timers, the run and dash buttons.
  void ProcessStaminaConsumption();
  // Whether food is within reach now.
  bool CanEat() const;

  // ---- Player HUD ----
  void UpdateUIBars();
  void UpdateFoodDrinkButtons();
  void UpdateDashButton();

  // ---- Player input, action buttons and bites ----
  // Button handlers: scene data wires each held action's Down to the press and Up to the
  // release, each toggle to the click. They only set flags; GetUserInputs acts on them.
  void AttackButtonDown() { isAttackPressed = true; }
  void AttackButtonUp() { isAttackPressed = false; }
  void JumpButtonDown() { isJumpPressed = true; }
  void JumpButtonUp() { isJumpPressed = false; }
  void SleepButtonDown() { isSleepPressed = true; }
  void SleepButtonUp() { isSleepPressed = false; }
  void EatButtonDown() { isEatPressed = true; }
  void EatButtonUp() { isEatPressed = false; }
  void DrinkButtonDown() { isDrinkPressed = true; }
  void DrinkButtonUp() { isDrinkPressed = false; }
  void CrouchButtonDown();
  void CrouchButtonUp();
  // Roar and dash ignore the presses of a dead creature; dash is for swimmers only.
  void RoarButtonDown();
  void RoarButtonUp();
  void DashButtonDown();
  void DashButtonUp();
  // Run cannot be switched on below `minStaminaToRun`; switching off always works.
  void ToggleRun();
  void ToggleCrouch();
  void TogglePreciseMovement();
  // Registers the handlers above as scene-wired methods of Creature.
  static void RegisterPlayerControls(class ComponentRegistry& types);

  // The player's physics step: stick and flags to the animation parameters "Move", "Turn",
  // "Pitch", "Attack" and "Idle"; eating, drinking, sleeping and the swimmers' dash. The
  // arguments are the species' "Idle" values (0 where it has none); idle1 to idle4 are unused.
  void GetUserInputs(int idle1, int idle2, int idle3, int idle4, int eat, int drink, int sleep, int rise);
  // The "Idle" value of this species' roar. Species are told apart by their registered type
  // name ("RexLP"), so the core needs none of their headers.
  int GetRandomRoarIdle();
  // Something to eat where the player stands: a carcass near the head for a meat eater, trees
  // around the head or grass underfoot for a plant eater. Sets `posTGT` and `objTGT`.
  bool FindPlayerFood();
  // The swimmers' burst along the stick heading (or straight ahead), for stamina.
  void ExecuteAquaticDash();
  // Diagnostics of the dash, then a dash when one is possible.
  void TestDashForce();

  // Called by the species controller on every contact step of its body (enter and stay).
  // `source` is the controller's audio sources; the four clips are not used here.
  void ManageCollision(const Collision& col, const std::vector<Ref<AudioSource>>& source, const Asset<AudioClip>& pain,
                       const Asset<AudioClip>& Hit_jaw, const Asset<AudioClip>& Hit_head,
                       const Asset<AudioClip>& Hit_tail);
  // One bite on this creature: `hitCollider` is the name of the attacker's touching collider,
  // `attacker` null for a bite without a biter (base damage, no knock-back).
  void TakeDamage(Vector3 hitPoint, const std::string& hitCollider, Creature* attacker);
  // A raptor's bitten sounds: one of its voices on source 0, and on source 1 the hit clip of the
  // biting collider ("jaw...", "head", else the tail's).
  void PlayRapHitSounds(const std::string& hitCollider);
  // A copy of `bloodParticle` at the point, pointing up, removed a second later.
  void SpawnBlood(Vector3 position);
  // Answer an attack: "Contest" against the own species, else "Battle" or "ToFlee".
  void SetBehaviorFromAttack(Creature* attacker, const std::string& attackerSpecie);

  // ---- Ground and water sensing, leg rigs, body forces, bone posing ----
  // After the frame's animation and the species' own bends, last in the bone pass: finds the
  // ground under the body by rays (or terrain samples), sets the ground, water and surface
  // flags, the hold height `posY`, the target orientation `normAng`, the body's constraints
  // for the phase, and runs the leg rig of `ikType`. Leg chains run hip, knee, foot; the arm
  // chains (shoulder, elbow, hand) are null for bipeds and legless bodies. A missing foot bone
  // falls back to the single body ray; a rig with missing bones is skipped (one warning).
  void GetGroundPos(IkType ikType, Transform* RLeg1, Transform* RLeg2, Transform* RLeg3, Transform* LLeg1,
                    Transform* LLeg2, Transform* LLeg3, Transform* RArm1 = nullptr, Transform* RArm2 = nullptr,
                    Transform* RArm3 = nullptr, Transform* LArm1 = nullptr, Transform* LArm2 = nullptr,
                    Transform* LArm3 = nullptr, float FeetOffset = 0);
  // Leg rigs, one per body type. Each bends the legs on top of the animated pose by the applied
  // values that RotateBone eased (X1, X2, X3, X_Add per foot) and measures the raw values for
  // the next steps (aN, altN, bN, cN). Called by GetGroundPos after the ground data is fresh.
  void Convex(Transform* RLeg1, Transform* RLeg2, Transform* RLeg3, Transform* LLeg1, Transform* LLeg2,
              Transform* LLeg3, Transform* RArm1, Transform* RArm2, Transform* RArm3, Transform* LArm1,
              Transform* LArm2, Transform* LArm3);
  void Quad(Transform* RLeg1, Transform* RLeg2, Transform* RLeg3, Transform* LLeg1, Transform* LLeg2, Transform* LLeg3,
            Transform* RArm1, Transform* RArm2, Transform* RArm3, Transform* LArm1, Transform* LArm2, Transform* LArm3,
            float FeetOffset);
  void Flying(Transform* RLeg1, Transform* RLeg2, Transform* RLeg3, Transform* LLeg1, Transform* LLeg2,
              Transform* LLeg3, Transform* RArm1, Transform* RArm2, Transform* RArm3, Transform* LArm1,
              Transform* LArm2, Transform* LArm3);
  void SmBiped(Transform* RLeg1, Transform* RLeg2, Transform* RLeg3, Transform* LLeg1, Transform* LLeg2,
               Transform* LLeg3);
  void LgBiped(Transform* RLeg1, Transform* RLeg2, Transform* RLeg3, Transform* LLeg1, Transform* LLeg2,
               Transform* LLeg3);
  // Whether the bones and skeleton children that the rig of `ikType` reads are all there.
  static bool HasRigBones(IkType ikType, Transform* RLeg1, Transform* RLeg2, Transform* RLeg3, Transform* LLeg1,
                          Transform* LLeg2, Transform* LLeg3, Transform* RArm1, Transform* RArm2, Transform* RArm3,
                          Transform* LArm1, Transform* LArm2, Transform* LArm3);

  // Body forces, inside the physics step. The creature's own extra gravity while airborne
  // (multiplier 1 for an ordinary fall).
  void ApplyGravity(float multiplier);
  // On ground or water: the slide down slopes steeper than MaxSlope, then the hold toward posY.
  void ApplyYPos();
  // Turns the root toward normAng and pushes along `dir` (world) with the state's force, as an
  // acceleration, or as a velocity change when `jump`; then eases the drag toward 2.
  void Move(const Vector3& dir, float force, bool jump);

  // Last in the physics step: eases the spine, head, body pitch, roll and crouch bends, the leg
  // values, the hit countdown and the avoidance angle; picks the look target; refreshes speed.
  // maxX: spine yaw bend at a full turn; maxY: spine pitch bend of swimmers and fliers;
  // CanMoveHead: the head aims and looks around by itself; t: per-step angle limit (degrees).
  void RotateBone(IkType ikType, float maxX, float maxY, bool CanMoveHead, float t);
  // A bend on top of the animated pose: the bone turns by Euler(x, y, z) degrees about its own
  // axes (its world rotation times the turn). A null bone is skipped.
  static void BendBone(Transform* bone, float x, float y, float z);
  // The same with the turn already made: bones that bend alike share one Euler.
  static void BendBone(Transform* bone, const Quaternion& turn);

  // ---- Autonomous behaviour ----
  // The autonomous step, once per physics step in place of the player input. Without a target
  // it chooses a goal (and executes nothing); with one it first looks out for designer targets
  // and threats, then executes the goal. The seven values are the species' "Idle" animation
  // values (0 where it has none), passed on to ExecuteBehavior.
  void AICore(int idle1, int idle2, int idle3, int idle4, int eat, int drink, int sleep);
  // The goal searches. Each sets `behavior`, `objTGT` and `posTGT` as it finds; see the sources.
  bool FindWater();
  bool FindFood();
  bool FindPrey();
  bool FindPath(bool invert);
  bool FindFriend();
  bool FindCustomTarget();
  bool FindEnemy();
  // The world centre of mass of `body`, or the root position without a body.
  Vector3 CentreOfMass() const;
  // `p` raised by `withersSize` along world up: line tests between creatures run between these.
  Vector3 WithersPoint(const Vector3& p) const { return p + Vector3(0, withersSize, 0); }
  // The root's world yaw in degrees, in [0, 360).
  float RootYaw() const;
  // A target exists while `posTGT` is not the zero vector; `objTGT` alone does not count.
  bool HasTarget() const;
  // `objTGT` := null, `posTGT` := zero; `behavior` stays until the next goal choice.
  void ClearTarget();

  // One step of the current goal: geometry toward the target, the rules of `behavior`, then
  // the timer. Called only by AICore.
  void ExecuteBehavior(int idle1, int idle2, int idle3, int idle4, int eat, int drink, int sleep);

  // The behaviour animators: what the goal wants this step, as animation parameters.
  void AnmStop();
  void AnmRun(int rndMove);
  void AnmWalk(int rndMove, int rndIdle, int idle1, int idle2, int idle3, int idle4);
  void AnmSleep(int sleep);
  void AnmEat(int rndMove, int eat, int rndIdle, int idle1, int idle2, int idle3, int idle4);
  void AnmDrink(int drink);
  void AnmIdles(int rndIdle, int idle1, int idle2, int idle3, int idle4);
  void AnmBattle(int rndMove, int idle1, int idle2, int idle3, int idle4, Creature* other);
  void AnmHunt(int rndMove, Creature* other);
  void AnmTurn(Vect type);

  // ---- Helpers for the other creature operations ----
  // The growth component on this object, or null.
  GrowthHook* growth() const;
  // A growth component is present and manages health.
  bool GrowthManagesHealth() const;
  // Heals or hurts through the growth component when it manages health, else directly,
  // clamped to 0 and the maximum.
  void Heal(float amount);
  void Hurt(float amount);
  // The animation parameter "Move" (0 without an animator).
  int MoveParameter() const;
  // object->GetComponent<T>() for the objects a creature asks about every step (its target,
  // what it touches), remembered in `cache`. Exact: components are only ever appended, so the
  // first T found on an object stays the first while it lives, and a destroyed one reads as
  // null. A miss is not kept, as a T may be added later.
  template <class T>
  static T* ComponentOf(GameObject* object, Ref<T>& cache) {
    if (!object) return nullptr;
    if (T* c = cache.get(); c && &c->gameObject() == object) return c;
    T* found = object->GetComponent<T>();
    if (found) cache = Ref<T>(found);
    return found;
  }

private:
  void ApplySize(float resize, bool reportMissing);
  Bounds UnrotatedBounds(const Renderer& renderer);
  void VitalsTick();
  bool CanEatPlants() const;

  // The template's tree layer number, remembered the first time it becomes a mask, so that a
  // second start-up does not turn the mask into a mask again.
  std::optional<int> treeLayerNumber_;
  // ComponentOf's: the target's creature and body, the touched object's creature.
  Ref<Creature> targetCreature_;
  Ref<Rigidbody> targetBody_;

protected:
  Ref<Creature> contactCreature_;
};

// The damage of one bite by `attacker` on `victim`: attacker mass x damage factor x `factor` x
// size ratio over victim mass x armour, kept within 0.5 to 100. A missing body weighs what the
// other does; no resistance takes the cap.
struct BiteStrength {
  float attackerMass = 1, victimMass = 1, sizeRatio = 1, damage = 0.5f;
  static BiteStrength Of(const Creature& attacker, const Creature& victim, float factor);
};

// The rig kind's name as the log lines write it: "None", "Convex", "Quad", ...
const char* IkTypeName(Creature::IkType type);

}  // namespace vel
