#pragma once
// The dinosaur selection screen of the menu: the roster with stats, prices, ownership and
// growth bars; purchases with gold or silver through the backend client; the hand-off of the
// chosen dinosaur to the game scene; the link to the backend client; the screen's language.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backend/database_manager.h"
#include "backend/purchase_roster.h"
#include "common/localized_text.h"
#include "common/supported_language.h"
#include "frontend/player_info.h"
#include "platform/ads/rewarded_ad_service.h"
#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/routine.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace vel {

class PlayerPrefs;
struct AsyncOperation;

// Local preference keys this screen writes (the player spawner reads the first two).
inline constexpr const char* kSelectedPlayerPrefabKey = "SelectedPlayerPrefab";
inline constexpr const char* kSelectedPlayerIsAquaticKey = "SelectedPlayerIsAquatic";
inline constexpr const char* kPlayerNameKey = "PlayerName";
// A growth save's field: "CreatureGrowth_" + growth id + "_" + field.
std::string GrowthSaveKey(std::string_view growthId, std::string_view field);

// One instance per visit of the selection scene; nothing of it survives a scene load but the
// preferences it writes. Every screen reference may be missing: what is missing is skipped.
//
// Log lines: "[PURCHASE MESSAGE] ..." lines, warnings and errors are always written; the
// screen's own debug lines are written with `enableDebugLogs`, the purchase-state and
// connect-button lines with `debugPurchaseVerifications`, both prefixed "[PlayerSelection] ";
// link lines with `enableReconnectionLogs`, language and growth-bar information lines with
// `showLanguageDebugInfo`.
//
// The backend client registration carries this screen's "LocalPurchase_" flags into a new
// account: it finds the screen as a PurchaseRoster.
class PlayerSelectionManager : public Component, public PurchaseRoster {
public:
  // --- Settings (scene data).
  std::vector<PlayerInfo> availablePlayers;
  std::string gameSceneName = "GameScene";
  float maxHealthRange = 100;
  float maxAttackRange = 100;
  float growthUpdateInterval = 2;  // seconds between growth-bar refreshes
  bool enableDebugLogs = true;
  bool debugPurchaseVerifications = true;
  // Backend link.
  float databaseCheckInterval = 1;
  int maxReconnectionAttempts = 30;
  bool enableReconnectionLogs = true;
  // Language.
  SupportedLanguage currentLanguage = SupportedLanguage::English;
  bool autoDetectLanguage = true;
  bool showLanguageDebugInfo = true;
  // Rewarded-ad unlock.
  std::string rewardedAdUnitId = kTestRewardedAdUnitId;
  int requiredAdsCount = 3;

  // --- Screen references (scene data).
  Ref<Text> playerNameText, healthText, attackText, typeText, costText, adCounterText, growthProgressText;
  Ref<Image> healthBar, attackBar, growthProgressBar;
  Ref<Button> connectButton, buyButton, tryButton;
  // Found on the button, else among its children, when the scene leaves them empty.
  Ref<Text> connectButtonTextComponent, buyButtonTextComponent, tryButtonTextComponent;
  Ref<GameObject> selectionPanel, connectionPanel;
  // Shown on the selection panel when the game scene could not be opened.
  Ref<Text> loadErrorText;

