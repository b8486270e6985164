/*
 * Takes the local player from death to the menu scene. Start switches the component off for other
 * creatures and wires the buttons; Update then watches the creature, and HandleDeath stops growth,
 * captures its values and opens the panel. From there RequestExitToMenu leaves directly once
 * growth is saved, or else through a confirmation that deletes the saved growth. Both ways meet in
 * StartExit, whose countdown loads the menu. hasGrowthSaved and isExiting are shared with the ad
 * code, which sets the first after a paid save and locks its button by the second.
 */
#include "progression/death_panel_manager.h"

#include "creature/creature.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene_manager.h"
#include "platform/device/device_module.h"
#include "platform/input/input_module.h"
#include "platform/log/format.h"
#include "platform/log/log.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"

namespace vel {

namespace {

// These three helpers skip null, so a scene may leave labels, panels or buttons unassigned and the
// rest of the panel still works.
void SetLabel(Text* label, const std::string& text) {
  if (label) label->text = text;
}

void SetShown(GameObject* g, bool shown) {
  if (g) g->SetActive(shown);
}

void SetInteractable(Button* b, bool value) {
  if (b) b->SetInteractable(value);
}

// 0.625 -> "62.5%".
std::string Percent(float fraction) { return Format("{0:F1}%", fraction * 100); }

}  // namespace

// Lists the setup: texts, scene references, sounds and ad settings. The growth captured at death
// and the ad and exit flags are run state and are not visited.
void DeathPanelManager::Visit(FieldVisitor& v) {
  v("currentLanguage", currentLanguage);
  v("autoDetectLanguage", autoDetectLanguage);
  v("showLanguageDebugInfo", showLanguageDebugInfo);
  v("deathPanelTitle", deathPanelTitle);
  v("confirmPanelTitle", confirmPanelTitle);
  v("saveGrowthButtonText", saveGrowthButtonText);
  v("savedGrowthButtonText", savedGrowthButtonText);
  v("loadingAdButtonText", loadingAdButtonText);
  v("adFailedButtonText", adFailedButtonText);
  v("exitMenuButtonText", exitMenuButtonText);
  v("exitMenuSavedText", exitMenuSavedText);
  v("confirmButtonText", confirmButtonText);
  v("cancelButtonText", cancelButtonText);
  v("currentProgressFormat", currentProgressFormat);
  v("savePreviewFormat", savePreviewFormat);
  v("warningMessage", warningMessage);
  v("adLoadingMessage", adLoadingMessage);
  v("adFailedMessage", adFailedMessage);
  v("adCompletedMessage", adCompletedMessage);
  v("storeRedirectMessage", storeRedirectMessage);
  v("exitingText", exitingText);
  v("exitCountdownFormat", exitCountdownFormat);
  v("babyStageName", babyStageName);
  v("juvenileStageName", juvenileStageName);
  v("subAdultStageName", subAdultStageName);
  v("adultStageName", adultStageName);
  v("deathPanel", deathPanel);
  v("confirmExitPanel", confirmExitPanel);
  v("saveGrowthButton", saveGrowthButton);
  v("exitToMenuButton", exitToMenuButton);
  v("confirmExitButton", confirmExitButton);
  v("cancelExitButton", cancelExitButton);
  v("deathPanelTitleComponent", deathPanelTitleComponent);
  v("confirmPanelTitleComponent", confirmPanelTitleComponent);
  v("currentProgressText", currentProgressText);
  v("savePreviewText", savePreviewText);
  v("saveButtonTextComponent", saveButtonTextComponent);
  v("exitButtonTextComponent", exitButtonTextComponent);
  v("confirmButtonTextComponent", confirmButtonTextComponent);
  v("cancelButtonTextComponent", cancelButtonTextComponent);
  v("warningText", warningText);
  v("adStatusText", adStatusText);
  v("menuSceneName", menuSceneName);
  v("exitCountdownTime", exitCountdownTime);
  v("deathSound", deathSound);
  v("saveGrowthSound", saveGrowthSound);
  v("warningSound", warningSound);
  v("creature", creature);
  v("growthSystem", growthSystem);
  v("androidRewardedAdID", androidRewardedAdID);
  v("useTestAds", useTestAds);
  v("adLoadTimeout", adLoadTimeout);
  v("maxAdRetries", maxAdRetries);
  v("storeRedirectThreshold", storeRedirectThreshold);
  v("showAdDebugLogs", showAdDebugLogs);
}

void DeathPanelManager::Start() {
  // A reference that is already set wins over the lookup on the own object. The creature is
  // required; without the growth component the panel still opens, with "N/A" for progress and
  // nothing to save.
  if (!creature) creature = gameObject().GetComponent<Creature>();
  if (!growthSystem) growthSystem = gameObject().GetComponent<CreatureGrowthSystem>();
  if (!creature) {
    Debug::LogError("[DEATH] No se encontró el componente Creature!");
    SetEnabled(false);
    return;
  }
  if (!growthSystem)
    Debug::LogWarning("[DEATH] No se encontró CreatureGrowthSystem. Algunas funciones pueden no funcionar.");
  // Decided once: the spawner marks its dinosaur as the local player's before this starts.
  if (!creature->isLocalPlayer) {
    SetEnabled(false);
    return;
  }
  // Comes after the local player test, so that other creatures carrying this component do not
  // request ads.
  StartAdService();
  if (autoDetectLanguage) {
    const SystemLanguage device = DeviceOf(engine()).systemLanguage();
    const SupportedLanguage chosen = SupportedLanguageFor(device);
    if (showLanguageDebugInfo)
      Debug::Log("[DEATH] Idioma del sistema detectado: {0} -> Usando: {1}", ToString(device), ToString(chosen));
    SetLanguage(chosen);
  }
  SetShown(deathPanel.get(), false);
  SetShown(confirmExitPanel.get(), false);
  // SetLanguage has already written the texts when detection is on; this call covers the case
  // where it is off.
  UpdateAllTexts();

  // Wraps a member function in a handler that tests its Ref first. The listeners are not removed
  // in OnDestroy, so a click after this component is gone has to end here without a call.
  auto on = [self = Ref<DeathPanelManager>(this)](void (DeathPanelManager::*action)()) {
    return [self, action] {
      if (self) (self.get()->*action)();
    };
  };
  if (Button* b = saveGrowthButton.get()) b->onClick.AddListener(on(&DeathPanelManager::HandleSaveGrowthButtonClick));
  if (Button* b = exitToMenuButton.get()) b->onClick.AddListener(on(&DeathPanelManager::RequestExitToMenu));
  if (Button* b = confirmExitButton.get()) b->onClick.AddListener(on(&DeathPanelManager::ConfirmExitWithoutSaving));
  if (Button* b = cancelExitButton.get()) b->onClick.AddListener(on(&DeathPanelManager::CancelExit));

  audio_ = gameObject().GetComponent<AudioSource>();
  // A source is added only when there is a sound to play, with playOnAwake off so that it stays
  // silent until Play. Otherwise audio_ stays null and Play does nothing.
  if (!audio_ && (deathSound || saveGrowthSound || warningSound)) {
    AudioSource& added = gameObject().AddComponent<AudioSource>();
    added.playOnAwake = false;
    audio_ = &added;
  }
  Debug::Log("[DEATH] DeathPanelManager inicializado para jugador local: " + gameObject().name());
  Debug::Log("[DEATH] Idioma configurado: {0}", ToString(currentLanguage));
}

// Looks for the change from alive to dead. `isDead` follows the creature, so a revival clears it,
// but hasShownDeathPanel stays set here, and a second death then does not open the panel again.
// Once the exit has begun nothing more is watched.
void DeathPanelManager::Update() {
  if (isExiting || !creature || !creature->isLocalPlayer) return;
  if (creature->isDead && !isDead && !hasShownDeathPanel) HandleDeath();
  isDead = creature->isDead;
}

// Stops the countdown and the load timeout and gives up the held ad. A load still waiting for its
// answer needs nothing here: its callback tests the Ref and destroys an ad that arrives too late.
void DeathPanelManager::OnDestroy() {
  if (countdownRoutine_ != 0) StopRoutine(countdownRoutine_);
  countdownRoutine_ = 0;
  StopLoadTimeout();
  ReleaseAd();
  // Gone with an ad on screen (the scene changed under it): the next scene must not stand still.
  RestoreTimeScale();
}

// The order counts: the ad flags are reset before a load can start below, and hasShownDeathPanel
// is set before UpdateProgressTexts, which returns without it.
void DeathPanelManager::HandleDeath() {
  ResetAdStateOnDeath();
  isDead = true;
  hasShownDeathPanel = true;
  Debug::Log("[DEATH] " + gameObject().name() + " ha muerto. Mostrando panel de muerte.");
  if (CreatureGrowthSystem* g = growthSystem.get()) {
    // Off for good: growth stops and the growth component no longer saves when it is destroyed,
    // so the save holds what this panel leaves in it.
    g->enableGrowthSystem = false;
    Debug::Log("[DEATH] ✓ Sistema de crecimiento PAUSADO al morir");
    // The panel texts and the paid save work from these copies, so what is previewed and what is
    // saved start from the same moment, whatever the live fields do later.
    originalGrowthProgress = g->growthProgress;
    originalStage = g->currentStage;
    originalTimeSeconds = g->currentTimeSeconds;
    Debug::Log("[DEATH] Datos capturados - Progreso: {0:P1}, Etapa: {1}, Tiempo: {2:F1}s", originalGrowthProgress,
               StageName(originalStage), originalTimeSeconds);
  } else {
    Debug::LogWarning("[DEATH] No se pueden capturar datos de crecimiento - GrowthSystem no disponible");
  }
  if (!deathPanel) {
    Debug::LogError("[DEATH] deathPanel no está asignado!");
  } else {
    SetShown(deathPanel.get(), true);
    UpdateProgressTexts();
  }
  Play(deathSound);
  // Frees and shows the cursor so the panel's buttons can be clicked; an engine without input
  // skips this.
  if (Input* in = FindInput(engine())) {
    in->cursor.lockState = CursorLockMode::None;
    in->cursor.visible = true;
  }
  // The ad requested at startup is usually ready or on its way. This covers the one whose retries
  // ran out before the death.
  if (!isAdReady && !isAdLoading) LoadRewardedAd();
}

// Lower bounds are inclusive and tested from the top down. The panel passes half the progress: a
// death at 0.8 gives 0.4 and previews Juvenile, one at 0.78 gives 0.39 and previews Baby. Even
// full growth halves to 0.5, so the preview does not go beyond Juvenile for progress up to 1.
DeathPanelManager::GrowthStage DeathPanelManager::PreviewStageOf(float progress) {
  if (progress >= 1.0f) return GrowthStage::Adult;
  if (progress >= 0.75f) return GrowthStage::SubAdult;
  if (progress >= 0.4f) return GrowthStage::Juvenile;
  return GrowthStage::Baby;
}

std::string DeathPanelManager::StageName(GrowthStage stage) const {
  switch (stage) {
    case GrowthStage::Baby: return Local(babyStageName);
    case GrowthStage::Juvenile: return Local(juvenileStageName);
    case GrowthStage::SubAdult: return Local(subAdultStageName);
    case GrowthStage::Adult: return Local(adultStageName);
  }
  return "Unknown";
}

// Does nothing before the death, when no values have been captured; UpdateAllTexts calls it as
// early as Start.
void DeathPanelManager::UpdateProgressTexts() {
  if (!hasShownDeathPanel) return;
  if (!growthSystem) {
    SetLabel(currentProgressText.get(), "N/A");
    SetLabel(savePreviewText.get(), "N/A");
    return;
  }
  // A death at 0.75 shows "75.0%" with the captured stage, and a preview of "37.5%" with the stage
  // worked out from the half.
  const float half = originalGrowthProgress * 0.5f;
  SetLabel(currentProgressText.get(),
           Format(Local(currentProgressFormat), Percent(originalGrowthProgress), StageName(originalStage)));
  SetLabel(savePreviewText.get(), Format(Local(savePreviewFormat), Percent(half), StageName(PreviewStageOf(half))));
}

// Rewrites the labels from the current state, so it can run at any point, such as a language
// change with the panel open. The save button's label depends on the ad and is left to
// UpdateAdButtonState.
void DeathPanelManager::UpdateAllTexts() {
  SetLabel(deathPanelTitleComponent.get(), Local(deathPanelTitle));
  SetLabel(confirmPanelTitleComponent.get(), Local(confirmPanelTitle));
  UpdateAdButtonState();
  SetLabel(exitButtonTextComponent.get(), Local(hasGrowthSaved ? exitMenuSavedText : exitMenuButtonText));
  SetLabel(confirmButtonTextComponent.get(), Local(confirmButtonText));
  SetLabel(cancelButtonTextComponent.get(), Local(cancelButtonText));
  SetLabel(warningText.get(), Local(warningMessage));
  UpdateProgressTexts();
}

// Listeners are told last, when this panel's own labels are already redrawn.
void DeathPanelManager::SetLanguage(SupportedLanguage language) {
  currentLanguage = language;
  if (showLanguageDebugInfo) Debug::Log("[DEATH] Idioma cambiado a: {0}", ToString(language));
  UpdateAllTexts();
  OnLanguageChanged.Invoke(language);
}

bool DeathPanelManager::IsLanguageSupported(SystemLanguage device) { return IsSupportedDeviceLanguage(device); }

// ---------------------------------------------------------------- leaving

void DeathPanelManager::RequestExitToMenu() {
  // The exit button leads here. Saved growth has nothing to lose, so the countdown starts at once;
  // otherwise the player is asked first.
  if (isExiting) return;
  if (!hasGrowthSaved) {
    ShowConfirmation();
    return;
  }
  Debug::Log("[DEATH] Saliendo al menú con progreso guardado...");
  StartExit();
}

// Without a confirmation panel the request counts as confirmed, which also deletes the saved
// growth.
void DeathPanelManager::ShowConfirmation() {
  if (!confirmExitPanel) {
    ConfirmExitWithoutSaving();
    return;
  }
  SetShown(confirmExitPanel.get(), true);
  Play(warningSound);
}

// The deletion comes before the countdown, so the saved growth is given up as soon as the player
// confirms, not when the menu loads. Without a growth component this is simply an exit.
void DeathPanelManager::ConfirmExitWithoutSaving() {
  if (isExiting) return;  // the confirmation stays up during the countdown
  Debug::Log("[DEATH] Confirmado salir sin guardar - Eliminando TODO el progreso de crecimiento");
  // The manual deletion also holds off the growth component's own focus and resume saves, which
  // would otherwise write the growth back; a failure is logged there and the exit goes on.
  if (CreatureGrowthSystem* g = growthSystem.get()) g->DeleteSaveDataManually();
  StartExit();
}

// Nothing has been deleted or locked at this point, so hiding the question is all it takes to
// return to the death panel.
void DeathPanelManager::CancelExit() { SetShown(confirmExitPanel.get(), false); }

// The flag is set first and guards against a second countdown. It also stops Update and makes
// UpdateAdButtonState keep the save button locked, so an ad that finishes loading now cannot
// unlock it.
void DeathPanelManager::StartExit() {
  if (isExiting) return;
  isExiting = true;
  SetLabel(exitButtonTextComponent.get(), Local(exitingText));
  SetInteractable(exitToMenuButton.get(), false);
  SetInteractable(confirmExitButton.get(), false);
  SetInteractable(cancelExitButton.get(), false);
  // After a save this button is already locked and green.
  if (!hasGrowthSaved) SetInteractable(saveGrowthButton.get(), false);
  countdownRoutine_ = StartRoutine(ExitCountdown());
}

// Real-time waits: the game may sit at time scale 0 while the panel is up.
Routine DeathPanelManager::ExitCountdown() {
  // A time of 3 shows 3, 2 and 1 for a second each, then the exit text for half a second, so the
  // load starts after about 3.5 s. A time of 0 or less goes straight to the exit text.
  currentCountdown = exitCountdownTime;
  while (currentCountdown > 0) {
    SetLabel(exitButtonTextComponent.get(), Format(Local(exitCountdownFormat), Format("{0:F0}", currentCountdown)));
    co_await WaitForSecondsRealtime(1);
    currentCountdown -= 1;
  }
  SetLabel(exitButtonTextComponent.get(), Local(exitingText));
  co_await WaitForSecondsRealtime(0.5f);
  Debug::Log("[DEATH] Cargando escena del menú: " + menuSceneName);
  // The load happens at the end of this frame and replaces this scene, this component with it.
  // When it fails the game would stay on a finished panel with nothing left to press: it ends.
  const std::shared_ptr<AsyncOperation> load = engine().sceneManager().LoadSceneAsync(menuSceneName);
  co_await NextFrame();
  if (load->failed) {
    Debug::LogError("[DEATH] Error al cargar escena del menú: the scene '" + menuSceneName + "' could not be loaded");
    engine().RequestQuit(1);
  }
}

// Silent without a clip or a source, so callers need not check which sounds are set.
void DeathPanelManager::Play(const Asset<AudioClip>& clip) {
  if (clip && audio_) audio_->PlayOneShot(clip);
}

// ---------------------------------------------------------------- developer operations

void DeathPanelManager::SimulateDeath() {
  // Just marks the creature as dead. The next Update sees the change and runs HandleDeath as for a
  // real death, unless the panel has been shown already or the exit has begun.
  if (!creature || !creature->isLocalPlayer) return;
  creature->health = 0;
  creature->isDead = true;
  Debug::Log("[DEATH] Muerte simulada para testing");
}

void DeathPanelManager::ShowStateInfo() const {
  Debug::Log("=== ESTADO DEL DEATH PANEL MANAGER ===");
  Debug::Log("Local: {0}, Idioma: {1}, Muerto: {2}, Mostrado: {3}, Guardado: {4}, Saliendo: {5}",
             creature && creature->isLocalPlayer, ToString(currentLanguage), isDead, hasShownDeathPanel, hasGrowthSaved,
             isExiting);
  Debug::Log("Anuncio - Cargando: {0}, Listo: {1}, Visto: {2}, Mostrándose: {3}, Reintentos: {4}/{5}", isAdLoading,
             isAdReady, hasWatchedAd, isAdCurrentlyShowing, currentAdRetryCount, maxAdRetries);
  // The captured values mean something only after HandleDeath has filled them in.
  if (growthSystem)
    Debug::Log("Progreso capturado: {0:P1}, Etapa: {1}, Tiempo: {2:F1}s", originalGrowthProgress,
               StageName(originalStage), originalTimeSeconds);
  Debug::Log("======================================");
}

// Asks the title for each language directly, so neither currentLanguage nor the labels on screen
// change.
void DeathPanelManager::TestAllLanguages() const {
  for (SupportedLanguage l : {SupportedLanguage::English, SupportedLanguage::Spanish, SupportedLanguage::Russian,
                              SupportedLanguage::Portuguese})
    Debug::Log("{0}: {1}", ToString(l), deathPanelTitle.GetText(l));
}

}  // namespace vel
