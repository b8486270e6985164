#pragma once
// The account screens: the header with the account's nickname, gold and silver counters and
// the sign-in, registration and sign-out buttons; the sign-in, registration and recovery
// panels; a message panel; the connection and pending-changes indicators with a force-sync
// button and a cosmetic sync bar; a status panel; and a testing panel (development builds
// only). It keeps no account state: it shows the backend client's, which it finds through the
// process-wide instance, follows through five of its events and polls.
#include <string>

#include "backend/database_manager.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/routine.h"
#include "platform/math/color.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

namespace vel {

class UIManager : public Component {
public:
  // --- Header.
  Ref<Button> loginButton, registerButton, logoutButton;
  Ref<Text> nicknameText, oroText, silverText, statusText;
  // --- Sign-in.
  Ref<GameObject> loginPanel;
  Ref<InputField> loginEmailField, loginPasswordField;
  Ref<Button> confirmLoginButton, showRecoveryButton;
  // --- Registration.
  Ref<GameObject> registerPanel;
  Ref<InputField> registerNicknameField, registerEmailField, registerPasswordField, confirmPasswordField;
  Ref<Button> confirmRegisterButton, cancelRegisterButton;
  // --- Recovery.
  Ref<GameObject> recoveryPanel;
  Ref<InputField> recoveryEmailField;
  Ref<Button> sendRecoveryButton, cancelRecoveryButton;
  // --- Messages.
  Ref<GameObject> messagePanel;
  Ref<Text> messageText;
  Ref<Button> closeMessageButton;
  // --- Connection and sync.
  Ref<GameObject> connectionIndicator;
  Ref<Image> connectionIcon;
  Ref<Text> connectionText;
  Ref<GameObject> syncIndicator;
  Ref<Text> pendingUpdatesText;
  Ref<Button> forceSyncButton;
  Ref<Slider> syncProgressSlider;
  // --- Status and testing.
  Ref<GameObject> statusPanel;
  Ref<Text> statusInfoText;
  Ref<Button> toggleStatusButton;
  Ref<GameObject> testingPanel;
  Ref<Button> showTestingButton, clearAllDataButton;
  Ref<GameObject> confirmClearPanel;
  Ref<Button> confirmClearButton, cancelClearButton;
  Ref<Text> clearWarningText;

  // --- Settings.
  float messageDisplayTime = 3;
  Color onlineColor{0, 1, 0, 1};
  Color offlineColor{1, 0, 0, 1};
  Color syncingColor{1, 235.0f / 255.0f, 4.0f / 255.0f, 1};
  float reconnectCheckInterval = 0.2f;
  float forceRefreshInterval = 1;
  bool enableReconnectLogs = true;

  void Visit(FieldVisitor& v) override;

  // --- Event handlers.
  void UpdateUIState(bool isLoggedIn);
  void UpdateUserDisplay(const UserRef& userData);
  void ShowErrorMessage(const std::string& message) { ShowMessage(message, true); }
  void UpdateConnectionStatus(bool online);
  void UpdatePendingUpdatesDisplay(int pendingCount);

  // --- Button operations.
  void ShowLoginPanel();
  void ShowRegisterPanel();
  void HideRegisterPanel();
  void ShowRecoveryPanel();
  void HideRecoveryPanel();
  void AttemptLogin();
  void AttemptRegister();
  void SendRecoveryEmail();
  void LogoutUser();
  void ForceSync();
  void ToggleStatusPanel();
  void ToggleTestingPanel();
  void ShowClearDataConfirmation();
  void ConfirmClearAllData();
  void HideClearDataConfirmation();
  void HideMessage();

  void ShowMessage(const std::string& message, bool isError);
  void ForceReconnect();
  void ForceCompleteRefresh();
  bool IsConnectedToDatabaseManager() const;
  std::string GetConnectionStatusInfo() const;

  // --- Test operations (development builds only; the scene binds them).
  void TestAddOro();
  void TestSpendOro();
  void TestAddSilver();
  void TestSpendSilver();
  void TestBulkOperations();
  void TestTemporaryUserLoad();
  void ForceReloadTemporaryUser();

  bool isOnline() const { return isOnline_; }
  bool isConnected() const { return isConnectedToDatabaseManager_; }

  void Start() override;
  void OnDestroy() override;

private:
  DatabaseManager* Client() const;
  bool DevelopmentBuild() const;
  // The backend client for a test operation; null (logged) in a release build.
  DatabaseManager* TestClient();
  void Connect();
  void Subscribe(DatabaseManager& client);
  void Unsubscribe(DatabaseManager& client);
  void RefreshFromClient();
  void BindButtons();
  void PrepareIndicators();
  void HidePanels();
  void OnNicknameSelected(std::string text);
  std::string StatusLine(bool loggedIn) const;
  std::string ClearWarning(bool withAccount) const;
  void ApplyConnectionState(bool online);
  Routine PresenceLoop();
  Routine LoginStatePoll();
  Routine AnimateCounter(Ref<Text> label, int value);
  Routine Pulse(Ref<Text> label);
  Routine HideMessageLater(float seconds);
  Routine LoginSequence(std::string email, std::string password);
  Routine RegisterSequence(std::string nickname, std::string email, std::string password);
  Routine RecoveryReturn();
  Routine SyncBar();
  Routine StatusRefresh();

  bool isOnline_ = true;
  bool isConnectedToDatabaseManager_ = false;
  bool hasInitializedUI_ = false;
  bool lastKnownLoginState_ = false;
  int lastPendingCount_ = 0;
  bool isShowingStatus_ = false;
  Ref<DatabaseManager> client_;
  RoutineId presenceLoop_ = 0;
  RoutineId loginPoll_ = 0;
  RoutineId oroAnimation_ = 0;
  RoutineId silverAnimation_ = 0;
  RoutineId pulse_ = 0;
  RoutineId messageTimer_ = 0;
  RoutineId syncBar_ = 0;
  RoutineId statusRefresh_ = 0;
};

}  // namespace vel
