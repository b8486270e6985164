// Balances, the update queue and its flush, the online flag, network checks, and the changes a
// registered account keeps on the device until its row confirms them.
#include <algorithm>

#include "backend/database_manager.h"
#include "backend/local_stores.h"
#include "backend/text_list.h"
#include "platform/core/engine.h"
#include "platform/json/json.h"
#include "platform/log/log.h"

namespace vel {

namespace {

// Followed by the row id, this is the PlayerPrefs key of one account's unsent record: account 42
// is kept under "PendingUpdates_42", so records of several accounts on one device stay apart.
constexpr const char* kUnsentPrefix = "PendingUpdates_";
// Spacing that Flush(false) keeps after the end of the previous flush, unless the queue has
// already reached maxPendingUpdates.
constexpr double kMinSecondsBetweenFlushes = 5;

// Clears the flag when the scope ends. In a routine that covers each co_return as well as the
// destruction of a suspended frame, so a stopped routine cannot leave its flag set and block the
// ones after it. It holds a reference, so the flag must outlive the routine.
struct FlagGuard {
  bool& flag;
  ~FlagGuard() { flag = false; }
};

// Used for log lines; a list that is unknown (no value) counts as 0, the same as an empty one.
int ListCount(const RowState& state) {
  return state.purchased_players ? static_cast<int>(SplitTextList(*state.purchased_players).size()) : 0;
}

}  // namespace

// ---------------------------------------------------------------------------- add and spend

void DatabaseManager::AddOro(int amount) { Change(true, amount, false); }
void DatabaseManager::AddSilver(int amount) { Change(false, amount, false); }
void DatabaseManager::SpendOro(int amount) { Change(true, amount, true); }
void DatabaseManager::SpendSilver(int amount) { Change(false, amount, true); }

// Without an account the balance reads as 0, so callers that must tell "no account" from "no gold"
// have to look at currentUser().
int DatabaseManager::GetOroValue() const { return currentUser_ ? currentUser_->oro : 0; }
int DatabaseManager::GetSilverValue() const { return currentUser_ ? currentUser_->silver : 0; }

// The one path behind the four add and spend calls. The balance changes in memory at once, then
// the operation is queued and the row follows with a later flush. Amounts of zero or less are
// dropped silently, so a negative add cannot act as a spend, nor the reverse.
void DatabaseManager::Change(bool gold, int amount, bool spend) {
  if (amount <= 0) return;
  if (!currentUser_) {
    Debug::LogWarning(spend ? "Gasto rechazado: no hay ninguna cuenta activa"
                            : "Ingreso rechazado: no hay ninguna cuenta activa");
    OnError.Invoke("No hay ninguna cuenta activa");
    return;
  }
  int& balance = gold ? currentUser_->oro : currentUser_->silver;
  if (spend) {
    // Spending the exact balance is allowed: 50 of 50 leaves 0, while 51 of 50 is refused before
    // anything is changed or queued.
    if (balance < amount) {
      OnError.Invoke(gold ? "No tienes suficiente oro" : "No tienes suficiente silver");
      return;
    }
    balance -= amount;
  } else {
    // CheckedAdd gives no value when the sum goes over the maximum. The balance then stays as it
    // was and nothing is queued, instead of the int overflowing, which is undefined behaviour in
    // C++.
    const std::optional<int> sum = CheckedAdd(balance, amount);
    if (!sum) {
      Debug::LogWarning("Ingreso rechazado: el saldo superaría el máximo ({0} + {1})", balance, amount);
      OnError.Invoke(gold ? "No se puede añadir: el oro superaría el máximo permitido"
                          : "No se puede añadir: el silver superaría el máximo permitido");
      return;
    }
    balance = *sum;
  }
  // The amount stays positive in both directions; the operation type alone tells a spend from an
  // add.
  Enqueue(gold ? (spend ? update_type::kOroSpend : update_type::kOroAdd)
               : (spend ? update_type::kSilverSpend : update_type::kSilverAdd),
          amount);
  // Recorded before the handlers run: a handler may sign the account out, and NoteDeviceState
  // works on whatever account is current when it is called.
  NoteDeviceState();
  OnUserDataUpdated.Invoke(currentUser_);
  // Checked again because a handler of the event above may have replaced or cleared the account. A
  // guest (id -1) has no row, so its balance is saved on the device right away.
  if (currentUser_ && currentUser_->id == -1) SaveGuest();
  // With the default limit of 5, the fifth queued operation starts a flush without waiting for the
  // periodic loop. Flush(false) lets it through even inside the five-second spacing, as the queue
  // is full.
  if (static_cast<int>(pendingUpdates_.size()) >= maxPendingUpdates && !isBatchUpdateRunning_ && isOnline_) {
    Debug::Log("Forzando batch update - {0} operaciones pendientes", pendingUpdates_.size());
    StartRoutine(Flush(false));
  }
}

void DatabaseManager::Enqueue(const char* type, int amount) {
  pendingUpdates_.emplace_back(type, amount, static_cast<float>(now()));
}

// ---------------------------------------------------------------------------- flush

void DatabaseManager::ForceSyncNow() {
  if (pendingUpdates_.empty() || isBatchUpdateRunning_) return;
  // Offline it sends nothing: the network check or a sign-in brings the client back online.
  if (!isOnline_) return;
  Debug::Log("Forzando batch update - {0} operaciones pendientes", pendingUpdates_.size());
  // Asked for by the player: not held back by the spacing between flushes.
  StartRoutine(Flush(true));
}

// The interval is read again on each pass, so a changed setting counts from the next wait. The
// floor of one second keeps a zero or negative setting from flushing without pause. Awaiting the
// flush makes the next wait start after it has ended.
Routine DatabaseManager::PeriodicFlushLoop() {
  while (true) {
    co_await WaitForSeconds(std::max(batchUpdateInterval, 1.0f));
    if (!pendingUpdates_.empty() && isLoggedIn_ && !isBatchUpdateRunning_ && isOnline_) co_await Flush(false);
  }
}

// Takes the whole queue, writes the row once for all of it, and puts the operations back if that
// write fails. When no request is made, as for a guest or when the sums leave the row unchanged,
// the taken operations are simply dropped.
Routine DatabaseManager::Flush(bool bypassInterval) {
  if (isBatchUpdateRunning_ || pendingUpdates_.empty()) co_return;
  // Example with the default limit of 5: if the last flush ended at second 100, a call at 103 with
  // 3 operations returns and leaves them queued; with 5 operations, or from second 105 on, it goes
  // ahead.
  if (!bypassInterval && now() - lastBatchUpdate_ < kMinSecondsBetweenFlushes &&
      static_cast<int>(pendingUpdates_.size()) < maxPendingUpdates) {
    co_return;
  }
  isBatchUpdateRunning_ = true;
  FlagGuard running{isBatchUpdateRunning_};

  std::deque<UpdateOperation> taken;
  // Swapped out before the first wait, so operations added while the request is under way land in
  // the emptied queue and are left for the next flush.
  taken.swap(pendingUpdates_);
  const OperationSums sums = SumOperations(taken);
  // A queued list sync is a reason to write too: a failed unlock update must reach the row.
  if (sums.changesRow()) {
    Debug::Log("Batch Update: Oro({0:+0;-0;0}) Silver({1:+0;-0;0}) | Total: {2} ops", sums.oro, sums.silver,
               taken.size());
    WriteOutcome outcome;
    co_await BalanceUpdate(&outcome);
    if (outcome.sent && !outcome.succeeded) {
      // They go behind operations queued in the meantime. The order does not matter for the row,
      // because a write carries the current totals and not the single amounts.
      for (UpdateOperation& op : taken) pendingUpdates_.push_back(std::move(op));
      Debug::LogWarning("Batch update falló - re-agregando a queue");
    } else if (outcome.sent && sums.purchaseSync && debugPurchaseSystem) {
      Debug::Log("[PURCHASE SYSTEM] Lista de compras enviada con el batch update");
    }
  }
  // Set after a failed write too, so the spacing also holds back quick retries.
  lastBatchUpdate_ = now();
}

namespace {

// A failed write that timed out may still have been taken in by the database; a refused one, or
// one that found no database, was not.
bool MayHaveArrived(const WebRequest& request) {
  return request.result() == WebRequestResult::ConnectionError &&
         request.error().find("timed out") != std::string::npos;
}

}  // namespace

// Sends the account's whole state, balances and known list, as absolute values; repeating a write
// therefore does not add an amount twice. With no registered account signed in it returns with
// `sent` still false, which callers must check before reading the rest of the outcome.
Routine DatabaseManager::WriteRow(int timeoutSeconds, WriteOutcome* outcome) {
  UserRef user = currentUser_;
  if (!isLoggedIn_ || !user || user->id <= 0) co_return;
  // One write at a time, each carrying the device's state when it goes out, so that an older
  // state never arrives after a newer one.
  while (writeInFlight_) co_await WaitWhile([this] { return writeInFlight_; });
  writeInFlight_ = true;
  FlagGuard gate{writeInFlight_};

  // Read after the wait above, so changes made while another write was under way are included.
  const RowState state = RowStateOf(*user);
  outcome->sent = true;
  outcome->state = state;
  outcome->user = user;
  // Noted and stored before the request leaves: if the app quits before the answer, the device's
  // record already lists this state as one the row may hold.
  if (UnsentChanges* changes = UnsentFor(user->id)) {
    changes->NoteSent(state);
    StoreUnsent(*changes);
  }
  WebRequest request = MakeDatabaseRequest(
      connection(), {HttpMethod::Patch, "users", EqFilter("id", user->id),
                     BalanceBody(state.oro, state.silver, state.purchased_players), timeoutSeconds});
  Send(request);
  co_await WaitUntil([&request] { return request.isDone(); });
  outcome->succeeded = request.result() == WebRequestResult::Success;
  outcome->error = request.error();
  // Looked up again because the entry may have been erased from the map during the wait, which
  // would leave the earlier pointer dangling.
  if (UnsentChanges* changes = UnsentFor(user->id)) {
    if (outcome->succeeded) {
      changes->NoteConfirmed(state);
      // Three endings: success confirms the state, a definite failure withdraws it, and a timeout
      // does neither, so the state stays noted as sent until a later answer settles it.
      StoreUnsent(*changes);
    } else if (!MayHaveArrived(request)) {
      changes->NoteFailed(state);
      StoreUnsent(*changes);
    }
  }
}

// Wraps WriteRow for Flush and turns its result into the online flag, the cache and the events. It
// does not touch the queue; Flush puts the operations back itself, judging by `outcome`.
Routine DatabaseManager::BalanceUpdate(WriteOutcome* outcome) {
  co_await WriteRow(10, outcome);
  if (!outcome->sent) co_return;
  if (outcome->succeeded) {
    Debug::Log("Batch update exitoso: Oro={0}, Silver={1}, Compras={2}", outcome->state.oro, outcome->state.silver,
               ListCount(outcome->state));
    if (!isOnline_) {
      isOnline_ = true;
      OnConnectionStateChanged.Invoke(true);
      Debug::Log("Conexión detectada durante batch update");
    }
    RenewCacheEntry(outcome->user);
    // The player may have changed accounts during the request; the event goes out just when the
    // written account is still the current one.
    if (currentUser_ == outcome->user) OnUserDataUpdated.Invoke(currentUser_);
  } else {
    Debug::LogError("Error en batch update: " + outcome->error);
    const bool was = isOnline_;
    // Any failed write counts as offline, even one the server refused. While the flag is down, the
    // periodic loop, the full-queue trigger and ForceSyncNow start no flush.
    isOnline_ = false;
    if (was) {
      OnConnectionStateChanged.Invoke(false);
      Debug::Log("Desconexión detectada durante batch update");
    }
  }
}

// Writes the row directly, outside the queue and its spacing, with a longer timeout than a balance
// flush. It still passes through the one-at-a-time gate of WriteRow, and as the row is written
// whole, the balances travel along.
Routine DatabaseManager::UnlockUpdate() {
  WriteOutcome outcome;
  co_await WriteRow(15, &outcome);
  if (!outcome.sent) co_return;
  if (outcome.succeeded) {
    Debug::Log("[PURCHASE SYSTEM] ✅ Sincronización INMEDIATA exitosa - Oro={0}, Silver={1}, Compras={2}",
               outcome.state.oro, outcome.state.silver, ListCount(outcome.state));
    if (!isOnline_) {
      isOnline_ = true;
      OnConnectionStateChanged.Invoke(true);
    }
    RenewCacheEntry(outcome.user);
    if (currentUser_ == outcome.user) OnUserDataUpdated.Invoke(currentUser_);
  } else {
    Debug::LogError("[PURCHASE SYSTEM] ❌ Error en sincronización inmediata: " + outcome.error);
    // The failed write leaves nothing in the queue by itself, so a list sync is queued to give a
    // later flush a reason to write. It is skipped if the account has changed, since the queue
    // would then serve another one.
    if (currentUser_ == outcome.user) QueueListSync();
    const bool was = isOnline_;
    isOnline_ = false;
    if (was) OnConnectionStateChanged.Invoke(false);
  }
}

// Refreshes an entry that exists and does not create one: an entry also needs the password hash,
// which is not at hand here. The stored hash stays as it is.
void DatabaseManager::RenewCacheEntry(const UserRef& user) {
  if (!user) return;
  auto it = userCache_.find(user->email);
  if (it == userCache_.end()) return;
  it->second.user = user;
  it->second.time = now();
}

// ---------------------------------------------------------------------------- connection

void DatabaseManager::ForceNetworkCheck() {
  if (networkChecksPaused_) {
    Debug::LogWarning("Network checks están pausados - No se puede forzar check");
    return;
  }
  StartRoutine(NetworkCheck());
}

void DatabaseManager::SetNetworkChecksEnabled(bool enabled) {
  if (enabled == enableNetworkChecks) return;
  enableNetworkChecks = enabled;
  if (enabled) {
    networkChecksPaused_ = false;
    networkCheckFailures_ = 0;
    // Disabling does not stop the loop; it ends by itself at the top of a later pass. Turned off
    // and on again within one wait, the old loop is still asleep and would carry on beside the new
    // one.
    if (networkLoop_) StopRoutine(networkLoop_);  // never two loops
    networkLoop_ = StartRoutine(NetworkCheckLoop());
    Debug::Log("Network checks HABILITADOS manualmente");
  } else {
    Debug::Log("Network checks DESHABILITADOS manualmente");
  }
}

Routine DatabaseManager::NetworkCheckLoop() {
  while (true) {
    if (!enableNetworkChecks || networkChecksPaused_) co_return;
    const float interval = std::max(networkCheckInterval, 1.0f);
    co_await WaitForSeconds(interval);
    // With nothing queued, a check is made once more than two intervals have passed since the last
    // one ended. At 120 seconds, a pass 120 seconds after a check is skipped, and one at 360
    // seconds runs.
    if (!pendingUpdates_.empty() || now() - lastNetworkCheck_ > 2.0 * interval) {
      co_await NetworkCheck();
    } else {
      Debug::Log("Network check saltado - No es necesario (Pendientes: {0})", pendingUpdates_.size());
    }
  }
}

Routine DatabaseManager::NetworkCheck() {
  WebRequest request = MakeNetworkCheck(connection(), 5);
  Send(request);
  co_await WaitUntil([&request] { return request.isDone(); });
  if (request.result() == WebRequestResult::Success) {
    networkCheckFailures_ = 0;
    networkChecksPaused_ = false;
    Debug::Log("Network check: ONLINE");
    const bool was = isOnline_;
    isOnline_ = true;
    if (!was) {
      Debug::Log("Estado de conexión CAMBIÓ: ONLINE");
      OnConnectionStateChanged.Invoke(true);
      // Flushes on the change from offline to online, not on each good check; operations queued
      // while online are left to the usual triggers.
      if (!pendingUpdates_.empty()) {
        Debug::Log("Conexión restaurada - Procesando updates pendientes");
        StartRoutine(Flush(false));
      }
    }
  } else {
    ++networkCheckFailures_;
    Debug::LogWarning("Network check falló ({0}/{1}): {2}", networkCheckFailures_, maxNetworkCheckFailures,
                      request.error());
    // The second condition keeps a further failure, from a check already under way, from starting
    // another ResumeWait during the same pause.
    if (networkCheckFailures_ >= maxNetworkCheckFailures && !networkChecksPaused_) {
      networkChecksPaused_ = true;
      Debug::Log("Network checks pausados tras {0} fallos consecutivos", networkCheckFailures_);
      StartRoutine(ResumeWait());
    }
    const bool was = isOnline_;
    isOnline_ = false;
    if (was) {
      Debug::Log("Estado de conexión CAMBIÓ: OFFLINE");
      OnConnectionStateChanged.Invoke(false);
    }
  }
  lastNetworkCheck_ = now();
}

Routine DatabaseManager::ResumeWait() {
  // Three intervals: 360 seconds at the default 120, and no less than 3 seconds whatever the
  // setting.
  const float wait = 3 * std::max(networkCheckInterval, 1.0f);
  Debug::Log("Network checks pausados por {0} segundos", wait);
  co_await WaitForSeconds(wait);
  if (enableNetworkChecks) {
    networkChecksPaused_ = false;
    networkCheckFailures_ = 0;
    Debug::Log("Network checks REANUDADOS");
  }
}

// ---------------------------------------------------------------------------- refresh

Routine DatabaseManager::RefreshUserDataFromDatabase() {
  if (!currentUser_ || currentUser_->id <= 0) co_return;
  UserRef user = currentUser_;
  Debug::Log("Refrescando datos para usuario ID: {0}", user->id);
  WebRequest request = MakeDatabaseRequest(
      connection(),
      {HttpMethod::Get, "users", JoinQuery({EqFilter("id", user->id), SelectColumns("oro,silver")}), std::nullopt, 10});
  Send(request);
  co_await WaitUntil([&request] { return request.isDone(); });
  // A failed request ends quietly, with the balances and the online flag left as they were.
  if (request.result() != WebRequestResult::Success) co_return;
  NoteDatabaseAnswered("refresco de datos");
  std::vector<UserData> rows;
  std::string error;
  if (!ReadUserRows(request.text(), rows, &error)) {
    Debug::LogError("Error refrescando datos: " + error);
    co_return;
  }
  if (rows.empty()) co_return;
  Debug::Log("Datos refrescados - oro: {0}, silver: {1}", rows.front().oro, rows.front().silver);
  // The query asked for oro and silver alone, so the list is marked unknown here, and the
  // confirmed list in the record is left untouched below.
  RowState row{rows.front().oro, rows.front().silver, std::nullopt};
  UnsentChanges* changes = UnsentFor(user->id);
  if (changes && changes->pending()) {
    // Changes not yet on the row stay on top of what it holds.
    const RowState target = Reconcile(*changes, row);
    user->oro = target.oro;
    user->silver = target.silver;
    changes->confirmed.oro = row.oro;
    changes->confirmed.silver = row.silver;
    changes->sent.clear();
    // Must follow the two balance assignments above, because RowStateOf reads them from the
    // account.
    changes->device = RowStateOf(*user);
    StoreUnsent(*changes);
  } else {
    user->oro = row.oro;
    user->silver = row.silver;
    if (changes) {
      changes->confirmed.oro = changes->device.oro = row.oro;
      changes->confirmed.silver = changes->device.silver = row.silver;
    }
  }
  OnUserDataUpdated.Invoke(user);
  Debug::Log("Datos refrescados exitosamente");
}

// ---------------------------------------------------------------------------- unsent changes

RowState DatabaseManager::RowStateOf(const UserData& user) const {
  RowState s{user.oro, user.silver, std::nullopt};
  // No value means "not known for this account", which differs from a known but empty list. It
  // keeps a set belonging to the device or to another account from being taken for this account's
  // list.
  if (ListKnownFor(user)) s.purchased_players = JoinTextList(purchasedPlayersCache_);
  return s;
}

bool DatabaseManager::HasUnsentChanges(int accountId) const {
  auto it = unsent_.find(accountId);
  return it != unsent_.end() && it->second.pending();
}

// Looks in memory first, then loads the record from PlayerPrefs and keeps it. Null when there is
// no store, no record, or one that cannot be read or names another account. The pointer leads into
// a std::map, so adding other accounts leaves it valid, but erasing the entry does not.
UnsentChanges* DatabaseManager::UnsentFor(int accountId) {
  if (auto it = unsent_.find(accountId); it != unsent_.end()) return &it->second;
  PlayerPrefs* p = prefs();
  const std::string key = kUnsentPrefix + std::to_string(accountId);
  if (!p || !p->HasKey(key)) return nullptr;
  UnsentChanges changes;
  std::string error;
  if (!FromJson(p->GetString(key, ""), changes, &error) || changes.accountId != accountId) {
    Debug::LogError("Cambios guardados ilegibles para la cuenta {0}: {1}", accountId, error);
    return nullptr;
  }
  return &unsent_.emplace(accountId, std::move(changes)).first->second;
}

void DatabaseManager::StoreUnsent(const UnsentChanges& changes) {
  PlayerPrefs* p = prefs();
  if (!p) return;
  const std::string key = kUnsentPrefix + std::to_string(changes.accountId);
  // A key exists just while something is unsent, so a confirmed record is removed. With nothing to
  // remove, the early return spares a needless save.
  if (changes.pending()) {
    p->SetString(key, ToJson(changes));
  } else if (p->HasKey(key)) {
    p->DeleteKey(key);
  } else {
    return;
  }
  p->Save();
}

void DatabaseManager::NoteDeviceState() {
  if (!isLoggedIn_ || !currentUser_ || currentUser_->id <= 0) return;
  UnsentChanges* changes = UnsentFor(currentUser_->id);
  if (!changes) {
    UnsentChanges fresh;
    fresh.accountId = currentUser_->id;
    changes = &unsent_.emplace(fresh.accountId, fresh).first->second;
  }
  changes->device = RowStateOf(*currentUser_);
  StoreUnsent(*changes);
}

// Merges changes kept from earlier into a freshly read row and returns true when operations were
// queued for sending. Call it while `user` still holds the row's values and, if the list is known,
// the unlocked set holds the row's list: the first line takes both as the row's state.
bool DatabaseManager::ApplyUnsentAtSignIn(UserData& user) {
  const RowState row = RowStateOf(user);
  UnsentChanges* changes = UnsentFor(user.id);
  if (!changes || !changes->pending()) {
    UnsentChanges fresh;
    fresh.accountId = user.id;
    fresh.confirmed = row;
    fresh.device = row;
    unsent_[user.id] = fresh;
    StoreUnsent(fresh);
    return false;
  }
  const RowState target = Reconcile(*changes, row);
  user.oro = target.oro;
  user.silver = target.silver;
  if (target.purchased_players && ListKnownFor(user)) {
    purchasedPlayersCache_.clear();
    // Rebuilds the set in list order and keeps the first of any repeated name: A, B, A becomes A,
    // B.
    for (std::string& name : SplitTextList(*target.purchased_players))
      if (std::find(purchasedPlayersCache_.begin(), purchasedPlayersCache_.end(), name) == purchasedPlayersCache_.end())
        purchasedPlayersCache_.push_back(std::move(name));
  }
  changes->confirmed = row;
  changes->sent.clear();
  changes->device = RowStateOf(user);
  StoreUnsent(*changes);
  if (!changes->pending()) {
    Debug::Log("Los cambios guardados de la cuenta {0} ya estaban en la base de datos", user.id);
    return false;
  }
  // The queue does not survive a quit, but the record does. Operations are rebuilt from the gap
  // between row and device, because Flush returns at once on an empty queue and the recovered
  // changes would otherwise wait for the next one.
  std::deque<UpdateOperation> ops = OperationsBetween(
      row, changes->device, static_cast<int>(purchasedPlayersCache_.size()), static_cast<float>(now()));
  const OperationSums sums = SumOperations(ops);
  Debug::Log("Recuperados cambios sin enviar de la cuenta {0}: Oro({1:+0;-0;0}) Silver({2:+0;-0;0})", user.id, sums.oro,
             sums.silver);
  for (UpdateOperation& op : ops) pendingUpdates_.push_back(std::move(op));
  return true;
}

// ---------------------------------------------------------------------------- status

std::string DatabaseManager::GetStatusInfo() const {
  const UserData* u = currentUser_.get();
  std::string s;
  s += "Usuario: " + (u ? u->nickname : std::string("None")) + "\n";
  s += Format("Online: {0}\n", isOnline_);
  s += Format("Logged In: {0}\n", isLoggedIn_);
  s += Format("Pending Updates: {0}\n", pendingUpdates_.size());
  s += Format("Cache Entries: {0}\n", userCache_.size());
  s += Format("Oro: {0} | Silver: {1}\n", GetOroValue(), GetSilverValue());
  // -999 stands for no account at all, which keeps it apart from a guest, whose id is -1.
  s += Format("User ID: {0}\n", u ? u->id : -999);
  s += "Email: " + (u ? u->email : std::string("N/A")) + "\n";
  s += Format("Oro Público: {0}\n", GetOroValue());
  s += Format("Silver Público: {0}\n", GetSilverValue());
  s += std::string("Network Checks: ") + (enableNetworkChecks ? "ON" : "OFF") + "\n";
  s += Format("Network Check Interval: {0}s\n", networkCheckInterval);
  s += Format("Network Check Failures: {0}\n", networkCheckFailures_);
  s += Format("Network Checks Paused: {0}\n\n", networkChecksPaused_);
  s += GetPurchaseSystemInfo();
  return s;
}

}  // namespace vel
