// The backend client's life and accounts: single instance, start-up, guest, sign-in,
// registration, sign-out and reset.
#include "backend/database_manager.h"

#include "backend/local_stores.h"
#include "backend/password_hash.h"
#include "backend/text_list.h"
#include "platform/core/engine.h"
#include "platform/device/application.h"
#include "platform/http/http_module.h"
#include "platform/log/log.h"

namespace vel {

namespace {

// Storage keys: the saved email and hash live in the secure store, the guest's values in
// PlayerPrefs. Changing a string strands whatever devices have already saved under it.
constexpr const char* kSavedEmail = "SavedEmail";
constexpr const char* kSavedPasswordHash = "SavedPasswordHash";
constexpr const char* kTempNickname = "TempUserNickname";
constexpr const char* kTempOro = "TempUserOro";
constexpr const char* kTempSilver = "TempUserSilver";
// RegisterUser's error message spells out this limit as 12, so the two have to change together.
constexpr size_t kMaxNicknameLength = 12;
// Starting balances of a new guest, also used by RegisterUser when there is no guest to take
// balances from.
constexpr int kGuestOro = 50;
constexpr int kGuestSilver = 500;

// GenerateRandomNickname draws its index with a literal bound of 10, the length of both tables.
// Adding or removing a name means changing that bound too.
constexpr const char* kNicknamePrefixes[] = {"Ninja", "Shadow", "Fire",  "Ice",   "Storm",
                                             "Dark",  "Light",  "Swift", "Steel", "Magic"};
constexpr const char* kNicknameSuffixes[] = {"Warrior", "Master", "Hunter", "Knight", "Mage",
                                             "Blade",   "Fist",   "Arrow",  "Shield", "Star"};

// Marks an account attempt ended when its routine ends or is stopped.
struct AttemptEnd {
  std::shared_ptr<AccountAttempt> attempt;
  // Being a destructor, this covers every co_return as well as a stopped routine, so code waiting
  // for `done` is released. It says nothing about the outcome, which is in `succeeded`.
  ~AttemptEnd() {
    if (attempt) attempt->done = true;
  }
};

// Resets a flag when the routine that set it ends or is stopped.
struct FlagGuard {
  // Held by reference, so the flag has to outlive the routine's frame.
  bool& flag;
  ~FlagGuard() { flag = false; }
};

}  // namespace

// ---------------------------------------------------------------------------- settings

void DatabaseManager::Visit(FieldVisitor& v) {
  v("supabaseUrl", supabaseUrl);
  v("supabaseAnonKey", supabaseAnonKey);
  v("batchUpdateInterval", batchUpdateInterval);
  v("maxPendingUpdates", maxPendingUpdates);
  v("localCacheTimeout", localCacheTimeout);
  v("enableNetworkChecks", enableNetworkChecks);
  v("networkCheckInterval", networkCheckInterval);
  v("maxNetworkCheckFailures", maxNetworkCheckFailures);
  v("autoMigrateFromPlayerPrefs", autoMigrateFromPlayerPrefs);
  v("enablePlayerPurchaseSystem", enablePlayerPurchaseSystem);
  v("purchasedPlayersKey", purchasedPlayersKey);
  v("debugPurchaseSystem", debugPurchaseSystem);
}

// ---------------------------------------------------------------------------- instance

DatabaseManager* DatabaseManager::Find(const Engine& engine) {
  // An instance whose component or object is already marked for destruction is passed over, so a
  // new one waking up in the meantime can take its place.
  for (DatabaseManager* db : engine.FindObjectsOfType<DatabaseManager>(true))
    if (db->isInstance_ && !db->destroyRequested() && !db->gameObject().destroyRequested()) return db;
  return nullptr;
}

void DatabaseManager::Awake() {
  DatabaseManager* existing = Find(engine());
  if (existing && existing != this) {
    // The first instance wins. The flag makes Start, Update and OnApplicationPause do nothing on
    // the losing object, should they still run before it is gone.
    duplicate_ = true;
    engine().Destroy(&gameObject());
    return;
  }
  isInstance_ = true;
  engine().DontDestroyOnLoad(gameObject());
  // The database the game was started with wins over the scene's placeholder.
  const ApplicationSettings& app = ApplicationOf(engine());
  if (app.hasDatabase()) {
    supabaseUrl = app.databaseUrl;
    supabaseAnonKey = app.databaseKey;
  }
}

void DatabaseManager::OnDestroy() { isInstance_ = false; }

void DatabaseManager::Start() {
  if (duplicate_) return;
  StartRoutine(PeriodicFlushLoop());
  if (enableNetworkChecks) {
    networkLoop_ = StartRoutine(NetworkCheckLoop());
    Debug::Log("Network checks HABILITADOS - Intervalo: {0}s", networkCheckInterval);
  } else {
    Debug::Log("Network checks DESHABILITADOS - Se detectará conexión solo durante operaciones");
  }

  // Both saved values are needed for an automatic sign-in; if either is missing, the guest is
  // loaded instead. The saved hash is passed in the password argument, which LoginUser accepts
  // because its isAutoLogin flag is true.
  std::string email, hash;
  if (SecureStore* secure = secureStore()) {
    email = secure->Get(kSavedEmail).value_or("");
    hash = secure->Get(kSavedPasswordHash).value_or("");
  }
  if (email.empty() || hash.empty())
    LoadOrCreateGuest();
  else
    StartRoutine(LoginUser(email, hash, true));

  InitializePurchases();
}

void DatabaseManager::Update() {
  if (duplicate_) return;
  // Raised every frame whether or not the count changed, so listeners must cope with repeated
  // values.
  OnPendingUpdatesChanged.Invoke(static_cast<int>(pendingUpdates_.size()));
}

void DatabaseManager::OnApplicationPause(bool paused) {
  // Going to the background may be the last chance to send before the process is killed; the
  // changes are kept on the device either way.
  if (paused && !duplicate_ && isLoggedIn_ && isOnline_ && !pendingUpdates_.empty()) StartRoutine(Flush(true));
}

// ---------------------------------------------------------------------------- helpers

PlayerPrefs* DatabaseManager::prefs() {
  // May return null; the callers here test for it and fall back to defaults or skip the write.
  if (LocalStores* stores = engine().GetModule<LocalStores>()) return &stores->prefs();
  Debug::LogErrorOnce(this, "stores", "DatabaseManager: no LocalStores module; nothing is kept on the device");
  return nullptr;
}

SecureStore* DatabaseManager::secureStore() {
  if (LocalStores* stores = engine().GetModule<LocalStores>()) return stores->secureStore();
  return nullptr;
}

void DatabaseManager::SavePrefs() {
  if (PlayerPrefs* p = prefs()) p->Save();
}

bool DatabaseManager::Send(WebRequest& request) {
  if (HttpModule* http = engine().GetModule<HttpModule>()) return http->client().Send(request);
  Debug::LogErrorOnce(this, "http", "DatabaseManager: no HttpModule; requests fail");
  // Callers ignore the return value and wait for isDone(), so a request that cannot be sent has to
  // be ended here or their wait would not finish.
  request.Abort();
  return false;
}

double DatabaseManager::now() const { return engine().time().time; }

std::string DatabaseManager::GetSimpleHash(std::string_view input) { return SimpleHash(input); }

bool DatabaseManager::IsValidEmail(std::string_view email) {
  return email.find('@') != std::string_view::npos && email.find('.') != std::string_view::npos &&
         Utf16Units(email).size() > 4;
}

std::string DatabaseManager::GenerateRandomNickname() {
  Random& random = engine().random();
  std::string name = kNicknamePrefixes[random.Range(0, 10)];
  name += kNicknameSuffixes[random.Range(0, 10)];
  name += std::to_string(random.Range(10, 99));
  // The cut can remove the number and part of the suffix: "ShadowWarrior42" has 15 characters and
  // becomes "ShadowWarrio". The tables are plain ASCII, so cutting by bytes cannot split a
  // character.
  if (name.size() > kMaxNicknameLength) name.resize(kMaxNicknameLength);
  return name;
}

void DatabaseManager::SetOffline(bool alwaysRaise) {
  const bool was = isOnline_;
  isOnline_ = false;
  // Normally only the change from online to offline is announced. LoginUser passes true so that a
  // failed sign-in is reported even when the client was already offline.
  if (was || alwaysRaise) OnConnectionStateChanged.Invoke(false);
}

void DatabaseManager::NoteDatabaseAnswered(std::string_view during) {
  // Called after each successful request here, but only the first answer after an offline spell
  // raises the event. An answer with no rows still proves the connection.
  if (isOnline_) return;
  isOnline_ = true;
  Debug::Log("Conexión detectada durante " + std::string(during));
  OnConnectionStateChanged.Invoke(true);
}

// ---------------------------------------------------------------------------- guest

void DatabaseManager::LoadOrCreateGuest() {
  PlayerPrefs* p = prefs();
  const std::string nickname = p ? p->GetString(kTempNickname, "") : "";
  // -1 stands for a missing value, because 0 is a balance a guest can really have. If any of the
  // three values is missing, a new guest replaces the stored one.
  const int oro = p ? p->GetInt(kTempOro, -1) : -1;
  const int silver = p ? p->GetInt(kTempSilver, -1) : -1;
  if (oro < 0 || silver < 0 || nickname.empty()) {
    MakeNewGuest();
  } else {
    auto guest = std::make_shared<UserData>();
    guest->nickname = nickname;
    guest->oro = oro;
    guest->silver = silver;
    currentUser_ = guest;
    // Only a guest with both balances at 0 is reset, to 50 and 500. One with 0 and 30 is kept as
    // stored.
    if (oro == 0 && silver == 0) {
      Debug::LogWarning("Usuario temporal sin valores válidos, estableciendo por defecto");
      guest->oro = kGuestOro;
      guest->silver = kGuestSilver;
      SaveGuest();
    }
  }
  isLoggedIn_ = false;
  OnLoginStateChanged.Invoke(false);
  StartRoutine(RaiseUserDataNextFrame());
}

UserRef DatabaseManager::MakeNewGuest() {
  auto guest = std::make_shared<UserData>();
  // An id of -1 marks a guest: SaveGuest writes only such a user, and RegisterUser carries
  // balances over only from one. No event is raised here; that is left to the callers.
  guest->id = -1;
  guest->nickname = GenerateRandomNickname();
  guest->oro = kGuestOro;
  guest->silver = kGuestSilver;
  currentUser_ = guest;
  SaveGuest();
  return guest;
}

void DatabaseManager::SaveGuest() {
  // Keeps a registered account's balances out of the guest keys.
  if (!currentUser_ || currentUser_->id != -1) return;
  PlayerPrefs* p = prefs();
  if (!p) return;
  p->SetString(kTempNickname, currentUser_->nickname);
  p->SetInt(kTempOro, currentUser_->oro);
  p->SetInt(kTempSilver, currentUser_->silver);
  p->Save();
}

// Does not save by itself; callers follow it with SavePrefs once their other deletions are done.
void DatabaseManager::DeleteGuestKeys() {
  if (PlayerPrefs* p = prefs()) {
    p->DeleteKey(kTempNickname);
    p->DeleteKey(kTempOro);
    p->DeleteKey(kTempSilver);
  }
}

Routine DatabaseManager::RaiseUserDataNextFrame() {
  // The one-frame delay lets components that start later in the same frame subscribe first. The
  // user is read after the wait, so listeners get whoever is current by then.
  co_await NextFrame();
  OnUserDataUpdated.Invoke(currentUser_);
}

// ---------------------------------------------------------------------------- sign-in

Routine DatabaseManager::LoginUser(std::string email, std::string password, bool isAutoLogin,
                                   std::shared_ptr<AccountAttempt> attempt) {
  // Declared before any exit so that each way out below marks the attempt as ended.
  const AttemptEnd end{attempt};
  // An automatic sign-in already brings the hash. Otherwise it is built from password followed by
  // email, the same order RegisterUser uses; a different order would match no stored row.
  const std::string hash = isAutoLogin ? password : GetSimpleHash(password + email);
  password.clear();

  if (auto it = userCache_.find(email); it != userCache_.end()) {
    const CacheEntry& entry = it->second;
    const double age = now() - entry.time;
    // A cached account whose unlocked list is not the one held here goes to the database, so
    // that another account's list is never written into its row.
    const bool listHeld =
        !enablePlayerPurchaseSystem || (purchaseDataLoaded_ && entry.user && purchaseSetAccount_ == entry.user->id);
    // The hash has to match too, so a cached entry does not let a wrong password through. A hit
    // sends no request and leaves the saved credentials as they are.
    if (entry.user && entry.hash == hash && age < localCacheTimeout && listHeld) {
      Debug::Log("Login desde cache local (edad: {0:F1}s)", age);
      currentUser_ = entry.user;
      isLoggedIn_ = true;
      if (attempt) attempt->succeeded = true;
      OnLoginStateChanged.Invoke(true);
      OnUserDataUpdated.Invoke(currentUser_);
      co_return;
    }
  }

  WebRequest request = MakeDatabaseRequest(
      connection(),
      {HttpMethod::Get, "users",
       JoinQuery({EqFilter("email", email), EqFilter("password_hash", hash), SelectColumns("*")}), std::nullopt, 10});
  Send(request);
  // The request is a local of the coroutine and lives in its frame, so the reference stays valid
  // while the routine is suspended.
  co_await WaitUntil([&request] { return request.isDone(); });

  if (request.result() != WebRequestResult::Success) {
    SetOffline(true);
    OnError.Invoke("Error de conexión: " + request.error());
    co_return;
  }
  NoteDatabaseAnswered("login");

  const std::string answer = request.text();
  std::vector<UserData> rows;
  std::string readError;
  // Three answers are told apart: an unreadable one is reported as a connection error, an empty
  // one means no row matched email and hash, and anything else supplies the user from its first
  // row.
  if (!IsEmptyAnswer(answer) && !ReadUserRows(answer, rows, &readError)) {
    Debug::LogError("Error leyendo la respuesta del login: " + readError);
    OnError.Invoke("Error de conexión: respuesta no válida de la base de datos");
    co_return;
  }
  if (rows.empty()) {
    OnError.Invoke("Email o contraseña incorrectos");
    co_return;
  }

  UserRef user = std::make_shared<UserData>(rows.front());
  currentUser_ = user;
  // One zero is enough to read the balances again straight from the answer's text. A genuine 0
  // takes this path as well.
  if (user->oro == 0 || user->silver == 0) {
    Debug::LogWarning("Valores de monedas son 0, intentando parseado alternativo...");
    std::string scanError;
    if (!ReadBalancesFromText(answer, user->oro, user->silver, &scanError))
      Debug::LogError("Error en parseo manual: " + scanError);
    co_await NextFrame();
  }
  isLoggedIn_ = true;

  // A plain sign-in drops the guest's balances and list; they are not carried into the account.
  DeleteGuestKeys();
  if (PlayerPrefs* p = prefs()) p->DeleteKey(purchasedPlayersKey);
  SavePrefs();

  if (enablePlayerPurchaseSystem) FillPurchasesFromAnswer(answer, user->id);
  // The result is only remembered here. The flush starts at the very end, once the cache entry,
  // the login state and the events are in place.
  const bool replay = ApplyUnsentAtSignIn(*user);
  if (enablePlayerPurchaseSystem) RaisePurchasesLoaded(true);

  // An automatic sign-in used the saved credentials, so there is nothing new to store.
  if (!isAutoLogin) {
    if (SecureStore* secure = secureStore()) {
      secure->Set(kSavedEmail, email);
      secure->Set(kSavedPasswordHash, hash);
    } else {
      Debug::LogWarning("Almacén seguro no disponible: el inicio de sesión no se recordará");
    }
  }
  // The cache shares the UserData object with currentUser_ instead of copying it, so later balance
  // changes show up in the cached entry too.
  userCache_[email] = CacheEntry{user, hash, now()};

  Debug::Log("Login exitoso - {0} (Oro: {1}, Silver: {2})", user->nickname, user->oro, user->silver);
  if (attempt) attempt->succeeded = true;
  OnLoginStateChanged.Invoke(true);
  OnUserDataUpdated.Invoke(user);
  if (user->oro == 0 && user->silver == 0) {
    Debug::LogError("PROBLEMA CRÍTICO: Tanto oro como silver son 0 después de la deserialización");
    Debug::LogError("Esto indica un problema con el JSON o la deserialización");
    StartRoutine(RefreshUserDataFromDatabase());
  }
  OnUserDataUpdated.Invoke(user);

  if (replay) StartRoutine(Flush(true));
}

// ---------------------------------------------------------------------------- registration

Routine DatabaseManager::TestNickname(std::string nickname, NicknameCheck* result, std::string* error) {
  // `result` and `error` point into the caller's frame, so the caller has to stay suspended on
  // this routine until it ends, as both callers do with co_await.
  WebRequest request = MakeDatabaseRequest(
      connection(),
      {HttpMethod::Get, "users", JoinQuery({EqFilter("nickname", nickname), SelectColumns("id")}), std::nullopt, 10});
  Send(request);
  co_await WaitUntil([&request] { return request.isDone(); });
  if (request.result() != WebRequestResult::Success) {
    Debug::LogError("Error verificando nickname: " + request.error());
    *result = NicknameCheck::Failed;
    *error = request.error();
    co_return;
  }
  NoteDatabaseAnswered("verificación de nickname");
  // No value means the answer was not a row array and the check failed; true means nobody has the
  // nickname, false that it is taken.
  const std::optional<bool> empty = IsEmptyRowArray(request.text());
  if (!empty) {
    Debug::LogError("Error verificando nickname: respuesta no válida");
    *result = NicknameCheck::Failed;
    *error = "respuesta no válida de la base de datos";
  } else {
    *result = *empty ? NicknameCheck::Free : NicknameCheck::Taken;
  }
}

Routine DatabaseManager::CheckNicknameAvailability(std::string nickname, std::function<void(bool)> callback) {
  NicknameCheck check = NicknameCheck::Failed;
  std::string error;
  co_await TestNickname(std::move(nickname), &check, &error);
  // A failed check also reports false. Code that must tell "taken" from "could not ask" needs
  // TestNickname, as RegisterUser does.
  if (callback) callback(check == NicknameCheck::Free);
}

Routine DatabaseManager::RegisterUser(std::string nickname, std::string email, std::string password,
                                      std::shared_ptr<AccountAttempt> attempt) {
  const AttemptEnd end{attempt};
  // Length is counted in UTF-16 units, so a character outside the basic plane, such as most emoji,
  // counts as two: six of them fit, seven do not.
  if (Utf16Units(nickname).size() > kMaxNicknameLength) {
    OnError.Invoke("El nickname no puede tener más de 12 caracteres");
    co_return;
  }
  if (!IsValidEmail(email)) {
    OnError.Invoke("Email no válido");
    co_return;
  }
  const std::string hash = GetSimpleHash(password + email);

  NicknameCheck check = NicknameCheck::Failed;
  std::string checkError;
  co_await TestNickname(nickname, &check, &checkError);
  if (check == NicknameCheck::Taken) {
    OnError.Invoke("El nickname ya está en uso");
    co_return;
  }
  if (check == NicknameCheck::Failed) {
    // Not knowing is not "taken": the player is told the connection failed.
    OnError.Invoke("Error de conexión: " + checkError);
    co_return;
  }

  // Only a guest's balances and purchases are carried over; a signed-in account keeps its own.
  const bool fromGuest = currentUser_ && currentUser_->id == -1;
  // Read after the nickname check, so changes made during that wait are included. A guest with 70
  // and 400 registers with those; without a guest the account starts at 50 and 500.
  const int oro = fromGuest ? currentUser_->oro : kGuestOro;
  const int silver = fromGuest ? currentUser_->silver : kGuestSilver;
  const std::string purchases = CollectRegistrationPurchases(fromGuest);

  WebRequest request = MakeDatabaseRequest(
      connection(),
      {HttpMethod::Post, "users", "", RegistrationBody(nickname, oro, silver, email, hash, purchases), 0, true});
  Send(request);
  co_await WaitUntil([&request] { return request.isDone(); });
  if (request.result() != WebRequestResult::Success) {
    std::string line = "Error al registrar: " + request.error();
    // The database's own explanation goes to the log only; the player sees the shorter request
    // error.
    const std::string summary = ErrorAnswerSummary(request.text());
    if (!summary.empty()) line += " | Respuesta: " + summary;
    Debug::LogError(line);
    OnError.Invoke("Error al registrar: " + request.error());
    co_return;
  }
  NoteDatabaseAnswered("registro");

  // Guest data is removed only after the row was created, so a failed registration leaves the
  // guest as it was.
  DeleteGuestKeys();
  SavePrefs();
  CleanUpRegistrationPurchases();
  co_await WaitForSeconds(2);

  // Saved before the sign-in below, so if that fails the next start can still sign in
  // automatically.
  if (SecureStore* secure = secureStore()) {
    secure->Set(kSavedEmail, email);
    secure->Set(kSavedPasswordHash, hash);
  }
  // A separate attempt is used because LoginUser marks the one it receives as ended. The caller's
  // own attempt ends only when this routine does, with `succeeded` already copied.
  auto login = std::make_shared<AccountAttempt>();
  co_await LoginUser(email, password, false, login);
  if (attempt) attempt->succeeded = login->succeeded;
}

// ---------------------------------------------------------------------------- sign-out, reset

void DatabaseManager::Logout() {
  // Ignores repeated requests while a sign-out is still waiting on its flush.
  if (loggingOut_) return;
  StartRoutine(LogoutRoutine());
}

Routine DatabaseManager::LogoutRoutine() {
  loggingOut_ = true;
  FlagGuard guard{loggingOut_};
  // The queue is sent while currentUser_ is still set, since both are cleared below. A batch
  // already running is waited for first, so the two do not overlap.
  if (!pendingUpdates_.empty()) {
    Debug::Log("Sincronizando {0} updates antes del logout...", pendingUpdates_.size());
    if (isBatchUpdateRunning_) co_await WaitWhile([this] { return isBatchUpdateRunning_; });
    co_await Flush(true);
    co_await WaitForSeconds(1);
  }
  if (currentUser_ && currentUser_->id > 0 && HasUnsentChanges(currentUser_->id))
    Debug::LogWarning("Cambios sin enviar de {0} guardados en el dispositivo hasta su próximo inicio de sesión",
                      currentUser_->nickname);

  if (SecureStore* secure = secureStore()) {
    secure->Delete(kSavedEmail);
    secure->Delete(kSavedPasswordHash);
  }
  DeleteGuestKeys();
  if (PlayerPrefs* p = prefs()) p->DeleteKey(purchasedPlayersKey);
  purchasedPlayersCache_.clear();
  purchaseDataLoaded_ = false;
  purchaseSetAccount_ = -1;
  // Also forces the next sign-in to ask the database instead of reusing a cached account.
  userCache_.clear();
  pendingUpdates_.clear();
  currentUser_ = nullptr;
  SavePrefs();
  isLoggedIn_ = false;

  // currentUser_ is null during this frame, so code that reads it then has to allow for that. The
  // purchase cache is cleared again afterwards in case something filled it meanwhile.
  co_await NextFrame();
  purchasedPlayersCache_.clear();
  purchaseDataLoaded_ = false;
  // The guest is created before the events, so their listeners receive a usable user and not null.
  MakeNewGuest();
  OnLoginStateChanged.Invoke(false);
  OnUserDataUpdated.Invoke(currentUser_);
  OnPendingUpdatesChanged.Invoke(0);
  OnPurchasedPlayersLoaded.Invoke(std::vector<std::string>{});
}

// Unlike Logout, this runs in one go and drops the queue without trying to send it first.
void DatabaseManager::ClearAllData() {
  // Unsent changes of registered accounts are not account data of this device: they stay and
  // reach their rows at the accounts' next sign-in.
  if (SecureStore* secure = secureStore()) {
    secure->Delete(kSavedEmail);
    secure->Delete(kSavedPasswordHash);
  }
  DeleteGuestKeys();
  ClearPurchases();
  SavePrefs();
  userCache_.clear();
  pendingUpdates_.clear();
  currentUser_ = nullptr;
  isLoggedIn_ = false;
  OnLoginStateChanged.Invoke(false);
  // Listeners get a null user here first; the replacement guest follows on the next frame.
  OnUserDataUpdated.Invoke(nullptr);
  OnPendingUpdatesChanged.Invoke(0);
  // The guest keys were deleted above, so this finds none and creates a fresh guest with the
  // starting balances. It also raises the signed-out event a second time.
  LoadOrCreateGuest();
}

}  // namespace vel
