// The daily missions: the day's pick, start, progress, completion, the claim, and keeping it all
// in the local preferences.
#include "progression/mission_system.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>

#include "backend/database_manager.h"
#include "backend/local_stores.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/device/device_module.h"
#include "platform/json/json.h"
#include "platform/log/log.h"
#include "platform/storage/player_prefs.h"

namespace vel {

namespace {

// Works byte by byte. The cast to unsigned char is needed because tolower is undefined for
// negative values other than EOF.
std::string ToLower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Day of the year, 1-366.
int DayOfYear(const LocalDateTime& t) {
  // Days before each month in a common year, indexed by month - 1.
  static constexpr int kBefore[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  const bool leap = (t.year % 4 == 0 && t.year % 100 != 0) || t.year % 400 == 0;
  // The leap day counts from March on: 1 March is 59 + 1 = 60 in a common year and 61 in a leap
  // year.
  return kBefore[t.month - 1] + t.day + (leap && t.month > 2 ? 1 : 0);
}

// Thirty-two random hex digits with dashes before digits 8, 12, 16 and 20, counted from 0, which
// gives groups of 8-4-4-4-12 and 36 characters in all.
std::string NewRandomId(Random& random) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id;
  for (int i = 0; i < 32; ++i) {
    if (i == 8 || i == 12 || i == 16 || i == 20) id += '-';
    id += kHex[random.NextUInt() % 16];
  }
  return id;
}

// Rounds to the nearest whole: 0.994 gives 99%, 0.996 gives 100%.
std::string Percent0(float fraction) { return std::to_string(static_cast<int>(std::lround(fraction * 100))) + "%"; }

}  // namespace

// The progress and the day's picks are not listed here; they go through LoadProgress and
// SaveProgress.
void MissionSystem::Visit(FieldVisitor& v) {
  v("currentLanguage", currentLanguage);
  v("autoDetectLanguage", autoDetectLanguage);
  v("showLanguageDebugInfo", showLanguageDebugInfo);
  v("availableMissions", availableMissions);
  v("maxDailyMissions", maxDailyMissions);
  v("collectablesParent", collectablesParent);
  v("guideLinePrefab", guideLinePrefab);
  v("playerTransform", playerTransform);
  v("guideLineColor", guideLineColor);
  v("guideLineWidth", guideLineWidth);
  v("guideLineHeight", guideLineHeight);
  v("createExampleMissions", createExampleMissions);
  v("showDebugLogs", showDebugLogs);
  v("playerId", playerId);
  v("growthSystem", growthSystem);
}

double MissionSystem::now() const { return engine().time().time; }
LocalDateTime MissionSystem::localNow() const { return DeviceOf(engine()).now(); }
// Null when the engine has no LocalStores module. Callers must check; the missions then run
// without being kept.
PlayerPrefs* MissionSystem::prefs() const {
  LocalStores* stores = engine().GetModule<LocalStores>();
  return stores ? &stores->prefs() : nullptr;
}
GameObject& MissionSystem::player() const { return playerTransform ? *playerTransform : gameObject(); }

void MissionSystem::Log(const std::string& message) const {
  if (showDebugLogs) Debug::Log("[MissionSystem-" + PlayerIdPrefix(8) + "] " + message);
}

// ---------------------------------------------------------------------------- start and frame

void MissionSystem::Start() {
  // An id given by the scene data is kept; only an empty one is replaced.
  if (playerId.empty()) playerId = NewRandomId(engine().random());
  if (autoDetectLanguage) SetLanguage(SupportedLanguageFor(DeviceOf(engine()).systemLanguage()));
  // A growth system set in the scene data wins, then one on this object, then one on a child. With
  // none, maturity missions do not advance.
  if (!growthSystem) {
    CreatureGrowthSystem* found = gameObject().GetComponent<CreatureGrowthSystem>();
    if (!found) found = gameObject().GetComponentInChildren<CreatureGrowthSystem>();
    growthSystem = found;
  }
  if (growthSystem) {
    // Taken now, so the first frame does not see the starting stage as a change.
    lastKnownStage = growthSystem->currentStage;
    Log("Etapa inicial: " + ToString(lastKnownStage));
  }
  EnsureCollectablesParent();
  // The order matters from here. The catalogue must be complete before places are cached and saved
  // ids looked up in it, and progress must be loaded before the day check, which keeps unclaimed
  // completed missions.
  if (createExampleMissions) CreateExampleMissions();
  CacheSpawnPoints();
  LoadProgress();
  CheckDailyReset();
  // The first visit of a day picks at once, so the missions can be started without the panel.
  if (todaysMissions.empty()) SelectDailyMissions();
  // Placed items do not outlive a run, so a mission loaded as active but unfinished goes back to
  // not started.
  ResetIncompleteMissions();
  lastSaveTime = now();
  // Lets OnDisable save. Before the load, progressDict is empty and a save would write that over
  // the stored progress.
  started_ = true;
  Log("Sistema de misiones iniciado para " + playerId);
}

// The day check comes first, so the later steps work on the new day's list and not on missions
// about to be dropped.
void MissionSystem::Update() {
  CheckDailyReset();
  UpdateGuideLines();
  UpdatePlayTimeMissions();
  UpdateMaturityMissions();
  // Measured from the last timed save; saves made by other methods do not move it.
  if (now() - lastSaveTime >= SAVE_INTERVAL) {
    SaveProgress();
    lastSaveTime = now();
  }
}

void MissionSystem::OnEnable() { engine().sceneManager().sceneLoaded.Add(this, &MissionSystem::HandleSceneLoaded); }

void MissionSystem::OnDisable() {
  engine().sceneManager().sceneLoaded.Remove(this, &MissionSystem::HandleSceneLoaded);
  if (started_) SaveProgress();
}

void MissionSystem::OnSceneLoaded() {
  // Before the first start there is nothing placed or running; Start does the same steps.
  if (!started_) return;
  // The cached places refer to objects of the scene, so they are searched again. Placed items then
  // go, and the reset takes back the progress that belonged to them along with the guide lines.
  CacheSpawnPoints();
  DestroyAllPlayerCollectables();
  ResetIncompleteMissions();
}

// ---------------------------------------------------------------------------- load and save

void MissionSystem::LoadProgress() {
  PlayerPrefs* store = prefs();
  if (!store) return;
  MissionProgressWrapper wrapper;
  std::string error;
  // A missing key reads as an empty object, which yields no missions and leaves progressDict as it
  // is.
  if (!FromJson(store->GetString(GetKey("MissionProgress"), "{}"), wrapper, &error))
    Log("Error al cargar el progreso: " + error);
  if (!wrapper.missions.empty()) {
    progressDict.clear();
    for (MissionProgress& p : wrapper.missions) {
      // The saved time comes from the clock of an earlier run. Restarting the stretch keeps the
      // time between runs out of the total.
      if (p.isActive) p.sessionStartTime = static_cast<float>(now());
      progressDict[p.missionId] = p;
    }
  }
  Log("Progreso cargado: " + std::to_string(progressDict.size()) + " misiones");
  const std::string ids = store->GetString(GetKey("TodayMissions"));
  if (ids.empty()) return;
  todaysMissions.clear();
  size_t from = 0;
  // For "a,b" (size 3) the first comma is at 1 and gives "a"; the next search finds none, so the
  // end is 3 and gives "b"; from becomes 4 and the loop ends.
  while (from <= ids.size()) {
    const size_t comma = std::min(ids.find(',', from), ids.size());
    const std::string id = ids.substr(from, comma - from);
    const auto it = std::find_if(availableMissions.begin(), availableMissions.end(),
                                 [&](const MissionData& m) { return m.missionId == id; });
    // Copied from the catalogue, so an amount lowered by SpawnCollectables in an earlier visit is
    // back at its full number. Ids the catalogue no longer has are dropped.
    if (it != availableMissions.end()) todaysMissions.push_back(*it);
    from = comma + 1;
  }
  Log("Misiones del día cargadas: " + std::to_string(todaysMissions.size()));
}

void MissionSystem::SaveProgress() {
  PlayerPrefs* store = prefs();
  if (!store) return;
  MissionProgressWrapper wrapper;
  for (auto& [id, p] : progressDict) {
    const MissionData* mission = TodaysMission(id);
    // Moves the running stretch into the total and restarts it, in the live record as well as the
    // saved one. With 120 s stored and 30 s running, the record becomes 150 s stored and 0 s
    // running, so the sum is unchanged.
    if (p.isActive && !p.isCompleted && mission && mission->missionType == MissionType::PlayTime) {
      p.accumulatedTimeSeconds += static_cast<float>(now() - p.sessionStartTime);
      p.sessionStartTime = static_cast<float>(now());
    }
    wrapper.missions.push_back(p);
  }
  store->SetString(GetKey("MissionProgress"), ToJson(wrapper));
  // An empty list is not written; the ids and date stored earlier stay.
  if (!todaysMissions.empty()) {
    std::string ids;
    for (const MissionData& m : todaysMissions) ids += (ids.empty() ? "" : ",") + m.missionId;
    store->SetString(GetKey("TodayMissions"), ids);
    // The full date of the pick, so a restart on another day (or the same day a year later)
    // sees the change.
    store->SetString(GetKey("LastMissionDate"), lastDate.empty() ? ToString(localNow(), "yyyy-MM-dd") : lastDate);
  }
  if (!store->Save()) Log("Error al guardar el progreso de misiones");
}

// ---------------------------------------------------------------------------- the day

void MissionSystem::CheckDailyReset() {
  const LocalDateTime today = localNow();
  const std::string todayDate = ToString(today, "yyyy-MM-dd");
  PlayerPrefs* store = prefs();
  // First check of a run: the stored date is read, with today as the default, so a player without
  // a record gets no reset here.
  if (lastDate.empty()) {
    lastDate = store ? store->GetString(GetKey("LastMissionDate"), todayDate) : todayDate;
    lastDay = store ? store->GetInt(GetKey("LastMissionDay"), DayOfYear(today)) : DayOfYear(today);
  }
  // The date text alone decides; lastDay is only kept and stored beside it.
  if (lastDate == todayDate) return;
  Log("Nuevo día: " + lastDate + " -> " + todayDate);
  // Set before the reset, because SaveProgress inside it writes lastDate and would otherwise store
  // the old day again.
  lastDate = todayDate;
  lastDay = DayOfYear(today);
  ResetDailyMissions();
  // Written here too, since SaveProgress skips the date when no mission was picked.
  if (store) {
    store->SetInt(GetKey("LastMissionDay"), lastDay);
    store->SetString(GetKey("LastMissionDate"), lastDate);
    store->Save();
  }
}

void MissionSystem::ResetDailyMissions() {
  Log("Reiniciando misiones diarias");
  // A completed mission whose reward was not taken stays claimable.
  std::vector<MissionData> pending;
  // Keeps completed, unclaimed records that are still in the day's list and erases the others. The
  // next iterator comes from erase, as the erased one is no longer valid.
  for (auto it = progressDict.begin(); it != progressDict.end();) {
    const MissionData* mission = TodaysMission(it->first);
    if (it->second.isCompleted && !it->second.isRewardClaimed && mission) {
      // A copy, because SelectDailyMissions clears the list this pointer leads into.
      pending.push_back(*mission);
      ++it;
    } else {
      it = progressDict.erase(it);
    }
  }
  DestroyAllPlayerCollectables();
  RemoveAllGuideLines();
  // Pending missions that the pick did not choose are put in front afterwards, so the list can
  // exceed maxDailyMissions: 3 picked and 1 pending make 4. A pending one picked again keeps its
  // completed record.
  SelectDailyMissions();
  for (const MissionData& m : pending)
    if (!TodaysMission(m.missionId)) todaysMissions.insert(todaysMissions.begin(), m);
  SaveProgress();
  OnMissionsRefreshed.Invoke();
}

// Picks at random among the missions that fit the weekday. The candidates are pointers into
// availableMissions, which must not change until the copies are made.
void MissionSystem::SelectDailyMissions() {
  todaysMissions.clear();
  const int weekday = static_cast<int>(localNow().dayOfWeek);
  std::vector<std::pair<float, const MissionData*>> candidates;
  for (const MissionData& m : availableMissions)
    if (m.dayOfWeek == -1 || m.dayOfWeek == weekday) candidates.emplace_back(0.0f, &m);
  if (candidates.empty()) {
    Log("No hay misiones disponibles para hoy");
    return;
  }
  // Random keys plus the sort shuffle the candidates, so taking the first ones picks no entry
  // twice.
  for (auto& c : candidates) c.first = engine().random().value();
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  // A negative maximum counts as 0, since the cast would make it huge.
  const size_t count = std::min(candidates.size(), static_cast<size_t>(std::max(0, maxDailyMissions)));
  for (size_t i = 0; i < count; ++i) {
    todaysMissions.push_back(*candidates[i].second);
    // Called for its side effect: a mission without a record gets one, and an existing record is
    // left alone.
    GetProgress(candidates[i].second->missionId);
  }
  Log("Misiones del día: " + std::to_string(todaysMissions.size()));
}

// Takes started but unfinished missions back to not started. Completed ones keep their state, so a
// reward can still be claimed.
void MissionSystem::ResetIncompleteMissions() {
  bool any = false;
  for (auto& [id, p] : progressDict) {
    if (!p.isActive || p.isCompleted) continue;
    p.isActive = false;
    p.currentAmount = 0;
    p.accumulatedTimeSeconds = 0;
    p.sessionStartTime = 0;
    p.wasAdultWhenStarted = false;
    DestroyMissionCollectables(id);
    RemoveGuideLine(id);
    Log("Misión reiniciada: " + id);
    any = true;
  }
  // With nothing reset there is nothing to save, and listeners are not told to refresh.
  if (!any) return;
  SaveProgress();
  OnMissionsRefreshed.Invoke();
}

// ---------------------------------------------------------------------------- queries

std::vector<MissionData> MissionSystem::GetTodaysMissions() {
  // The result is a copy, so a caller's list is not affected when the day changes.
  if (todaysMissions.empty()) SelectDailyMissions();
  return todaysMissions;
}

// Adds a record when there is none, so asking is enough to create one. The reference must not be
// held across ResetDailyMissions or ForceResetAllMissions, which erase records.
MissionProgress& MissionSystem::GetProgress(const std::string& id) {
  auto it = progressDict.find(id);
  if (it == progressDict.end()) {
    MissionProgress fresh;
    fresh.missionId = id;
    fresh.startDay = DayOfYear(localNow());
    it = progressDict.emplace(id, fresh).first;
  }
  return it->second;
}

// Points into todaysMissions and is good only until that list changes; methods that raise events
// copy the mission first. Null means it is not one of the day's.
const MissionData* MissionSystem::TodaysMission(const std::string& id) const {
  for (const MissionData& m : todaysMissions)
    if (m.missionId == id) return &m;
  return nullptr;
}

// Looks up without GetProgress, so a query adds no record.
bool MissionSystem::IsMissionActive(const std::string& id) const {
  const auto it = progressDict.find(id);
  return it != progressDict.end() && it->second.isActive;
}

bool MissionSystem::IsMissionCompleted(const std::string& id) const {
  const auto it = progressDict.find(id);
  return it != progressDict.end() && it->second.isCompleted;
}

// Removes both marks wherever they stand, then trims blanks and line ends:
// "Velociraptor(LP)(Clone)" becomes "Velociraptor(LP)" and then "Velociraptor".
std::string MissionSystem::CleanPrefabName(std::string name) {
  for (std::string_view mark : {std::string_view("(Clone)"), std::string_view("(LP)")})
    for (size_t at = name.find(mark); at != std::string::npos; at = name.find(mark, at)) name.erase(at, mark.size());
  const size_t first = name.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return name.substr(first, name.find_last_not_of(" \t\r\n") - first + 1);
}

std::string MissionSystem::GetCurrentPlayerPrefab() const {
  PlayerPrefs* store = prefs();
  return store ? CleanPrefabName(store->GetString("SelectedPlayerPrefab")) : std::string();
}

// Only a maturity mission that names a prefab needs the comparison below; any other mission of the
// day can start if it is neither active nor completed.
bool MissionSystem::CanStartMission(const std::string& id) {
  const MissionData* mission = TodaysMission(id);
  if (!mission) return false;
  const MissionProgress& p = GetProgress(id);
  if (p.isActive || p.isCompleted) return false;
  if (mission->missionType != MissionType::Maturity || mission->requiredPlayerPrefab.empty()) return true;
  // Empty without a store or a selection, and the mission is then refused.
  const std::string current = GetCurrentPlayerPrefab();
  // Both names are cleaned, so the button and the start agree.
  const bool can = !current.empty() && ToLower(current) == ToLower(CleanPrefabName(mission->requiredPlayerPrefab));
  Log("¿Puede iniciar " + id + "? " + (can ? "sí" : "no") + " (actual: " + current + ")");
  return can;
}

// Minutes, with the running stretch included: 90 s stored and 60 s running give 2.5. Once
// completed, only the stored time counts. Other mission types and unknown ids give 0.
float MissionSystem::GetCurrentPlayTime(const std::string& id) const {
  const auto it = progressDict.find(id);
  const MissionData* mission = TodaysMission(id);
  if (it == progressDict.end() || !mission || mission->missionType != MissionType::PlayTime) return 0;
  double seconds = it->second.accumulatedTimeSeconds;
  if (it->second.isActive && !it->second.isCompleted) seconds += now() - it->second.sessionStartTime;
  return static_cast<float>(seconds / 60);
}

// A completed mission stays active, so it goes on showing the current stage.
std::string MissionSystem::GetMaturityProgress(const std::string& id) const {
  if (!growthSystem) return "N/A";
  if (!IsMissionActive(id)) return "No iniciada";
  return ToString(growthSystem->currentStage) + " (" + Percent0(growthSystem->growthProgress) + ")";
}

std::string MissionSystem::GetRequiredPlayerName(const std::string& id) const {
  const MissionData* mission = TodaysMission(id);
  return mission && mission->missionType == MissionType::Maturity ? mission->requiredPlayerPrefab : std::string();
}

std::string MissionSystem::GetMissionTitle(const MissionData* mission) const {
  return mission ? mission->GetLocalizedTitle(currentLanguage) : std::string();
}
std::string MissionSystem::GetMissionDescription(const MissionData* mission) const {
  return mission ? mission->GetLocalizedDescription(currentLanguage) : std::string();
}

// Listeners are told on each call, even when the language is the same as before.
void MissionSystem::SetLanguage(SupportedLanguage language) {
  currentLanguage = language;
  if (showLanguageDebugInfo) Log("Idioma: " + ToString(language));
  OnLanguageChanged.Invoke(language);
}

// ---------------------------------------------------------------------------- the mission's life

void MissionSystem::StartMission(const std::string& id) {
  const MissionData* found = TodaysMission(id);
  if (!found) {
    Log("No es una misión de hoy: " + id);
    return;
  }
  const MissionData mission = *found;  // a copy: handlers may refresh the day's list
  MissionProgress& p = GetProgress(id);
  // Refuses completed missions too, because completion leaves isActive set.
  if (p.isActive) {
    Log("La misión ya está activa: " + id);
    return;
  }
  // The record is known to be inactive by now, so what CanStartMission adds here is the comparison
  // of the player's prefab.
  if (mission.missionType == MissionType::Maturity && !mission.requiredPlayerPrefab.empty() && !CanStartMission(id)) {
    Log("Dinosaurio incorrecto: se requiere " + mission.requiredPlayerPrefab + ", actual " + GetCurrentPlayerPrefab());
    return;
  }
  p.isActive = true;
  p.startDay = DayOfYear(localNow());
  if (mission.missionType == MissionType::Maturity) {
    // UpdateMaturityMissions reacts only to a change of stage, so a creature that is adult already
    // has to complete the mission here. In this case the completed event comes before the started
    // one.
    if (growthSystem && growthSystem->currentStage == CreatureGrowthSystem::GrowthStage::Adult) {
      p.wasAdultWhenStarted = true;
      CompleteMission(mission);
      SaveProgress();
      OnMissionStarted.Invoke(mission);
      return;
    }
    p.wasAdultWhenStarted = false;
  }
  // Elapsed time is the clock minus this value, so it has to be set before the first
  // UpdatePlayTimeMissions sees the mission as active.
  if (mission.missionType == MissionType::PlayTime) p.sessionStartTime = static_cast<float>(now());
  if (mission.missionType == MissionType::Collection) {
    SpawnCollectables(mission);
    CreateGuideLine(mission);
  }
  SaveProgress();
  OnMissionStarted.Invoke(mission);
  Log("Misión iniciada: " + GetMissionTitle(&mission));
}

void MissionSystem::UpdatePlayTimeMissions() {
  // Runs over a copy, since the events raised inside may change the day's list.
  for (const MissionData& mission : std::vector<MissionData>(todaysMissions)) {
    if (mission.missionType != MissionType::PlayTime) continue;
    auto it = progressDict.find(mission.missionId);
    if (it == progressDict.end() || !it->second.isActive || it->second.isCompleted) continue;
    const double total = it->second.accumulatedTimeSeconds + (now() - it->second.sessionStartTime);
    // Raised on each frame while the mission runs. Played minutes are rounded down and required
    // ones up: 14 min 59 s of 15 shows as 14 of 15, and a requirement of 14.5 shows as 15.
    OnMissionProgress.Invoke(mission, static_cast<int>(std::floor(total / 60)),
                             static_cast<int>(std::ceil(mission.requiredTimeMinutes)));
    if (total >= mission.requiredTimeMinutes * 60.0) {
      // Stored before completion, because SaveProgress and GetCurrentPlayTime stop adding the
      // running stretch once the mission is completed.
      it->second.accumulatedTimeSeconds = static_cast<float>(total);
      CompleteMission(mission);
      SaveProgress();  // at once: a completed mission is not left to the timed save
    }
  }
}

void MissionSystem::UpdateMaturityMissions() {
  if (!growthSystem || growthSystem->currentStage == lastKnownStage) return;
  Log("Cambio de etapa: " + ToString(lastKnownStage) + " -> " + ToString(growthSystem->currentStage));
  // Updated before the adult test, so each change of stage is handled once, whichever stage it
  // leads to.
  lastKnownStage = growthSystem->currentStage;
  if (lastKnownStage != CreatureGrowthSystem::GrowthStage::Adult) return;
  bool any = false;
  for (const MissionData& mission : std::vector<MissionData>(todaysMissions)) {
    if (mission.missionType != MissionType::Maturity) continue;
    const auto it = progressDict.find(mission.missionId);
    if (it == progressDict.end() || !it->second.isActive || it->second.isCompleted) continue;
    CompleteMission(mission);
    any = true;
  }
  // One save covers all the missions completed by the same change.
  if (any) SaveProgress();
}

// Called by each picked-up item with an amount of 1. Missions that are not the day's, not of the
// collection type, not active or already completed are ignored.
void MissionSystem::UpdateMissionProgress(const std::string& id, int amount) {
  const MissionData* found = TodaysMission(id);
  if (!found || found->missionType != MissionType::Collection) return;
  const MissionData mission = *found;
  MissionProgress& p = GetProgress(id);
  if (!p.isActive || p.isCompleted) return;
  p.currentAmount += amount;
  // Listeners hear the new amount before the completion: at 9 of 10, one more item gives 10 of 10
  // and then the completed event. The required amount is the day's, which SpawnCollectables may
  // have lowered.
  OnMissionProgress.Invoke(mission, p.currentAmount, mission.requiredAmount);
  if (p.currentAmount >= mission.requiredAmount) CompleteMission(mission);
  // Comes after the completion, so the last amount and the completed flag are stored together.
  SaveProgress();
  Log("Progreso de " + id + ": " + std::to_string(p.currentAmount) + "/" + std::to_string(mission.requiredAmount));
}

// Does not save; each caller does so afterwards. The flag is set before the event, so handlers
// already see the mission as completed.
void MissionSystem::CompleteMission(const MissionData& mission) {
  GetProgress(mission.missionId).isCompleted = true;
  if (mission.missionType == MissionType::Collection) {
    DestroyMissionCollectables(mission.missionId);
    RemoveGuideLine(mission.missionId);
  }
  OnMissionCompleted.Invoke(mission);
  Log("Misión completada: " + GetMissionTitle(&mission));
}

void MissionSystem::ClaimReward(const std::string& id) {
  const MissionData* found = TodaysMission(id);
  if (!found) return;
  const MissionData mission = *found;
  MissionProgress& p = GetProgress(id);
  // The claimed flag is what keeps a reward from being paid twice.
  if (!p.isCompleted || p.isRewardClaimed) return;
  // Without a client or an account nothing can be paid: the mission stays claimable.
  DatabaseManager* client = DatabaseManager::Find(engine());
  if (!client || !client->currentUser()) {
    Debug::LogWarning("[MissionSystem-" + PlayerIdPrefix(8) + "] Recompensa no cobrada: no hay cuenta activa");
    return;
  }
  if (mission.goldReward > 0) client->AddOro(mission.goldReward);
  if (mission.silverReward > 0) client->AddSilver(mission.silverReward);
  // Set before the event, so a handler that claims again is turned away.
  p.isRewardClaimed = true;
  SaveProgress();
  OnRewardClaimed.Invoke(mission);
  Log("Recompensa cobrada: " + std::to_string(mission.goldReward) + " oro, " + std::to_string(mission.silverReward) +
      " silver");
}

// ---------------------------------------------------------------------------- developer

void MissionSystem::ForceResetAllMissions() {
  // Unclaimed rewards are dropped as well, unlike in the daily reset.
  progressDict.clear();
  todaysMissions.clear();
  DestroyAllPlayerCollectables();
  RemoveAllGuideLines();
  if (PlayerPrefs* store = prefs()) {
    for (const char* base : {"MissionProgress", "TodayMissions", "LastMissionDay", "LastMissionDate"})
      store->DeleteKey(GetKey(base));
    store->Save();
  }
  lastDay = -1;
  // An empty date makes the next CheckDailyReset read the store again. The key was deleted, so it
  // takes today and does not reset a second time.
  lastDate.clear();
  CacheSpawnPoints();
  // The new pick is not saved here; a later save writes it.
  SelectDailyMissions();
  OnMissionsRefreshed.Invoke();
}

void MissionSystem::TestSimulateNewDay() {
  const int day = DayOfYear(localNow());
  const int remainder = (day + 1) % 365;
  lastDay = remainder == 0 ? 0 : remainder - 1;
  if (PlayerPrefs* store = prefs()) {
    store->SetInt(GetKey("LastMissionDay"), lastDay);
    store->Save();
  }
  Log("Día simulado: " + std::to_string(lastDay) + "; reinicio en 2 s");
  // The routine brings the reset, not the stored day number: CheckDailyReset compares lastDate,
  // which stays unchanged here.
  StartRoutine(ResetDailyMissionsLater());
}

// Resets directly after the wait, without going through the date comparison.
Routine MissionSystem::ResetDailyMissionsLater() {
  co_await WaitForSeconds(2);
  Log("Reinicio por día simulado");
  ResetDailyMissions();
}

}  // namespace vel
