#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "creature/growth_hook.h"
#include "platform/audio/audio_clip.h"
#include "platform/core/asset.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"

namespace vel {

class CameraDistanceGuard;
class Creature;
class GameObject;
class PlayerPrefs;

// Grows the player's creature from baby to adult over playing time. Every 0.1 s of game time it
// advances the growth time, derives the progress (0 to 1) and the stage, and from them sets the
// creature's size, body mass, the follow camera's distances, the stage's health, damage, armour
// and animation speed, the stage's step and splash clips and an optional per-stage object. While
// growth is on it also owns the creature's health range: the creature core hands it every damage
// and heal and asks it for the maximum and the health fraction.
//
// Growth is kept on the device under the growth id (preferences "CreatureGrowth_<id>_<field>"),
// loaded at start with growth for the time the game was closed, and saved on a timer, at each
// stage change, after a heavy hit, on focus loss, on resume and on destruction.
class CreatureGrowthSystem : public Component, public GrowthHook {
public:
  enum class GrowthStage { Baby = 0, Juvenile = 1, SubAdult = 2, Adult = 3 };
  enum class MassGrowthCurve { Linear = 0, Exponential = 1, Logarithmic = 2, SCurve = 3, CustomStaged = 4 };

  struct StageStats {
    float health, damage, armor, speed;
  };

  // ---- Settings ----
  bool enableGrowthSystem = true;  // also switches the health routing and the ownership of the mass
  float totalGrowthTimeMinutes = 1;
  Ref<Creature> creature;  // taken from the same object at start when empty
  bool debugMode = true;
  std::string creatureUniqueID;  // growth id: the key of the saves
  float autoSaveIntervalMinutes = 1;
  bool enableOfflineGrowth = true;
  float offlineGrowthSpeed = 0.3f;  // growth seconds per real second away
  float initialSize = 0.3f, finalSize = 1.5f;
  float initialMass = 0.3f, finalMass = 2;
  MassGrowthCurve massGrowthCurve = MassGrowthCurve::Exponential;
  float curveExponent = 3;
  bool enableCameraControl = true;
  Ref<Component> cameraProtection;  // a component that is a CameraDistanceGuard; searched at start when empty
  float initialClosestDistance = 0.3f, finalClosestDistance = 0.8f;
  float initialOriginalDistance = 3, finalOriginalDistance = 7;
  float babyHealth = 50, babyDamage = 0.6f, babyArmor = 0.7f, babySpeed = 1.2f;
  float juvenileHealth = 75, juvenileDamage = 0.8f, juvenileArmor = 0.9f, juvenileSpeed = 1.1f;
  float subAdultHealth = 100, subAdultDamage = 1.0f, subAdultArmor = 1.1f, subAdultSpeed = 1.0f;
  float adultHealth = 130, adultDamage = 1.3f, adultArmor = 1.2f, adultSpeed = 0.9f;
  Ref<GameObject> babyGameObject, juvenileGameObject, subAdultGameObject, adultGameObject;
  bool enableDynamicStepSounds = true;
  Asset<AudioClip> babyStepSound, babySplashSound, juvenileStepSound, juvenileSplashSound;
  Asset<AudioClip> subAdultStepSound, subAdultSplashSound, adultStepSound, adultSplashSound;
  float currentTimeSeconds = 0;  // growth time reached; others may write it (see the growth tick)
  float speedMultiplier = 1;
  float wellFedBonus = 1.5f;  // rate factor while food and water are both above 90
  float juvenileThreshold = 0.4f, subAdultThreshold = 0.75f, adultThreshold = 1.0f;
  bool autoValidateThresholds = true;

  // ---- Run-time state ----
  GrowthStage currentStage = GrowthStage::Baby;
  float totalTimeSeconds = 60;
  float growthProgress = 0;
  bool hasAppliedStageStats = false;
  float currentMaxHealth = 100;
  float healthPercentage = 1;
  float currentClosestDistance = 0, currentOriginalDistance = 0;
  bool cameraSystemInitialized = false;
  double lastUpdateTime = 0;  // game time of the last growth tick
  static constexpr float UPDATE_INTERVAL = 0.1f;
  double lastSaveTime = 0;  // real time since start-up of the last save
  bool hasLoadedFromSave = false;
  float lastKnownTimeSeconds = 0;  // the growth time as this component last set it

