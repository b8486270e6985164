/*
 * Holds the chosen dinosaur and server in memory and copies them to and from the local
 * preferences. The save methods update memory first, so the choice still holds for this run when
 * no preferences are available. LoadSavedData goes the other way and checks the stored numbers
 * before they replace the current selection.
 */
#include "rooms/game_data_manager.h"

#include <cmath>

#include "backend/local_stores.h"
#include "platform/core/engine.h"
#include "platform/log/log.h"

namespace vel {

// Both the component and its object are checked for pending destruction, so a record that wakes
// while the old one is going away can take over.
GameDataManager* GameDataManager::Instance(const Engine& engine) {
  for (GameDataManager* g : engine.FindObjectsOfType<GameDataManager>(true))
    if (g->isInstance_ && !g->destroyRequested() && !g->gameObject().destroyRequested()) return g;
  return nullptr;
}

void GameDataManager::Visit(FieldVisitor& v) {
  v("selectedDinosaur", selectedDinosaur);
  v("selectedServer", selectedServer);
}

void GameDataManager::Awake() {
  GameDataManager* existing = Instance(engine());
  if (existing && existing != this) {
    engine().Destroy(&gameObject());
    return;
  }
  isInstance_ = true;
  engine().DontDestroyOnLoad(gameObject());
}

PlayerPrefs* GameDataManager::prefs() {
  if (LocalStores* stores = engine().GetModule<LocalStores>()) return &stores->prefs();
  Debug::LogErrorOnce(this, "prefs", "[GameData] No hay preferencias locales: la selección no se guarda");
  return nullptr;
}

void GameDataManager::SaveDinosaurSelection(std::string prefabName, int skinIndex, int eyesIndex,
                                            std::string playerName, float size) {
  // The string parameters are moved from here, so the writes below must read selectedDinosaur
  // instead.
  selectedDinosaur = DinosaurData{std::move(prefabName), skinIndex, eyesIndex, std::move(playerName), size};
  PlayerPrefs* p = prefs();
  if (!p) return;
  p->SetString(kDinosaurKey, selectedDinosaur.prefabName);
  p->SetInt(kSkinKey, selectedDinosaur.skinIndex);
  p->SetInt(kEyesKey, selectedDinosaur.eyesIndex);
  p->SetString(kPlayerNameKey, selectedDinosaur.playerName);
  p->SetFloat(kSizeKey, selectedDinosaur.size);
  p->Save();
}

void GameDataManager::SaveServerSelection(std::string serverName) {
  selectedServer = std::move(serverName);
  PlayerPrefs* p = prefs();
  if (!p) return;
  p->SetString(kServerKey, selectedServer);
  p->Save();
}

void GameDataManager::LoadSavedData() {
  PlayerPrefs* p = prefs();
  // The dinosaur key marks a saved selection: without it the fields in memory stay untouched, the
  // server included.
  if (!p || !p->HasKey(kDinosaurKey)) return;
  DinosaurData d;
  d.prefabName = p->GetString(kDinosaurKey, "");
  d.skinIndex = p->GetInt(kSkinKey, 0);
  d.eyesIndex = p->GetInt(kEyesKey, 0);
  d.playerName = p->GetString(kPlayerNameKey, "");
  d.size = p->GetFloat(kSizeKey, kDefaultSize);
  // Only the lower bound is checked: -3 becomes 0, while a large index passes through unchanged.
  if (d.skinIndex < 0) {
    Debug::LogWarning("[GameData] {0} guardado ({1}) no es válido; se usa 0", kSkinKey, d.skinIndex);
    d.skinIndex = 0;
  }
  if (d.eyesIndex < 0) {
    Debug::LogWarning("[GameData] {0} guardado ({1}) no es válido; se usa 0", kEyesKey, d.eyesIndex);
    d.eyesIndex = 0;
  }
  // Catches NaN and infinities as well as 0 and negatives: a stored -1 becomes 0.5, while 0.8 is
  // kept.
  if (!std::isfinite(d.size) || !(d.size > 0)) {
    Debug::LogWarning("[GameData] {0} guardado ({1}) no es válido; se usa {2}", kSizeKey, d.size, kDefaultSize);
    d.size = kDefaultSize;
  }
  // Replaced in one step after the checks; corrected values are not written back to the
  // preferences here.
  selectedDinosaur = std::move(d);
  selectedServer = p->GetString(kServerKey, "");
}

}  // namespace vel
