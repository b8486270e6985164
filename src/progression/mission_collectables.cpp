// Collection missions in the world: finding the item places, placing the items, the guide line
// to the nearest item, and removing them.
#include <algorithm>
#include <limits>
#include <utility>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/log/log.h"
#include "platform/render/line_renderer.h"
#include "progression/mission_collectable.h"
#include "progression/mission_system.h"

namespace vel {

namespace {

// Removes each "(Clone)" mark, then trims spaces and tabs at both ends: " Bone (Clone)" becomes "
// Bone " and then "Bone". A name with nothing but blanks gives an empty string.
std::string CleanName(std::string name) {
  static constexpr std::string_view kClone = "(Clone)";
  for (size_t at = name.find(kClone); at != std::string::npos; at = name.find(kClone, at))
    name.erase(at, kClone.size());
  const size_t first = name.find_first_not_of(" \t");
  return first == std::string::npos ? std::string() : name.substr(first, name.find_last_not_of(" \t") - first + 1);
}

// A set reference is not enough: an object whose destruction was requested can still be reached
// through it, and must count as gone.
bool Alive(const Ref<GameObject>& object) { return object && !object->destroyRequested(); }

}  // namespace

// A parent given by the scene data is kept. SpawnCollectables calls this again before it
// dereferences the parent.
void MissionSystem::EnsureCollectablesParent() {
  if (!collectablesParent) collectablesParent = &engine().CreateGameObject("Collectables_" + PlayerIdPrefix(8));
}

// Covers the collection missions of the whole catalogue, not only the day's. Places are sought by
// tag, then by the prefab's name, then by part of the name, and a later way is tried only when the
// earlier ones found nothing.
void MissionSystem::CacheSpawnPoints() {
  cachedSpawnPoints.clear();
  for (const MissionData& mission : availableMissions) {
    if (mission.missionType != MissionType::Collection) continue;
    std::vector<Ref<GameObject>> places;
    if (!mission.spawnPointTag.empty())
      for (GameObject* o : engine().FindGameObjectsWithTag(mission.spawnPointTag)) places.emplace_back(o);
    if (places.empty() && mission.spawnPointPrefab) {
      // Both names are cleaned, so a scene object called "Nest (Clone)" matches a prefab called
      // "Nest".
      const std::string wanted = CleanName(mission.spawnPointPrefab->name());
      for (GameObject* o : engine().AllGameObjects())
        if (CleanName(o->name()) == wanted) places.emplace_back(o);
    }
    if (places.empty()) {
      // By name; an empty tag would match every object, so it is not tried.
      for (GameObject* o : engine().AllGameObjects()) {
        // For the id "collect_bones" an object named "collect_bonesSpawn_3" matches; a name that
        // contains the tag text does too.
        const std::string& name = o->name();
        if (name.find(mission.missionId + "Spawn") != std::string::npos ||
            (!mission.spawnPointTag.empty() && name.find(mission.spawnPointTag) != std::string::npos))
          places.emplace_back(o);
      }
    }
    if (places.empty())
      Debug::LogWarning("[MissionSystem] No se encontraron spawn points para misión '" + GetMissionTitle(&mission) +
                        "'. Asegúrate de que existan objetos con tag '" + mission.spawnPointTag + "' en la escena.");
    Log("Spawn points de " + mission.missionId + ": " + std::to_string(places.size()));
    cachedSpawnPoints[mission.missionId] = std::move(places);
  }
}

// Places the items of one mission and records them under its id, which is how the guide line and
// the removal find them later. Without a prefab or a live place it logs an error and leaves the
// recorded items as they were.
void MissionSystem::SpawnCollectables(const MissionData& mission) {
  const std::string title = GetMissionTitle(&mission);
  if (!mission.collectablePrefab) {
    Debug::LogError("[MissionSystem] Misión '" + title + "' no tiene collectablePrefab asignado!");
    return;
  }
  // The lookup adds an empty list for an unknown id, so an id never cached and one cached without
  // places both lead to a new search.
  if (cachedSpawnPoints[mission.missionId].empty()) {
    Debug::LogWarning("[MissionSystem] No hay spawn points cacheados para '" + title +
                      "'. Intentando buscar nuevamente...");
    CacheSpawnPoints();
  }
  // A random key per live place, sorted below, shuffles the places. Taking them from the front
  // then uses each entry at most once.
  std::vector<std::pair<float, GameObject*>> places;
  for (const Ref<GameObject>& p : cachedSpawnPoints[mission.missionId])
    if (Alive(p)) places.emplace_back(engine().random().value(), p.get());
  if (places.empty()) {
    Debug::LogError("[MissionSystem] No se pudieron encontrar spawn points para '" + title + "' con tag '" +
                    mission.spawnPointTag + "'");
    return;
  }
  std::stable_sort(places.begin(), places.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // The catalogue's number: the day's copy may have been lowered to the places of an earlier visit.
  int required = mission.requiredAmount;
  for (const MissionData& m : availableMissions)
    if (m.missionId == mission.missionId) required = m.requiredAmount;
  // The clamp comes before the cast, since a negative number would turn into a huge unsigned one.
  // With 6 live places and 10 required, 6 items are placed; with 20 places, 10.
  const size_t count = std::min(places.size(), static_cast<size_t>(std::max(0, required)));
  EnsureCollectablesParent();
  std::vector<Ref<GameObject>> items;
  for (size_t i = 0; i < count; ++i) {
    const Transform& at = places[i].second->transform();
    GameObject& item = engine().Instantiate(*mission.collectablePrefab.get(), at.position(), at.rotation(),
                                            &collectablesParent->transform());
    item.SetName(mission.missionId + "_Item_" + std::to_string(i) + "_P" + PlayerIdPrefix(4));
    MissionCollectable* c = item.GetComponent<MissionCollectable>();
    // A prefab without the component gets one here, as the item could not report its pick-up
    // otherwise.
    if (!c) c = &item.AddComponent<MissionCollectable>();
    c->missionSystem = this;
    c->missionId = mission.missionId;
    items.emplace_back(&item);
  }
  // Replaces the entry for this id without destroying what it held, so earlier items must have
  // gone through DestroyMissionCollectables first.
  missionObjects[mission.missionId] = std::move(items);
  Log("Colocados " + std::to_string(count) + " de " + std::to_string(required));
  // Fewer places than items asked for: the day's mission asks for what was placed, so it can
  // still be finished in this visit (the catalogue keeps its own number).
  for (MissionData& today : todaysMissions)
    if (today.missionId == mission.missionId) today.requiredAmount = static_cast<int>(count);
  if (count < static_cast<size_t>(required))
    Debug::LogWarning("[MissionSystem] Misión '" + title + "': solo " + std::to_string(count) + " lugares para " +
                      std::to_string(required) + " objetos; se piden " + std::to_string(count));
}

// Makes the line and its look only; the end points are set by UpdateGuideLines on the next frames.
// Without a prefab the mission runs with no line.
void MissionSystem::CreateGuideLine(const MissionData& mission) {
  if (!guideLinePrefab) return;
  GameObject& line = engine().Instantiate(*guideLinePrefab.get());
  if (LineRenderer* r = line.GetComponent<LineRenderer>()) {
    r->startColor = r->endColor = guideLineColor;
    r->startWidth = r->endWidth = guideLineWidth;
    r->SetPositionCount(2);
  }
  guideLines[mission.missionId] = &line;
}

// Picked-up items stay in the list until the mission's entry is removed, so the scan skips those
// being destroyed or inactive. Null means an unknown id or no usable item.
GameObject* MissionSystem::NearestCollectable(const std::string& id) const {
  const auto it = missionObjects.find(id);
  if (it == missionObjects.end()) return nullptr;
  const Vector3 from = player().transform().position();
  GameObject* nearest = nullptr;
  float best = std::numeric_limits<float>::infinity();
  for (const Ref<GameObject>& item : it->second) {
    if (!Alive(item) || !item->activeInHierarchy()) continue;
    const float d = Vector3::Distance(from, item->transform().position());
    // Starting from infinity, the first usable item is taken; at equal distance the earlier one
    // stays.
    if (d < best) {
      best = d;
      nearest = item.get();
    }
  }
  return nearest;
}

void MissionSystem::UpdateGuideLines() {
  for (auto& [id, line] : guideLines) {
    if (!Alive(line) || !missionObjects.count(id)) continue;
    LineRenderer* r = line->GetComponent<LineRenderer>();
    if (!r) continue;
    GameObject* target = NearestCollectable(id);
    if (!target) {
      // Hidden rather than destroyed, so the line can return if an item becomes active again;
      // RemoveGuideLine is what ends it.
      r->SetEnabled(false);
      continue;
    }
    const Vector3 up = Vector3::up * guideLineHeight;
    r->SetPosition(0, player().transform().position() + up);
    r->SetPosition(1, target->transform().position() + up);
    r->SetEnabled(true);
  }
}

// An unknown id is ignored, so callers may pass missions of other types. When the last pick-up
// completes a mission, that item is still alive here, because Collect reports before it asks for
// destruction.
void MissionSystem::DestroyMissionCollectables(const std::string& id) {
  const auto it = missionObjects.find(id);
  if (it == missionObjects.end()) return;
  for (const Ref<GameObject>& item : it->second)
    if (Alive(item)) engine().Destroy(item.get());
  missionObjects.erase(it);
}

// Ends only because each call erases the entry it is given. The id passed is the map's own key, so
// DestroyMissionCollectables must not read it after the erase.
void MissionSystem::DestroyAllPlayerCollectables() {
  while (!missionObjects.empty()) DestroyMissionCollectables(missionObjects.begin()->first);
}

// Erases the entry even when the line object is already gone, which the loop in
// RemoveAllGuideLines relies on.
void MissionSystem::RemoveGuideLine(const std::string& id) {
  const auto it = guideLines.find(id);
  if (it == guideLines.end()) return;
  if (Alive(it->second)) engine().Destroy(it->second.get());
  guideLines.erase(it);
}

void MissionSystem::RemoveAllGuideLines() {
  while (!guideLines.empty()) RemoveGuideLine(guideLines.begin()->first);
}

}  // namespace vel
