#pragma once
// The older selector of the server-list way into the game: arrows step through dinosaurs, their
// skins and their eyes with a preview, and the confirm button fills the selection record and
// opens the server list.
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"

namespace vel {

class GameObject;

struct DinosaurOption {
  std::string prefabName;  // loaded later as "Dinosaurs/" + this
  std::string displayName;
  Ref<GameObject> previewModel;
  int skinCount = 3;
  int eyesCount = 16;

  template <class V>
  void Visit(V& v) {
    v("prefabName", prefabName);
    v("displayName", displayName);
    v("previewModel", previewModel);
    v("skinCount", skinCount);
    v("eyesCount", eyesCount);
  }
};

class DinosaurSelectionManager : public Component {
public:
  static constexpr float DEFAULT_SIZE = 0.5f;
  static constexpr const char* DEFAULT_PLAYER_NAME = "Player";
  static constexpr const char* kServerSelectionScene = "ServerSelection";

  std::vector<DinosaurOption> availableDinosaurs;
  Ref<Button> nextDinoButton, prevDinoButton, nextSkinButton, prevSkinButton, nextEyesButton, prevEyesButton;
  Ref<Button> confirmButton;
  Ref<Text> dinosaurNameText, skinIndexText, eyesIndexText;

  int currentDinoIndex = 0;
  int currentSkinIndex = 0;
  int currentEyesIndex = 0;

  void StepDinosaur(int d);
  void StepSkin(int d);
  void StepEyes(int d);
  void Confirm();

  void Visit(FieldVisitor& v) override;
  void Start() override;

private:
  void Bind(Ref<Button>& button, void (DinosaurSelectionManager::*step)(int), int d);
  void HidePreviews();
  void RefreshDisplay();
  const DinosaurOption* Current() const;
};

}  // namespace vel
