// The missions panel: the day's rows, the tracker, the notifications and the panel's fades.
#include "progression/mission_system_ui.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/device/device_module.h"
#include "platform/log/format.h"
#include "platform/log/log.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "progression/mission_system.h"
#include "progression/mission_ui_item.h"

namespace vel {

namespace {

// The first object below `root` (itself excluded) with this name, shown or not.
GameObject* FindNamed(GameObject& root, std::string_view name) {
  // Inactive objects are walked too, because rows hide their buttons. The callback answers true
  // only while nothing has been found, so the walk is asked to go on only until the first match.
  GameObject* found = nullptr;
  root.ForEachInHierarchy(true, [&](GameObject& g) {
    if (&g != &root && g.name() == name) found = &g;
    return found == nullptr;
  });
  return found;
}

template <class T>
T* FindNamedComponent(GameObject& root, std::string_view name) {
  // Null means either that no object has the name or that the first one with it lacks a `T`; a
  // later object of the same name is not tried. Callers test the result, so a prefab may leave out
  // any of the named parts.
  GameObject* g = FindNamed(root, name);
  return g ? g->GetComponent<T>() : nullptr;
}

CanvasGroup& GroupOf(GameObject& object) {
  // The group is added on first use, so neither the panel nor a notification prefab has to carry
  // one in order to be faded.
  CanvasGroup* group = object.GetComponent<CanvasGroup>();
  return group ? *group : object.AddComponent<CanvasGroup>();
}

// Destruction is only requested and carried out later, so a non-null pointer alone does not prove
// that an object is still in use.
bool Alive(const GameObject* object) { return object && !object->destroyRequested(); }

// Time played is rounded down and the required time up, so the text never overstates the progress:
// 2.7 of 4.5 minutes reads "2m / 5m".
int FloorMinutes(float minutes) { return static_cast<int>(std::floor(minutes)); }
int CeilMinutes(float minutes) { return static_cast<int>(std::ceil(minutes)); }

}  // namespace

LanguageTable MissionSystemUI::Table(std::string english, std::string spanish, std::string russian,
                                     std::string portuguese) {
  // The argument order is fixed by position, so each call in the header must list its texts as
  // English, Spanish, Russian, Portuguese. The English entry is also the fallback in
  // GetLocalizedText.
  return {{SupportedLanguage::English, std::move(english)},
          {SupportedLanguage::Spanish, std::move(spanish)},
          {SupportedLanguage::Russian, std::move(russian)},
          {SupportedLanguage::Portuguese, std::move(portuguese)}};
}

void MissionSystemUI::Visit(FieldVisitor& v) {
  // Only the settings are visited. The language tables and the handle of the running fade are left
  // out.
  v("missionSystem", missionSystem);
  v("missionPanel", missionPanel);
  v("dailyMissionsTitle", dailyMissionsTitle);
  v("closeButton", closeButton);
  v("missionListContainer", missionListContainer);
  v("missionItemPrefab", missionItemPrefab);
  v("activeMissionTracker", activeMissionTracker);
  v("trackerText", trackerText);
  v("animatePanel", animatePanel);
  v("animationDuration", animationDuration);
  v("notificationPrefab", notificationPrefab);
  v("notificationContainer", notificationContainer);
  v("notificationDuration", notificationDuration);
}

// ---------------------------------------------------------------------------- life

void MissionSystemUI::Start() {
  if (closeButton) closeButton->onClick.AddListener(this, &MissionSystemUI::ClosePanel);
  if (!missionSystem) {
    // A system assigned beforehand wins; then one found on this object or above it, and only then
    // one from anywhere in the engine.
    MissionSystem* found = gameObject().GetComponentInParent<MissionSystem>();
    if (!found) found = engine().FindObjectOfType<MissionSystem>();
    missionSystem = found;
  }
  if (missionSystem)
    JoinEvents();
  else
    Debug::LogWarning("[MissionSystemUI] No se encontró MissionSystem. Asígnalo manualmente en el Inspector.");
  // The panel starts hidden whether or not a system was found. No rows are built here: OpenPanel
  // or an event of the mission system does that.
  if (missionPanel) missionPanel->SetActive(false);
}

void MissionSystemUI::OnDestroy() {
  // Undoes what Start and JoinEvents registered. Those listeners are bound to `this`, so they must
  // be gone before the component is.
  if (closeButton) closeButton->onClick.RemoveListener(this, &MissionSystemUI::ClosePanel);
  LeaveEvents();
}

void MissionSystemUI::JoinEvents() {
  // Needs a non-null `missionSystem`; both callers check it first. Each event added here needs its
  // matching removal in LeaveEvents.
  MissionSystem& s = *missionSystem;
  s.OnMissionStarted.Add(this, &MissionSystemUI::HandleMissionStarted);
  s.OnMissionCompleted.Add(this, &MissionSystemUI::HandleMissionCompleted);
  s.OnMissionProgress.Add(this, &MissionSystemUI::HandleMissionProgress);
  s.OnRewardClaimed.Add(this, &MissionSystemUI::HandleRewardClaimed);
  s.OnMissionsRefreshed.Add(this, &MissionSystemUI::RefreshUI);
  s.OnLanguageChanged.Add(this, &MissionSystemUI::HandleLanguageChanged);
}

void MissionSystemUI::LeaveEvents() {
  // There may be no system to leave: none was found, or null was set through SetMissionSystem.
  if (!missionSystem) return;
  MissionSystem& s = *missionSystem;
  s.OnMissionStarted.Remove(this, &MissionSystemUI::HandleMissionStarted);
  s.OnMissionCompleted.Remove(this, &MissionSystemUI::HandleMissionCompleted);
  s.OnMissionProgress.Remove(this, &MissionSystemUI::HandleMissionProgress);
  s.OnRewardClaimed.Remove(this, &MissionSystemUI::HandleRewardClaimed);
  s.OnMissionsRefreshed.Remove(this, &MissionSystemUI::RefreshUI);
  s.OnLanguageChanged.Remove(this, &MissionSystemUI::HandleLanguageChanged);
}

void MissionSystemUI::SetMissionSystem(MissionSystem* system) {
  // The old system must be left before the field changes, since LeaveEvents works on whatever
  // `missionSystem` refers to. Passing null just detaches the panel and leaves the rows on screen
  // as they were.
  LeaveEvents();
  missionSystem = system;
  if (!missionSystem) return;
  JoinEvents();
  RefreshUI();
}

std::string MissionSystemUI::GetLocalizedText(const LanguageTable& table) const {
  // The language is read from the mission system at each call, so no copy here can go stale.
  // Without a system the texts are English; a table lacking the language falls back to English,
  // and one lacking that too gives an empty string.
  const SupportedLanguage language = missionSystem ? missionSystem->currentLanguage : SupportedLanguage::English;
  auto it = table.find(language);
  if (it == table.end()) it = table.find(SupportedLanguage::English);
  return it == table.end() ? std::string() : it->second;
}

// ---------------------------------------------------------------------------- the panel

bool MissionSystemUI::IsPanelOpen() const { return missionPanel && missionPanel->activeSelf(); }

void MissionSystemUI::OpenPanel() {
  if (!missionPanel) return;
  // The rows are rebuilt at each opening, so the panel shows the current state even if nothing was
  // refreshed while it was hidden.
  missionPanel->SetActive(true);
  RefreshUI();
  if (animatePanel) FadePanel(0, 1, false);
}

void MissionSystemUI::ClosePanel() {
  if (!missionPanel) return;
  // With animation the panel stays active until the fade ends, so IsPanelOpen still answers true
  // during a closing fade.
  if (animatePanel) {
    FadePanel(1, 0, true);
  } else {
    missionPanel->SetActive(false);
  }
}

// A fade that is still running is stopped first, so a close cannot hide a panel reopened
// before it finished.
void MissionSystemUI::FadePanel(float from, float to, bool hideAtEnd) {
  if (fade_) StopRoutine(*fade_);
  fade_ = StartRoutine(Fade(from, to, hideAtEnd));
}

Routine MissionSystemUI::Fade(float from, float to, bool hideAtEnd) {
  // The routine is suspended between frames, and the panel or its group may be destroyed
  // meanwhile. Both are therefore held through Ref and tested again after a wait.
  Ref<GameObject> panel = missionPanel;
  if (!panel) co_return;
  CanvasGroup& group = GroupOf(*panel);
  Ref<CanvasGroup> alpha(&group);
  float elapsed = 0;
  // The start value is written at once, whatever alpha an interrupted fade had left behind.
  alpha->alpha = from;
  while (elapsed < animationDuration) {
    co_await NextFrame();
    if (!alpha) co_return;
    elapsed += engine().time().deltaTime;
    // The clamp keeps a long last frame from overshooting, and the zero test covers a duration
    // changed during the wait. Closing over 0.3 s, 0.15 s in: t = 0.5, so alpha = 1 + 0.5 * (0 -
    // 1) = 0.5.
    const float t = animationDuration > 0 ? std::clamp(elapsed / animationDuration, 0.0f, 1.0f) : 1.0f;
    alpha->alpha = from + t * (to - from);
  }
  // Sets the exact end value, also when the duration is zero and the loop never ran.
  alpha->alpha = to;
  if (hideAtEnd && panel) panel->SetActive(false);
  // Forgets the finished routine, so the next FadePanel has nothing to stop.
  fade_.reset();
}

// ---------------------------------------------------------------------------- rows

void MissionSystemUI::RefreshUI() {
  // Without a system, a container and a row prefab nothing is touched, not even the old rows. The
  // loop below goes over a copy of the child list, so changes to the container cannot disturb it.
  if (!missionSystem || !missionListContainer || !missionItemPrefab) return;
  // Old rows go at the end of the frame; hidden now so they neither show nor take space.
  for (Transform* child : std::vector<Transform*>(missionListContainer->transform().children())) {
    child->gameObject().SetActive(false);
    engine().Destroy(&child->gameObject());
  }
  // The missions come by value, so the list stays fixed while the rows are built from it.
  const std::vector<MissionData> missions = missionSystem->GetTodaysMissions();
  if (dailyMissionsTitle)
    dailyMissionsTitle->text =
        Format("{0} ({1:dd/MM/yyyy})", GetLocalizedText(dailyMissionsTitles), DeviceOf(engine()).now());
  for (const MissionData& mission : missions) CreateMissionItem(mission);
  UpdateActiveTracker();
}

void MissionSystemUI::CreateMissionItem(const MissionData& mission) {
  // Relies on RefreshUI having checked the system, the container and the prefab.
  MissionSystem& system = *missionSystem;
  const std::string& id = mission.missionId;
  GameObject& row = engine().Instantiate(*missionItemPrefab.get());
  row.transform().SetParent(&missionListContainer->transform(), false);
  row.SetName(id);  // scripted runs and tests find a row by its mission
  // HandleMissionProgress finds the row again through this component's `missionId`, so it is added
  // when the prefab has none.
  MissionUIItem* item = row.GetComponent<MissionUIItem>();
  if (!item) item = &row.AddComponent<MissionUIItem>();
  item->missionId = id;
  // A copy taken once: the whole row is drawn from the same state, and later changes reach it
  // through a rebuild or HandleMissionProgress.
  const MissionProgress progress = system.GetMissionProgress(id);

  if (Text* title = FindNamedComponent<Text>(row, "TitleText")) title->text = system.GetMissionTitle(&mission);
  if (Text* description = FindNamedComponent<Text>(row, "DescriptionText")) {
    std::string text = system.GetMissionDescription(&mission);
    if (mission.missionType == MissionType::Maturity && !mission.requiredPlayerPrefab.empty())
      text += "\n🦖 " + GetLocalizedText(requiresTexts) + " " + mission.requiredPlayerPrefab;
    description->text = text;
  }
  if (Text* reward = FindNamedComponent<Text>(row, "RewardText")) {
    std::string text = "🏆 " + GetLocalizedText(rewardTexts) + " ";
    // A currency of zero is left out, and the separator appears only between two amounts: 50 and
    // 10 give "50 Oro | 10 Silver", 50 and 0 give "50 Oro".
    if (mission.goldReward > 0) text += Format("{0} Oro", mission.goldReward);
    if (mission.goldReward > 0 && mission.silverReward > 0) text += " | ";
    if (mission.silverReward > 0) text += Format("{0} Silver", mission.silverReward);
    reward->text = text;
  }
  Image* background = row.GetComponent<Image>();
  if (background) background->color = mission.missionColor;

  Text* progressText = FindNamedComponent<Text>(row, "ProgressText");
  Slider* bar = FindNamedComponent<Slider>(row, "ProgressBar");
  // Asked once, so the status text, the start button and the row's tint agree with each other.
  const bool canStart = system.CanStartMission(id);
  switch (mission.missionType) {
    case MissionType::Maturity: {
      std::string text = system.GetMaturityProgress(id);
      // The text from GetMaturityProgress stays only for an active mission that is not completed.
      // An inactive one reads "not started" when no creature is required; otherwise `canStart`
      // decides between ready and wrong creature.
      if (!progress.isActive) {
        if (mission.requiredPlayerPrefab.empty())
          text = GetLocalizedText(notStartedTexts);
        else
          text = canStart ? GetLocalizedText(readyToStartTexts) : "❌ " + GetLocalizedText(wrongDinoTexts);
      } else if (progress.isCompleted) {
        text = GetLocalizedText(adultReachedTexts);
      }
      if (progressText) progressText->text = text;
      if (bar) {
        // For this type the bar runs from growth, not from the mission's own counter, and shows
        // zero when there is no growth system.
        bar->SetMaxValue(1);
        bar->SetValue(system.growthSystem ? system.growthSystem->growthProgress : 0.0f);
      }
      break;
    }
    case MissionType::PlayTime: {
      const float minutes = system.GetCurrentPlayTime(id);
      if (progressText)
        progressText->text = Format("{0}m / {1}m", FloorMinutes(minutes), CeilMinutes(mission.requiredTimeMinutes));
      if (bar) {
        // The bar keeps the fractions that the text rounds away: 2.7 of 4.5 minutes sets it to 2.7
        // with a maximum of 4.5.
        bar->SetMaxValue(mission.requiredTimeMinutes);
        bar->SetValue(minutes);
      }
      break;
    }
    case MissionType::Collection:
      if (progressText) progressText->text = Format("{0}/{1}", progress.currentAmount, mission.requiredAmount);
      if (bar) {
        bar->SetMaxValue(static_cast<float>(mission.requiredAmount));
        bar->SetValue(static_cast<float>(progress.currentAmount));
      }
      break;
  }

  // Clicks come long after this method has returned. The listeners therefore hold a Ref, to notice
  // that the panel is gone, and their own copy of `id`, because `mission` belongs to a list local
  // to RefreshUI.
  Ref<MissionSystemUI> self(this);
  if (Button* start = FindNamedComponent<Button>(row, "StartButton")) {
    // A mission that cannot start yet still shows its button, but greyed and not clickable; it
    // disappears once the mission is active or completed.
    const bool shown = !progress.isActive && !progress.isCompleted;
    start->gameObject().SetActive(shown);
    if (shown) {
      start->SetInteractable(canStart);
      if (Image* image = start->gameObject().GetComponent<Image>())
        image->color = canStart ? Color(1, 1, 1, 1) : Color(0.5f, 0.5f, 0.5f, 0.7f);
      start->onClick.AddListener([self, id] {
        if (self) self->OnStartButtonClicked(id);
      });
    }
  }
  if (Button* claim = FindNamedComponent<Button>(row, "ClaimButton")) {
    // Offered from completion until the reward is marked as claimed, so an unclaimed reward keeps
    // its button through every rebuild.
    const bool shown = progress.isCompleted && !progress.isRewardClaimed;
    claim->gameObject().SetActive(shown);
    if (shown)
      claim->onClick.AddListener([self, id] {
        if (self) self->OnClaimButtonClicked(id);
      });
  }

  // Only one of these cases applies, in this order: claimed, active, then a maturity mission that
  // cannot start. All other rows keep the plain mission colour set above.
  if (progress.isRewardClaimed) {
    if (progressText) progressText->text = "✅ " + GetLocalizedText(completedTexts);
    if (background) background->color = Color(0, 0.5f, 0, 0.5f);
  } else if (background && progress.isActive) {
    background->color = mission.missionColor * 1.2f;
  } else if (background && mission.missionType == MissionType::Maturity && !canStart) {
    background->color = mission.missionColor * 0.6f;
  }
}

void MissionSystemUI::OnStartButtonClicked(const std::string& missionId) {
  if (!missionSystem) return;
  // Asked again because the state may have changed since the row was drawn. RefreshUI replaces the
  // clicked row, but its destruction waits for the end of the frame, so the running listener
  // outlives the call.
  if (missionSystem->CanStartMission(missionId)) {
    missionSystem->StartMission(missionId);
    RefreshUI();
    return;
  }
  // The refusal is explained only when a particular creature is required; with an empty name
  // nothing is shown.
  const std::string required = missionSystem->GetRequiredPlayerName(missionId);
  if (!required.empty())
    ShowNotification("❌ " + GetLocalizedText(thisMissionRequiresTexts) + " " + required, Color(1, 0, 0, 1));
}

void MissionSystemUI::OnClaimButtonClicked(const std::string& missionId) {
  if (!missionSystem) return;
  // No result comes back, so the row is redrawn from the stored progress: still claimable if the
  // claim was not taken. The notice of payment comes from HandleRewardClaimed.
  missionSystem->ClaimReward(missionId);
  RefreshUI();
}

// ---------------------------------------------------------------------------- tracker

void MissionSystemUI::UpdateActiveTracker() {
  if (!activeMissionTracker || !trackerText || !missionSystem) return;
  MissionSystem& system = *missionSystem;
  const std::vector<MissionData> missions = system.GetTodaysMissions();
  // The first active mission in the day's order is the one tracked; other active ones are not
  // shown. The iterator points into the local copy, which lives until the method returns.
  const auto active = std::find_if(missions.begin(), missions.end(),
                                   [&](const MissionData& m) { return system.IsMissionActive(m.missionId); });
  if (active == missions.end()) {
    activeMissionTracker->SetActive(false);
    return;
  }
  const std::string title = system.GetMissionTitle(&*active);
  switch (active->missionType) {
    case MissionType::Maturity: trackerText->text = title + "\n" + system.GetMaturityProgress(active->missionId); break;
    case MissionType::PlayTime:
      trackerText->text = Format("{0}\n{1}m / {2}m", title, FloorMinutes(system.GetCurrentPlayTime(active->missionId)),
                                 CeilMinutes(active->requiredTimeMinutes));
      break;
    case MissionType::Collection:
      trackerText->text = Format("{0}\n{1}/{2}", title, system.GetMissionProgress(active->missionId).currentAmount,
                                 active->requiredAmount);
      break;
  }
  // Shown only after the text is set, so it does not appear with the text of an earlier mission.
  activeMissionTracker->SetActive(true);
}

// ---------------------------------------------------------------------------- events

void MissionSystemUI::HandleMissionStarted(const MissionData& mission) {
  // `missionSystem` is used unchecked because this handler is joined only to the events of that
  // system. No colour is passed, so the prefab keeps its own.
  ShowNotification(GetLocalizedText(missionStartedTexts) + " " + missionSystem->GetMissionTitle(&mission));
  RefreshUI();
}

void MissionSystemUI::HandleMissionCompleted(const MissionData& mission) {
  ShowNotification(GetLocalizedText(missionCompletedTexts) + "\n" + missionSystem->GetMissionTitle(&mission),
                   Color(0, 1, 0, 1));
  RefreshUI();
}

void MissionSystemUI::HandleMissionProgress(const MissionData& mission, int current, int required) {
  // Progress updates the matching row in place instead of rebuilding the list, which would
  // recreate the rows and their buttons at each step.
  UpdateActiveTracker();
  if (!missionListContainer || !missionSystem) return;
  for (Transform* child : missionListContainer->transform().children()) {
    GameObject& row = child->gameObject();
    const MissionUIItem* item = row.GetComponent<MissionUIItem>();
    // After a refresh in the same frame, the old row and its replacement carry the same mission
    // id; the old one is skipped because its destruction has been requested.
    if (!Alive(&row) || !item || item->missionId != mission.missionId) continue;
    const float growth = missionSystem->growthSystem ? missionSystem->growthSystem->growthProgress : 0.0f;
    if (Text* text = FindNamedComponent<Text>(row, "ProgressText")) {
      switch (mission.missionType) {
        case MissionType::Maturity: text->text = missionSystem->GetMaturityProgress(mission.missionId); break;
        // The event carries whole numbers, so between rebuilds the text and the bar move in whole
        // minutes.
        case MissionType::PlayTime: text->text = Format("{0}m / {1}m", current, required); break;
        case MissionType::Collection: text->text = Format("{0}/{1}", current, required); break;
      }
    }
    if (Slider* bar = FindNamedComponent<Slider>(row, "ProgressBar")) {
      // A maturity mission ignores `current` and takes its bar from growth. Without a growth
      // system the bar is left as it is.
      if (mission.missionType != MissionType::Maturity)
        bar->SetValue(static_cast<float>(current));
      else if (missionSystem->growthSystem)
        bar->SetValue(growth);
    }
  }
}

void MissionSystemUI::HandleRewardClaimed(const MissionData& mission) {
  // Both amounts are always written, unlike in the row: 50 gold and no silver reads "50 Oro | 0
  // Silver".
  ShowNotification(Format("{0}\n{1} Oro | {2} Silver", GetLocalizedText(rewardObtainedTexts), mission.goldReward,
                          mission.silverReward),
                   Color(1, 235.0f / 255, 4.0f / 255, 1));
  RefreshUI();
}

// The argument is not needed: the rebuild reads the language from the mission system, which must
// have changed it before raising the event. Notifications already on screen keep their old text.
void MissionSystemUI::HandleLanguageChanged(SupportedLanguage) { RefreshUI(); }

// ---------------------------------------------------------------------------- notifications

void MissionSystemUI::ShowNotification(const std::string& message, std::optional<Color> color) {
  if (!notificationPrefab || !notificationContainer) return;
  GameObject& note = engine().Instantiate(*notificationPrefab.get());
  note.transform().SetParent(&notificationContainer->transform(), false);
  // The text may sit on any child, even an inactive one, but the tint below reaches only an image
  // on the notification's own object.
  if (Text* text = note.GetComponentInChildren<Text>(true)) text->text = message;
  if (color)
    if (Image* image = note.GetComponent<Image>()) image->color = *color;
  // Each notification has its own routine, so several can be on screen and fade independently.
  StartRoutine(NotificationLife(Ref<GameObject>(&note)));
}

Routine MissionSystemUI::NotificationLife(Ref<GameObject> notification) {
  co_await WaitForSeconds(notificationDuration);
  // The notification may have been destroyed during the wait, for example together with its
  // container.
  if (!Alive(notification.get())) co_return;
  Ref<CanvasGroup> group(&GroupOf(*notification));
  float elapsed = 0;
  while (elapsed < 0.5f) {
    if (!group) co_return;
    // Falls from 1 to 0 in half a second: 0.5 after 0.25 s. With the default duration of 3 a
    // notification thus lasts about 3.5 s.
    group->alpha = 1 - 2 * elapsed;
    co_await NextFrame();
    elapsed += engine().time().deltaTime;
  }
  // Checked once more because the last wait in the loop may have seen the object destroyed
  // elsewhere.
  if (Alive(notification.get())) engine().Destroy(notification.get());
}

}  // namespace vel
