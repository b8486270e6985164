/*
 * Keeps the preferences in a map in memory and writes changes to an SQLite file in one
 * transaction. Open loads the whole file; if the file itself is unusable, it is moved aside and a
 * fresh one is opened. Getters, setters and deletes work on the map alone, with changed keys noted
 * in a set, and Save carries those to the file. The destructor and move assignment save too. A
 * moved-from object has no Impl and may only be destroyed or assigned to, since the other methods
 * use it unchecked.
 */
#include "platform/storage/player_prefs.h"

#include <sys/stat.h>
#include <cerrno>
#include <limits>
#include <map>
#include <set>
#include <utility>
#include <variant>
#include <vector>

#include <sqlite3.h>

#include "platform/http/internal_log.h"
#include "platform/storage/data_directory.h"
#include "platform/storage/store_files.h"

namespace vel {

namespace {

// These numbers are stored in the type column, so changing one would make existing rows load as
// the wrong type or not at all.
enum ValueType : int { kInt = 0, kFloat = 1, kString = 2 };

using Value = std::variant<int, float, std::string>;
using Values = std::map<std::string, Value, std::less<>>;

// Failures that say nothing about the file itself: setting it aside would not help.
bool IsEnvironmental(int code) {
  // The low byte of an extended result code is its primary code: SQLITE_IOERR_READ is 266, and 266
  // & 0xFF is 10, SQLITE_IOERR. Without the mask such codes would miss these cases, because
  // TryOpen turns extended codes on.
  switch (code & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_NOMEM:
    case SQLITE_FULL:
    case SQLITE_IOERR:
    case SQLITE_INTERRUPT: return true;
    default: return false;
  }
}

struct Statement {
  sqlite3_stmt* stmt = nullptr;
  // Finalizing null does nothing, so a Statement may go out of scope before it was prepared. It
  // must not be copied, or both copies would finalize the same handle.
  ~Statement() { sqlite3_finalize(stmt); }
};

}  // namespace

struct PlayerPrefs::Impl {
  std::filesystem::path path;
  sqlite3* db = nullptr;
  Values values;
  std::set<std::string, std::less<>> dirty;  // keys written or deleted since the last save
  bool cleared = false;                      // DeleteAll since the last save
  std::optional<StoreRecovery> recovery;

  ~Impl() {
    if (db) sqlite3_close_v2(db);
  }

  void Touch(std::string_view key) { dirty.emplace(key); }