  // --- Texts.
  LocalizedText healthLabelText{"Health:", "Vida:", "Здоровье:", "Vida:"};
  LocalizedText attackLabelText{"Attack:", "Ataque:", "Атака:", "Ataque:"};
  LocalizedText nameLabelText{"Name:", "Nombre:", "Имя:", "Nome:"};
  LocalizedText typeLabelText{"Type:", "Tipo:", "Тип:", "Tipo:"};
  LocalizedText aquaticText{"Aquatic", "Acuático", "Водный", "Aquático"};
  LocalizedText terrestrialText{"Terrestrial", "Terrestre", "Наземный", "Terrestre"};
  LocalizedText connectButtonText{"Connect", "Conectar", "Подключить", "Conectar"};
  LocalizedText noSelectionText{"---", "---", "---", "---"};
  LocalizedText buyButtonText{"BUY", "COMPRAR", "КУПИТЬ", "COMPRAR"};
  LocalizedText ownedText{"OWNED", "OBTENIDO", "ПОЛУЧЕН", "ADQUIRIDO"};
  LocalizedText freeText{"FREE", "GRATIS", "БЕСПЛАТНО", "GRÁTIS"};
  LocalizedText insufficientFundsText{"Insufficient funds!", "¡Fondos insuficientes!", "Недостаточно средств!",
                                      "Fundos insuficientes!"};
  LocalizedText purchaseSuccessText{"Purchase successful!", "¡Compra exitosa!", "Покупка успешна!",
                                    "Compra bem-sucedida!"};
  LocalizedText goldText{"Gold", "Oro", "Золото", "Ouro"};
  LocalizedText silverText{"Silver", "Plata", "Серебро", "Prata"};
  LocalizedText tryButtonText{"TRY", "PROBAR", "ПОПРОБОВАТЬ", "TESTAR"};
  LocalizedText watchAdText{"WATCH AD", "VER ANUNCIO", "СМОТРЕТЬ РЕКЛАМУ", "ASSISTIR ANÚNCIO"};
  LocalizedText adCounterFormatText{"ads", "ads", "реклам", "ads"};
  LocalizedText temporarilyUnlockedText{"TEMPORARILY UNLOCKED", "DESBLOQUEADO TEMPORALMENTE", "ВРЕМЕННО РАЗБЛОКИРОВАН",
                                        "DESBLOQUEADO TEMPORARIAMENTE"};
  LocalizedText growthProgressLabelText{"Growth:", "Crecimiento:", "Рост:", "Crescimento:"};
  LocalizedText gameLoadErrorText{
      "The game could not be loaded. Try again.", "No se pudo cargar el juego. Inténtalo de nuevo.",
      "Не удалось загрузить игру. Попробуйте ещё раз.", "Não foi possível carregar o jogo. Tente novamente."};

  // --- Backend client: found at run time when the scene leaves it empty.
  Ref<DatabaseManager> databaseManager;

  // --- Events (multicast; the program itself does not subscribe).
  Event<const PlayerInfo&> OnPlayerSelected;
  Event<const std::string&, bool> OnPlayerPurchased;  // player name, success
  Event<SupportedLanguage> OnLanguageChanged;
  Event<const std::string&, int, int> OnAdWatched;  // player name, ads watched, ads still needed
  Event<const std::string&> OnPlayerTemporarilyUnlocked;

  // --- Rewarded-ad unlock: `requiredAdsCount` ads unlock every locked dinosaur for this visit.
  // Shows the screen's ad (the try button's click).
  void WatchAdForPlayer();
  int GetAdsWatched() const { return globalAdsWatched; }
  int GetRequiredAdsCount() const { return requiredAdsCount; }
  bool IsAdReady() const;
  // The count back to 0 and every ad unlock undone.
  void ResetTrialState();
  bool isAdLoaded = false;
  int globalAdsWatched = 0;
  bool isShowingAd = false;
  bool rewardGranted = false;
  bool adOpenedSuccessfully = false;
  bool userEarnedRewardCallbackReceived = false;

  // --- Roster, purchases and hand-off.
  // Selects roster entry `index`; an invalid index logs a warning and changes nothing.
  void SelectPlayer(int index);
  // Buys the selected locked entry with its currency (the buy button's click).
  void PurchaseSelectedPlayer();
  // Hands the selected entry to the game scene when it is playable (the connect button's click).
  void ConnectToServer();
  bool IsSelectedPlayerAquatic() const;
  bool IsSelectedPlayerAvailable() const;
  // Sets an entry's growth id and flag; redraws its bar when it is the selected one.
  void SetupPlayerGrowthSystem(int playerIndex, std::string creatureUniqueID, bool hasGrowthSystem);
  // Redraws the selected entry's growth bar even when its value did not change.
  void ForceUpdateGrowthDisplay();
  // Developer reports to the log.
  void ShowSelectedPlayerGrowthData();
  void ShowAllPurchaseStates();
  // Developer tool (development builds only): deletes the roster's "LocalPurchase_" flags.
  void ClearAllLocalPurchases();
  // Ownership from its source: the account's unlocked set when signed in, this device's flags
  // for a guest, only the free entries without a backend link.
  void LoadPlayerPurchaseStates();

  // --- Language.
  void SetLanguage(SupportedLanguage language);
  void SetLanguageToEnglish() { SetLanguage(SupportedLanguage::English); }
  void SetLanguageToSpanish() { SetLanguage(SupportedLanguage::Spanish); }
  void SetLanguageToRussian() { SetLanguage(SupportedLanguage::Russian); }
  void SetLanguageToPortuguese() { SetLanguage(SupportedLanguage::Portuguese); }
  SupportedLanguage GetCurrentLanguage() const { return currentLanguage; }

