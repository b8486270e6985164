// The account screens' operations: panels, sign-in, registration, recovery request, sign-out,
// force sync, the status and testing panels and the developer test operations.
#include <memory>

#include "backend/ui_manager.h"
#include "platform/core/engine.h"
#include "platform/log/log.h"

namespace vel {

namespace {

// Used twice: BindButtons gives it to the input field and AttemptRegister checks it again. The
// message there spells out 12, so change both together.
constexpr int kNicknameLimit = 12;
// Counted in characters, not bytes. The rejection message in AttemptRegister spells out 6 and must
// follow any change here.
constexpr size_t kMinPasswordLength = 6;
constexpr float kRecoveryReturnSeconds = 2;
// Together with the hold time, this keeps the bar on screen for about 2.5 seconds per run.
constexpr float kSyncFillSeconds = 2;
constexpr float kSyncHoldSeconds = 0.5f;

// An unassigned or vanished object is skipped, so callers can name any panel without checking that
// the scene has it.
void Show(const Ref<GameObject>& g, bool shown) {
  if (GameObject* o = g.get()) o->SetActive(shown);
}

// Strips spaces, tabs and line ends from both ends. For "  ana " first is 2 and the last kept
// index is 4, so 4 - 2 + 1 = 3 characters remain.
std::string Trim(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  // Text made only of whitespace must leave here: substr with npos as its start would throw.
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// A missing field reads as empty text, so the form checks treat it like one the player left blank.
std::string FieldText(const Ref<InputField>& field) { return field.get() ? field->text() : std::string(); }

void Clear(const Ref<InputField>& field) {
  if (InputField* f = field.get()) f->SetText("");
}

void Bind(const Ref<Button>& button, UIManager* screen, void (UIManager::*method)()) {
  if (Button* b = button.get()) b->onClick.AddListener(screen, method);
}

// Length in characters (UTF-8 code points), as the player counts them.
size_t Characters(const std::string& s) {
  size_t n = 0;
  // UTF-8 continuation bytes have the top bits 10 and are not counted. "Peña" takes 5 bytes, but
  // the second byte of "ñ" is skipped, giving 4.
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

}  // namespace

void UIManager::BindButtons() {
  Bind(loginButton, this, &UIManager::ShowLoginPanel);
  Bind(registerButton, this, &UIManager::ShowRegisterPanel);
  Bind(logoutButton, this, &UIManager::LogoutUser);
  Bind(confirmLoginButton, this, &UIManager::AttemptLogin);
  Bind(showRecoveryButton, this, &UIManager::ShowRecoveryPanel);
  Bind(confirmRegisterButton, this, &UIManager::AttemptRegister);
  Bind(cancelRegisterButton, this, &UIManager::HideRegisterPanel);
  Bind(sendRecoveryButton, this, &UIManager::SendRecoveryEmail);
  Bind(cancelRecoveryButton, this, &UIManager::HideRecoveryPanel);
  Bind(closeMessageButton, this, &UIManager::HideMessage);
  Bind(forceSyncButton, this, &UIManager::ForceSync);
  Bind(toggleStatusButton, this, &UIManager::ToggleStatusPanel);
  // In a release build these four buttons get no listener. ToggleTestingPanel,
  // ShowClearDataConfirmation and ConfirmClearAllData also test the build themselves, since they
  // are public and can be reached without these bindings.
  if (DevelopmentBuild()) {
    Bind(clearAllDataButton, this, &UIManager::ShowClearDataConfirmation);
    Bind(showTestingButton, this, &UIManager::ToggleTestingPanel);
    Bind(confirmClearButton, this, &UIManager::ConfirmClearAllData);
    Bind(cancelClearButton, this, &UIManager::HideClearDataConfirmation);
  }
  if (InputField* f = registerNicknameField.get()) {
    f->SetCharacterLimit(kNicknameLimit);
    f->onSelect.AddListener(this, &UIManager::OnNicknameSelected);
  }
}

void UIManager::PrepareIndicators() {
  Show(connectionIndicator, true);
  // One of the three connection elements is enough to make the update worthwhile. A missing client
  // is shown as offline.
  if (connectionIndicator.get() || connectionIcon.get() || connectionText.get()) {
    DatabaseManager* client = Client();
    UpdateConnectionStatus(client && client->isOnline());
  }
  Show(syncIndicator, true);
  Show(statusPanel, false);
  Show(testingPanel, false);
  Show(confirmClearPanel, false);
  // Starts with the general warning; ShowClearDataConfirmation rewrites it with the nickname and
  // balances current at the moment the panel opens.
  if (Text* t = clearWarningText.get()) t->text = ClearWarning(false);
  if (Button* b = forceSyncButton.get()) b->SetInteractable(true);
  // The bar stays hidden until SyncBar shows it for a run.
  if (Slider* s = syncProgressSlider.get()) s->gameObject().SetActive(false);
  // The testing tools exist only in development builds: in a release build the scene's buttons
  // that open them are hidden.
  if (!DevelopmentBuild()) {
    if (Button* b = showTestingButton.get()) b->gameObject().SetActive(false);
    if (Button* b = clearAllDataButton.get()) b->gameObject().SetActive(false);
  }
}

// Offers a random nickname when the player enters the field. Both the event's text and the field's
// own text must be empty, so a typed or prefilled name is not replaced.
void UIManager::OnNicknameSelected(std::string text) {
  InputField* f = registerNicknameField.get();
  DatabaseManager* client = Client();
  if (f && text.empty() && f->text().empty() && client) f->SetText(client->GenerateRandomNickname());
}

// ---------------------------------------------------------------------------- panels

void UIManager::HidePanels() {
  // These three panels take turns on screen, so each method that opens one calls this first,
  // except HideRecoveryPanel, which closes only its own. The message, status and testing panels
  // are left as they are.
  Show(loginPanel, false);
  Show(registerPanel, false);
  Show(recoveryPanel, false);
}

void UIManager::ShowLoginPanel() {
  HidePanels();
  Show(loginPanel, true);
  Clear(loginEmailField);
  Clear(loginPasswordField);
}

void UIManager::ShowRegisterPanel() {
  HidePanels();
  Show(registerPanel, true);
  DatabaseManager* client = Client();
  // Suggests the current account's nickname, so a guest can keep the name when registering. With
  // no client or no account, the field keeps its earlier text.
  if (InputField* f = registerNicknameField.get(); f && client && client->currentUser())
    f->SetText(client->currentUser()->nickname);
  Clear(registerEmailField);
  Clear(registerPasswordField);
  Clear(confirmPasswordField);
}

void UIManager::HideRegisterPanel() { Show(registerPanel, false); }

void UIManager::ShowRecoveryPanel() {
  HidePanels();
  Show(recoveryPanel, true);
  Clear(recoveryEmailField);
}

// Returns to sign-in without going through ShowLoginPanel, so the email and password fields are
// not cleared on the way back.
void UIManager::HideRecoveryPanel() {
  Show(recoveryPanel, false);
  Show(loginPanel, true);
}

// ---------------------------------------------------------------------------- sign-in, registration

void UIManager::AttemptLogin() {
  // The email is trimmed because stray spaces are not part of it. The password is passed on
  // exactly as typed, since spaces may belong to it.
  const std::string email = Trim(FieldText(loginEmailField));
  const std::string password = FieldText(loginPasswordField);
  if (email.empty() || password.empty()) {
    ShowMessage("Por favor completa todos los campos", true);
    return;
  }
  StartRoutine(LoginSequence(email, password));
}

// The strings are taken by value because the routine goes on after AttemptLogin has returned and
// its locals are gone.
Routine UIManager::LoginSequence(std::string email, std::string password) {
  // Disabled until the attempt ends, so the button cannot start a second one meanwhile. Each way
  // out below has to enable it again.
  if (Button* b = confirmLoginButton.get()) b->SetInteractable(false);
  ShowMessage("Iniciando sesión...", false);
  DatabaseManager* client = Client();
  if (!client) {
    if (Button* b = confirmLoginButton.get()) b->SetInteractable(true);
    ShowMessage("Error: DatabaseManager no disponible", true);
    co_return;
  }
  // The attempt reports its own outcome: an account signed in before it must not turn a
  // failed attempt into a success.
  auto attempt = std::make_shared<AccountAttempt>();
  const Ref<DatabaseManager> owner(client);
  // The request runs as the client's routine, while this one only waits. Both hold the shared
  // attempt record, through which the result comes back.
  client->StartRoutine(client->LoginUser(std::move(email), std::move(password), false, attempt));
  // The second condition ends the wait if the client disappears, because nobody would then set
  // done and the button would stay disabled. Capturing by reference works since both locals live
  // in the suspended routine's frame.
  co_await WaitUntil([&attempt, &owner] { return attempt->done || !owner.get(); });
  if (Button* b = confirmLoginButton.get()) b->SetInteractable(true);
  // Only success is reported and closes the panels here. After a failure the sign-in panel stays
  // open with its fields intact for another try.
  if (attempt->succeeded) {
    ShowMessage("Sesión iniciada correctamente!", false);
    HidePanels();
  }
}

void UIManager::AttemptRegister() {
  const std::string nickname = Trim(FieldText(registerNicknameField));
  const std::string email = Trim(FieldText(registerEmailField));
  const std::string password = FieldText(registerPasswordField);
  const std::string confirmation = FieldText(confirmPasswordField);
  // The first failing check decides the message. The confirmation is not tested for emptiness: a
  // blank one differs from the non-empty password and is reported as a mismatch. Passwords "abc"
  // and "abd" also give the mismatch message, because length is checked last.
  if (nickname.empty() || email.empty() || password.empty()) {
    ShowMessage("Por favor completa todos los campos", true);
  } else if (Characters(nickname) > static_cast<size_t>(kNicknameLimit)) {
    ShowMessage("El nickname no puede tener más de 12 caracteres", true);
  } else if (password != confirmation) {
    ShowMessage("Las contraseñas no coinciden", true);
  } else if (Characters(password) < kMinPasswordLength) {
    ShowMessage("La contraseña debe tener al menos 6 caracteres", true);
  } else {
    StartRoutine(RegisterSequence(nickname, email, password));
  }
}

// Follows the same steps as LoginSequence: disable the button, start the client's routine, wait
// for the attempt or the loss of the client, then enable the button.
Routine UIManager::RegisterSequence(std::string nickname, std::string email, std::string password) {
  if (Button* b = confirmRegisterButton.get()) b->SetInteractable(false);
  ShowMessage("Registrando usuario...", false);
  DatabaseManager* client = Client();
  if (!client) {
    if (Button* b = confirmRegisterButton.get()) b->SetInteractable(true);
    ShowMessage("Error: DatabaseManager no disponible", true);
    co_return;
  }
  auto attempt = std::make_shared<AccountAttempt>();
  const Ref<DatabaseManager> owner(client);
  client->StartRoutine(client->RegisterUser(std::move(nickname), std::move(email), std::move(password), attempt));
  co_await WaitUntil([&attempt, &owner] { return attempt->done || !owner.get(); });
  if (Button* b = confirmRegisterButton.get()) b->SetInteractable(true);
  if (attempt->succeeded) {
    ShowMessage("Registro exitoso! Sesión iniciada.", false);
    HidePanels();
  }
}

void UIManager::SendRecoveryEmail() {
  if (Trim(FieldText(recoveryEmailField)).empty()) {
    ShowMessage("Por favor ingresa tu email", true);
    return;
  }
  ShowMessage("Si el email existe en nuestro sistema, recibirás instrucciones para recuperar tu contraseña.", false);
  StartRoutine(RecoveryReturn());
}

Routine UIManager::RecoveryReturn() {
  co_await WaitForSeconds(kRecoveryReturnSeconds);
  HideRecoveryPanel();
}

void UIManager::LogoutUser() {
  if (DatabaseManager* client = Client()) {
    client->Logout();
    ShowMessage("Sesión cerrada", false);
  }
}

// ---------------------------------------------------------------------------- sync, status

void UIManager::ForceSync() {
  if (DatabaseManager* client = Client()) {
    client->ForceSyncNow();
    ShowMessage("Forzando sincronización...", false);
  }
  if (syncProgressSlider.get()) {
    // A second press restarts the bar. Without stopping the earlier run, two routines would write
    // different values to the same slider.
    if (syncBar_ != 0) StopRoutine(syncBar_);
    syncBar_ = StartRoutine(SyncBar());
  }
}

Routine UIManager::SyncBar() {
  // Cosmetic: it does not follow the real request.
  if (Slider* s = syncProgressSlider.get()) {
    s->gameObject().SetActive(true);
    s->SetValue(0);
  }
  float t = 0;
  while (t < kSyncFillSeconds) {
    // The slider is fetched again after each wait because it may have gone in between. The value
    // is elapsed time over fill time: 0.5 seconds gives 0.25.
    if (Slider* s = syncProgressSlider.get()) s->SetValue(t / kSyncFillSeconds);
    co_await NextFrame();
    t += engine().time().deltaTime;
  }
  // The loop's last value is below 1, so the full bar is set explicitly before the hold.
  if (Slider* s = syncProgressSlider.get()) s->SetValue(1);
  co_await WaitForSeconds(kSyncHoldSeconds);
  if (Slider* s = syncProgressSlider.get()) s->gameObject().SetActive(false);
  // Zero means no bar is running, which ForceSync tests before stopping one.
  syncBar_ = 0;
}

void UIManager::ToggleStatusPanel() {
  // The flag and the panel must both be set before StatusRefresh starts, as its loop checks them
  // and would end at once otherwise.
  isShowingStatus_ = !isShowingStatus_;
  Show(statusPanel, isShowingStatus_);
  if (statusRefresh_ != 0) StopRoutine(statusRefresh_);
  statusRefresh_ = 0;
  if (isShowingStatus_ && statusInfoText.get() && Client()) statusRefresh_ = StartRoutine(StatusRefresh());
}

Routine UIManager::StatusRefresh() {
  // Rewrites the text once a second, beginning immediately. It ends when the panel is closed or
  // hidden along with a parent, or when the client or the label is gone.
  while (isShowingStatus_ && statusPanel.get() && statusPanel->activeInHierarchy()) {
    DatabaseManager* client = Client();
    Text* t = statusInfoText.get();
    if (!client || !t) break;
    t->text = client->GetStatusInfo();
    co_await WaitForSeconds(1);
  }
  statusRefresh_ = 0;
}

std::string UIManager::ClearWarning(bool withAccount) const {
  std::string text = "ADVERTENCIA\n\n";
  DatabaseManager* client = Client();
  // The account block goes between the heading and the list of what is deleted, and is left out
  // when there is no current account.
  if (withAccount && client && client->currentUser())
    text += "Usuario actual: " + client->currentUser()->nickname + "\nOro: " + std::to_string(client->GetOroValue()) +
            "\nSilver: " + std::to_string(client->GetSilverValue()) + "\n\n";
  return text +
         "Esto eliminará TODOS los datos:\n- Usuario temporal actual\n- Datos de login guardados\n- Cache de "
         "usuarios\n- Updates pendientes\n\n¿Estás seguro?";
}

void UIManager::ToggleTestingPanel() {
  if (!DevelopmentBuild()) return;
  GameObject* panel = testingPanel.get();
  if (!panel) return;
  // Reads the panel's own state instead of keeping a flag, so it stays right if something else
  // shows or hides the panel. The button label then names what the next press will do.
  const bool shown = !panel->activeSelf();
  panel->SetActive(shown);
  if (Button* b = showTestingButton.get())
    if (Text* label = b->gameObject().GetComponentInChildren<Text>(true))
      label->text = shown ? "Ocultar Testing" : "Mostrar Testing";
}

void UIManager::ShowClearDataConfirmation() {
  if (!DevelopmentBuild()) return;
  Show(confirmClearPanel, true);
  if (Text* t = clearWarningText.get(); t && Client()) t->text = ClearWarning(true);
}

void UIManager::ConfirmClearAllData() {
  if (DevelopmentBuild()) {
    if (DatabaseManager* client = Client()) {
      client->ClearAllData();
      ShowMessage("Todos los datos han sido eliminados y se ha creado un nuevo usuario temporal", false);
    }
  }
  // Runs in release builds and without a client too, so the confirmation closes whether or not
  // anything was cleared.
  Show(confirmClearPanel, false);
}

void UIManager::HideClearDataConfirmation() { Show(confirmClearPanel, false); }

// ---------------------------------------------------------------------------- test operations

DatabaseManager* UIManager::TestClient() {
  if (!DevelopmentBuild()) {
    Debug::LogWarningOnce(this, "test", "UIManager: test operations exist only in development builds");
    return nullptr;
  }
  // Can still be null in a development build when there is no client, which is why the test
  // operations check the result.
  return Client();
}

void UIManager::TestAddOro() {
  if (DatabaseManager* c = TestClient()) c->AddOro(10);
}
void UIManager::TestSpendOro() {
  if (DatabaseManager* c = TestClient()) c->SpendOro(5);
}
void UIManager::TestAddSilver() {
  if (DatabaseManager* c = TestClient()) c->AddSilver(50);
}
void UIManager::TestSpendSilver() {
  if (DatabaseManager* c = TestClient()) c->SpendSilver(25);
}

void UIManager::TestBulkOperations() {
  DatabaseManager* c = TestClient();
  if (!c) return;
  // Balances are read before the loop so that the message reports measured differences. If all
  // calls take effect, 100 oro and 200 silver become 110 (+10) and 250 (+50).
  const int oro = c->GetOroValue(), silver = c->GetSilverValue();
  for (int i = 0; i < 10; ++i) {
    c->AddOro(1);
    c->AddSilver(5);
  }
  ShowMessage(
      Format("10 operaciones ejecutadas!\nOro: {0} → {1} (+{2})\nSilver: {3} → {4} (+{5})", oro, c->GetOroValue(),
             c->GetOroValue() - oro, silver, c->GetSilverValue(), c->GetSilverValue() - silver),
      false);
}

void UIManager::TestTemporaryUserLoad() {
  DatabaseManager* c = TestClient();
  if (!c) return;
  // Reports whichever account is current, guest or signed in, without changing it; the last entry
  // of the message tells which.
  const UserRef& u = c->currentUser();
  if (!u) {
    ShowMessage("No hay usuario temporal cargado", true);
    return;
  }
  ShowMessage(
      Format("=== USUARIO TEMPORAL ===\nNombre: {0}\nID: {1}\nEmail: {2}\nOro: {3}\nSilver: {4}\nLogged In: {5}",
             u->nickname, u->id, u->email, c->GetOroValue(), c->GetSilverValue(), c->isLoggedIn()),
      false);
}

// Calls the same ClearAllData as the confirmation panel, but without asking first.
void UIManager::ForceReloadTemporaryUser() {
  DatabaseManager* c = TestClient();
  if (!c) return;
  ShowMessage("Recargando usuario temporal...", false);
  c->ClearAllData();
}

}  // namespace vel
