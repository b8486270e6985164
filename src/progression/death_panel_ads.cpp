// The death panel's rewarded ad: one ad kept loaded, shown from the save button after the death,
// and the growth save of half the growth that its reward pays for.
#include <exception>

#include "platform/ads/ads_module.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/log/log.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "progression/death_panel_manager.h"

namespace vel {

namespace {

const Color kSavedGreen{0, 1, 0, 1};
const Color kReadyWhite{1, 1, 1, 1};
const Color kFailedRed{1, 0, 0, 1};

// How long a closed ad may still report its reward.
constexpr float kLateRewardSeconds = 1.5f;

}  // namespace

// Real time keeps running while OnAdOpened holds the time scale at 0, so the late-reward wait and
// the time spent away are still measured under an ad.
float DeathPanelManager::Now() const { return static_cast<float>(engine().time().realtimeSinceStartup); }

// Null when the engine has no ads module, so callers must test it: StartAdService gives up
// quietly, while LoadRewardedAd turns it into a failed load.
RewardedAdService* DeathPanelManager::ads() {
  AdsModule* module = engine().GetModule<AdsModule>();
  return module ? &module->service() : nullptr;
}

void DeathPanelManager::StartAdService() {
  Debug::Log("[DEATH-AD] Inicializando servicio de anuncios...");
  RewardedAdService* service = ads();
  if (!service) {
    // An engine without the ad service (a tool or a test world): the panel works without the save.
    Debug::LogWarning("[DEATH-AD] Sin servicio de anuncios: el guardado con anuncio no está disponible");
    return;
  }
  try {
    if (useTestAds) service->SetRequestConfiguration(RequestConfiguration{{"ABCDEF012345"}});
    // The answer may come after this component is gone, hence the Ref that is tested before use.
    // The first load starts from here whatever the status says; the status is just logged.
    service->Initialize([self = Ref<DeathPanelManager>(this)](const InitializationStatus& status) {
      if (!self) return;
      Debug::Log("[DEATH-AD] Servicio de anuncios inicializado: " + status.description);
      self->LoadRewardedAd();
    });
  } catch (const std::exception& e) {
    Debug::LogError(std::string("[DEATH-AD] Error al inicializar anuncios: ") + e.what());
  }
}

// Clears what belongs to one showing of an ad. The held ad, its ready and loading flags and the
// retry count stay, so an ad loaded before the death can serve it.
void DeathPanelManager::ResetAdStateOnDeath() {
  isAdCurrentlyShowing = false;
  wasRedirectedToStore = false;
  hasWatchedAd = false;
  expectedAdReward = false;
  adStartTime = 0;
  timeWhenLostFocus = 0;
}

// ---------------------------------------------------------------- loading

void DeathPanelManager::LoadRewardedAd() {
  // One load at a time, and a ready ad is not thrown away for another. A caller that wants a
  // replacement must clear isAdReady first, as ShowFailure does.
  if (isAdLoading || isAdReady) return;
  isAdLoading = true;
  isAdReady = false;
  Debug::Log("[DEATH-AD] Cargando anuncio recompensado...");
  // The number ties the answer and the timeout to this load. If load 3 times out, AdLoadFailed
  // moves the counter to 4 and the retry takes 5, so a late answer to 3 no longer matches and is
  // dropped.
  const std::uint64_t load = ++loadGeneration_;
  try {
    // The previous ad, which may already have been shown, is destroyed before a new one is
    // requested, so one is held at most.
    ReleaseAd();
    RewardedAdService* service = ads();
    // Thrown into the catch below so that a missing service is counted and retried like other
    // failed loads.
    if (!service) throw AdServiceError("no hay servicio de anuncios");
    service->Load(androidRewardedAdID, [self = Ref<DeathPanelManager>(this), load](std::shared_ptr<RewardedAd> ad,
                                                                                   std::optional<AdError> error) {
      if (self) {
        self->OnAdLoaded(load, std::move(ad), error ? error->message : "sin anuncio");
      } else if (ad) {
        // With the component gone nobody else would take this ad, so the callback destroys it.
        ad->Destroy();
      }
    });
    // Should the service answer inside Load itself, the timeout still starts, but its own check
    // then finds this load finished and does nothing.
    StopLoadTimeout();
    loadTimeout_ = StartRoutine(LoadTimeout(load));
  } catch (const std::exception& e) {
    Debug::LogError(std::string("[DEATH-AD] Excepción al cargar anuncio: ") + e.what());
    AdLoadFailed();
  }
}

// Ends the load in one of three ways: a late answer is dropped and its ad destroyed, an empty one
// counts as a failure, and a good one hands its ad over to rewardedAd_.
void DeathPanelManager::OnAdLoaded(std::uint64_t load, std::shared_ptr<RewardedAd> ad, const std::string& error) {
  // The answer of a load that already ended (timed out, or overtaken by a newer load) is dropped,
  // so it can neither replace the held ad nor end the load now running.
  if (load != loadGeneration_ || !isAdLoading) {
    Debug::LogWarning("[DEATH-AD] Respuesta tardía de una carga ya terminada - ignorada");
    if (ad) ad->Destroy();
    return;
  }
  if (!ad) {
    Debug::LogError("[DEATH-AD] Error al cargar anuncio recompensado: " + error);
    AdLoadFailed();
    return;
  }
  Debug::Log("[DEATH-AD] Anuncio recompensado cargado exitosamente");
  // The ad is stored before AdLoadedStep enables the button, because a click goes to
  // ShowRewardedAd, which needs it.
  rewardedAd_ = std::move(ad);
  AdLoadedStep();
  AttachAdEvents(*rewardedAd_);
}

void DeathPanelManager::AdLoadedStep() {
  isAdLoading = false;
  isAdReady = true;
  // A success clears the count, so a later run of failures gets the full number of attempts again.
  currentAdRetryCount = 0;
  StopLoadTimeout();
  Debug::Log("[DEATH-AD] ✓ Anuncio cargado y listo para mostrar");
  UpdateAdButtonState();
  if (hasShownDeathPanel && !hasGrowthSaved) UpdateAdStatusText("Ready to watch ad!");
}

void DeathPanelManager::AdLoadFailed() {
  ++loadGeneration_;  // whatever this load still answers is late
  isAdLoading = false;
  isAdReady = false;
  StopLoadTimeout();
  // Counted before the button is redrawn, because UpdateAdButtonState tells "still trying" from
  // "given up" by this number. With maxAdRetries at 3, failures 1 and 2 keep the loading label and
  // schedule a retry; failure 3 stops, and the button turns red and can be clicked to start over.
  currentAdRetryCount += 1;
  UpdateAdButtonState();
  UpdateAdStatusText(Local(adFailedMessage));
  if (currentAdRetryCount >= maxAdRetries) {
    Debug::LogWarning("[DEATH-AD] Máximo de reintentos alcanzado");
    return;
  }
  Debug::Log("[DEATH-AD] Reintentando cargar anuncio ({0}/{1})...", currentAdRetryCount, maxAdRetries);
  StartRoutine(RetryLoadLater());
}

// Fails the load if it is still running after adLoadTimeout real seconds. The load may have ended
// during the wait and another begun, so the number is compared as well as the flags.
Routine DeathPanelManager::LoadTimeout(std::uint64_t load) {
  co_await WaitForSecondsRealtime(adLoadTimeout);
  loadTimeout_ = 0;  // this routine ends here; nothing must stop it from inside
  if (load == loadGeneration_ && isAdLoading && !isAdReady) {
    Debug::LogWarning("[DEATH-AD] Timeout al cargar anuncio");
    AdLoadFailed();
  }
}

// Another load may have started during these two seconds, from a resume for instance; the guard at
// the top of LoadRewardedAd then makes this call do nothing.
Routine DeathPanelManager::RetryLoadLater() {
  co_await WaitForSecondsRealtime(2);
  LoadRewardedAd();
}

// Zero stands for no timeout running, so a second call has nothing to stop.
void DeathPanelManager::StopLoadTimeout() {
  if (loadTimeout_ != 0) StopRoutine(loadTimeout_);
  loadTimeout_ = 0;
}

// Leaves isAdReady as it is: a caller that goes on using the component must keep the flag in step
// with the held ad.
void DeathPanelManager::ReleaseAd() {
  if (rewardedAd_) rewardedAd_->Destroy();
  rewardedAd_.reset();
}

// ---------------------------------------------------------------- the save button

void DeathPanelManager::UpdateAdButtonState() {
  // The order of the cases matters: a finished save wins over whatever the ad does, and a running
  // load wins over the retry count. Nothing is drawn unless both the button and its label are set.
  Button* button = saveGrowthButton.get();
  Text* label = saveButtonTextComponent.get();
  if (!button || !label) return;
  ColorBlock colors = button->colors;  // only the named colours change
  if (hasGrowthSaved) {
    button->SetInteractable(false);
    label->text = Local(savedGrowthButtonText);
    colors.normalColor = colors.disabledColor = kSavedGreen;
  } else if (isAdLoading) {
    button->SetInteractable(false);
    label->text = Local(loadingAdButtonText);
  } else if (isAdReady) {
    button->SetInteractable(true);
    label->text = Local(saveGrowthButtonText);
    colors.normalColor = kReadyWhite;
  } else if (currentAdRetryCount < maxAdRetries) {
    // Between a failed load and its retry nothing is loading, but the player sees the same locked
    // button as during a load.
    button->SetInteractable(false);
    label->text = Local(loadingAdButtonText);
  } else {
    // Retries are used up, so the button becomes clickable again; HandleSaveGrowthButtonClick
    // takes that click as a request for a new round.
    button->SetInteractable(true);
    label->text = Local(adFailedButtonText);
    colors.normalColor = kFailedRed;
  }
  // `colors` is a local copy, so the changes reach the button only through this assignment.
  button->colors = colors;
  // Once the exit counts down the buttons stay locked, whatever the ad does meanwhile.
  if (isExiting) button->SetInteractable(false);
}

void DeathPanelManager::UpdateAdStatusText(const std::string& text) {
  if (Text* label = adStatusText.get()) label->text = text;
}

// Follows the same states as UpdateAdButtonState. A click does not save anything itself: it shows
// the ad, and the save comes later from the reward.
void DeathPanelManager::HandleSaveGrowthButtonClick() {
  if (hasGrowthSaved) {
    Debug::LogWarning("[DEATH] Ya se guardó el progreso anteriormente");
  } else if (isAdReady) {
    Debug::Log("[DEATH] Mostrando anuncio antes de guardar crecimiento...");
    ShowRewardedAd();
  } else if (currentAdRetryCount < maxAdRetries) {
    Debug::LogWarning("[DEATH] Anuncio no está listo todavía");
    UpdateAdStatusText(Local(adLoadingMessage));
  } else {
    Debug::Log("[DEATH] Reintentando cargar anuncio...");
    // Cleared so the new round has its full attempts; until the load answers, further clicks land
    // in the branch above and just show the loading message.
    currentAdRetryCount = 0;
    LoadRewardedAd();
  }
}

// ---------------------------------------------------------------- showing

void DeathPanelManager::ShowRewardedAd() {
  // The ad is asked again at the moment of the click, since isAdReady records that it loaded, not
  // that it can still be shown.
  if (!rewardedAd_ || !rewardedAd_->CanShowAd()) {
    Debug::LogWarning("[DEATH-AD] Anuncio recompensado no está disponible");
    ShowFailure();
    return;
  }
  Debug::Log("[DEATH-AD] Mostrando anuncio recompensado...");
  isAdCurrentlyShowing = true;
  adStartTime = Now();
  // Set before Show so that the close event can tell an unpaid close from one whose reward has
  // already arrived.
  expectedAdReward = true;
  wasRedirectedToStore = false;
  // Kept as an identity to compare in OnReward and not dereferenced there, so a reward from an ad
  // that has since been replaced is refused.
  const RewardedAd* shown = rewardedAd_.get();
  rewardedAd_->Show([self = Ref<DeathPanelManager>(this), shown](const Reward& reward) {
    if (self) self->OnReward(shown, reward.type, reward.amount);
  });
}

// Drops the ready flag first, because LoadRewardedAd returns at once while it is set. The count
// restarts since the failure was in showing an ad, not in loading one.
void DeathPanelManager::ShowFailure() {
  isAdReady = false;
  UpdateAdButtonState();
  UpdateAdStatusText(Local(adFailedMessage));
  currentAdRetryCount = 0;
  LoadRewardedAd();
}

// Runs for each loaded ad, because the handlers belong to the ad object and go with it. They hold
// a tested Ref in case an event arrives after this component is gone.
void DeathPanelManager::AttachAdEvents(RewardedAd& ad) {
  const Ref<DeathPanelManager> self(this);
  ad.onAdPaid.Add([](const AdValue& value) {
    Debug::Log("[DEATH-AD] Anuncio pagado: {0} {1}", value.valueMicros, value.currencyCode);
  });
  ad.onAdImpressionRecorded.Add([] { Debug::Log("[DEATH-AD] Impresión de anuncio registrada"); });
  ad.onAdClicked.Add([] { Debug::Log("[DEATH-AD] Anuncio clickeado"); });
  ad.onAdFullScreenContentOpened.Add([self] {
    if (self) self->OnAdOpened();
  });
  ad.onAdFullScreenContentClosed.Add([self] {
    if (self) self->OnAdClosed();
  });
  ad.onAdFullScreenContentFailed.Add([self](const AdError& error) {
    if (self) self->OnAdFailedToOpen(error.message);
  });
}

// Remembers the scale only when none is stored. At scale 1 the first open stores 1 and sets 0; a
// second open before the restore would otherwise store that 0 and leave the game frozen.
void DeathPanelManager::OnAdOpened() {
  Debug::Log("[DEATH-AD] Anuncio abierto en pantalla completa");
  // The game stands still under the ad; what it ran at before comes back when the ad goes.
  if (!timeScaleBeforeAd_) timeScaleBeforeAd_ = engine().time().timeScale;
  engine().time().timeScale = 0;
  isAdCurrentlyShowing = true;
}

// Does nothing when no ad stopped the game, so OnDestroy can call it blindly. Emptying the stored
// value keeps a second call from overwriting a scale set since.
void DeathPanelManager::RestoreTimeScale() {
  if (!timeScaleBeforeAd_) return;
  engine().time().timeScale = *timeScaleBeforeAd_;
  timeScaleBeforeAd_.reset();
}

void DeathPanelManager::OnAdFailedToOpen(const std::string& message) {
  Debug::LogError("[DEATH-AD] Error al mostrar anuncio: " + message);
  RestoreTimeScale();
  isAdCurrentlyShowing = false;
  expectedAdReward = false;
  ShowFailure();
}

// The reward may come before or after the close. If it came first, RewardStep has already cleared
// expectedAdReward and set hasWatchedAd, so the wait is skipped and no new ad is loaded.
void DeathPanelManager::OnAdClosed() {
  Debug::Log("[DEATH-AD] Anuncio cerrado");
  RestoreTimeScale();
  isAdCurrentlyShowing = false;
  if (expectedAdReward && !hasWatchedAd) {
    // Only the service's reward pays: a close, however long the player was away in the store,
    // is no reward. The ad is kept a moment for a reward reported after its close.
    if (wasRedirectedToStore)
      Debug::Log("[DEATH-AD] Detectada redirección a tienda - esperando la recompensa del anuncio");
    // A nonzero handle means a wait is already running, so a repeated close event does not start a
    // second one.
    if (lateRewardWait_ == 0) lateRewardWait_ = StartRoutine(WaitForLateReward(rewardedAd_.get()));
    return;
  }
  expectedAdReward = false;
  wasRedirectedToStore = false;
  if (!hasWatchedAd) LoadRewardedAd();
}

// Ends as soon as the reward arrives or after kLateRewardSeconds: a close at 100.0 is given up at
// 101.5.
Routine DeathPanelManager::WaitForLateReward(const RewardedAd* ad) {
  const float until = Now() + kLateRewardSeconds;
  co_await WaitUntil([this, until] { return hasWatchedAd || Now() >= until; });
  lateRewardWait_ = 0;
  // With the reward in, RewardStep has settled the flags; with another ad held, they belong to
  // that one. Either way they are left alone here.
  if (hasWatchedAd || ad != rewardedAd_.get()) co_return;
  Debug::Log(wasRedirectedToStore ? "[DEATH-AD] Anuncio cerrado sin recompensa tras visitar la tienda"
                                  : "[DEATH-AD] Anuncio cerrado sin recompensa y sin redirección a tienda");
  expectedAdReward = false;
  wasRedirectedToStore = false;
  ShowFailure();
}

// Type and amount are just logged: whatever the amount, the reward pays for one save of half the
// growth.
void DeathPanelManager::OnReward(const RewardedAd* ad, const std::string& type, double amount) {
  // Only the ad held now can pay, and only once per death.
  if (ad != rewardedAd_.get() || hasWatchedAd || hasGrowthSaved) return;
  Debug::Log("[DEATH-AD] Recompensa obtenida: {0} {1}", amount, type);
  RewardStep();
}

// The flags change at once, so a second reward is refused and a close that follows does not wait.
// The save itself comes a second later.
void DeathPanelManager::RewardStep() {
  Debug::Log("[DEATH-AD] ¡Anuncio completado con éxito! Usuario obtuvo recompensa");
  hasWatchedAd = true;
  isAdCurrentlyShowing = false;
  wasRedirectedToStore = false;
  expectedAdReward = false;
  UpdateAdStatusText(Local(adCompletedMessage));
  StartRoutine(SaveAfterReward());
}

// Waits in real time because the reward can arrive while the ad is still open and the time scale
// is 0.
Routine DeathPanelManager::SaveAfterReward() {
  co_await WaitForSecondsRealtime(1);
  ExecuteSaveGrowthProgress();
}

// ---------------------------------------------------------------- the ad-paid save

void DeathPanelManager::ExecuteSaveGrowthProgress() {
  CreatureGrowthSystem* g = growthSystem.get();
  if (hasGrowthSaved || !g) {
    Debug::LogWarning("[DEATH] Ya se guardó el progreso o GrowthSystem no disponible");
    return;
  }
  // The growth component saves its own fields, so the live values are set aside, replaced by the
  // halves for the save, and put back afterwards.
  const float liveTime = g->currentTimeSeconds;
  const float liveProgress = g->growthProgress;
  const GrowthStage liveStage = g->currentStage;
  // Halves the values captured at the death, not the live ones: 600 s at 0.8 is saved as 300 s at
  // 0.4, with the stage worked out again from 0.4.
  const float halfTime = originalTimeSeconds * 0.5f;
  const float halfProgress = originalGrowthProgress * 0.5f;
  g->currentTimeSeconds = halfTime;
  g->growthProgress = halfProgress;
  g->currentStage = CalculateStageFromProgress(halfProgress);
  // The save writes these fields; also held off are the growth component's own focus and resume
  // saves, which would otherwise write the full growth over it.
  const bool saved = g->TrySaveProgressManually();
  // The live values come back whatever the save did.
  g->currentTimeSeconds = liveTime;
  g->growthProgress = liveProgress;
  g->currentStage = liveStage;
  // hasGrowthSaved stays false here, so leaving still goes through the confirmation as with
  // unsaved growth.
  if (!saved) {
    Debug::LogError("[DEATH] Error al guardar crecimiento: las preferencias no se pudieron escribir");
    return;
  }
  // From here on UpdateAdButtonState keeps the button green and locked, ExecuteSaveGrowthProgress
  // refuses to run again, and RequestExitToMenu leaves without asking.
  hasGrowthSaved = true;
  UpdateButtonsAfterSave();
  Play(saveGrowthSound);
  Debug::Log("[DEATH] Crecimiento guardado al 50% después de ver anuncio - Tiempo: {0:F1}s, Progreso: {1:P1}", halfTime,
             halfProgress);
}

// Sets the same look as the saved case of UpdateAdButtonState, but handles button and label
// separately, so either one works without the other.
void DeathPanelManager::UpdateButtonsAfterSave() {
  if (Button* b = saveGrowthButton.get()) {
    b->SetInteractable(false);
    ColorBlock colors = b->colors;
    colors.normalColor = colors.disabledColor = kSavedGreen;
    b->colors = colors;
  }
  if (Text* label = saveButtonTextComponent.get()) label->text = Local(savedGrowthButtonText);
  // During the exit this label belongs to the countdown, so it is not overwritten.
  if (Text* label = exitButtonTextComponent.get(); label && !isExiting) label->text = Local(exitMenuSavedText);
  if (Text* warning = warningText.get()) warning->gameObject().SetActive(false);
  UpdateAdStatusText("");
  Debug::Log("[DEATH] UI actualizada después de guardar");
}

// ---------------------------------------------------------------- leaving the application

void DeathPanelManager::OnApplicationPause(bool paused) {
  // A pause and a loss of focus can both report one departure. The pause restarts the clock, while
  // a focus loss sets it only when it is 0. The first return measures the absence and zeroes the
  // clock, so the second measures nothing.
  if (paused) {
    Debug::Log("[DEATH-AD] Aplicación pausada/minimizada");
    timeWhenLostFocus = Now();
    if (isAdCurrentlyShowing) Debug::Log("[DEATH-AD] Pausa durante anuncio - Posible redirección a tienda");
    return;
  }
  Debug::Log("[DEATH-AD] Aplicación reanudada");
  if (isAdCurrentlyShowing && timeWhenLostFocus > 0) {
    MeasureAway("[DEATH-AD] Tiempo fuera de la app: {0:F1}s (Threshold: {1:F1}s)",
                "[DEATH-AD] Tiempo prolongado fuera - Marcando como redirección a tienda");
  } else if (hasShownDeathPanel && !hasWatchedAd && !isAdCurrentlyShowing && !hasGrowthSaved) {
    Debug::Log("[DEATH-AD] Aplicación reanudada sin completar proceso - Verificar estado del anuncio");
    // Brings an ad back after the retries ran out. The count is not cleared here, so a failure of
    // this load gives up again at once.
    if (!isAdReady && !isAdLoading) LoadRewardedAd();
  }
  timeWhenLostFocus = 0;
}

void DeathPanelManager::OnApplicationFocus(bool focused) {
  if (!focused) {
    Debug::Log("[DEATH-AD] Aplicación perdió foco");
    if (timeWhenLostFocus == 0) timeWhenLostFocus = Now();
    if (isAdCurrentlyShowing) Debug::Log("[DEATH-AD] Pérdida de foco durante anuncio - Posible redirección a tienda");
    return;
  }
  Debug::Log("[DEATH-AD] Aplicación recuperó foco");
  if (isAdCurrentlyShowing && timeWhenLostFocus > 0)
    MeasureAway("[DEATH-AD] Tiempo sin foco: {0:F1}s (Threshold: {1:F1}s)",
                "[DEATH-AD] Tiempo prolongado sin foco - Marcando como redirección a tienda");
  timeWhenLostFocus = 0;
}

// Reaching the threshold is enough: with 5 s, an absence of 5.0 marks a redirect and 4.9 does not.
// The mark just selects log lines when the ad closes; it does not pay.
void DeathPanelManager::MeasureAway(const char* awayLine, const char* markLine) {
  const float away = Now() - timeWhenLostFocus;
  if (showAdDebugLogs) Debug::Log(awayLine, away, storeRedirectThreshold);
  if (away >= storeRedirectThreshold) {
    wasRedirectedToStore = true;
    if (showAdDebugLogs) Debug::Log(markLine);
  }
}

// ---------------------------------------------------------------- developer operations

void DeathPanelManager::SimulateStoreRedirect() {
  if (!isAdCurrentlyShowing) {
    Debug::LogWarning("[DEATH-AD] No hay anuncio mostrándose actualmente");
    return;
  }
  wasRedirectedToStore = true;
  // Puts the departure far enough back for the next return of focus to pass the threshold: at 100
  // s with a threshold of 5 it becomes 94, so a return at once measures 6.
  timeWhenLostFocus = Now() - (storeRedirectThreshold + 1);
}

void DeathPanelManager::ShowDetailedAdInfo() const {
  Debug::Log("=== ESTADO DETALLADO DEL ANUNCIO ===");
  Debug::Log("Cargando: {0}, Listo: {1}, Visto: {2}, Mostrándose: {3}", isAdLoading, isAdReady, hasWatchedAd,
             isAdCurrentlyShowing);
  Debug::Log("Redirección a tienda: {0}, Recompensa esperada: {1}", wasRedirectedToStore, expectedAdReward);
  // A focus loss of 0 means that no absence is being measured.
  Debug::Log("Inicio del anuncio: {0:F1}s, Pérdida de foco: {1:F1}s, Umbral: {2:F1}s", adStartTime, timeWhenLostFocus,
             storeRedirectThreshold);
  Debug::Log("Reintentos actuales: {0}/{1}", currentAdRetryCount, maxAdRetries);
  Debug::Log("====================================");
}

}  // namespace vel