  // ---- Lifecycle ----
  void Visit(FieldVisitor& v) override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void OnApplicationFocus(bool focused) override;
  void OnApplicationPause(bool paused) override;

  // ---- The creature core's hook ----
  bool IsGrowthSystemEnabled() const override { return enableGrowthSystem; }
  bool UseDynamicHealth() const override;
  float GetCurrentMaxHealth() const override;
  float GetHealthPercentage() const override;
  void TakeDynamicDamage(float damage) override;
  void HealDynamic(float healAmount) override;

  // ---- Growth ----
  void ApplyCurrentGrowth();
  GrowthStage CalculateStageFromProgress(float progress);
  void ValidateThresholds();
  void ChangeStage(GrowthStage newStage);
  void ApplyDynamicMass();
  // The share of the mass gain reached at `linearProgress`, by the mass curve.
  float CalculateMassCurve(float linearProgress) const;
  void ApplyStageStats();
  void UpdateStageGameObjects();
  void UpdateCreatureSounds();
  void CalculateCameraDistances();
  void InitializeHealthSystem();
  void InitializeCameraSystem();
  // The guard on the objects tagged "Player" (their own object or children), else the first
  // one in the scene; null when there is none.
  Component* FindCameraProtectionScript() const;
  // The camera guard in use, or null.
  CameraDistanceGuard* cameraGuard() const;
  // The stats of a stage; none for a value outside the four stages.
  std::optional<StageStats> StatsOf(GrowthStage stage) const;

  // ---- Developer operations ----
  void SetBalancedThresholds();
  void SetFastThresholds();
  void SetLateThresholds();
  void SetGrowthTime(float seconds);
  void AddGrowthTime(float seconds);
  void GrowInstantly();
  void ResetToBaby();
  void FillHealthCompletely();
  void AssignCreature();
  void ReinitializeCameraSystem();
  void ForceUpdateSounds();
  void ForceCreatureRecalculation();
  std::string GetStageString() const;
  std::string GetGrowthInfo() const;
  void ShowCurrentThresholds() const;
  void ShowCameraInfo() const;
  void DebugDynamicHealth() const;

  // ---- Saves ----
  std::string GetSaveKey(std::string_view field) const;
  // Each returns whether the store took the change durably.
  bool SaveGrowthProgress();
  bool LoadGrowthProgress();
  bool DeleteSaveData();
  void SaveProgressManually() { TrySaveProgressManually(); }
  // The same, telling whether the save reached the disk.
  bool TrySaveProgressManually();
  void DeleteSaveDataManually();
  void LoadProgressManually();
  void ShowSaveInfo() const;
  std::string GetSaveStats() const;
  // A growth id for this object: its name without "(Clone)", "_", and a hash of the name, the
  // time and a random number.
  std::string GenerateUniqueID();

  // The automatic saves (timed, stage change, heavy hit, focus loss, resume, destruction) are
  // held while growth is off after a manual save or deletion, so they cannot undo it.
  bool automaticSavesHeld() const { return manualChangeWhileOff_ && !enableGrowthSystem; }
  // Preference key under which an id generated for an object of this name is kept.
  static std::string GeneratedIdKey(std::string_view objectName);

private:
  // Total growth time in seconds for the current setting (a setting that is not above zero
  // falls back to one minute).
  float ConfiguredTotalSeconds() const;
  float ConfiguredTotalMinutes() const { return ConfiguredTotalSeconds() / 60.0f; }
  float ProgressOf(double timeSeconds) const;
  void SetGrowthTimeExactly(double timeSeconds);
  bool AutoSave(std::string_view reason);
  void ResolveGrowthId();
  Routine AutoSaveRoutine();
  PlayerPrefs* prefs() const;

  bool started_ = false;         // start ran with a creature
  double exactTimeSeconds_ = 0;  // growth time at full precision; currentTimeSeconds is its float
  bool manualChangeWhileOff_ = false;
};

std::string ToString(CreatureGrowthSystem::GrowthStage stage);  // "Baby", "Juvenile", ...

}  // namespace vel
