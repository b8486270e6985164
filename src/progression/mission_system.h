#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/supported_language.h"
#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/math/color.h"
#include "progression/creature_growth_system.h"
#include "progression/mission_data.h"

namespace vel {

class LineRenderer;
class PlayerPrefs;
class Scene;
struct LocalDateTime;

// The daily missions of the player's creature. From the catalogue it picks up to
// `maxDailyMissions` for the local day, starts them one by one, follows their progress
// (items picked up in the world, minutes played in one go, reaching the adult stage) and pays a
// completed mission's gold and silver once, when the player claims it, through the backend
// client. Progress is kept in the local preferences under keys that carry `playerId`.
//
// A claim is taken only when the backend client has an account to pay into: otherwise the
// mission stays claimable. A completed mission that was not claimed survives the day change.
// The day is the full local date ("yyyy-MM-dd"), kept beside the day of the year.
class MissionSystem : public Component {
public:
  // ---- Settings ----
  SupportedLanguage currentLanguage = SupportedLanguage::English;
  bool autoDetectLanguage = true;
  bool showLanguageDebugInfo = true;
  std::vector<MissionData> availableMissions;
  int maxDailyMissions = 3;
  Ref<GameObject> collectablesParent;
  Asset<GameObject> guideLinePrefab;
  Ref<GameObject> playerTransform;
  Color guideLineColor = Color(1, 235.0f / 255, 4.0f / 255, 1);
  float guideLineWidth = 0.1f;
  float guideLineHeight = 1;
  bool createExampleMissions = false;
  bool showDebugLogs = true;
  std::string playerId;
  Ref<CreatureGrowthSystem> growthSystem;

  // ---- State ----
  std::map<std::string, MissionProgress> progressDict;
  std::vector<MissionData> todaysMissions;
  std::map<std::string, std::vector<Ref<GameObject>>> missionObjects;
  std::map<std::string, Ref<GameObject>> guideLines;
  std::map<std::string, std::vector<Ref<GameObject>>> cachedSpawnPoints;
  int lastDay = -1;
  std::string lastDate;  // "yyyy-MM-dd" of the last day seen; empty = not yet known
  double lastSaveTime = 0;
  static constexpr double SAVE_INTERVAL = 5;
  CreatureGrowthSystem::GrowthStage lastKnownStage = CreatureGrowthSystem::GrowthStage::Baby;

  // ---- Events ----
  Event<const MissionData&> OnMissionStarted;
  Event<const MissionData&> OnMissionCompleted;
  Event<const MissionData&, int, int> OnMissionProgress;
  Event<const MissionData&> OnRewardClaimed;
  Event<> OnMissionsRefreshed;
  Event<SupportedLanguage> OnLanguageChanged;

  void Visit(FieldVisitor& v) override;
  void Start() override;
  void Update() override;
  void OnEnable() override;
  void OnDisable() override;

  // ---- Operations ----
  std::vector<MissionData> GetTodaysMissions();
  MissionProgress GetMissionProgress(const std::string& id) { return GetProgress(id); }
  bool IsMissionActive(const std::string& id) const;
  bool IsMissionCompleted(const std::string& id) const;
  bool CanStartMission(const std::string& id);
  void StartMission(const std::string& id);
  void UpdateMissionProgress(const std::string& id, int amount);
  void ClaimReward(const std::string& id);
  float GetCurrentPlayTime(const std::string& id) const;
  std::string GetMaturityProgress(const std::string& id) const;
  std::string GetRequiredPlayerName(const std::string& id) const;
  std::string GetMissionTitle(const MissionData* mission) const;
  std::string GetMissionDescription(const MissionData* mission) const;
  void SetLanguage(SupportedLanguage language);
  void SetLanguageToEnglish() { SetLanguage(SupportedLanguage::English); }
  void SetLanguageToSpanish() { SetLanguage(SupportedLanguage::Spanish); }
  void SetLanguageToRussian() { SetLanguage(SupportedLanguage::Russian); }
  void SetLanguageToPortuguese() { SetLanguage(SupportedLanguage::Portuguese); }
  SupportedLanguage GetCurrentLanguage() const { return currentLanguage; }
  void ForceResetAllMissions();
  // Developer aid: the day's missions are replaced two seconds later, as on a new day.
  void TestSimulateNewDay();

  // A scene was loaded while the component follows them (from enabling to disabling).
  void OnSceneLoaded();

  // ---- Internal steps, in the order of the day ----
  std::string GetKey(std::string_view base) const { return std::string(base) + "_" + playerId; }
  void LoadProgress();
  void SaveProgress();
  void CheckDailyReset();
  void ResetDailyMissions();
  void SelectDailyMissions();
  void ResetIncompleteMissions();
  void CompleteMission(const MissionData& mission);
  void UpdatePlayTimeMissions();
  void UpdateMaturityMissions();
  MissionProgress& GetProgress(const std::string& id);
  const MissionData* TodaysMission(const std::string& id) const;
  std::string GetCurrentPlayerPrefab() const;
  static std::string CleanPrefabName(std::string name);
  void CreateExampleMissions();
  void Log(const std::string& message) const;
  // The first `n` characters of `playerId` (all of it when shorter).
  std::string PlayerIdPrefix(size_t n) const { return playerId.substr(0, std::min(n, playerId.size())); }

  // ---- Items and guide lines (mission_collectables.cpp) ----
  void CacheSpawnPoints();
  void SpawnCollectables(const MissionData& mission);
  void CreateGuideLine(const MissionData& mission);
  void UpdateGuideLines();
  void DestroyMissionCollectables(const std::string& id);
  void DestroyAllPlayerCollectables();
  void RemoveGuideLine(const std::string& id);
  void RemoveAllGuideLines();
  // The nearest remaining item of a mission to the player, or null.
  GameObject* NearestCollectable(const std::string& id) const;

private:
  double now() const;
  LocalDateTime localNow() const;
  PlayerPrefs* prefs() const;
  GameObject& player() const;
  void EnsureCollectablesParent();
  void HandleSceneLoaded(Scene&) { OnSceneLoaded(); }
  Routine ResetDailyMissionsLater();
  bool started_ = false;
};

}  // namespace vel