  const Value* Find(std::string_view key) const {
    auto it = values.find(key);
    return it == values.end() ? nullptr : &it->second;
  }
};

namespace {

std::string DbError(sqlite3* db, int code) {
  // With a handle the text describes the latest call on that connection, not the code passed in,
  // so it has to be fetched before a rollback or another statement replaces it.
  std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
  return text;
}

int Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

bool BindKey(sqlite3_stmt* stmt, int index, const std::string& key);

// Opens path and loads every value. On failure: the SQLite code and a reason.
int TryOpen(const std::filesystem::path& path, sqlite3** dbOut, Values* valuesOut, std::string* reason) {
  sqlite3* db = nullptr;
  int rc =
      sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  auto fail = [&](int code, std::string what) {
    *reason = std::move(what);
    sqlite3_close_v2(db);
    // A failure must not return SQLITE_OK, which the caller would take for an open store.
    return code == SQLITE_OK ? SQLITE_CORRUPT : code;
  };
  if (rc != SQLITE_OK) return fail(rc, DbError(db, rc));
  sqlite3_extended_result_codes(db, 1);
  // Waits up to two seconds for another connection's lock before giving SQLITE_BUSY.
  sqlite3_busy_timeout(db, 2000);

  {
    Statement check;
    // Opening does not yet read the contents, so a file that is no database is first noticed
    // around here. A sound database answers with the single row "ok"; otherwise the first row
    // describes a problem.
    rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check.stmt, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(check.stmt);
    if (rc != SQLITE_ROW) return fail(rc, DbError(db, rc));
    const unsigned char* result = sqlite3_column_text(check.stmt, 0);
    if (!result || std::string_view(reinterpret_cast<const char*>(result)) != "ok") {
      std::string report = result ? reinterpret_cast<const char*>(result) : "no answer";
      for (char& c : report) {
        if (c == '\n') c = ' ';
      }
      if (report.size() > 160) report = report.substr(0, 160) + "...";
      return fail(SQLITE_CORRUPT, "integrity check failed: " + report);
    }
  }

  // Read everything before changing anything, so that a file we cannot use is set aside as it was.
  bool hasTable = false;
  {
    Statement schema;
    // The CASE has no ELSE, so other objects give NULL and count() skips them. A new file gives 0
    // and 0 and is accepted; a store made here gives 2 and 1, as the text primary key adds an
    // automatic index.
    rc = sqlite3_prepare_v2(db,
                            "SELECT count(*), count(CASE WHEN type = 'table' AND name = 'prefs' THEN 1 END) "
                            "FROM sqlite_schema",
                            -1, &schema.stmt, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(schema.stmt);
    if (rc != SQLITE_ROW) return fail(rc, DbError(db, rc));
    int objects = sqlite3_column_int(schema.stmt, 0);
    hasTable = sqlite3_column_int(schema.stmt, 1) == 1;
    // Another program's database: not ours to write into.
    if (!hasTable && objects > 0) return fail(SQLITE_CORRUPT, "it holds no preferences table");
  }

  Values values;
  std::vector<std::string> unreadable;  // keys whose stored value is of no form this store reads
  {
    Statement load;
    // Without the table the statement stays null, which skips the loop and the check after it and
    // leaves the values empty.
    if (hasTable) {
      rc = sqlite3_prepare_v2(db, "SELECT key, type, value FROM prefs", -1, &load.stmt, nullptr);
      if (rc != SQLITE_OK) return fail(rc, DbError(db, rc));
    }
    while (load.stmt && (rc = sqlite3_step(load.stmt)) == SQLITE_ROW) {
      const char* keyText = reinterpret_cast<const char*>(sqlite3_column_text(load.stmt, 0));
      // The text is fetched before its length, so that the length is that of the UTF-8 form.
      // Passing the length keeps keys with embedded zero bytes whole.
      std::string key(keyText ? keyText : "", static_cast<std::size_t>(sqlite3_column_bytes(load.stmt, 0)));
      int type = sqlite3_column_int(load.stmt, 1);
      int storage = sqlite3_column_type(load.stmt, 2);
      if (type == kInt && storage == SQLITE_INTEGER) {
        sqlite3_int64 v = sqlite3_column_int64(load.stmt, 2);
        // SQLite integers have 64 bits. A value such as 2147483648 does not fit an int and falls
        // through to the unreadable list instead of being cut.
        if (std::in_range<int>(v)) {
          values[std::move(key)] = static_cast<int>(v);
          continue;
        }
      } else if (type == kFloat && (storage == SQLITE_FLOAT || storage == SQLITE_INTEGER)) {
        values[std::move(key)] = static_cast<float>(sqlite3_column_double(load.stmt, 2));
        continue;
      } else if (type == kFloat && storage == SQLITE_NULL) {
        values[std::move(key)] = std::numeric_limits<float>::quiet_NaN();  // SQLite keeps NaN as NULL
        continue;
      } else if (type == kString && (storage == SQLITE_TEXT || storage == SQLITE_BLOB)) {
        // SQLite gives a null pointer for a blob of zero length, hence the fallback when the
        // string is built.
        const char* text = static_cast<const char*>(sqlite3_column_blob(load.stmt, 2));
        values[std::move(key)] =
            std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(load.stmt, 2)));
        continue;
      }
      // Reached only when no branch accepted the row, so the key has not been moved from yet.
      unreadable.push_back(std::move(key));
    }
    if (load.stmt && rc != SQLITE_DONE) return fail(rc, DbError(db, rc));
  }

