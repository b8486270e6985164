// The account screens' link to the backend client and what they show of it: sign-in state,
// header counters, connection and pending-changes indicators, messages.
#include "backend/ui_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/core/engine.h"
#include "platform/device/application.h"
#include "platform/log/log.h"
#include "platform/math/mathf.h"

namespace vel {

namespace {

constexpr float kCounterSeconds = 0.5f;
constexpr float kPulseSeconds = 0.5f;
constexpr float kPi = 3.14159265358979f;

// An unassigned or destroyed object is skipped, so a screen may leave optional panels out.
void Show(const Ref<GameObject>& g, bool shown) {
  if (GameObject* o = g.get()) o->SetActive(shown);
}

// The sine has a period of half a second and its negative half is clamped to 0. Over the half
// second that the counter and the pulse last, this gives one flash: it peaks at 0.125 s, is back
// to 0 at 0.25 s and stays there.
float Blink(float t) { return std::clamp(std::sin(4 * kPi * t), 0.0f, 1.0f); }

// The label's number; unreadable text counts as 0.
int ReadCount(const std::string& text) {
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  // The whole text must be a number, so "12a" counts as 0 and so does an empty label. The range
  // test matters where long is wider than int.
  if (end == text.c_str() || *end != '\0' || v > INT32_MAX || v < INT32_MIN) return 0;
  return static_cast<int>(v);
}

}  // namespace

void UIManager::Visit(FieldVisitor& v) {
  v("loginButton", loginButton);
  v("registerButton", registerButton);
  v("logoutButton", logoutButton);
  v("nicknameText", nicknameText);
  v("oroText", oroText);
  v("silverText", silverText);
  v("statusText", statusText);
  v("loginPanel", loginPanel);
  v("loginEmailField", loginEmailField);
  v("loginPasswordField", loginPasswordField);
  v("confirmLoginButton", confirmLoginButton);
  v("showRecoveryButton", showRecoveryButton);
  v("registerPanel", registerPanel);
  v("registerNicknameField", registerNicknameField);
  v("registerEmailField", registerEmailField);
  v("registerPasswordField", registerPasswordField);
  v("confirmPasswordField", confirmPasswordField);
  v("confirmRegisterButton", confirmRegisterButton);
  v("cancelRegisterButton", cancelRegisterButton);
  v("recoveryPanel", recoveryPanel);
  v("recoveryEmailField", recoveryEmailField);
  v("sendRecoveryButton", sendRecoveryButton);
  v("cancelRecoveryButton", cancelRecoveryButton);
  v("messagePanel", messagePanel);
  v("messageText", messageText);
  v("closeMessageButton", closeMessageButton);
  v("connectionIndicator", connectionIndicator);
  v("connectionIcon", connectionIcon);
  v("connectionText", connectionText);
  v("syncIndicator", syncIndicator);
  v("pendingUpdatesText", pendingUpdatesText);
  v("forceSyncButton", forceSyncButton);
  v("syncProgressSlider", syncProgressSlider);
  v("statusPanel", statusPanel);
  v("statusInfoText", statusInfoText);
  v("toggleStatusButton", toggleStatusButton);
  v("testingPanel", testingPanel);
  v("showTestingButton", showTestingButton);
  v("clearAllDataButton", clearAllDataButton);
  v("confirmClearPanel", confirmClearPanel);
  v("confirmClearButton", confirmClearButton);
  v("cancelClearButton", cancelClearButton);
  v("clearWarningText", clearWarningText);
  v("messageDisplayTime", messageDisplayTime);
  v("onlineColor", onlineColor);
  v("offlineColor", offlineColor);
  v("syncingColor", syncingColor);
  v("reconnectCheckInterval", reconnectCheckInterval);
  v("forceRefreshInterval", forceRefreshInterval);
  v("enableReconnectLogs", enableReconnectLogs);
}

// Looked up on each call instead of taken from client_, so that PresenceLoop can compare the two
// and notice that the client has gone or been replaced.
DatabaseManager* UIManager::Client() const { return DatabaseManager::Find(engine()); }

bool UIManager::DevelopmentBuild() const { return ApplicationOf(engine()).isDevelopmentBuild; }

// ---------------------------------------------------------------------------- start, link

void UIManager::Start() {
  Debug::Log("UIManager iniciado");
  Connect();
  BindButtons();
  PrepareIndicators();
  // This also sets lastKnownLoginState_ to false. If the client is already signed in,
  // LoginStatePoll sees the difference on its first pass and refreshes the screen.
  UpdateUIState(false);
  presenceLoop_ = StartRoutine(PresenceLoop());
  loginPoll_ = StartRoutine(LoginStatePoll());
}

void UIManager::Connect() {
  DatabaseManager* client = Client();
  if (!client) {
    isConnectedToDatabaseManager_ = false;
    return;
  }
  // Connecting again to the same client does nothing, so repeated calls are cheap. ForceReconnect
  // clears the flag to get past this test.
  if (isConnectedToDatabaseManager_ && client_.get() == client) return;
  if (enableReconnectLogs) Debug::Log("UIManager: conectando con DatabaseManager");
  Subscribe(*client);
  // Remembered for two uses: PresenceLoop compares it with the current client, and OnDestroy
  // unsubscribes from exactly this one.
  client_ = Ref<DatabaseManager>(client);
  RefreshFromClient();
  isConnectedToDatabaseManager_ = true;
  if (enableReconnectLogs) Debug::Log("UIManager: conectado con DatabaseManager");
}

void UIManager::Subscribe(DatabaseManager& client) {
  // Removed first, so that connecting again never binds a handler twice.
  Unsubscribe(client);
  // Each handler added here needs its matching removal in Unsubscribe; one left out would be bound
  // twice after a reconnect and would outlive this component.
  client.OnLoginStateChanged.Add(this, &UIManager::UpdateUIState);
  client.OnUserDataUpdated.Add(this, &UIManager::UpdateUserDisplay);
  client.OnError.Add(this, &UIManager::ShowErrorMessage);
  client.OnConnectionStateChanged.Add(this, &UIManager::UpdateConnectionStatus);
  client.OnPendingUpdatesChanged.Add(this, &UIManager::UpdatePendingUpdatesDisplay);
}

void UIManager::Unsubscribe(DatabaseManager& client) {
  client.OnLoginStateChanged.Remove(this, &UIManager::UpdateUIState);
  client.OnUserDataUpdated.Remove(this, &UIManager::UpdateUserDisplay);
  client.OnError.Remove(this, &UIManager::ShowErrorMessage);
  client.OnConnectionStateChanged.Remove(this, &UIManager::UpdateConnectionStatus);
  client.OnPendingUpdatesChanged.Remove(this, &UIManager::UpdatePendingUpdatesDisplay);
}

// Brings the screen into line with the client without waiting for an event. It goes through
// ApplyConnectionState and not UpdateConnectionStatus, so a refresh does not pop up a message
// about a restored or lost connection.
void UIManager::RefreshFromClient() {
  DatabaseManager* client = Client();
  if (!client) {
    Debug::LogWarning("RefreshUIFromDatabaseManager: DatabaseManager.Instance es null");
    return;
  }
  if (enableReconnectLogs) Debug::Log("UIManager: refrescando desde DatabaseManager");
  UpdateUIState(client->isLoggedIn());
  lastKnownLoginState_ = client->isLoggedIn();
  UpdateUserDisplay(client->currentUser());
  // The indicator shows the client's own state, not an assumed "online".
  if (client->isOnline() != isOnline_) ApplyConnectionState(client->isOnline());
  hasInitializedUI_ = true;
}

Routine UIManager::PresenceLoop() {
  while (true) {
    // The lower bound keeps a zero or negative interval from making the loop run without a real
    // pause.
    co_await WaitForSeconds(std::max(0.05f, reconnectCheckInterval));
    DatabaseManager* client = Client();
    // A different client counts as a loss too. Clearing the flag lets the second half of the same
    // pass connect to the new one, with no extra interval in between.
    if (isConnectedToDatabaseManager_ && (!client || client != client_.get())) {
      isConnectedToDatabaseManager_ = false;
      hasInitializedUI_ = false;
      lastKnownLoginState_ = false;
      client_ = nullptr;
      Debug::Log("❌ Conexión perdida con DatabaseManager");
    }
    if (isConnectedToDatabaseManager_) {
      if (!hasInitializedUI_) RefreshFromClient();
    } else if (client) {
      Connect();
      if (isConnectedToDatabaseManager_ && !hasInitializedUI_) RefreshFromClient();
    }
  }
}

Routine UIManager::LoginStatePoll() {
  while (true) {
    co_await WaitForSeconds(std::max(0.05f, forceRefreshInterval));
    DatabaseManager* client = Client();
    // A fallback for a sign-in change that reached the client but not this screen through its
    // event. UpdateUIState records each state it shows, so after a normal event the two values
    // agree and nothing is refreshed.
    if (isConnectedToDatabaseManager_ && client && client->isLoggedIn() != lastKnownLoginState_) RefreshFromClient();
  }
}

void UIManager::ForceReconnect() {
  // With the flag down, Connect does its full work even for the client already bound; Subscribe
  // removes the old handlers first, so they are not doubled.
  isConnectedToDatabaseManager_ = false;
  hasInitializedUI_ = false;
  lastKnownLoginState_ = false;
  Connect();
}

void UIManager::ForceCompleteRefresh() {
  if (Client())
    RefreshFromClient();
  else
    Debug::LogWarning("No se puede forzar refresh - DatabaseManager no disponible");
}

// The flag can be out of date until the next pass of PresenceLoop, so the client must also be
// found now.
bool UIManager::IsConnectedToDatabaseManager() const { return isConnectedToDatabaseManager_ && Client(); }

std::string UIManager::GetConnectionStatusInfo() const {
  DatabaseManager* client = Client();
  const bool hasUser = client && client->currentUser();
  // The arguments follow the placeholders {0} to {8} by position; a new line needs both in the
  // same place.
  return Format(
      "=== UI MANAGER CONNECTION STATUS ===\nConnected to DatabaseManager: {0}\nDatabaseManager.Instance exists: "
      "{1}\nUI Initialized: {2}\nCurrent User exists: {3}\nIs Logged In (DB): {4}\nLast Known Login State: "
      "{5}\nReconnect interval: {6}s\nForce refresh interval: {7}s\nReconnect logs enabled: {8}",
      isConnectedToDatabaseManager_, client != nullptr, hasInitializedUI_, hasUser, client && client->isLoggedIn(),
      lastKnownLoginState_, reconnectCheckInterval, forceRefreshInterval, enableReconnectLogs);
}

void UIManager::OnDestroy() {
  // Only the client it bound: at the end of the game the others may already be gone.
  if (DatabaseManager* client = client_.get()) Unsubscribe(*client);
  StopAllRoutines();
}

// ---------------------------------------------------------------------------- what is shown

std::string UIManager::StatusLine(bool loggedIn) const {
  // The two states are independent: signed out with no connection gives "Modo offline (Sin
  // internet)", and signed in without one gives "Conectado (Sin internet)".
  std::string line = loggedIn ? "Conectado" : "Modo offline";
  if (!isOnline_) line += " (Sin internet)";
  return line;
}

void UIManager::UpdateUIState(bool isLoggedIn) {
  if (Button* b = loginButton.get()) b->gameObject().SetActive(!isLoggedIn);
  if (Button* b = registerButton.get()) b->gameObject().SetActive(!isLoggedIn);
  if (Button* b = logoutButton.get()) b->gameObject().SetActive(isLoggedIn);
  HidePanels();
  if (Text* t = statusText.get()) t->text = StatusLine(isLoggedIn);
  // Recorded for every caller, so that LoginStatePoll does not refresh again for a state already
  // on screen.
  lastKnownLoginState_ = isLoggedIn;
  Debug::Log("UIManager: estado de sesión {0}", isLoggedIn ? "iniciada" : "sin sesión");
}

// The nickname comes from the user record, but the two amounts come from the client's getters, so
// a user without a client still shows a name with both amounts at 0.
void UIManager::UpdateUserDisplay(const UserRef& userData) {
  if (!userData) {
    if (Text* t = nicknameText.get()) t->text = "Sin usuario";
    if (Text* t = oroText.get()) t->text = "0";
    if (Text* t = silverText.get()) t->text = "0";
    return;
  }
  if (Text* t = nicknameText.get()) t->text = userData->nickname;
  DatabaseManager* client = Client();
  if (!client) {
    Debug::LogError("UpdateUserDisplay: DatabaseManager.Instance es null");
    if (Text* t = oroText.get()) t->text = "0";
    if (Text* t = silverText.get()) t->text = "0";
    return;
  }
  Debug::Log("UIManager: {0} - Oro: {1}, Silver: {2}", userData->nickname, client->GetOroValue(),
             client->GetSilverValue());
  // Two routines on one label would overwrite each other's text. The new one starts from the
  // number shown at that moment, so an interrupted count goes on from where it was. An id of 0
  // means that no animation has been started.
  if (oroAnimation_ != 0) StopRoutine(oroAnimation_);
  oroAnimation_ = StartRoutine(AnimateCounter(oroText, client->GetOroValue()));
  if (silverAnimation_ != 0) StopRoutine(silverAnimation_);
  silverAnimation_ = StartRoutine(AnimateCounter(silverText, client->GetSilverValue()));
}

// The label reference is taken by value because the routine outlives the call that starts it; a
// reference parameter could dangle after the first wait.
Routine UIManager::AnimateCounter(Ref<Text> label, int value) {
  if (!label.get()) co_return;
  const int old = ReadCount(label->text);
  if (old == value) {
    // Written even when the numbers agree: unreadable text was read as 0 and is replaced by a
    // proper "0" here.
    label->text = std::to_string(value);
    co_return;
  }
  const bool rise = value > old;
  float t = 0;
  while (t < kCounterSeconds) {
    // Tested again on each pass, because the label can be destroyed while the routine waits for
    // the next frame.
    if (!label.get()) co_return;
    // Linear in time: going from 100 to 200, the label shows 150 at 0.25 s. The fraction is cut
    // off toward zero, so going from 0 to 5 it shows 2 at that time.
    const double shown = old + static_cast<double>(value - old) * std::clamp(t / kCounterSeconds, 0.0f, 1.0f);
    label->text = std::to_string(static_cast<long long>(std::trunc(shown)));
    const float b = Blink(t);
    // At the peak of the flash a rise is pure green and a fall pure red; with a blink of 0 both
    // are white.
    label->color = rise ? Color{1 - b, 1, 1 - b, 1} : Color{1, 1 - b, 1 - b, 1};
    co_await NextFrame();
    t += engine().time().deltaTime;
  }
  if (!label.get()) co_return;
  // The loop ends before a step at the full time is drawn, so the exact value and the plain colour
  // are set here.
  label->text = std::to_string(value);
  label->color = Color::white;
}

// Updates the indicators without a message, which is why both the event handler and the refresh
// can use it. The sync button depends on the connection and the pending count together, so it is
// set here from the last known count and in UpdatePendingUpdatesDisplay from the new one.
void UIManager::ApplyConnectionState(bool online) {
  isOnline_ = online;
  const Color c = online ? onlineColor : offlineColor;
  if (Image* icon = connectionIcon.get()) icon->color = c;
  if (Text* t = connectionText.get()) {
    t->text = online ? "ONLINE" : "OFFLINE";
    t->color = c;
  }
  DatabaseManager* client = Client();
  if (Text* t = statusText.get()) t->text = StatusLine(client && client->isLoggedIn());
  if (Button* b = forceSyncButton.get()) b->SetInteractable(lastPendingCount_ > 0 && isOnline_);
}

void UIManager::UpdateConnectionStatus(bool online) {
  ApplyConnectionState(online);
  ShowMessage(online ? "Conexión restaurada" : "Conexión perdida - Los datos se sincronizarán cuando vuelvas online",
              false);
}

void UIManager::UpdatePendingUpdatesDisplay(int pendingCount) {
  if (Text* t = pendingUpdatesText.get()) {
    if (pendingCount <= 0) {
      t->text = "Todo sincronizado";
      t->color = onlineColor;
    } else {
      t->text = Format("{0} cambios pendientes", pendingCount);
      t->color = syncingColor;
      // The label pulses when the number grows: 2 to 3 pulses, 3 to 1 just changes the text.
      if (pendingCount > lastPendingCount_) {
        if (pulse_ != 0) StopRoutine(pulse_);
        pulse_ = StartRoutine(Pulse(pendingUpdatesText));
      }
    }
  }
  if (Button* b = forceSyncButton.get()) b->SetInteractable(pendingCount > 0 && isOnline_);
  // Stored last, because the comparison above needs the previous count.
  lastPendingCount_ = pendingCount;
}

Routine UIManager::Pulse(Ref<Text> label) {
  if (!label.get()) co_return;
  // The scale at the start is the base for each step and is put back at the end, so the steps do
  // not build up. The label reaches 1.2 times this size at 0.125 s.
  const Vector3 start = label->transform().localScale();
  float t = 0;
  while (t < kPulseSeconds) {
    if (!label.get()) co_return;
    label->transform().SetLocalScale(start * (1 + 0.2f * Blink(t)));
    co_await NextFrame();
    t += engine().time().deltaTime;
  }
  if (label.get()) label->transform().SetLocalScale(start);
}

// ---------------------------------------------------------------------------- messages

void UIManager::ShowMessage(const std::string& message, bool isError) {
  Debug::Log("UIManager: {0}: {1}", isError ? "error" : "mensaje", message);
  if (Text* t = messageText.get()) {
    t->text = message;
    t->color = isError ? Color{1, 0, 0, 1} : Color::white;
  }
  Show(messagePanel, true);
  // Only the latest message's timer may hide the panel: an earlier one would cut a later
  // message (an error above all) short.
  if (messageTimer_ != 0) StopRoutine(messageTimer_);
  messageTimer_ = 0;
  // An error gets no timer and stays until HideMessage is called or another message takes its
  // place.
  if (!isError) messageTimer_ = StartRoutine(HideMessageLater(messageDisplayTime));
}

Routine UIManager::HideMessageLater(float seconds) {
  co_await WaitForSeconds(seconds);
  // Set to 0 because this routine is about to end; a later ShowMessage or HideMessage then has no
  // old timer to stop.
  messageTimer_ = 0;
  Show(messagePanel, false);
  Debug::Log("UIManager: mensaje ocultado");
}

void UIManager::HideMessage() {
  // The timer is stopped along with the panel, so it does not run on and log a hiding that has
  // already happened.
  if (messageTimer_ != 0) StopRoutine(messageTimer_);
  messageTimer_ = 0;
  Show(messagePanel, false);
}

}  // namespace vel
