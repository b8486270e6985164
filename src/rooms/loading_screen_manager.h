#pragma once

#include <memory>
#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"

namespace vel {

class Slider;
class Text;
struct AsyncOperation;

// The "LoadingScreen" scene's component: opens the scene named by the preference "TargetScene"
// in the background behind a bar and staged texts and lets it replace this scene once at least
// `minimumLoadingTime` seconds have passed. A target that does not exist or cannot be built
// does not leave the player here: the screen says so, leaves the room and goes back to the
// menu, which shows the message.
class LoadingScreenManager : public Component {
public:
  static constexpr const char* kTargetSceneKey = "TargetScene";
  static constexpr const char* kDefaultTarget = "GameScene";

  Ref<Slider> progressBar;
  Ref<Text> loadingText;
  float minimumLoadingTime = 2;
  std::string menuSceneName = "MenuScene";  // where a failed load returns to
  float failureDelay = 2;                   // real seconds the failure text stays up

  std::string targetScene;
  float loadingStartTime = 0;

  void Visit(FieldVisitor& v) override;
  void Start() override;

  // Bar value for a background load's progress: 0.4 to 0.9 as the progress runs to 0.9.
  static float BarFor(float progress);

private:
  Routine LoadSequence();
  Routine ReturnToMenu(std::string why);
  void Show(const std::string& text, float bar);
};

}  // namespace vel
