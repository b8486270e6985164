#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backend/balance_sync.h"
#include "backend/database_request.h"
#include "backend/user_data.h"
#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/routine.h"

namespace vel {

class Engine;
class PlayerPrefs;
class SecureStore;

// How one sign-in or registration ended, for the screen that asked for it: `done` once the
// routine has ended (or was stopped), `succeeded` only when this attempt signed the account in.
struct AccountAttempt {
  bool done = false;
  bool succeeded = false;
};

// The backend client: the one long-lived owner of the player's account (a guest kept on the
// device, or a `users` row of the hosted database), its gold ("oro") and silver balances, the
// queue that carries balance changes to the row, and the set of unlocked dinosaurs.
//
// It needs the engine's HttpModule and LocalStores (RegisterBackend adds both). The first
// instance survives scene loads; a later one destroys its own object when it is created.
class DatabaseManager : public Component {
public:
  // --- Settings (scene data).
  std::string supabaseUrl = "https://database.invalid";  // placeholder: scene data gives the real one
  std::string supabaseAnonKey = "public-key-placeholder";
  float batchUpdateInterval = 30;
  int maxPendingUpdates = 5;
  float localCacheTimeout = 600;
  bool enableNetworkChecks = false;
  float networkCheckInterval = 120;
  int maxNetworkCheckFailures = 3;
  bool autoMigrateFromPlayerPrefs = true;
  bool enablePlayerPurchaseSystem = true;
  std::string purchasedPlayersKey = "PurchasedPlayers";
  bool debugPurchaseSystem = true;

  void Visit(FieldVisitor& v) override;

  // The live instance of this engine, or null.
  static DatabaseManager* Find(const Engine& engine);

  // --- Events. Handlers must be removed by their owners when they go.
  Event<bool> OnLoginStateChanged;          // a registered account is signed in
  Event<const UserRef&> OnUserDataUpdated;  // the current account, or null
  Event<const std::string&> OnError;        // a message for the player
  Event<bool> OnConnectionStateChanged;     // online
  Event<int> OnPendingUpdatesChanged;       // queued operations, every frame
  Event<const std::string&, bool> OnPlayerPurchaseChanged;
  Event<const std::vector<std::string>&> OnPurchasedPlayersLoaded;

  // --- Account.
  // Null before start-up ends, while a remembered sign-in is answered, for one frame after a
  // sign-out, and after a failed automatic sign-in until the next sign-in, sign-out or reset.
  const UserRef& currentUser() const { return currentUser_; }
  bool isLoggedIn() const { return isLoggedIn_; }
  // Routines: start them with StartRoutine (on any component) or co_await them.
  // `password` is the plain password, or the remembered hash when `isAutoLogin`.
  // `attempt`, when given, reports this attempt's own outcome.
  Routine LoginUser(std::string email, std::string password, bool isAutoLogin,
                    std::shared_ptr<AccountAttempt> attempt = nullptr);
  Routine RegisterUser(std::string nickname, std::string email, std::string password,
                       std::shared_ptr<AccountAttempt> attempt = nullptr);
  // callback(true) when no row has the nickname; false when one has or the test failed.
  Routine CheckNicknameAvailability(std::string nickname, std::function<void(bool)> callback);
  void Logout();
  void ClearAllData();
  std::string GenerateRandomNickname();
  static std::string GetSimpleHash(std::string_view input);
  static bool IsValidEmail(std::string_view email);

  // --- Balances.
  void AddOro(int amount);
  void AddSilver(int amount);
  // Refused through OnError when the balance is smaller than the amount.
  void SpendOro(int amount);
  void SpendSilver(int amount);
  int GetOroValue() const;
  int GetSilverValue() const;
  void ForceSyncNow();
  void ForceNetworkCheck();
  void SetNetworkChecksEnabled(bool enabled);
  Routine RefreshUserDataFromDatabase();
  std::string GetStatusInfo() const;

  bool isOnline() const { return isOnline_; }
  bool isBatchUpdateRunning() const { return isBatchUpdateRunning_; }
  const std::deque<UpdateOperation>& pendingUpdates() const { return pendingUpdates_; }
  int networkCheckFailures() const { return networkCheckFailures_; }
  bool networkChecksPaused() const { return networkChecksPaused_; }
  // Whether this device holds balance or unlock changes of the account that its row is not
  // known to have (kept on the device across quits until the row confirms them).
  bool HasUnsentChanges(int accountId) const;