  {
    Statement mode;
    rc = sqlite3_prepare_v2(db, "PRAGMA journal_mode=WAL", -1, &mode.stmt, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(mode.stmt);
    if (rc != SQLITE_ROW) return fail(rc, DbError(db, rc));
    const unsigned char* name = sqlite3_column_text(mode.stmt, 0);
    if (!name || std::string_view(reinterpret_cast<const char*>(name)) != "wal") {
      return fail(SQLITE_CANTOPEN, "the WAL journal could not be enabled");
    }
  }
  // In WAL mode FULL syncs the journal at each commit, so a finished save is meant to survive a
  // power cut; NORMAL could lose the latest ones.
  if ((rc = Exec(db, "PRAGMA synchronous=FULL")) != SQLITE_OK) return fail(rc, DbError(db, rc));

  rc = Exec(db,
            "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, "
            "type INTEGER NOT NULL, value)");
  if (rc != SQLITE_OK) return fail(rc, DbError(db, rc));

  // An entry the store cannot read is kept aside, as a file that cannot be read is: the first
  // write of its key would otherwise replace it (a guest's 777 gold by the default 50).
  if (!unreadable.empty()) {
    rc = Exec(db,
              "CREATE TABLE IF NOT EXISTS prefs_set_aside (key TEXT NOT NULL, type INTEGER, value, "
              "set_aside_at TEXT NOT NULL)");
    // Copying and deleting share one transaction, so an entry is never removed without its copy
    // being kept.
    if (rc == SQLITE_OK) rc = Exec(db, "BEGIN IMMEDIATE");
    Statement move, remove;
    if (rc == SQLITE_OK)
      rc = sqlite3_prepare_v2(db,
                              "INSERT INTO prefs_set_aside SELECT key, type, value, datetime('now') FROM prefs "
                              "WHERE key = ?1",
                              -1, &move.stmt, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(db, "DELETE FROM prefs WHERE key = ?1", -1, &remove.stmt, nullptr);
    for (const std::string& key : unreadable) {
      // The copy has to run first, as it reads the row that the second statement deletes.
      for (sqlite3_stmt* stmt : {move.stmt, remove.stmt}) {
        if (rc != SQLITE_OK) break;
        sqlite3_reset(stmt);
        rc = BindKey(stmt, 1, key) ? sqlite3_step(stmt) : SQLITE_TOOBIG;
        // A finished step reports SQLITE_DONE; mapping it to SQLITE_OK lets the next one run. Any
        // other code stays in rc and makes the remaining rounds break at once.
        rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
      }
    }
    if (rc != SQLITE_OK) {
      const std::string why = DbError(db, rc);
      Exec(db, "ROLLBACK");
      return fail(rc, "an unreadable entry could not be set aside: " + why);
    }
    if ((rc = Exec(db, "COMMIT")) != SQLITE_OK) return fail(rc, DbError(db, rc));
    for (const std::string& key : unreadable)
      internal::LogError("Preferences: the stored value of '" + key +
                         "' is of a form this store cannot read; it was kept in the table prefs_set_aside of " +
                         path.string());
  }
  *dbOut = db;
  *valuesOut = std::move(values);
  return SQLITE_OK;
}

bool BindKey(sqlite3_stmt* stmt, int index, const std::string& key) {
  // SQLITE_STATIC means SQLite does not copy the bytes, so the key must stay alive and unchanged
  // until the statement has been stepped.
  return sqlite3_bind_text64(stmt, index, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8) == SQLITE_OK;
}

}  // namespace

std::optional<PlayerPrefs> PlayerPrefs::Open(const std::filesystem::path& dir, std::string* error) {
  auto fail = [&](std::string message) -> std::optional<PlayerPrefs> {
    internal::LogError("Preferences could not be opened: " + message);
    if (error) *error = std::move(message);
    return std::nullopt;
  };
  std::string why;
  if (!EnsureDataDirectory(dir, &why)) return fail(why);
  std::filesystem::path path = dir / kFileName;

  auto impl = std::make_unique<Impl>();
  impl->path = path;
  int rc = TryOpen(path, &impl->db, &impl->values, &why);
  if (rc == SQLITE_OK) return PlayerPrefs(std::move(impl));
  // A file that is merely locked, or a full disk, ends here with the file left in place; going on
  // would swap good preferences for an empty store.
  if (IsEnvironmental(rc)) return fail(path.string() + ": " + why);

  struct stat info;
  if (lstat(path.c_str(), &info) != 0) {
    // Nothing there to blame: the directory itself is the problem.
    return fail(path.string() + ": " + why);
  }
  std::string asideError;
  std::optional<std::filesystem::path> aside = store_files::SetAside(path, &asideError);
  if (!aside) return fail(path.string() + " is unreadable (" + why + ") and " + asideError);
  // The journal belongs to the file set aside; keep it beside it. The shared-memory index is
  // rebuilt from the journal, so it can go.
  std::filesystem::path wal = path.string() + "-wal";
  if (lstat(wal.c_str(), &info) == 0) {
    std::error_code ignored;
    std::filesystem::rename(wal, aside->string() + "-wal", ignored);
  }
  unlink((path.string() + "-shm").c_str());
  internal::LogError("Preferences file " + path.string() + " could not be read (" + why + "); it was kept as " +
                     aside->string() + " and a fresh store is used");

  // The first attempt closed its handle and left db and values untouched, so the same Impl can be
  // filled now.
  rc = TryOpen(path, &impl->db, &impl->values, &why);
  if (rc != SQLITE_OK) return fail(path.string() + ": " + why);
  // A successful TryOpen does not write the reason, so this is still why the first file was
  // rejected.
  impl->recovery = StoreRecovery{why, *aside};
  return PlayerPrefs(std::move(impl));
}

// The Impl has no database handle, which is how Save recognises a store that lives in memory only.
PlayerPrefs PlayerPrefs::InMemory() { return PlayerPrefs(std::make_unique<Impl>()); }

PlayerPrefs::PlayerPrefs(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
PlayerPrefs::PlayerPrefs(PlayerPrefs&&) noexcept = default;

PlayerPrefs& PlayerPrefs::operator=(PlayerPrefs&& other) noexcept {
  if (this != &other) {
    // Pending changes go to the old store before its Impl is replaced and its database closed. A
    // failed save is logged, and those changes are then lost.
    if (impl_) Save();
    impl_ = std::move(other.impl_);
  }
  return *this;
}

PlayerPrefs::~PlayerPrefs() {
  if (impl_) Save();
}

void PlayerPrefs::SetInt(std::string_view key, int value) {
  // This may also change the type held under the key, as the map has one value per key.
  impl_->values.insert_or_assign(std::string(key), value);
  impl_->Touch(key);
}

void PlayerPrefs::SetFloat(std::string_view key, float value) {
  impl_->values.insert_or_assign(std::string(key), value);
  impl_->Touch(key);
}

void PlayerPrefs::SetString(std::string_view key, std::string value) {
  impl_->values.insert_or_assign(std::string(key), std::move(value));
  impl_->Touch(key);
}

int PlayerPrefs::GetInt(std::string_view key, int defaultValue) const {
  const Value* v = impl_->Find(key);
  // A value of another type counts as absent and is not converted: after SetInt("a", 3),
  // GetFloat("a", 1.5f) gives 1.5, although HasKey("a") is true.
  return v && std::holds_alternative<int>(*v) ? std::get<int>(*v) : defaultValue;
}

float PlayerPrefs::GetFloat(std::string_view key, float defaultValue) const {
  const Value* v = impl_->Find(key);
  return v && std::holds_alternative<float>(*v) ? std::get<float>(*v) : defaultValue;
}

std::string PlayerPrefs::GetString(std::string_view key, std::string defaultValue) const {
  const Value* v = impl_->Find(key);
  return v && std::holds_alternative<std::string>(*v) ? std::get<std::string>(*v) : defaultValue;
}

bool PlayerPrefs::HasKey(std::string_view key) const { return impl_->Find(key) != nullptr; }

void PlayerPrefs::DeleteKey(std::string_view key) {
  auto it = impl_->values.find(key);
  // Deleting an absent key leaves no mark, so it does not cause a write.
  if (it == impl_->values.end()) return;
  impl_->values.erase(it);
  impl_->Touch(key);
}

void PlayerPrefs::DeleteAll() {
  impl_->values.clear();
  // Earlier marks are dropped because the flag makes Save empty the whole table. Keys set
  // afterwards are marked again and written after that.
  impl_->dirty.clear();
  impl_->cleared = true;
}

bool PlayerPrefs::hasUnsavedChanges() const { return impl_->cleared || !impl_->dirty.empty(); }

bool PlayerPrefs::Save() {
  Impl& s = *impl_;
  if (!hasUnsavedChanges()) return true;
  if (!s.db) {  // in memory: nothing to keep
    s.dirty.clear();
    s.cleared = false;
    return true;
  }
  // The change marks are left as they were, so a later Save tries the same changes again. The
  // message is taken before the rollback, whose own result is ignored.
  auto fail = [&](int rc) {
    std::string why = DbError(s.db, rc);
    Exec(s.db, "ROLLBACK");
    internal::LogError("Preferences could not be saved to " + s.path.string() + ": " + why);
    return false;
  };
  // Takes the write lock at the start, so a competing writer shows up here rather than halfway
  // through the changes.
  int rc = Exec(s.db, "BEGIN IMMEDIATE");
  if (rc != SQLITE_OK) return fail(rc);
  // Has to come before the loop: after DeleteAll and SetInt("gold", 50) the table is emptied and
  // then gets one row. The other way round, the new row would be wiped too.
  if (s.cleared && (rc = Exec(s.db, "DELETE FROM prefs")) != SQLITE_OK) return fail(rc);

  Statement upsert, remove;
  rc = sqlite3_prepare_v2(s.db, "INSERT OR REPLACE INTO prefs (key, type, value) VALUES (?1, ?2, ?3)", -1, &upsert.stmt,
                          nullptr);
  if (rc != SQLITE_OK) return fail(rc);
  rc = sqlite3_prepare_v2(s.db, "DELETE FROM prefs WHERE key = ?1", -1, &remove.stmt, nullptr);
  if (rc != SQLITE_OK) return fail(rc);

  for (const std::string& key : s.dirty) {
    // A marked key that is no longer in the map was deleted, so its row is removed; otherwise the
    // current value is written, however often it changed since the last save.
    const Value* value = s.Find(key);
    sqlite3_stmt* stmt = value ? upsert.stmt : remove.stmt;
    // A statement that has been stepped must be reset before new values can be bound to it.
    sqlite3_reset(stmt);
    if (!BindKey(stmt, 1, key)) return fail(SQLITE_TOOBIG);
    if (value) {
      if (const int* i = std::get_if<int>(value)) {
        sqlite3_bind_int(stmt, 2, kInt);
        sqlite3_bind_int(stmt, 3, *i);
      } else if (const float* f = std::get_if<float>(value)) {
        sqlite3_bind_int(stmt, 2, kFloat);
        // Widening a float to double is exact, so loading gives the same float back. NaN is stored
        // as NULL, which TryOpen reads as NaN again.
        sqlite3_bind_double(stmt, 3, *f);
      } else {
        const std::string& text = std::get<std::string>(*value);
        sqlite3_bind_int(stmt, 2, kString);
        // The text is not copied either; it stays valid because the map is not changed during the
        // loop.
        if (sqlite3_bind_text64(stmt, 3, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8) != SQLITE_OK) {
          return fail(SQLITE_TOOBIG);
        }
      }
    }
    if ((rc = sqlite3_step(stmt)) != SQLITE_DONE) return fail(rc);
  }
  if ((rc = Exec(s.db, "COMMIT")) != SQLITE_OK) return fail(rc);
  // Cleared only once the commit has succeeded, since the marks are the sole record of what the
  // file lacks.
  s.dirty.clear();
  s.cleared = false;
  return true;
}

// Set only when Open put an unusable file aside, so an ordinary open and an in-memory store give
// an empty optional.
const std::optional<StoreRecovery>& PlayerPrefs::recovery() const { return impl_->recovery; }
const std::filesystem::path& PlayerPrefs::path() const { return impl_->path; }

}  // namespace vel
