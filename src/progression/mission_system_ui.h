#pragma once

#include <map>
#include <optional>
#include <string>

#include "common/supported_language.h"
#include "platform/core/asset.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/math/color.h"
#include "progression/mission_data.h"

namespace vel {

class Button;
class GameObject;
class MissionSystem;
class Text;

// A text in each language the panel speaks.
using LanguageTable = std::map<SupportedLanguage, std::string>;

// The screen side of the daily missions: a panel with one row per mission of the day (title,
// description, reward, progress text and bar, start and claim buttons), a tracker of the first
// active mission, and short notifications when a mission starts, completes or pays. Its texts
// follow the mission system's language. It changes the missions only through CanStartMission,
// StartMission and ClaimReward.
class MissionSystemUI : public Component {
public:
  // ---- Settings ----
  Ref<MissionSystem> missionSystem;
  Ref<GameObject> missionPanel;
  Ref<Text> dailyMissionsTitle;
  Ref<Button> closeButton;
  Ref<GameObject> missionListContainer;
  Asset<GameObject> missionItemPrefab;
  Ref<GameObject> activeMissionTracker;
  Ref<Text> trackerText;
  bool animatePanel = true;
  float animationDuration = 0.3f;
  Asset<GameObject> notificationPrefab;
  Ref<GameObject> notificationContainer;
  float notificationDuration = 3;

  // ---- Texts (English, Spanish, Russian, Portuguese) ----
  LanguageTable dailyMissionsTitles =
      Table("Daily Missions", "Misiones Diarias", "Ежедневные миссии", "Missões Diárias");
  LanguageTable requiresTexts = Table("Requires:", "Requiere:", "Требуется:", "Requer:");
  LanguageTable rewardTexts = Table("Reward:", "Recompensa:", "Награда:", "Recompensa:");
  LanguageTable readyToStartTexts =
      Table("Ready to start", "Listo para iniciar", "Готов к началу", "Pronto para começar");
  LanguageTable wrongDinoTexts =
      Table("Wrong dinosaur", "Dinosaurio incorrecto", "Неправильный динозавр", "Dinossauro incorreto");
  LanguageTable notStartedTexts = Table("Not started", "No iniciada", "Не начато", "Não iniciada");
  LanguageTable adultReachedTexts =
      Table("Adult reached!", "¡Adulto alcanzado!", "Взрослая стадия достигнута!", "Adulto alcançado!");
  LanguageTable completedTexts = Table("COMPLETED", "COMPLETADA", "ЗАВЕРШЕНО", "CONCLUÍDA");
  LanguageTable missionStartedTexts =
      Table("Mission started:", "Misión iniciada:", "Миссия начата:", "Missão iniciada:");
  LanguageTable missionCompletedTexts =
      Table("Mission completed!", "¡Misión completada!", "Миссия выполнена!", "Missão concluída!");
  LanguageTable rewardObtainedTexts =
      Table("Reward obtained!", "¡Recompensa obtenida!", "Награда получена!", "Recompensa obtida!");
  LanguageTable thisMissionRequiresTexts =
      Table("This mission requires:", "Esta misión requiere:", "Эта миссия требует:", "Esta missão requer:");

  void Visit(FieldVisitor& v) override;
  void Start() override;
  void OnDestroy() override;

  // ---- Operations ----
  void OpenPanel();
  void ClosePanel();
  void TogglePanel() { IsPanelOpen() ? ClosePanel() : OpenPanel(); }
  bool IsPanelOpen() const;
  void RefreshUI();
  void ForceRefresh() { RefreshUI(); }
  void SetMissionSystem(MissionSystem* system);
  std::string GetLocalizedText(const LanguageTable& table) const;
  void UpdateActiveTracker();
  // A notification under the container; `color` tints its image.
  void ShowNotification(const std::string& message, std::optional<Color> color = std::nullopt);

  // What a row's buttons do.
  void OnStartButtonClicked(const std::string& missionId);
  void OnClaimButtonClicked(const std::string& missionId);

  // ---- Handlers of the mission system's events ----
  void HandleMissionStarted(const MissionData& mission);
  void HandleMissionCompleted(const MissionData& mission);
  void HandleMissionProgress(const MissionData& mission, int current, int required);
  void HandleRewardClaimed(const MissionData& mission);
  void HandleLanguageChanged(SupportedLanguage language);

  static LanguageTable Table(std::string english, std::string spanish, std::string russian, std::string portuguese);

private:
  void JoinEvents();
  void LeaveEvents();
  void CreateMissionItem(const MissionData& mission);
  void FadePanel(float from, float to, bool hideAtEnd);
  Routine Fade(float from, float to, bool hideAtEnd);
  Routine NotificationLife(Ref<GameObject> notification);

  std::optional<RoutineId> fade_;
};

}  // namespace vel
