/*
 * Runs the loading screen as one routine begun by Start: two staged texts, then a background load
 * polled once a frame, with the bar and text following its progress. The loaded scene is held back
 * until the minimum time has passed. A missing or failed target hands over to ReturnToMenu, and
 * LoadSequence ends there, so the two never write to the screen by turns.
 */
#include "rooms/loading_screen_manager.h"

#include <algorithm>
#include <cmath>

#include "backend/local_stores.h"
#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/multiplayer/rooms_module.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "rooms/game_data_manager.h"

namespace vel {

void LoadingScreenManager::Visit(FieldVisitor& v) {
  v("progressBar", progressBar);
  v("loadingText", loadingText);
  v("minimumLoadingTime", minimumLoadingTime);
  v("menuSceneName", menuSceneName);
  v("failureDelay", failureDelay);
  v("targetScene", targetScene);
  v("loadingStartTime", loadingStartTime);
}

void LoadingScreenManager::Start() { StartRoutine(LoadSequence()); }

// Progress 0 gives 0.4, 0.45 gives 0.65, and 0.9 or more gives 0.9, so the bar goes on from the
// 0.3 of the staged texts and stays below the 0.95 shown when ready.
float LoadingScreenManager::BarFor(float progress) {
  return 0.4f + (0.9f - 0.4f) * std::clamp(progress / 0.9f, 0.0f, 1.0f);
}

void LoadingScreenManager::Show(const std::string& text, float bar) {
  if (Text* t = loadingText.get()) t->text = text;
  if (Slider* s = progressBar.get()) s->SetValue(bar);
}

Routine LoadingScreenManager::LoadSequence() {
  loadingStartTime = static_cast<float>(engine().time().time);
  targetScene = kDefaultTarget;
  if (LocalStores* stores = engine().GetModule<LocalStores>())
    targetScene = stores->prefs().GetString(kTargetSceneKey, kDefaultTarget);
  Debug::Log("[LoadingScreen] Cargando {0}", targetScene);

  Show("Preparando dinosaurio...", 0.1f);
  co_await WaitForSeconds(0.5f);
  Show("Conectando al mundo...", 0.3f);
  co_await WaitForSeconds(0.5f);

  SceneManager& scenes = engine().sceneManager();
  if (!scenes.SceneExists(targetScene)) {
    StartRoutine(ReturnToMenu("no existe"));
    co_return;
  }
  const std::shared_ptr<AsyncOperation> load = scenes.LoadSceneAsync(targetScene);
  // Set before the first wait, so the new scene cannot replace this one while the texts still run.
  load->allowSceneActivation = false;
  co_await NextFrame();  // the load reports its first progress at the end of this frame
  while (!load->isDone) {
    if (load->failed) {
      StartRoutine(ReturnToMenu("está dañado"));
      co_return;
    }
    const float bar = BarFor(load->progress);
    Show("Cargando mundo... " + std::to_string(static_cast<int>(std::floor(bar * 100))) + "%", bar);
    if (load->progress >= 0.9f) {
      Show("Preparando para entrar...", 0.95f);
      // Counted from the start of LoadSequence, staged texts included. With a minimum of 2, a load
      // ready at 1.3 s waits at 0.95 until 2 s, then shows the last text for 0.5 s; one ready at 6
      // s goes straight to that text.
      if (engine().time().time - loadingStartTime >= minimumLoadingTime) {
        Show("¡Entrando al mundo!", 1.0f);
        co_await WaitForSeconds(0.5f);
        load->allowSceneActivation = true;
      }
    }
    co_await NextFrame();
  }
}

// A world that cannot be opened: say so, leave the room that was joined for it, and go back to
// the menu with the message, instead of staying on the last text for ever.
Routine LoadingScreenManager::ReturnToMenu(std::string why) {
  Debug::LogError("[LoadingScreen] La escena '{0}' {1}: volviendo a {2}", targetScene, why, menuSceneName);
  const std::string message = "No se pudo cargar el mundo \"" + targetScene + "\".";
  Show(message + " Volviendo al menú...", 0);
  if (RoomsModule* rooms = engine().GetModule<RoomsModule>())
    if (rooms->client().inRoom()) rooms->client().LeaveRoom();
  // Stored before the scene change, because this component and its text go away with the scene.
  if (GameDataManager* record = GameDataManager::Instance(engine())) record->SetMenuNotice(message);
  co_await WaitForSecondsRealtime(failureDelay);
  engine().sceneManager().LoadScene(menuSceneName);
}

}  // namespace vel
