/*
 * Carries a creature from start-up through its frame updates to removal, and holds the small
 * queries and health operations other creature code calls. Start resolves the camera, terrain,
 * tree mask and head bone first, then applies scale and materials, takes the species name from the
 * first child and enters the creature in the registry; OnDestroy takes it out again. The species
 * name set there is what OnAnmIs matches animation states against. Health changes go through a
 * growth component when that component manages health, and otherwise to the `health` field with a
 * range of 0 to 100.
 */
#include "creature/creature.h"

#include <cctype>

#include "creature/creature_params.h"
#include "creature/creature_registry.h"
#include "creature/growth_hook.h"
#include "creature/joystick.h"
#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/physics/layer_mask.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/terrain.h"
#include "platform/render/camera.h"
#include "platform/render/render_module.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"

namespace vel {

namespace {

// Matches anywhere in the name and ignores case, so "Bone_HEAD_01" and "Forehead" both count. The
// cast to unsigned char is needed because std::tolower is undefined for negative values, which a
// plain char can hold for non-ASCII bytes.
bool NameContainsHead(const std::string& name) {
  std::string lower = name;
  for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return lower.find("head") != std::string::npos;
}

}  // namespace

// A field reaches visitors only if it is listed here, so a new member that must be carried needs
// its own line. On a started creature the "treeLayer" entry refers to the remembered layer number:
// a visitor that writes it leaves the current mask alone until InitializeStandalone runs again.
void Creature::Visit(FieldVisitor& v) {
  // Player controls.
  v("isLocalPlayer", isLocalPlayer);
  v("movementJoystick", movementJoystick);
  v("attackButton", attackButton);
  v("jumpButton", jumpButton);
  v("roarButton", roarButton);
  v("sleepButton", sleepButton);
  v("runButton", runButton);
  v("crouchButton", crouchButton);
  v("preciseMovementButton", preciseMovementButton);
  v("eatButton", eatButton);
  v("drinkButton", drinkButton);
  v("healthBar", healthBar);
  v("foodBar", foodBar);
  v("waterBar", waterBar);
  v("staminaBar", staminaBar);
  // Input state.
  v("isRunToggled", isRunToggled);
  v("isPreciseMovementToggled", isPreciseMovementToggled);
  v("isAttackPressed", isAttackPressed);
  v("isJumpPressed", isJumpPressed);
  v("isRoarPressed", isRoarPressed);
  v("isSleepPressed", isSleepPressed);
  v("isEatPressed", isEatPressed);
  v("isDrinkPressed", isDrinkPressed);
  v("isCrouchToggled", isCrouchToggled);
  v("dinosaurForwardDirection", dinosaurForwardDirection);
  v("isCrouchPressed", isCrouchPressed);
  // Template switches and layers.
  v("useIK", useIK);
  v("realtimeGame", realtimeGame);
  v("timeAfterDead", timeAfterDead);
  v("useRaycast", useRaycast);
  v("waterLayer", waterLayer);
  // Once started, `treeLayer` holds the mask; copies of a started creature must receive the
  // layer number, or their own start-up would take the mask for a number.
  v("treeLayer", treeLayerNumber_ ? *treeLayerNumber_ : treeLayer);
  v("MaxSlope", MaxSlope);
  v("waterAlt", waterAlt);
  v("bloodParticle", bloodParticle);
  v("useAI", useAI);
  v("pathEditor", pathEditor);
  v("nextPath", nextPath);
  v("targetEditor", targetEditor);
  v("bodyTexture", bodyTexture);
  v("eyesTexture", eyesTexture);
  // Vitals and multipliers.
  v("health", health);
  v("water", water);
  v("food", food);
  v("stamina", stamina);
  v("damageMultiplier", damageMultiplier);
  v("armorMultiplier", armorMultiplier);
  v("animSpeed", animSpeed);
  // Abilities.
  v("herbivorous", herbivorous);
  v("canAttack", canAttack);
  v("canHeadAttack", canHeadAttack);
  v("canTailAttack", canTailAttack);
  v("canWalk", canWalk);
  v("canJump", canJump);
  v("canFly", canFly);
  v("canSwim", canSwim);
  v("lowAltitude", lowAltitude);
  v("canInvertBody", canInvertBody);
  // Body tuning.
  v("baseMass", baseMass);
  v("ang_T", ang_T);
  v("crouch_Max", crouch_Max);
  v("yaw_Max", yaw_Max);
  v("pitch_Max", pitch_Max);
  // Stamina and dash.
  v("runStaminaDrain", runStaminaDrain);
  v("flyStaminaDrain", flyStaminaDrain);
  v("minStaminaToRun", minStaminaToRun);
  v("staminaRegenRate", staminaRegenRate);
  v("dashButton", dashButton);
  v("dashStaminaCost", dashStaminaCost);
  v("dashForceMultiplier", dashForceMultiplier);
  v("dashCooldown", dashCooldown);
  v("isDashPressed", isDashPressed);
  v("isDashing", isDashing);
  v("dashTimer", dashTimer);
  v("dashCooldownTimer", dashCooldownTimer);
  // Component references.
  v("body", body);
  v("lod", lod);
  v("anm", anm);
  v("source", source);
  v("rend", rend);
  v("skin", skin);
  v("eyes", eyes);
  v("Head", Head);
  v("mainCamera", mainCamera);
  // Per-step state (the animation state record `OnAnm` and the terrain cache are run-time only).
  v("isActive", isActive);
  v("isVisible", isVisible);
  v("isDead", isDead);
  v("isOnGround", isOnGround);
  v("isOnWater", isOnWater);
  v("isInWater", isInWater);
  v("isConstrained", isConstrained);
  v("isOnLevitation", isOnLevitation);
  v("onAttack", onAttack);
  v("onJump", onJump);
  v("onCrouch", onCrouch);
  v("onReset", onReset);
  v("onInvert", onInvert);
  v("onHeadMove", onHeadMove);
  v("onAutoLook", onAutoLook);
  v("onTailAttack", onTailAttack);
  v("rndX", rndX);
  v("rndY", rndY);
  v("rndMove", rndMove);
  v("rndIdle", rndIdle);
  v("loop", loop);
  v("behavior", behavior);
  v("specie", specie);
  v("objTGT", objTGT);
  v("objCOL", objCOL);
  v("headPos", headPos);
  v("posCOL", posCOL);
  v("posTGT", posTGT);
  v("lookTGT", lookTGT);
  v("boxscale", boxscale);
  v("normal", normal);
  v("angTGT", angTGT);
  v("normAng", normAng);
  v("currframe", currframe);
  v("lastframe", lastframe);
  v("lastHit", lastHit);
  v("crouch", crouch);
  v("spineX", spineX);
  v("spineY", spineY);
  v("headX", headX);
  v("headY", headY);
  v("pitch", pitch);
  v("roll", roll);
  v("reverse", reverse);
  v("posY", posY);
  v("waterY", waterY);
  v("withersSize", withersSize);
  v("size", size);
  v("speed", speed);
  v("behaviorCount", behaviorCount);
  v("distTGT", distTGT);
  v("delta", delta);
  v("actionDist", actionDist);
  v("angleAdd", angleAdd);
  v("avoidDelta", avoidDelta);
  v("avoidAdd", avoidAdd);
  // InitializeStandalone overwrites both terrain values, with or without an active terrain, so
  // what a visitor puts here lasts only until start-up.
  v("tpos", tpos);
  v("tres", tres);
  // Camera pitch of fliers.
  v("useCameraPitchControl", useCameraPitchControl);
  v("cameraPitchSensitivity", cameraPitchSensitivity);
  v("cameraPitchDeadZone", cameraPitchDeadZone);
  v("customUnderwaterDensity", customUnderwaterDensity);
  v("customVisibilityMultiplier", customVisibilityMultiplier);
  // Leg-rig values.
  v("FR_HIT", FR_HIT);
  v("FL_HIT", FL_HIT);
  v("BR_HIT", BR_HIT);
  v("BL_HIT", BL_HIT);
  v("FR_Norm", FR_Norm);
  v("FL_Norm", FL_Norm);
  v("BR_Norm", BR_Norm);
  v("BL_Norm", BL_Norm);
  v("BR1", BR1);
  v("BR2", BR2);
  v("BR3", BR3);
  v("BR_Add", BR_Add);
  v("BL1", BL1);
  v("BL2", BL2);
  v("BL3", BL3);
  v("BL_Add", BL_Add);
  v("alt1", alt1);
  v("alt2", alt2);
  v("a1", a1);
  v("a2", a2);
  v("b1", b1);
  v("b2", b2);
  v("c1", c1);
  v("c2", c2);
  v("FR1", FR1);
  v("FR2", FR2);
  v("FR3", FR3);
  v("FR_Add", FR_Add);
  v("FL1", FL1);
  v("FL2", FL2);
  v("FL3", FL3);
  v("FL_Add", FL_Add);
  v("alt3", alt3);
  v("alt4", alt4);
  v("a3", a3);
  v("a4", a4);
  v("b3", b3);
  v("b4", b4);
  v("c3", c3);
  v("c4", c4);
}

// InitializeStandalone goes first so that the later steps find the camera, terrain data, tree mask
// and head bone already resolved.
void Creature::Start() {
  InitializeStandalone();
  // Only the x scale is read, so a root scaled (2, 1, 1) is treated as size 2.
  SetScale(transform().localScale().x);
  SetMaterials(static_cast<int>(bodyTexture), static_cast<int>(eyesTexture));
  loop = engine().random().Range(0, 100);
  if (transform().childCount() > 0)
    specie = transform().GetChild(0)->gameObject().name();
  else
    Debug::LogWarningOnce(this, "specie",
                          Format("[Creature] {0}: no species node; species name left empty", gameObject().name()));
  // Registration waits until scale, materials and species name are set, so nobody finds a
  // half-prepared creature through the registry.
  CreatureRegistry::Of(engine()).Add(*this);
  UpdateUIBars();
}

// The bars are refreshed before stamina is processed, so a frame's stamina change reaches them on
// the next frame.
void Creature::Update() {
  if (CreatureRegistry* registry = CreatureRegistry::Find(engine())) registry->Purge();
  UpdateFoodDrinkButtons();
  UpdateUIBars();
  ProcessStaminaConsumption();
}

// Uses the lookup that may return null, so a creature can be destroyed when no registry exists.
// The once-only warnings are keyed by this object's pointer and are dropped with it.
void Creature::OnDestroy() {
  if (CreatureRegistry* registry = CreatureRegistry::Find(engine())) registry->Remove(*this);
  Debug::ForgetOnce(this);
}

// May run more than once: a camera or head bone already set is kept, the terrain values are read
// afresh, and the tree mask is rebuilt from the remembered number.
void Creature::InitializeStandalone() {
  // 1. The viewing camera: the main one, else any.
  if (!mainCamera) {
    Camera* found = nullptr;
    if (RenderModule* render = engine().GetModule<RenderModule>()) {
      // The module holds every enabled camera on an active object, so no scene scan is needed,
      // not even when there is no camera at all.
      found = render->mainCamera();
      // The null test on `found` lets the main camera win and otherwise keeps the first usable
      // one; later cameras do not replace it.
      for (Camera* c : render->allCameras())
        if (!found && c->isActiveAndEnabled()) found = c;
    } else {
      // Without a render module there is no camera list, so the scene is searched. The result may
      // still be null, and then `mainCamera` stays empty.
      found = engine().FindObjectOfType<Camera>();
    }
    mainCamera = found;
  }

  // 2. The active terrain.
  const PhysicsWorld* physics = engine().GetModule<PhysicsWorld>();
  if (Terrain* active = physics ? physics->activeTerrain() : nullptr) {
    t = active;
    tdata = active->terrainData();
    tpos = active->position();
    tres = static_cast<float>(active->heightmapResolution());
  } else {
    // All four values are reset together, so a repeated start-up without a terrain keeps nothing
    // from an earlier one.
    t = nullptr;
    tdata = nullptr;
    tpos = Vector3::zero;
    tres = 0;
  }

  // 3. Tree layer number -> one-bit mask, once.
  if (!treeLayerNumber_) treeLayerNumber_ = treeLayer;
  // Layer number 8 gives the mask 256. A second run starts from the remembered 8 again, where
  // reading `treeLayer` would take 256 for a layer number.
  treeLayer = LayerMask::Bit(*treeLayerNumber_);

  // 4. The head bone: the first node (root first, then active descendants) named like a head.
  if (!Head && transform().childCount() > 0) {
    // Returning true continues the walk and false ends it. The root is visited first, so a root
    // whose own name contains "head" is chosen ahead of any bone.
    gameObject().ForEachInHierarchy(false, [&](GameObject& g) {
      if (!NameContainsHead(g.name())) return true;
      Head = &g.transform();
      return false;
    });
  }
  if (!Head)
    Debug::LogWarningOnce(this, "head",
                          Format("[Creature] {0}: no head bone; head-relative tests are skipped", gameObject().name()));
}

Routine Creature::RestoreRigidbodySettings(int originalConstraints, float originalDrag) {
  (void)originalDrag;
  // `body` is tested only after the wait, because it may have gone away during the physics step.
  co_await WaitForFixedUpdate();
  if (body) body->constraints = originalConstraints;
}

// Compares in place against species, '|' and state. For "Rex" and "Idle" the text must be 3 + 1 +
// 4 = 8 characters long, so "Rex|IdleB" fails on length alone. The length test must come first: it
// keeps the index of the separator in range and stops the prefix and suffix from overlapping.
bool Creature::OnAnmIs(std::string_view state) const {
  auto is = [&](std::string_view text) {
    return text.size() == specie.size() + 1 + state.size() && text.starts_with(specie) && text[specie.size()] == '|' &&
           text.ends_with(state);
  };
  // An empty state name gives false without looking at the full path.
  return !OnAnm.name.empty() && (is(OnAnm.name) || is(OnAnm.fullPath));
}

// Looked up on each call, so a growth component added later takes effect at once.
GrowthHook* Creature::growth() const { return GetComponent<GrowthHook>(); }

bool Creature::GrowthManagesHealth() const {
  const GrowthHook* g = growth();
  return g && g->UseDynamicHealth();
}

// The fallback of 100 must agree with the upper clamp in Heal and Hurt.
float Creature::GetMaxHealthValue() const {
  const GrowthHook* g = growth();
  return g && g->UseDynamicHealth() ? g->GetCurrentMaxHealth() : 100.0f;
}

// With managed health the whole amount is handed over and `health` is not written here. Otherwise
// 95 healed by 10 stops at 100.
void Creature::Heal(float amount) {
  if (GrowthHook* g = growth(); g && g->UseDynamicHealth()) {
    g->HealDynamic(amount);
    return;
  }
  health = Mathf::Clamp(health + amount, 0.0f, 100.0f);
}

// Mirrors Heal: 5 hurt by 20 stops at 0. Reaching 0 does not set `isDead` here.
void Creature::Hurt(float amount) {
  if (GrowthHook* g = growth(); g && g->UseDynamicHealth()) {
    g->TakeDynamicDamage(amount);
    return;
  }
  health = Mathf::Clamp(health - amount, 0.0f, 100.0f);
}

// The damage is passed on unchanged; neither `armorMultiplier` nor `damageMultiplier` is applied
// at this point, so a caller must have included them.
void Creature::ApplyDamageWithGrowthSystem(float damage) { Hurt(damage); }

// A result of 0 can mean a missing animator as well as a parameter that is 0.
int Creature::MoveParameter() const { return anm ? anm->GetInteger(CreatureParam::Move) : 0; }

}  // namespace vel