  // --- Unlocked dinosaurs, by template name.
  bool IsPlayerPurchased(const std::string& playerPrefabName);
  void SetPlayerPurchased(const std::string& playerPrefabName, bool purchased);
  std::vector<std::string> GetPurchasedPlayers();
  bool HasAnyPurchasedPlayers();
  void SetPurchaseSystemEnabled(bool enabled);
  std::string GetPurchaseSystemInfo() const;
  bool purchaseDataLoaded() const { return purchaseDataLoaded_; }
  // Developer operations (development builds only).
  void DebugAddPurchasedPlayer(const std::string& playerPrefabName);
  void DebugRemovePurchasedPlayer(const std::string& playerPrefabName);
  void DebugLogAllPurchasedPlayers();

  // The connection every request of the client uses (the friends manager and the rewarded-ads
  // configuration read the same settings).
  DatabaseConnection connection() const { return {supabaseUrl, supabaseAnonKey}; }

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;

private:
  struct CacheEntry {
    UserRef user;
    std::string hash;
    double time = 0;
  };
  struct WriteOutcome {
    bool sent = false;  // a request was made
    bool succeeded = false;
    std::string error;
    RowState state;  // what was sent
    UserRef user;
  };
  enum class NicknameCheck { Free, Taken, Failed };

  // Stores and requests.
  PlayerPrefs* prefs();
  SecureStore* secureStore();
  void SavePrefs();
  bool Send(WebRequest& request);
  double now() const;

  // Account.
  void LoadOrCreateGuest();
  UserRef MakeNewGuest();
  void SaveGuest();
  void DeleteGuestKeys();
  Routine RaiseUserDataNextFrame();
  Routine LogoutRoutine();
  Routine TestNickname(std::string nickname, NicknameCheck* result, std::string* error);
  void SetOffline(bool alwaysRaise);
  void NoteDatabaseAnswered(std::string_view during);

  // Balances and the queue.
  void Change(bool gold, int amount, bool spend);
  void Enqueue(const char* type, int amount);
  Routine PeriodicFlushLoop();
  Routine Flush(bool bypassInterval);
  Routine BalanceUpdate(WriteOutcome* outcome);
  Routine UnlockUpdate();
  Routine WriteRow(int timeoutSeconds, WriteOutcome* outcome);
  Routine NetworkCheckLoop();
  Routine NetworkCheck();
  Routine ResumeWait();
  void RenewCacheEntry(const UserRef& user);

  // Unsent changes of registered accounts.
  RowState RowStateOf(const UserData& user) const;
  UnsentChanges* UnsentFor(int accountId);
  void NoteDeviceState();
  void StoreUnsent(const UnsentChanges& changes);
  bool ApplyUnsentAtSignIn(UserData& user);

  // Unlocked dinosaurs.
  void LoadLocalPurchases();
  void InitializePurchases();
  void MigrateLegacyPurchases();
  void SavePurchases();
  void QueueListSync();
  void FillPurchasesFromAnswer(std::string_view answer, int accountId);
  void RaisePurchasesLoaded(bool fromDatabase);
  std::string CollectRegistrationPurchases(bool includeOwnSet);
  void CleanUpRegistrationPurchases();
  void ClearPurchases();
  bool ListKnownFor(const UserData& user) const;

  bool isInstance_ = false;
  bool duplicate_ = false;

  UserRef currentUser_;
  bool isLoggedIn_ = false;
  std::map<std::string, CacheEntry> userCache_;
  bool loggingOut_ = false;

  std::deque<UpdateOperation> pendingUpdates_;
  bool isBatchUpdateRunning_ = false;
  bool isOnline_ = true;
  double lastBatchUpdate_ = 0;
  double lastNetworkCheck_ = 0;
  int networkCheckFailures_ = 0;
  bool networkChecksPaused_ = false;
  RoutineId networkLoop_ = 0;
  bool writeInFlight_ = false;  // row writes go out one at a time
  std::map<int, UnsentChanges> unsent_;

  std::vector<std::string> purchasedPlayersCache_;  // in unlock order
  bool purchaseDataLoaded_ = false;
  int purchaseSetAccount_ = -1;  // whose list the set holds: a row id, or -1 for the device's own
};

}  // namespace vel
