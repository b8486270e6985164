/*
 * Turns play time into growth: Update adds time in fixed steps, ProgressOf makes it a fraction
 * from 0 to 1, and ApplyCurrentGrowth derives stage, size, mass, camera distances and stats from
 * that fraction. Ticks do nothing until Start has run with a creature; it loads the save and
 * prepares health and camera before the first apply. Whoever moves the growth time sets
 * growthProgress as well and then calls ApplyCurrentGrowth. A stage change only marks the stats as
 * due; they go on at the end of the same pass, while currentMaxHealth still holds the old maximum,
 * so the health fraction carries over.
 */
#include "progression/creature_growth_system.h"

#include <cmath>

#include "creature/creature.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/log/log.h"
#include "platform/math/mathf.h"
#include "platform/physics/rigidbody.h"
#include "rooms/camera_distance_guard.h"

namespace vel {

namespace {

using GrowthStage = CreatureGrowthSystem::GrowthStage;
using MassGrowthCurve = CreatureGrowthSystem::MassGrowthCurve;

// Where `p` lies between `from` and `to` (0 at from, 1 at to). A segment of no length counts
// as passed: it has nothing left to grow.
float Share(float p, float from, float to) { return to > from ? (p - from) / (to - from) : 1.0f; }

const char* StageText(GrowthStage stage) {
  switch (stage) {
    case GrowthStage::Baby: return "Bebé";
    case GrowthStage::Juvenile: return "Juvenil";
    case GrowthStage::SubAdult: return "Sub-Adulto";
    case GrowthStage::Adult: return "Adulto";
  }
  return "Desconocido";
}

// Replaces the clip of the controller's slot `name` when the controller has that slot and it
// holds a clip. Returns whether it did.
bool ReplaceSlot(Creature& controller, const char* name, const Asset<AudioClip>& clip) {
  // The slot is looked up through the creature's own Visit by its string name, so nothing checks
  // the name at compile time: a slot renamed there is skipped silently and only lowers the count
  // in the debug log.
  FieldFinder<Asset<AudioClip>> finder(name);
  controller.Visit(finder);
  if (!finder.found || !finder.found->loaded()) return false;
  finder.found->CopyFrom(clip);
  return true;
}

}  // namespace

std::string ToString(CreatureGrowthSystem::GrowthStage stage) {
  switch (stage) {
    case GrowthStage::Baby: return "Baby";
    case GrowthStage::Juvenile: return "Juvenile";
    case GrowthStage::SubAdult: return "SubAdult";
    case GrowthStage::Adult: return "Adult";
  }
  // A value outside the four stages comes out as its number, so 7 gives "7" where StageText gives
  // one fixed word.
  return std::to_string(static_cast<int>(stage));
}

// The strings are the names that scene data and by-name lookups match, so renaming a member must
// leave its string alone. Of the growth state only currentTimeSeconds is listed; progress and
// stage are worked out from it again.
void CreatureGrowthSystem::Visit(FieldVisitor& v) {
  v("enableGrowthSystem", enableGrowthSystem);
  v("totalGrowthTimeMinutes", totalGrowthTimeMinutes);
  v("creature", creature);
  v("debugMode", debugMode);
  v("creatureUniqueID", creatureUniqueID);
  v("autoSaveIntervalMinutes", autoSaveIntervalMinutes);
  v("enableOfflineGrowth", enableOfflineGrowth);
  v("offlineGrowthSpeed", offlineGrowthSpeed);
  v("initialSize", initialSize);
  v("finalSize", finalSize);
  v("initialMass", initialMass);
  v("finalMass", finalMass);
  v("massGrowthCurve", massGrowthCurve);
  v("curveExponent", curveExponent);
  v("enableCameraControl", enableCameraControl);
  // Scene data may point this at any component that is a camera guard.
  v.Reference("cameraProtection", cameraProtection,
              RefTarget{&typeid(CameraDistanceGuard), false,
                        [](const Object* o) { return dynamic_cast<const CameraDistanceGuard*>(o) != nullptr; }});
  v("initialClosestDistance", initialClosestDistance);
  v("finalClosestDistance", finalClosestDistance);
  v("initialOriginalDistance", initialOriginalDistance);
  v("finalOriginalDistance", finalOriginalDistance);
  v("babyHealth", babyHealth);
  v("babyDamage", babyDamage);
  v("babyArmor", babyArmor);
  v("babySpeed", babySpeed);
  v("juvenileHealth", juvenileHealth);
  v("juvenileDamage", juvenileDamage);
  v("juvenileArmor", juvenileArmor);
  v("juvenileSpeed", juvenileSpeed);
  v("subAdultHealth", subAdultHealth);
  v("subAdultDamage", subAdultDamage);
  v("subAdultArmor", subAdultArmor);
  v("subAdultSpeed", subAdultSpeed);
  v("adultHealth", adultHealth);
  v("adultDamage", adultDamage);
  v("adultArmor", adultArmor);
  v("adultSpeed", adultSpeed);
  v("babyGameObject", babyGameObject);
  v("juvenileGameObject", juvenileGameObject);
  v("subAdultGameObject", subAdultGameObject);
  v("adultGameObject", adultGameObject);
  v("enableDynamicStepSounds", enableDynamicStepSounds);
  v("babyStepSound", babyStepSound);
  v("babySplashSound", babySplashSound);
  v("juvenileStepSound", juvenileStepSound);
  v("juvenileSplashSound", juvenileSplashSound);
  v("subAdultStepSound", subAdultStepSound);
  v("subAdultSplashSound", subAdultSplashSound);
  v("adultStepSound", adultStepSound);
  v("adultSplashSound", adultSplashSound);
  v("currentTimeSeconds", currentTimeSeconds);
  v("speedMultiplier", speedMultiplier);
  v("wellFedBonus", wellFedBonus);
  v("juvenileThreshold", juvenileThreshold);
  v("subAdultThreshold", subAdultThreshold);
  v("adultThreshold", adultThreshold);
  v("autoValidateThresholds", autoValidateThresholds);
}

// ---------------------------------------------------------------- lifecycle

void CreatureGrowthSystem::Start() {
  if (!creature) creature = GetComponent<Creature>();
  if (!creature) {
    Debug::LogError("[Growth] No se encontró Creature! Asigna manualmente en el Inspector.");
    // Leaves before started_ is set, so neither Update nor the save in OnDestroy acts for a
    // component without a creature.
    SetEnabled(false);
    return;
  }
  // The id comes first because the save keys are built from it, and the total time must be known
  // before any progress is computed from it.
  ResolveGrowthId();
  totalTimeSeconds = ConfiguredTotalSeconds();
  LoadGrowthProgress();
  if (!hasLoadedFromSave) {
    SetGrowthTimeExactly(0);
    growthProgress = 0;
    healthPercentage = 1;
  }
  // Matches the time just loaded or reset; otherwise the first tick could take a loaded time for a
  // change made from outside.
  lastKnownTimeSeconds = currentTimeSeconds;
  // Health and camera are prepared before the first apply: that pass compares the stage's health
  // with currentMaxHealth and hands distances to the guard only once the camera is initialized.
  InitializeHealthSystem();
  InitializeCameraSystem();
  started_ = true;
  ApplyCurrentGrowth();
  // Needed besides the call in ChangeStage, which runs only when the stage differs: a new creature
  // starts as Baby and stays Baby in the first apply.
  if (enableDynamicStepSounds) UpdateCreatureSounds();
  if (enableGrowthSystem) StartRoutine(AutoSaveRoutine());

  Debug::Log("[Growth] Sistema de crecimiento iniciado: ID {0}, tiempo total {1:F0}s, guardado cada {2}min",
             creatureUniqueID, totalTimeSeconds, autoSaveIntervalMinutes);
  Debug::Log("[Growth] Progreso {0:P1}, etapa {1}", growthProgress, GetStageString());
  Debug::Log("[Growth] Cámara: {0}, umbrales {1}/{2}/{3}, sonidos dinámicos: {4}",
             enableCameraControl && cameraSystemInitialized ? "activa" : "inactiva", juvenileThreshold,
             subAdultThreshold, adultThreshold, enableDynamicStepSounds);
}

void CreatureGrowthSystem::Update() {
  // Stands before the early returns so that a grown or dead creature also drops the hold on
  // automatic saves once growth is on again.
  if (enableGrowthSystem) manualChangeWhileOff_ = false;
  if (!started_ || !enableGrowthSystem || currentStage == GrowthStage::Adult) return;
  if (!creature || creature->isDead) return;

  // UPDATE_INTERVAL is a float and, widened to double, lies slightly above 0.1, so even an exact
  // 0.1 s step would miss the comparison without the slack.
  const double now = engine().time().time;
  // A hair of slack so that frames which add up to the interval are not pushed to the next one.
  if (now - lastUpdateTime < UPDATE_INTERVAL - 1e-6) return;
  // The next interval counts from this frame, so a frame adds at most one step, however long it
  // took.
  lastUpdateTime = now;

  // Someone else set the growth time (a developer operation, the death panel): take it as it is.
  if (std::fabs(currentTimeSeconds - lastKnownTimeSeconds) > speedMultiplier * UPDATE_INTERVAL * 2) {
    // The margin is two plain steps: 0.2 s at multiplier 1. A written time of 500 with a total of
    // 60 is cut to 60, which is progress 1. This tick adds no growth of its own.
    SetGrowthTimeExactly(Mathf::Clamp(currentTimeSeconds, 0.0f, totalTimeSeconds));
    growthProgress = ProgressOf(exactTimeSeconds_);
    lastKnownTimeSeconds = currentTimeSeconds;
    ApplyCurrentGrowth();
    AutoSave("cambio manual");
    return;
  }

  // The setting is read again on each tick, so it can change during play. The seconds grown stay
  // and the progress moves: 30 s of 60 is 0.5, and with the total raised to 120 it falls to about
  // 0.25.
  const float configured = ConfiguredTotalSeconds();
  if (std::fabs(totalTimeSeconds - configured) > 0.1f) totalTimeSeconds = configured;
  // With the defaults a tick adds 0.1 s, or 0.15 s when food and water are both above 90; exactly
  // 90 earns no bonus.
  float rate = speedMultiplier;
  if (creature->food > 90 && creature->water > 90) rate *= wellFedBonus;
  // A small change below the manual-change margin still counts.
  if (currentTimeSeconds != static_cast<float>(exactTimeSeconds_)) exactTimeSeconds_ = currentTimeSeconds;
  SetGrowthTimeExactly(exactTimeSeconds_ + static_cast<double>(rate) * static_cast<double>(UPDATE_INTERVAL));
  // Must follow each change of the time made here, or the next tick would measure this step as
  // someone else's write.
  lastKnownTimeSeconds = currentTimeSeconds;
  growthProgress = ProgressOf(exactTimeSeconds_);
  ApplyCurrentGrowth();

  if (debugMode && engine().time().frameCount % 120 == 0)
    Debug::Log("[Growth] {0:F1}/{1:F0}s ({2:P1}) {3}, tamaño {4:F2}, ritmo {5}", currentTimeSeconds, totalTimeSeconds,
               growthProgress, GetStageString(), creature->size, rate);
}

void CreatureGrowthSystem::OnDestroy() {
  // The started_ check keeps a component that never finished Start from saving its default values
  // over stored progress.
  if (started_ && enableGrowthSystem) AutoSave("destrucción");
  Debug::ForgetOnce(this);
}

void CreatureGrowthSystem::OnApplicationFocus(bool focused) {
  if (!focused) AutoSave("pérdida de foco");
}

void CreatureGrowthSystem::OnApplicationPause(bool paused) {
  if (!paused) AutoSave("reanudación");
}

// ---------------------------------------------------------------- health hook

bool CreatureGrowthSystem::UseDynamicHealth() const { return enableGrowthSystem && creature; }

// Goes by the current stage, while the field currentMaxHealth changes only when stats are applied.
// Just after a change from Baby to Juvenile this gives 75 and the field still holds 50. A value
// outside the stages gives 100.
float CreatureGrowthSystem::GetCurrentMaxHealth() const {
  const std::optional<StageStats> stats = StatsOf(currentStage);
  return stats ? stats->health : 100.0f;
}

// Measures against the maximum last applied, so 40 of 50 is 0.8. Without a creature or a positive
// maximum it reports full health instead of dividing by zero.
float CreatureGrowthSystem::GetHealthPercentage() const {
  if (!creature || currentMaxHealth <= 0) return 1;
  return Mathf::Clamp01(creature->health / currentMaxHealth);
}

// NaN and infinity are refused because they would spoil the health for all later sums. A negative
// amount heals, up to the maximum. The fraction is refreshed before the save, which a hit above a
// tenth of the maximum triggers: more than 5 for a default Baby, more than 13 for an Adult.
void CreatureGrowthSystem::TakeDynamicDamage(float damage) {
  if (!creature || !std::isfinite(damage)) return;
  creature->health = Mathf::Clamp(creature->health - damage, 0.0f, currentMaxHealth);
  healthPercentage = GetHealthPercentage();
  // A heavy hit is kept at once: the creature may not live to the next timed save.
  if (damage > 0.1f * currentMaxHealth) AutoSave("daño");
  if (debugMode)
    Debug::Log("[Growth] Daño recibido: {0}, Vida restante: {1:F1}/{2:F0} ({3:P1})", damage, creature->health,
               currentMaxHealth, healthPercentage);
}

// Mirrors the damage path within the same limits, but starts no save of its own.
void CreatureGrowthSystem::HealDynamic(float healAmount) {
  if (!creature || !std::isfinite(healAmount)) return;
  creature->health = Mathf::Clamp(creature->health + healAmount, 0.0f, currentMaxHealth);
  healthPercentage = GetHealthPercentage();
  if (debugMode)
    Debug::Log("[Growth] Curación aplicada: {0}, Vida actual: {1:F1}/{2:F0} ({3:P1})", healAmount, creature->health,
               currentMaxHealth, healthPercentage);
}

// ---------------------------------------------------------------- growth

float CreatureGrowthSystem::ConfiguredTotalSeconds() const {
  // The comparison is false for zero, negatives and NaN, and the second test drops infinity, so
  // callers get a positive, finite total to divide by: 1.5 minutes gives 90.
  const float seconds = totalGrowthTimeMinutes * 60.0f;
  if (seconds > 0 && std::isfinite(seconds)) return seconds;
  Debug::LogWarningOnce(
      this, "total-time",
      Format("[Growth] totalGrowthTimeMinutes {0} no es válido; se usa 1 minuto", totalGrowthTimeMinutes));
  return 60.0f;
}

// The negated test also catches a NaN total and counts it as fully grown. The division is done in
// double and narrowed afterwards; time past the total still gives 1.
float CreatureGrowthSystem::ProgressOf(double timeSeconds) const {
  if (!(totalTimeSeconds > 0)) return 1;
  return Mathf::Clamp01(static_cast<float>(timeSeconds / totalTimeSeconds));
}

// Both fields must be written together, since Update takes the float over whenever it differs from
// the rounded double. The double is what adds up: near 1,000,000 s a float moves in steps of
// 0.0625, so adding 0.1 to it would really add 0.125.
void CreatureGrowthSystem::SetGrowthTimeExactly(double timeSeconds) {
  exactTimeSeconds_ = timeSeconds;
  currentTimeSeconds = static_cast<float>(timeSeconds);
}

// Brings the creature in line with growthProgress and can be called again at no harm to the
// result. With the defaults, progress 0.5 gives Juvenile, size 0.3 + 1.2 * 0.5 = 0.9 and mass
// 0.5125. The stage goes first because changing it makes the stats due below.
void CreatureGrowthSystem::ApplyCurrentGrowth() {
  if (!creature) return;
  const GrowthStage newStage = CalculateStageFromProgress(growthProgress);
  if (newStage != currentStage) {
    ChangeStage(newStage);
    hasAppliedStageStats = false;
    AutoSave("cambio de etapa");
  }

  const float p = Mathf::Clamp01(growthProgress);
  const float targetSize = initialSize + (finalSize - initialSize) * p;
  // Small steps are skipped, but a fully grown creature gets its final size exactly: ticks
  // stop at full growth and would otherwise leave it up to one skipped step short.
  const float sizeGap = std::fabs(creature->size - targetSize);
  // With the default sizes and a 60 s growth a tick adds 0.002, so the scale changes about every
  // fifth or sixth tick.
  if (sizeGap > 0.01f || (p >= 1 && sizeGap > 0)) creature->ChangeScale(targetSize);

  ApplyDynamicMass();
  if (enableCameraControl && cameraSystemInitialized) CalculateCameraDistances();
  // Applied once per stage, so values other code gives the multipliers or the animation speed in
  // between last until the next stage, and an edited stage setting waits until then too.
  if (!hasAppliedStageStats) {
    ApplyStageStats();
    hasAppliedStageStats = true;
  }
}

// Tests from the top down, so a progress equal to a threshold belongs to the higher stage: by
// default 0.74 is Juvenile and 0.75 is SubAdult. Not const, because the check may rewrite the
// thresholds.
CreatureGrowthSystem::GrowthStage CreatureGrowthSystem::CalculateStageFromProgress(float progress) {
  if (autoValidateThresholds) ValidateThresholds();
  if (progress >= adultThreshold) return GrowthStage::Adult;
  if (progress >= subAdultThreshold) return GrowthStage::SubAdult;
  if (progress >= juvenileThreshold) return GrowthStage::Juvenile;
  return GrowthStage::Baby;
}

void CreatureGrowthSystem::ValidateThresholds() {
  bool repaired = false;
  if (juvenileThreshold >= subAdultThreshold) {
    subAdultThreshold = Mathf::Clamp(juvenileThreshold + 0.1f, juvenileThreshold + 0.05f, 0.95f);
    if (adultThreshold <= subAdultThreshold) adultThreshold = Mathf::Min(subAdultThreshold + 0.1f, 1.0f);
    repaired = true;
  } else if (subAdultThreshold >= adultThreshold) {
    adultThreshold = Mathf::Min(subAdultThreshold + 0.1f, 1.0f);
    repaired = true;
  }
  if (repaired && debugMode)
    Debug::LogWarning("[Growth] Umbrales corregidos: Juvenil {0}, Sub-Adulto {1}, Adulto {2}", juvenileThreshold,
                      subAdultThreshold, adultThreshold);
}

// The stage is stored first because the object and sound updates read it. Stats are only marked as
// due, so a direct call leaves the old health and multipliers in place until the next
// ApplyCurrentGrowth.
void CreatureGrowthSystem::ChangeStage(GrowthStage newStage) {
  const GrowthStage old = currentStage;
  currentStage = newStage;
  hasAppliedStageStats = false;
  UpdateStageGameObjects();
  if (enableDynamicStepSounds) UpdateCreatureSounds();
  Debug::Log("[Growth] {0}: etapa {1} -> {2} (progreso {3:P1})",
             creature ? creature->gameObject().name() : gameObject().name(), StageText(old), StageText(newStage),
             growthProgress);
}

// Runs on each pass, even when the size step was skipped. At progress 0.5 the default curve gives
// 0.5 cubed = 0.125, so the mass is 0.3 + 1.7 * 0.125 = 0.5125. A result that is not positive and
// finite leaves the body's last mass.
void CreatureGrowthSystem::ApplyDynamicMass() {
  if (!creature || !creature->body) return;
  const float share = Mathf::Clamp01(CalculateMassCurve(growthProgress));
  const float mass = initialMass + (finalMass - initialMass) * share;
  if (mass > 0 && std::isfinite(mass)) {
    creature->body->SetMass(mass);
  } else {
    Debug::LogWarningOnce(this, "mass",
                          Format("[Growth] La masa calculada {0} no es válida (initialMass {1}, finalMass {2}); "
                                 "masa sin cambiar",
                                 mass, initialMass, finalMass));
  }
}

float CreatureGrowthSystem::CalculateMassCurve(float p) const {
  const float k = curveExponent;
  switch (massGrowthCurve) {
    // A larger exponent holds the gain back: with 3, half the progress gives 0.125 of it.
    case MassGrowthCurve::Exponential: return Mathf::Pow(p, k);
    case MassGrowthCurve::Logarithmic:
      // Steepness 0 is the straight line the curve tends to as k shrinks.
      if (k == 0) return p;
      // Rises fast and then flattens; the division by k makes progress 1 come out as 1. With k =
      // 3, progress 0.5 gives ln(10.54) / 3, about 0.785.
      return Mathf::Log((Mathf::Exp(k) - 1) * p + 1) / k;
    // Half a sine wave moved into 0 to 1, slow at both ends: progress 0.25 gives about 0.146.
    case MassGrowthCurve::SCurve: return (Mathf::Sin((p - 0.5f) * Mathf::PI) + 1) * 0.5f;
    case MassGrowthCurve::CustomStaged: {
      // The segments meet at 0.05, 0.2 and 0.5, so each factor and offset must fit its neighbour
      // or the mass would jump at a threshold. With thresholds 0.4 and 0.75, progress 0.575 is
      // halfway: 0.125 * 0.15 + 0.05 = 0.06875.
      const float j = juvenileThreshold, s = subAdultThreshold, a = adultThreshold;
      if (p < j) return Mathf::Pow(Share(p, 0, j), 4) * 0.05f;
      if (p < s) return Mathf::Pow(Share(p, j, s), 3) * 0.15f + 0.05f;
      if (p < a) return Mathf::Pow(Share(p, s, a), 1.5f) * 0.3f + 0.2f;
      // With the adult threshold at 1 the last segment has no length: full grown is full mass.
      return Mathf::Pow(Share(p, a, 1), 0.8f) * 0.5f + 0.5f;
    }
    case MassGrowthCurve::Linear: break;
  }
  // Reached by Linear and by a curve value outside the enum, which therefore also grows in a
  // straight line.
  return p;
}

std::optional<CreatureGrowthSystem::StageStats> CreatureGrowthSystem::StatsOf(GrowthStage stage) const {
  switch (stage) {
    case GrowthStage::Baby: return StageStats{babyHealth, babyDamage, babyArmor, babySpeed};
    case GrowthStage::Juvenile: return StageStats{juvenileHealth, juvenileDamage, juvenileArmor, juvenileSpeed};
    case GrowthStage::SubAdult: return StageStats{subAdultHealth, subAdultDamage, subAdultArmor, subAdultSpeed};
    case GrowthStage::Adult: return StageStats{adultHealth, adultDamage, adultArmor, adultSpeed};
  }
  return std::nullopt;
}

void CreatureGrowthSystem::ApplyStageStats() {
  if (!creature) return;
  const std::optional<StageStats> stats = StatsOf(currentStage);
  if (!stats) return;
  Creature& c = *creature;
  // Read before it is overwritten: the fraction to carry over is measured against the old maximum.
  const float previous = currentMaxHealth;
  currentMaxHealth = stats->health;
  // After a load the saved fraction decides: 0.5 as an Adult gives 65 of 130. The flag is cleared
  // so that later stages go by the live health.
  if (hasLoadedFromSave && healthPercentage >= 0) {
    c.health = stats->health * healthPercentage;
    hasLoadedFromSave = false;
  } else if (previous != stats->health && previous > 0) {
    // A new stage keeps the health fraction.
    const float fraction = c.health / previous;
    // A Baby at 40 of 50 has 0.8 and becomes a Juvenile with 60 of 75. The previous > 0 test
    // guards the division.
    healthPercentage = fraction;
    c.health = stats->health * fraction;
  } else if (c.health > stats->health) {
    c.health = stats->health;
  }
  healthPercentage = GetHealthPercentage();
  // These are set, not multiplied onto the old values, so applying a stage twice does not add up.
  c.damageMultiplier = stats->damage;
  c.armorMultiplier = stats->armor;
  c.animSpeed = stats->speed;
}

// The array follows the enum's values, since the stage is its index. All objects go off before one
// goes on, so an object shared by two stages still ends up active.
void CreatureGrowthSystem::UpdateStageGameObjects() {
  const Ref<GameObject>* objects[] = {&babyGameObject, &juvenileGameObject, &subAdultGameObject, &adultGameObject};
  for (const Ref<GameObject>* o : objects)
    if (*o) (*o)->SetActive(false);
  const int index = static_cast<int>(currentStage);
  if (index >= 0 && index < 4 && *objects[index]) (*objects[index])->SetActive(true);
}

// Each step slot gets the same clip, whichever of them the creature plays, and the splash slots
// likewise. When a stage lacks a clip, the slots keep what they had, such as the previous stage's
// sound.
void CreatureGrowthSystem::UpdateCreatureSounds() {
  if (!creature) return;
  const Asset<AudioClip>* step = nullptr;
  const Asset<AudioClip>* splash = nullptr;
  switch (currentStage) {
    case GrowthStage::Baby: step = &babyStepSound, splash = &babySplashSound; break;
    case GrowthStage::Juvenile: step = &juvenileStepSound, splash = &juvenileSplashSound; break;
    case GrowthStage::SubAdult: step = &subAdultStepSound, splash = &subAdultSplashSound; break;
    case GrowthStage::Adult: step = &adultStepSound, splash = &adultSplashSound; break;
  }
  const bool hasStep = step && step->loaded();
  const bool hasSplash = splash && splash->loaded();
  if (!hasStep && !hasSplash) {
    if (debugMode) Debug::LogWarning("[Growth] No hay sonidos configurados para la etapa {0}", GetStageString());
    return;
  }
  // Counts the slots that took a clip, at most 4 steps and 3 splashes.
  int replaced = 0;
  if (hasStep)
    for (const char* slot : {"Smallstep", "Medstep", "Bigstep", "Largestep"})
      replaced += ReplaceSlot(*creature, slot, *step);
  if (hasSplash)
    for (const char* slot : {"Smallsplash", "Medsplash", "Largesplash"})
      replaced += ReplaceSlot(*creature, slot, *splash);
  if (debugMode) Debug::Log("[Growth] Sonidos de la etapa {0}: {1} ranuras actualizadas", GetStageString(), replaced);
}

// Both distances move in a straight line: at progress 0.5 the defaults give 0.55 for the closest
// and 5 for the normal one. Without a guard the two fields are still updated for the info texts.
void CreatureGrowthSystem::CalculateCameraDistances() {
  if (!cameraSystemInitialized) return;
  const float p = Mathf::Clamp01(growthProgress);
  currentClosestDistance = initialClosestDistance + (finalClosestDistance - initialClosestDistance) * p;
  currentOriginalDistance = initialOriginalDistance + p * (finalOriginalDistance - initialOriginalDistance);
  if (CameraDistanceGuard* guard = cameraGuard()) guard->SetDistances(currentOriginalDistance, currentClosestDistance);
}

// Leaves a loaded creature alone, because ApplyStageStats restores its saved fraction. Otherwise
// health above zero is kept and zero or less is filled up. A Baby starting with 100 counts as full
// here, and the first apply cuts it to 50.
void CreatureGrowthSystem::InitializeHealthSystem() {
  currentMaxHealth = GetCurrentMaxHealth();
  if (hasLoadedFromSave || !creature) return;
  if (creature->health > 0) {
    healthPercentage = currentMaxHealth > 0 ? Mathf::Clamp01(creature->health / currentMaxHealth) : 1.0f;
  } else {
    healthPercentage = 1;
    creature->health = currentMaxHealth;
  }
}

void CreatureGrowthSystem::InitializeCameraSystem() {
  if (!enableCameraControl) return;
  if (!cameraGuard()) cameraProtection = FindCameraProtectionScript();
  if (!cameraGuard()) {
    Debug::LogWarning(
        "[Growth] No se pudo encontrar el script ProtectCameraFromWallClip. Control de cámara deshabilitado.");
    // This turns the setting itself off, so ReinitializeCameraSystem returns at once until it is
    // switched on again.
    enableCameraControl = false;
    return;
  }
  // A closest distance of 3 against a normal one of 3 becomes 0.9. With positive distances,
  // correcting both the initial and the final pair keeps the closest below the normal one at each
  // progress in between.
  if (initialClosestDistance >= initialOriginalDistance) {
    Debug::LogWarning("[Growth] initialClosestDistance debe ser menor que initialOriginalDistance. Ajustando...");
    initialClosestDistance = initialOriginalDistance * 0.3f;
  }
  if (finalClosestDistance >= finalOriginalDistance) {
    Debug::LogWarning("[Growth] finalClosestDistance debe ser menor que finalOriginalDistance. Ajustando...");
    finalClosestDistance = finalOriginalDistance * 0.3f;
  }
  cameraSystemInitialized = true;
}

// CameraDistanceGuard is not a Component, so the dynamic_cast crosses over to the component that
// implements it and gives null if the implementer is none.
Component* CreatureGrowthSystem::FindCameraProtectionScript() const {
  for (GameObject* player : engine().FindGameObjectsWithTag("Player"))
    if (CameraDistanceGuard* guard = player->GetComponentInChildren<CameraDistanceGuard>())
      return dynamic_cast<Component*>(guard);
  return dynamic_cast<Component*>(engine().FindObjectOfType<CameraDistanceGuard>());
}

// Also null when the reference holds a component of another kind, which is why
// InitializeCameraSystem then searches as if nothing were assigned.
CameraDistanceGuard* CreatureGrowthSystem::cameraGuard() const {
  return dynamic_cast<CameraDistanceGuard*>(cameraProtection.get());
}

// ---------------------------------------------------------------- developer operations

void CreatureGrowthSystem::SetBalancedThresholds() {
  // Each of the three presets is in rising order, so ValidateThresholds leaves it as it is. They
  // change only the thresholds; the stage follows at the next ApplyCurrentGrowth.
  juvenileThreshold = 0.25f;
  subAdultThreshold = 0.6f;
  adultThreshold = 1.0f;
}

void CreatureGrowthSystem::SetFastThresholds() {
  // In a 60 s growth these put Juvenile at 9 s, SubAdult at 24 s and Adult at 48 s.
  juvenileThreshold = 0.15f;
  subAdultThreshold = 0.4f;
  adultThreshold = 0.8f;
}

void CreatureGrowthSystem::SetLateThresholds() {
  // In a 60 s growth the creature stays a Baby until 36 s and becomes SubAdult at 51 s.
  juvenileThreshold = 0.6f;
  subAdultThreshold = 0.85f;
  adultThreshold = 1.0f;
}

// Works in both directions, so a smaller time takes the creature back a stage. With a total of 60,
// 45 s is progress 0.75, SubAdult by default.
void CreatureGrowthSystem::SetGrowthTime(float seconds) {
  SetGrowthTimeExactly(Mathf::Clamp(seconds, 0.0f, totalTimeSeconds));
  growthProgress = ProgressOf(exactTimeSeconds_);
  ApplyCurrentGrowth();
  SaveGrowthProgress();
}

// A negative amount takes time away; the clamp in SetGrowthTime stops it at 0.
void CreatureGrowthSystem::AddGrowthTime(float seconds) { SetGrowthTime(currentTimeSeconds + seconds); }

void CreatureGrowthSystem::GrowInstantly() {
  // Time equal to the total gives progress 1 exactly, which is what makes ApplyCurrentGrowth set
  // the final size without a remainder.
  SetGrowthTimeExactly(totalTimeSeconds);
  growthProgress = ProgressOf(exactTimeSeconds_);
  ApplyCurrentGrowth();
  SaveGrowthProgress();
}

void CreatureGrowthSystem::ResetToBaby() {
  // The old save goes first; deleting after the save below would remove the new record as well.
  DeleteSaveData();
  SetGrowthTimeExactly(0);
  growthProgress = 0;
  healthPercentage = 1;
  ApplyCurrentGrowth();
  SaveGrowthProgress();
}

void CreatureGrowthSystem::FillHealthCompletely() {
  // Reads the stage's maximum again before filling, so an edited health setting counts at once
  // instead of at the next stage.
  currentMaxHealth = GetCurrentMaxHealth();
  if (creature) creature->health = currentMaxHealth;
  healthPercentage = 1;
  SaveGrowthProgress();
}

void CreatureGrowthSystem::AssignCreature() {
  // Replaces a creature assigned by hand too; when this object has none the reference ends up
  // empty and ticks stop.
  creature = GetComponent<Creature>();
  if (!creature) Debug::LogError("[Growth] No se pudo encontrar Creature en este GameObject");
}

void CreatureGrowthSystem::ReinitializeCameraSystem() {
  if (!enableCameraControl) return;
  // Emptying the reference forces a new search, since a usable guard would otherwise be kept.
  // Clearing the flag makes CalculateCameraDistances do nothing if that search fails.
  cameraProtection = nullptr;
  cameraSystemInitialized = false;
  InitializeCameraSystem();
  CalculateCameraDistances();
}

void CreatureGrowthSystem::ForceUpdateSounds() {
  if (enableDynamicStepSounds)
    UpdateCreatureSounds();
  else
    Debug::LogWarning("[Growth] Sistema de sonidos dinámicos deshabilitado");
}

void CreatureGrowthSystem::ForceCreatureRecalculation() {
  // Hands the present size back in, past the gap check in ApplyCurrentGrowth that would skip an
  // unchanged size.
  if (creature) creature->ChangeScale(creature->size);
}

std::string CreatureGrowthSystem::GetStageString() const { return StageText(currentStage); }

std::string CreatureGrowthSystem::GetGrowthInfo() const {
  const std::string camera =
      cameraSystemInitialized ? Format(" | Cám: {0:F1}-{1:F1}", currentClosestDistance, currentOriginalDistance) : "";
  return Format("ID: {0} | Etapa: {1} | Tiempo: {2:F1}/{3:F0}s | Progreso: {4:P1}{5} | Guardado: cada {6}min",
                creatureUniqueID, GetStageString(), currentTimeSeconds, totalTimeSeconds, growthProgress, camera,
                autoSaveIntervalMinutes);
}

void CreatureGrowthSystem::ShowCurrentThresholds() const {
  Debug::Log("[Growth] Umbrales de etapa:");
  Debug::Log("[Growth]   Bebé: 0 - {0:P0}", juvenileThreshold);
  Debug::Log("[Growth]   Juvenil: {0:P0} - {1:P0}", juvenileThreshold, subAdultThreshold);
  Debug::Log("[Growth]   Sub-Adulto: {0:P0} - {1:P0}", subAdultThreshold, adultThreshold);
  Debug::Log("[Growth]   Adulto: {0:P0} - 100%", adultThreshold);
  Debug::Log("[Growth]   Progreso actual: {0:P1} ({1})", growthProgress, GetStageString());
}

void CreatureGrowthSystem::ShowCameraInfo() const {
  // The guard is looked up at the time of the call, so the line can show an initialized camera
  // whose guard is gone.
  Debug::Log("[Growth] Cámara: control {0}, inicializada {1}, guardián {2}", enableCameraControl,
             cameraSystemInitialized, cameraGuard() != nullptr);
  Debug::Log("[Growth]   Distancia mínima: {0:F2} -> {1:F2} (actual {2:F2})", initialClosestDistance,
             finalClosestDistance, currentClosestDistance);
  Debug::Log("[Growth]   Distancia normal: {0:F2} -> {1:F2} (actual {2:F2})", initialOriginalDistance,
             finalOriginalDistance, currentOriginalDistance);
}

void CreatureGrowthSystem::DebugDynamicHealth() const {
  Debug::Log("[Growth] Vida dinámica: {0}, creatura {1}", UseDynamicHealth(), creature ? "asignada" : "ausente");
  // The fraction is computed from the live health here, not taken from the stored
  // healthPercentage, which other writers of the health do not update.
  Debug::Log("[Growth]   Vida: {0:F1}/{1:F0} ({2:P1})", creature ? creature->health : 0.0f, currentMaxHealth,
             GetHealthPercentage());
  Debug::Log("[Growth]   Máximos: Bebé {0}, Juvenil {1}, Sub-Adulto {2}, Adulto {3}", babyHealth, juvenileHealth,
             subAdultHealth, adultHealth);
}

}  // namespace vel