  // --- State.
  int selectedPlayerIndex() const { return selectedPlayerIndex_; }
  const PlayerInfo* selectedPlayer() const;
  // The growth progress drawn last, -1 when the bar shows nothing.
  float lastGrowthProgress() const { return lastGrowthProgress_; }
  bool growthRefreshRunning() const { return growthRefresh_ != 0; }
  // Subscribed to the backend client's events.
  bool isConnectedToDatabase() const { return isConnectedToDatabase_; }
  // The purchase states have been loaded since the last link.
  bool hasInitializedAfterConnection() const { return hasInitializedAfterConnection_; }

  // PurchaseRoster: the roster's template names.
  std::optional<std::vector<std::string>> RosterPrefabNames() const override;

  void Visit(FieldVisitor& v) override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

private:
  // Preferences and log lines.
  PlayerPrefs* prefs();
  bool HasLocalPurchase(const std::string& prefabName);
  void WriteLocalPurchase(const std::string& prefabName);
  void WriteSelection(const PlayerInfo& entry);
  void ValidateStoredChoice();
  void DebugLine(const std::string& text) const;
  void VerificationLine(const std::string& text) const;
  const std::string& Local(const LocalizedText& text) const { return text.GetText(currentLanguage); }

  // Drawing.
  void ReportMissingReferences() const;
  PlayerInfo* Selected();
  bool ValidIndex(int index) const { return index >= 0 && index < static_cast<int>(availablePlayers.size()); }
  void ResetScreen();
  void SetUpRosterButtons();
  void SetUpActionButtons();
  void SetUpGrowthBar();
  void RedrawAllTexts();
  void RedrawInfoPanel();
  void RedrawPurchaseControls();
  void RedrawConnectButton();
  void ShowCost(const std::string& text, const Color& color);
  Text* ButtonLabel(Ref<Text>& label, const Ref<Button>& button);
  bool CanAfford(const PlayerInfo& entry);
  void NicknameStep();
  Routine WatchGameSceneLoad(std::shared_ptr<AsyncOperation> load);

  // Growth bar.
  std::optional<float> ReadGrowthProgress(const std::string& growthId);
  void DrawGrowthBar(bool force);
  void HideGrowthBar();
  void ApplyGrowthBarToSelection();
  void StopGrowthRefresh();
  Routine GrowthRefresh();

  // Backend link.
  DatabaseManager* LinkedClient() const;
  DatabaseManager* FindClient() const;
  bool TryLink();
  void Subscribe(DatabaseManager& client);
  void Unsubscribe(DatabaseManager& client);
  void StartLinkCheck();
  void StartLoadAfterLinking();
  Routine LinkCheck();
  Routine InitialLink();
  Routine LoadAfterLinking();
  void HandlePurchasedPlayersLoaded(const std::vector<std::string>& names);
  void HandlePlayerPurchaseChanged(const std::string& prefabName, bool isPurchased);
  void HandleLoginStateChanged(bool isLoggedIn);
  void HandleUserDataUpdated(const UserRef& user);

  void DetectLanguage();

  // Rewarded-ad unlock (player_selection_ads.cpp).
  RewardedAdService* adService();
  void StartAds();
  void LoadAd();
  void OnAdLoaded(std::uint64_t load, std::shared_ptr<RewardedAd> ad, const std::string& error);
  void OnAdReward(std::uint64_t show, const Reward& reward);
  void OnAdClosed();
  void OnAdFailedToShow(const std::string& message);
  Routine WaitForLateReport(std::uint64_t show);
  Routine LoadAfter(float seconds);
  void CountAd();
  Routine AfterCount();
  void UnlockAll();
  bool LockedOnesLeft() const;
  void RedrawTryButton();
  void RedrawAdCounter();
  void ReleaseAds();

  std::shared_ptr<RewardedAd> rewardedAd_;
  std::shared_ptr<RewardedAd> closedAd_;  // kept until its late reward report is in or overdue
  std::uint64_t adLoad_ = 0, adShow_ = 0;
  int adLoadFailures_ = 0;
  int selectedPlayerIndex_ = -1;
  float lastGrowthProgress_ = -1;
  RoutineId growthRefresh_ = 0;
  RoutineId linkCheck_ = 0;
  bool loadPending_ = false;
  bool isConnectedToDatabase_ = false;
  bool hasInitializedAfterConnection_ = false;
};

}  // namespace vel
