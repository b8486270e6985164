/*
 * Declares the component that leads the player from a death to the menu, with a rewarded ad as the
 * way to keep part of the growth. Two halves share its fields: the panel half works with the
 * growth remembered at death, the texts and the exit countdown, the ad half with the loaded ad,
 * the number of the latest load and the ad flags. The waits are coroutines returning Routine, so
 * other calls can change those fields between their steps, and a step has to read them anew after
 * a wait. Texts are held in four languages and looked up through Local.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "common/localized_text.h"
#include "common/supported_language.h"
#include "platform/ads/rewarded_ad_service.h"
#include "platform/audio/audio_clip.h"
#include "platform/core/asset.h"
#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "progression/creature_growth_system.h"

namespace vel {

// Forward declarations are enough because these types appear just inside Ref. CreatureGrowthSystem
// needs its full header, since GrowthStage is nested in it and used by value below.
class AudioSource;
class Button;
class Creature;
class GameObject;
class Text;

// Sits on the player dinosaur's root beside its creature and growth component and serves only
// the local player's creature. On its death it pauses growth, remembers the growth reached and
// shows the death panel; leaving without a save asks first and deletes the growth save. Either
// way it counts down in real time (the game may be paused at time scale 0) and loads the menu,
// quitting the application when the menu cannot be loaded.
//
// It keeps one rewarded ad loaded from its start; after the death the save button shows it, and
// the ad's reward writes a growth save of half the growth reached. Every wait of the ad part
// counts real time too, since the game stands at time scale 0 while an ad is on screen.
class DeathPanelManager : public Component {
public:
  using GrowthStage = CreatureGrowthSystem::GrowthStage;

  // ---- Settings ----
  SupportedLanguage currentLanguage = SupportedLanguage::English;
  bool autoDetectLanguage = true;
  bool showLanguageDebugInfo = true;

  // The initialisers are positional: English, Spanish, Russian, Portuguese. A new text must keep
  // that order, since a swapped pair still compiles and shows up as the wrong language.
  LocalizedText deathPanelTitle{"You Have Died", "Has Muerto", "Вы Умерли", "Você Morreu"};
  LocalizedText confirmPanelTitle{"Warning!", "¡Advertencia!", "Предупреждение!", "Aviso!"};
  // The 50% is typed into each translation, not computed, so a change to the share of growth kept
  // by the save has to be made in these four strings too.
  LocalizedText saveGrowthButtonText{"Watch Ad - Save Growth (50%)", "Ver Anuncio - Guardar Crecimiento (50%)",
                                     "Смотреть Рекламу - Сохранить Рост (50%)",
                                     "Assistir Anúncio - Salvar Crescimento (50%)"};
  LocalizedText savedGrowthButtonText{"✓ Growth Saved", "✓ Crecimiento Guardado", "✓ Рост Сохранен",
                                      "✓ Crescimento Salvo"};
  LocalizedText loadingAdButtonText{"Loading Ad...", "Cargando Anuncio...", "Загрузка Рекламы...",
                                    "Carregando Anúncio..."};
  LocalizedText adFailedButtonText{"Retry Ad", "Reintentar Anuncio", "Повторить Рекламу", "Tentar Novamente"};
  LocalizedText exitMenuButtonText{"Exit to Menu", "Volver al Menú", "Выйти в Меню", "Voltar ao Menu"};
  LocalizedText exitMenuSavedText{"Exit to Menu (Progress Saved)", "Volver al Menú (Progreso Guardado)",
                                  "Выйти в Меню (Прогресс Сохранен)", "Voltar ao Menu (Progresso Salvo)"};
  LocalizedText confirmButtonText{"Confirm Exit", "Confirmar Salida", "Подтвердить Выход", "Confirmar Saída"};
  LocalizedText cancelButtonText{"Cancel", "Cancelar", "Отмена", "Cancelar"};
  // Each translation carries both {0} and {1}, so one argument list serves whichever language is
  // current. A translation may swap their order, but dropping one loses that value.
  LocalizedText currentProgressFormat{"Current Progress: {0} ({1})", "Progreso Actual: {0} ({1})",
                                      "Текущий Прогресс: {0} ({1})", "Progresso Atual: {0} ({1})"};
  LocalizedText savePreviewFormat{"Will be saved: {0} ({1})", "Se guardará: {0} ({1})", "Будет сохранено: {0} ({1})",
                                  "Será salvo: {0} ({1})"};
  LocalizedText warningMessage{"WARNING! If you exit without saving, you will lose ALL growth progress.",
                               "¡ADVERTENCIA! Si sales sin guardar, perderás TODO el progreso de crecimiento.",
                               "ПРЕДУПРЕЖДЕНИЕ! Если вы выйдете без сохранения, вы потеряете ВЕСЬ прогресс роста.",
                               "AVISO! Se você sair sem salvar, perderá TODO o progresso de crescimento."};
  LocalizedText adLoadingMessage{
      "Loading reward ad, please wait...", "Cargando anuncio recompensado, espera por favor...",
      "Загрузка рекламы с наградой, подождите...", "Carregando anúncio recompensado, aguarde..."};
  LocalizedText adFailedMessage{
      "Failed to load ad. Please try again.", "Error al cargar el anuncio. Inténtalo de nuevo.",
      "Ошибка загрузки рекламы. Попробуйте еще раз.", "Falha ao carregar anúncio. Tente novamente."};
  LocalizedText adCompletedMessage{
      "Ad completed! Saving your progress...", "¡Anuncio completado! Guardando tu progreso...",
      "Реклама просмотрена! Сохраняем ваш прогресс...", "Anúncio concluído! Salvando seu progresso..."};
  LocalizedText storeRedirectMessage{"Store redirect detected - Ad completed!",
                                     "Redirección a tienda detectada - ¡Anuncio completado!",
                                     "Обнаружено перенаправление в магазин - Реклама просмотрена!",
                                     "Redirecionamento para loja detectado - Anúncio concluído!"};
  LocalizedText exitingText{"Exiting...", "Saliendo...", "Выход...", "Saindo..."};
  LocalizedText exitCountdownFormat{"Exiting in {0}s...", "Saliendo en {0}s...", "Выход через {0}с...",
                                    "Saindo em {0}s..."};
  LocalizedText babyStageName{"Baby", "Bebé", "Малыш", "Bebê"};
  LocalizedText juvenileStageName{"Juvenile", "Juvenil", "Подросток", "Juvenil"};
  LocalizedText subAdultStageName{"Sub-Adult", "Sub-Adulto", "Полувзрослый", "Sub-Adulto"};
  LocalizedText adultStageName{"Adult", "Adulto", "Взрослый", "Adulto"};

  Ref<GameObject> deathPanel, confirmExitPanel;
  Ref<Button> saveGrowthButton, exitToMenuButton, confirmExitButton, cancelExitButton;
  Ref<Text> deathPanelTitleComponent, confirmPanelTitleComponent, currentProgressText, savePreviewText;
  Ref<Text> saveButtonTextComponent, exitButtonTextComponent, confirmButtonTextComponent, cancelButtonTextComponent;
  Ref<Text> warningText, adStatusText;
  std::string menuSceneName = "MenuScene";
  float exitCountdownTime = 3;
  Asset<AudioClip> deathSound, saveGrowthSound, warningSound;
  Ref<Creature> creature;
  Ref<CreatureGrowthSystem> growthSystem;

  // ---- Ad settings ----
  std::string androidRewardedAdID = kTestRewardedAdUnitId;
  bool useTestAds = true;
  float adLoadTimeout = 10;
  int maxAdRetries = 3;
  float storeRedirectThreshold = 3;
  bool showAdDebugLogs = true;

  // ---- Run-time state ----
  bool isDead = false;
  bool hasShownDeathPanel = false;
  bool hasGrowthSaved = false;
  bool isExiting = false;
  float currentCountdown = 0;
  // This progress and the stage and time below belong together as the state at death. Their
  // starting values 0, Baby and 0 are also what a creature dying at the very start would give, so
  // they cannot tell whether a death happened; isDead is there for that.
  float originalGrowthProgress = 0;
  GrowthStage originalStage = GrowthStage::Baby;
  float originalTimeSeconds = 0;

  // ---- Ad state ----
  bool isAdLoading = false;
  // Loading, ready, showing and watched are separate flags rather than one state value, so the
  // types allow any mix of them. Code that moves the ad to its next phase has to update each flag
  // concerned.
  bool isAdReady = false;
  bool hasWatchedAd = false;
  int currentAdRetryCount = 0;
  bool isAdCurrentlyShowing = false;
  bool wasRedirectedToStore = false;
  bool expectedAdReward = false;
  float adStartTime = 0;
  float timeWhenLostFocus = 0;

  Event<SupportedLanguage> OnLanguageChanged;

  // ---- Lifecycle ----
  void Visit(FieldVisitor& v) override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationFocus(bool focused) override;

  // ---- Buttons ----
  void RequestExitToMenu();
  void ConfirmExitWithoutSaving();
  void CancelExit();
  void HandleSaveGrowthButtonClick();

  // ---- The ad ----
  void LoadRewardedAd();
  void ShowRewardedAd();
  void UpdateAdButtonState();
  void UpdateAdStatusText(const std::string& text);
  // Forwards to PreviewStageOf, so both names give the same stage for the same progress and the
  // thresholds need changing in one place.
  static GrowthStage CalculateStageFromProgress(float progress) { return PreviewStageOf(progress); }
  void ExecuteSaveGrowthProgress();
  bool IsAdReady() const { return isAdReady; }
  bool HasWatchedAd() const { return hasWatchedAd; }
  bool IsAdCurrentlyShowing() const { return isAdCurrentlyShowing; }
  bool WasRedirectedToStore() const { return wasRedirectedToStore; }
  const std::string& GetRewardedAdID() const { return androidRewardedAdID; }

  // ---- Language ----
  void SetLanguage(SupportedLanguage language);
  void SetLanguageToEnglish() { SetLanguage(SupportedLanguage::English); }
  void SetLanguageToSpanish() { SetLanguage(SupportedLanguage::Spanish); }
  void SetLanguageToRussian() { SetLanguage(SupportedLanguage::Russian); }
  void SetLanguageToPortuguese() { SetLanguage(SupportedLanguage::Portuguese); }
  SupportedLanguage GetCurrentLanguage() const { return currentLanguage; }
  static bool IsLanguageSupported(SystemLanguage device);

  bool IsDead() const { return isDead; }
  bool HasGrowthSaved() const { return hasGrowthSaved; }
  bool IsExiting() const { return isExiting; }
  float GetExitCountdown() const { return currentCountdown; }

  // ---- Developer operations ----
  void SimulateDeath();
  void ShowStateInfo() const;
  void TestAllLanguages() const;
  // Starts an ordinary load, so it changes the same ad state as a load during play.
  void TestLoadAd() { LoadRewardedAd(); }
  void SimulateStoreRedirect();
  void ShowDetailedAdInfo() const;

  // The stage the panel names for a progress, by fixed thresholds (not the growth component's).
  static GrowthStage PreviewStageOf(float progress);
  std::string StageName(GrowthStage stage) const;

private:
  // Reads currentLanguage at the moment of the call. A string copied out earlier does not follow a
  // switch of language and has to be fetched again.
  const std::string& Local(const LocalizedText& t) const { return t.GetText(currentLanguage); }
  void HandleDeath();
  void UpdateProgressTexts();
  void UpdateAllTexts();
  void ShowConfirmation();
  void StartExit();
  Routine ExitCountdown();
  void Play(const Asset<AudioClip>& clip);

  // The ad part (death_panel_ads.cpp).
  RewardedAdService* ads();
  void StartAdService();
  void ResetAdStateOnDeath();
  // The load number says which request is being answered. Compared with loadGeneration_ it exposes
  // a late answer: once load 2 has begun, an ad arriving for load 1 is stale.
  void OnAdLoaded(std::uint64_t load, std::shared_ptr<RewardedAd> ad, const std::string& error);
  void AdLoadedStep();
  void AdLoadFailed();
  void AttachAdEvents(RewardedAd& ad);
  void ReleaseAd();
  void StopLoadTimeout();
  void ShowFailure();
  void OnAdOpened();
  void OnAdClosed();
  void OnAdFailedToOpen(const std::string& message);
  // The ad is a plain pointer that does not keep it alive. It can be compared with rewardedAd_ to
  // see which ad earned the reward, but must not be dereferenced once the ad is released.
  void OnReward(const RewardedAd* ad, const std::string& type, double amount);
  void RewardStep();
  void RestoreTimeScale();
  void MeasureAway(const char* awayLine, const char* markLine);
  void UpdateButtonsAfterSave();
  // The number is passed by value, so the coroutine keeps its own copy across the wait: if
  // loadGeneration_ moves from 1 to 2 meanwhile, this one still holds 1 and can be recognised as
  // outdated.
  Routine LoadTimeout(std::uint64_t load);
  Routine RetryLoadLater();
  Routine SaveAfterReward();
  // rewardedAd_ may be reset or replaced during this wait, so on resuming the pointer is good for
  // an identity comparison but is no proof that the ad still exists.
  Routine WaitForLateReward(const RewardedAd* ad);
  float Now() const;

  Ref<AudioSource> audio_;
  RoutineId countdownRoutine_ = 0;
  std::shared_ptr<RewardedAd> rewardedAd_;
  std::uint64_t loadGeneration_ = 0;  // a load's answer counts only while it is the latest load
  RoutineId loadTimeout_ = 0, lateRewardWait_ = 0;
  // Optional because 0 is itself a scale worth remembering: if the game was already paused before
  // the ad, the stored 0 must be told apart from nothing stored. Empty means there is no scale to
  // put back.
  std::optional<float> timeScaleBeforeAd_;
};

}  // namespace vel
