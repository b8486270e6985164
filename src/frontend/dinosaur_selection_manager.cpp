/*
 * Lets the player step through dinosaurs, skins and eyes, previews the choice and stores it on
 * confirmation. Start binds the buttons, then restores a saved choice if its dinosaur is still in
 * the list. Three indexes hold the state: the step methods change them and finish in
 * RefreshDisplay, which brings preview and labels into line. Confirm hands the same indexes to the
 * game data record and then loads the server selection scene.
 */
#include "frontend/dinosaur_selection_manager.h"

#include "creature/creature.h"
#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "rooms/game_data_manager.h"
#include "rooms/room_settings.h"

namespace vel {

namespace {

// (index + d) on a ring of n; 0 when the ring is empty.
int Wrap(int index, int d, int n) { return n > 0 ? ((index + d) % n + n) % n : 0; }

}  // namespace

void DinosaurSelectionManager::Visit(FieldVisitor& v) {
  v("availableDinosaurs", availableDinosaurs);
  v("nextDinoButton", nextDinoButton);
  v("prevDinoButton", prevDinoButton);
  v("nextSkinButton", nextSkinButton);
  v("prevSkinButton", prevSkinButton);
  v("nextEyesButton", nextEyesButton);
  v("prevEyesButton", prevEyesButton);
  v("confirmButton", confirmButton);
  v("dinosaurNameText", dinosaurNameText);
  v("skinIndexText", skinIndexText);
  v("eyesIndexText", eyesIndexText);
  v("currentDinoIndex", currentDinoIndex);
  v("currentSkinIndex", currentSkinIndex);
  v("currentEyesIndex", currentEyesIndex);
}

// The listener keeps a Ref to this component and tests it at each press, so a button that outlives
// the component does nothing. The step method and its direction are captured too: the next-skin
// button calls StepSkin(1), the previous one StepSkin(-1).
void DinosaurSelectionManager::Bind(Ref<Button>& button, void (DinosaurSelectionManager::*step)(int), int d) {
  if (!button) return;
  button->onClick.AddListener([self = Ref<DinosaurSelectionManager>(this), step, d] {
    if (self) (self.get()->*step)(d);
  });
}

void DinosaurSelectionManager::Start() {
  Bind(nextDinoButton, &DinosaurSelectionManager::StepDinosaur, 1);
  Bind(prevDinoButton, &DinosaurSelectionManager::StepDinosaur, -1);
  Bind(nextSkinButton, &DinosaurSelectionManager::StepSkin, 1);
  Bind(prevSkinButton, &DinosaurSelectionManager::StepSkin, -1);
  Bind(nextEyesButton, &DinosaurSelectionManager::StepEyes, 1);
  Bind(prevEyesButton, &DinosaurSelectionManager::StepEyes, -1);
  // Confirm takes no direction, so it does not fit Bind and gets its own listener with the same
  // Ref test.
  if (confirmButton) {
    confirmButton->onClick.AddListener([self = Ref<DinosaurSelectionManager>(this)] {
      if (self) self->Confirm();
    });
  }
  if (availableDinosaurs.empty()) Debug::LogError("[DinosaurSelection] No hay dinosaurios configurados");
  HidePreviews();
  // Without a record the indexes keep the values they came with. LoadSavedData has to run before
  // selectedDinosaur is read.
  if (GameDataManager* record = GameDataManager::Instance(engine())) {
    record->LoadSavedData();
    const DinosaurData& saved = record->selectedDinosaur;
    // An empty saved name skips the search. The first option with the saved name wins; with no
    // match the indexes stay as they were.
    for (size_t i = 0; !saved.prefabName.empty() && i < availableDinosaurs.size(); ++i) {
      if (availableDinosaurs[i].prefabName != saved.prefabName) continue;
      currentDinoIndex = static_cast<int>(i);
      const DinosaurOption& o = availableDinosaurs[i];
      // Saved indexes are outside input: one beyond this dinosaur's counts starts from the first.
      currentSkinIndex = saved.skinIndex < o.skinCount ? saved.skinIndex : 0;
      // With 16 eyes, a saved 15 is kept and a saved 16 becomes 0.
      currentEyesIndex = saved.eyesIndex < o.eyesCount ? saved.eyesIndex : 0;
      break;
    }
  }
  RefreshDisplay();
}

// Returns null for an index outside the list, which covers an empty list, so callers must test it.
// The pointer leads into the vector and must not be kept across a change to it.
const DinosaurOption* DinosaurSelectionManager::Current() const {
  if (currentDinoIndex < 0 || currentDinoIndex >= static_cast<int>(availableDinosaurs.size())) return nullptr;
  return &availableDinosaurs[static_cast<size_t>(currentDinoIndex)];
}

void DinosaurSelectionManager::HidePreviews() {
  for (DinosaurOption& o : availableDinosaurs)
    if (o.previewModel) o.previewModel->SetActive(false);
}

// Hiding comes before the null test, so an invalid index leaves no preview on screen.
void DinosaurSelectionManager::RefreshDisplay() {
  HidePreviews();
  const DinosaurOption* o = Current();
  if (!o) return;
  if (o->previewModel) {
    o->previewModel->SetActive(true);
    if (Creature* c = o->previewModel->GetComponent<Creature>()) c->ChangeMaterials(currentSkinIndex, currentEyesIndex);
  }
  if (Text* t = dinosaurNameText.get()) t->text = o->displayName;
  // Labels count from 1: index 0 of 3 skins reads "Skin: 1/3".
  if (Text* t = skinIndexText.get())
    t->text = "Skin: " + std::to_string(currentSkinIndex + 1) + "/" + std::to_string(o->skinCount);
  if (Text* t = eyesIndexText.get())
    t->text = "Ojos: " + std::to_string(currentEyesIndex + 1) + "/" + std::to_string(o->eyesCount);
}

// Skin and eyes restart at 0 because each dinosaur has its own counts. Stepping back from index 0
// of 4 gives ((0 - 1) % 4 + 4) % 4 = 3.
void DinosaurSelectionManager::StepDinosaur(int d) {
  if (const DinosaurOption* o = Current(); o && o->previewModel) o->previewModel->SetActive(false);
  currentSkinIndex = 0;
  currentEyesIndex = 0;
  currentDinoIndex = Wrap(currentDinoIndex, d, static_cast<int>(availableDinosaurs.size()));
  RefreshDisplay();
}

void DinosaurSelectionManager::StepSkin(int d) {
  if (const DinosaurOption* o = Current()) currentSkinIndex = Wrap(currentSkinIndex, d, o->skinCount);
  RefreshDisplay();
}

void DinosaurSelectionManager::StepEyes(int d) {
  if (const DinosaurOption* o = Current()) currentEyesIndex = Wrap(currentEyesIndex, d, o->eyesCount);
  RefreshDisplay();
}

// Without a record or a valid dinosaur, nothing is saved and the scene stays.
void DinosaurSelectionManager::Confirm() {
  GameDataManager* record = GameDataManager::Instance(engine());
  const DinosaurOption* o = Current();
  if (!record || !o) return;
  // A new random name is drawn at each confirmation.
  const std::string name = RandomPlayerName(engine().random());
  record->SaveDinosaurSelection(o->prefabName, currentSkinIndex, currentEyesIndex, name, DEFAULT_SIZE);
  Debug::Log("[DinosaurSelection] {0} elegido (skin {1}, ojos {2}) para {3}", o->prefabName, currentSkinIndex,
             currentEyesIndex, name);
  engine().sceneManager().LoadScene(kServerSelectionScene);
}

}  // namespace vel
