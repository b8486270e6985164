#pragma once
// Integration fixtures of the backend client: the local database stack (the shared one, or a
// private one a test may stop), an engine with the client on a preferences directory, stepping
// with the manual clock while requests complete, and direct reads of account rows.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "backend/database_manager.h"
#include "backend/local_stores.h"
#include "platform/core/engine.h"
#include "platform/http/http_module.h"
#include "platform/storage/temp_dir.h"

namespace vel::test {

struct StackAddress {
  std::string url;
  std::string key;
  std::string error;        // why the stack could not be had
  std::string environment;  // shell assignments that name the stack to its scripts (sql)
  bool ok() const { return error.empty(); }
};

// The shared stack of this checkout, started with server/database/up once per test process (up
// leaves a healthy stack alone). It is left running.
const StackAddress& SharedStack();

// Without a stack the integration tests fail: a missing stack must not pass as green. Set
// VELDARRA_SKIP_DB_TESTS=1 to skip them on a machine that cannot run the stack.
#define VELDARRA_REQUIRE_STACK(address)                                     \
  do {                                                                      \
    if (!(address).ok()) {                                                  \
      if (::vel::test::SkipWithoutStack()) GTEST_SKIP() << (address).error; \
      FAIL() << "the database stack is not available: " << (address).error; \
    }                                                                       \
  } while (false)
bool SkipWithoutStack();

// A stack of its own in a temporary directory on free ports, for tests that stop it.
class PrivateStack {
public:
  PrivateStack();
  ~PrivateStack();  // down --purge
  PrivateStack(const PrivateStack&) = delete;
  PrivateStack& operator=(const PrivateStack&) = delete;

  bool Up();
  bool Down();
  const StackAddress& address() const { return address_; }
  // Lines of the gateway's access log holding `method` (e.g. "PATCH /rest/v1/users").
  int CountAccessLogLines(const std::string& fragment) const;

private:
  std::string Environment() const;
  std::filesystem::path dir_;
  int ports_[3] = {0, 0, 0};
  bool started_ = false;
  StackAddress address_;
};

// A nickname (12 characters) and e-mail new to every run.
std::string UniqueNickname();
std::string EmailFor(const std::string& nickname);

// One game process: an engine on the manual clock with the HTTP module, the local stores in
// `dataDir` and a DatabaseManager on its own object, its settings pointed at `stack`. Start
// runs at the first step; `configure` may change the settings before it.
class BackendWorld {
public:
  BackendWorld(const std::filesystem::path& dataDir, const StackAddress& stack,
               const std::function<void(DatabaseManager&)>& configure = {});

  Engine engine;
  LocalStores& stores;
  HttpModule& http;
  DatabaseManager& db;

  PlayerPrefs& prefs() { return stores.prefs(); }
  // Steps `dt` of game time per frame, waiting a little real time between frames while
  // requests are in flight, until `done` holds (true) or `maxRealSeconds` pass (false).
  bool StepUntil(const std::function<bool()>& done, double maxRealSeconds = 15, float dt = 0.05f);
  // Steps `gameSeconds` of game time, letting requests complete on the way.
  void StepFor(float gameSeconds, float dt = 0.05f);
  // Steps until nothing is in flight and no row write is pending.
  bool Settle(double maxRealSeconds = 15);
};

// A `users` row read directly as the database owner (the public key may not list rows).
struct AccountRow {
  int id = 0;
  std::string nickname;
  int oro = 0;
  int silver = 0;
  std::string email;
  std::string password_hash;
  std::string purchased_players;
  template <class V>
  void Visit(V& v) {
    v("id", id);
    v("nickname", nickname);
    v("oro", oro);
    v("silver", silver);
    v("email", email);
    v("password_hash", password_hash);
    v("purchased_players", purchased_players);
  }
};
std::optional<AccountRow> FetchRow(const StackAddress& stack, const std::string& email);
std::optional<AccountRow> FetchRowByNickname(const StackAddress& stack, const std::string& nickname);
// Creates a row as the game's registration would; its id, or 0.
int CreateAccount(const StackAddress& stack, const std::string& nickname, const std::string& email,
                  const std::string& password, int oro, int silver, const std::string& purchased = "");
bool PatchRow(const StackAddress& stack, int id, const std::string& body);

// Event recorders.
struct EventLog {
  std::vector<std::string> entries;  // "login:true", "user:<nickname>", "user:null", "error:<text>", ...
  EventLog() = default;
  EventLog(const EventLog&) = delete;
  EventLog& operator=(const EventLog&) = delete;
  ~EventLog();  // removes its handlers from a client that is still there
  void Attach(DatabaseManager& db);
  bool Has(const std::string& entry) const;
  int CountOf(const std::string& entry) const;
  std::vector<std::string> Matching(const std::string& prefix) const;

private:
  Ref<DatabaseManager> db_;
};

}  // namespace vel::test
