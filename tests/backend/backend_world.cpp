/*
 * Starts database stacks for the backend tests, drives an engine against them and checks the
 * stored rows from outside the game code. The up script's output is parsed into a StackAddress,
 * which BackendWorld copies into its DatabaseManager and the row helpers use directly. The shared
 * stack is started once per process, whereas a PrivateStack has its own directory and ports and
 * needs Up() before its address is usable. BackendWorld's waiting functions all go through
 * StepUntil, which alternates engine steps with waits for HTTP activity. Rows are read with SQL
 * through the shell but written over REST, and EventLog turns the manager's events into comparable
 * text.
 */
#include "backend_world.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "backend/backend_registration.h"
#include "backend/json_helper.h"
#include "backend/password_hash.h"
#include "platform/http/http_client.h"

namespace vel::test {

namespace {

// The command goes through the shell, so callers must quote whatever they insert. The status is
// the raw one from pclose, where exit code 1 appears as 256, so compare it only with 0; it is -1
// if the shell could not be started. Only standard output is captured, which is why some callers
// add 2>&1.
std::string RunCommand(const std::string& command, int* status) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    *status = -1;
    return out;
  }
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  *status = pclose(pipe);
  return out;
}

// Nothing is special inside single quotes except the quote itself, which closes the string, adds
// an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  return out + "'";
}

std::string DatabaseScript(const char* name) {
  return Quote(std::string(VELDARRA_SOURCE_DIR) + "/server/database/" + name);
}

StackAddress ParseUp(const std::string& out, int status) {
  StackAddress a;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    // Both prefixes are 16 characters long, so substr(16) keeps just the value.
    if (line.rfind("VELDARRA_DB_URL=", 0) == 0) a.url = line.substr(16);
    if (line.rfind("VELDARRA_DB_KEY=", 0) == 0) a.key = line.substr(16);
  }
  // Exit code 0 is not enough: the URL and the key must both have been printed. The error keeps
  // the script's whole output so a failing test shows the cause.
  if (status != 0 || a.url.empty() || a.key.empty()) a.error = "server/database/up failed:\n" + out;
  return a;
}

// A port counts as open when something accepts a loopback connection. A port that was merely
// chosen but has no listener yet looks free.
bool PortOpen(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  const bool open = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return open;
}

// The rows whose `column` equals `value`, read with server/database/sql.
std::optional<std::vector<AccountRow>> ReadRows(const StackAddress& stack, const std::string& column,
                                                const std::string& value) {
  // The column is pasted into the SQL and must be a name fixed in the code, while the value
  // travels as a psql variable that :'value' quotes as a literal. json_agg gives NULL for no rows,
  // and coalesce turns that into an empty array that still parses.
  const std::string query =
      "SELECT coalesce(json_agg(r ORDER BY r.id), '[]') FROM (SELECT id, nickname, oro, silver, email, "
      "password_hash, purchased_players FROM users WHERE " +
      column + " = :'value') r";
  int status = 0;
  // The stack's environment comes before the script name so the query reaches the right database.
  // Error output is dropped because the rest must be pure JSON.
  const std::string out = RunCommand("echo " + Quote(query) + " | " + stack.environment + " " + DatabaseScript("sql") +
                                         " -qAt -v value=" + Quote(value) + " 2>/dev/null",
                                     &status);
  std::vector<AccountRow> rows;
  // A failed query gives nullopt, while a query that matches nothing gives an empty vector.
  if (status != 0 || !JsonHelper::FromJson(out, rows)) return std::nullopt;
  return rows;
}

}  // namespace

// ---------------------------------------------------------------------------- stacks

// Each checkout's shared stack gets ports of its own (unless the environment names them), so
// two checkouts on one machine can run their tests at the same time.
std::string SharedStackPorts() {
  // When the caller has already set the port, nothing is added and the script inherits those
  // settings.
  if (std::getenv("VELDARRA_DB_PORT")) return "";
  const std::string root = VELDARRA_SOURCE_DIR;
  // Hashing the source path gives a checkout the same ports on every run. The arithmetic is
  // unsigned, so overflow simply wraps.
  unsigned hash = 2166136261u;
  for (unsigned char c : root) hash = (hash ^ c) * 16777619u;
  // Below the ephemeral ports and apart from the ranges of the private stacks (12000-31999).
  const int base = 10000 + static_cast<int>(hash % 600) * 3;
  // Steps of three keep the port groups from overlapping: a remainder of 5 gives 10015, 10016 and
  // 10017, and the highest port possible is 11799. The trailing space lets the script name follow
  // directly.
  return "VELDARRA_DB_PORT=" + std::to_string(base) + " VELDARRA_DB_PG_PORT=" + std::to_string(base + 1) +
         " VELDARRA_DB_REST_PORT=" + std::to_string(base + 2) + " ";
}

const StackAddress& SharedStack() {
  // The static is initialised on the first call only, so the up script runs once per process. A
  // failed start is kept too, and later callers get the same error.
  static const StackAddress address = [] {
    int status = 0;
    const std::string out = RunCommand(SharedStackPorts() + DatabaseScript("up") + " 2>&1", &status);
    StackAddress a = ParseUp(out, status);
    a.environment = SharedStackPorts();
    return a;
  }();
  return address;
}

PrivateStack::PrivateStack() {
  // mkdtemp replaces the X characters in place, so it needs this writable string. If it fails,
  // dir_ stays empty and Up() refuses to start.
  std::string pattern = "/tmp/veldarra-backend-stack.XXXXXX";
  if (mkdtemp(pattern.data())) dir_ = pattern;
  std::random_device seed;
  std::mt19937 random(seed());
  for (int i = 0; i < 3; ++i) {
    for (int attempt = 0; attempt < 200; ++attempt) {
      // Below the kernel's ephemeral ports, and apart from the range the stack's own test uses.
      const int p = 12000 + static_cast<int>(random() % 8000);
      bool taken = PortOpen(p);
      // Ports picked earlier in this loop have no listener yet, so PortOpen would call them free;
      // they have to be compared by number.
      for (int j = 0; j < i; ++j) taken = taken || ports_[j] == p;
      if (!taken) {
        ports_[i] = p;
        break;
      }
    }
  }
}

PrivateStack::~PrivateStack() {
  if (started_) {
    int status = 0;
    RunCommand(Environment() + " " + DatabaseScript("down") + " --purge 2>&1", &status);
  }
  // The directory goes only after the stack is down, because the running stack keeps its state
  // there. The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
}

std::string PrivateStack::Environment() const {
  return "VELDARRA_DB_STATE=" + Quote((dir_ / "state").string()) + " VELDARRA_DB_PORT=" + std::to_string(ports_[0]) +
         " VELDARRA_DB_PG_PORT=" + std::to_string(ports_[1]) + " VELDARRA_DB_REST_PORT=" + std::to_string(ports_[2]);
}

bool PrivateStack::Up() {
  if (dir_.empty() || !ports_[0] || !ports_[1] || !ports_[2]) {
    address_.error = "no temporary directory or free ports";
    return false;
  }
  // Set before the script runs, so the destructor also shuts down a stack that came up only
  // halfway.
  started_ = true;
  int status = 0;
  const std::string out = RunCommand(Environment() + " " + DatabaseScript("up") + " 2>&1", &status);
  address_ = ParseUp(out, status);
  // ParseUp returns a fresh address without an environment, so this must follow the assignment
  // above.
  address_.environment = Environment();
  return address_.ok();
}

// Leaves started_ set and does not purge, so the destructor still does the final cleanup. Success
// needs both a clean exit and a first port that no longer accepts connections.
bool PrivateStack::Down() {
  int status = 0;
  RunCommand(Environment() + " " + DatabaseScript("down") + " 2>&1", &status);
  return status == 0 && !PortOpen(ports_[0]);
}

// Counts lines, not occurrences, and gives 0 when the log file does not exist.
int PrivateStack::CountAccessLogLines(const std::string& fragment) const {
  std::ifstream in(dir_ / "state" / "log" / "nginx-access.log");
  int count = 0;
  for (std::string line; std::getline(in, line);)
    if (line.find(fragment) != std::string::npos) ++count;
  return count;
}

std::string UniqueNickname() {
  static std::mt19937_64 random{std::random_device{}()};
  static const char* hex = "0123456789abcdef";
  std::string name = "t";
  const std::uint64_t bits = random();
  // Takes 11 hex digits from the low 44 bits, lowest digit first, so bits ending in 2a give a name
  // starting "ta2". Names are 12 characters long.
  for (int i = 0; i < 11; ++i) name += hex[(bits >> (i * 4)) & 15];
  return name;
}

std::string EmailFor(const std::string& nickname) { return nickname + "@example.com"; }

// ---------------------------------------------------------------------------- world

namespace {
// Called from the initialiser of stores, so both registrations are done before the DatabaseManager
// component is added. This relies on engine being declared ahead of stores, and stores ahead of
// db.
LocalStores& Prepare(Engine& engine, const std::filesystem::path& dataDir) {
  LocalStores& stores = RegisterLocalStores(engine, dataDir);
  RegisterBackend(engine);
  return stores;
}
}  // namespace

BackendWorld::BackendWorld(const std::filesystem::path& dataDir, const StackAddress& stack,
                           const std::function<void(DatabaseManager&)>& configure)
    : stores(Prepare(engine, dataDir)),
      http(RegisterHttp(engine)),
      db(engine.CreateGameObject("DatabaseManager").AddComponent<DatabaseManager>()) {
  // The address is filled in before any Step has run. The callback comes last so a test can
  // override even the URL and key.
  db.supabaseUrl = stack.url;
  db.supabaseAnonKey = stack.key;
  if (configure) configure(db);
}

// The condition is checked before the deadline and before stepping, so one that already holds
// costs no step and a late success still counts. The limit is real time, while dt is game time per
// step.
bool BackendWorld::StepUntil(const std::function<bool()>& done, double maxRealSeconds, float dt) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(maxRealSeconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    engine.Step(dt);
    // Waits only while a request is in flight; otherwise game time runs as fast as the loop
    // allows.
    if (http.client().inFlight() > 0) http.client().WaitForActivity(5);
  }
  return true;
}

void BackendWorld::StepFor(float gameSeconds, float dt) {
  const double end = engine.time().time + gameSeconds;
  // The small tolerance absorbs rounding in the summed steps, which could otherwise cost one extra
  // step. The real-time limit is 60 seconds and its result is ignored.
  StepUntil([&] { return engine.time().time >= end - 1e-6; }, 60, dt);
}

bool BackendWorld::Settle(double maxRealSeconds) {
  // Work may start again on the step after an answer, so three idle checks in a row are required
  // and a busy one resets the count. An idle world therefore settles after two steps.
  int quiet = 0;
  return StepUntil(
      [&] {
        const bool idle = http.client().inFlight() == 0 && !db.isBatchUpdateRunning();
        quiet = idle ? quiet + 1 : 0;
        return quiet >= 3;
      },
      maxRealSeconds);
}

// ---------------------------------------------------------------------------- rows

std::optional<AccountRow> FetchRow(const StackAddress& stack, const std::string& email) {
  auto rows = ReadRows(stack, "email", email);
  // A failed query and a missing row both come back as nullopt.
  if (!rows || rows->empty()) return std::nullopt;
  return rows->front();
}

std::optional<AccountRow> FetchRowByNickname(const StackAddress& stack, const std::string& nickname) {
  auto rows = ReadRows(stack, "nickname", nickname);
  if (!rows || rows->empty()) return std::nullopt;
  return rows->front();
}

int CreateAccount(const StackAddress& stack, const std::string& nickname, const std::string& email,
                  const std::string& password, int oro, int silver, const std::string& purchased) {
  HttpClient client;
  // The e-mail is appended to the password before hashing, so the same password gives different
  // accounts different input. The last field is true here, where the answer's rows are read for
  // the new id, and false in PatchRow, which looks only at the result.
  WebRequest request = MakeDatabaseRequest(
      {stack.url, stack.key},
      {HttpMethod::Post, "users", "",
       RegistrationBody(nickname, oro, silver, email, SimpleHash(password + email), purchased), 10, true});
  client.Send(request);
  if (!WaitAll(client, 15) || request.result() != WebRequestResult::Success) return 0;
  std::vector<AccountRow> rows;
  // The new row comes back inside an array. Any failure gives 0, so callers can treat 0 as no
  // account.
  if (!JsonHelper::FromJson(request.text(), rows) || rows.empty()) return 0;
  return rows.front().id;
}

bool PatchRow(const StackAddress& stack, int id, const std::string& body) {
  HttpClient client;
  WebRequest request =
      MakeDatabaseRequest({stack.url, stack.key}, {HttpMethod::Patch, "users", EqFilter("id", id), body, 10, false});
  client.Send(request);
  return WaitAll(client, 15) && request.result() == WebRequestResult::Success;
}

// ---------------------------------------------------------------------------- events

EventLog::~EventLog() {
  if (!db_) return;
  // The handlers capture this, so one left registered would write into a log that no longer
  // exists.
  db_->OnLoginStateChanged.RemoveAll(this);
  db_->OnUserDataUpdated.RemoveAll(this);
  db_->OnError.RemoveAll(this);
  db_->OnConnectionStateChanged.RemoveAll(this);
  db_->OnPlayerPurchaseChanged.RemoveAll(this);
  db_->OnPurchasedPlayersLoaded.RemoveAll(this);
}

void EventLog::Attach(DatabaseManager& db) {
  // Use one manager per log: the destructor unhooks only from the manager stored here.
  db_ = Ref<DatabaseManager>(&db);
  db.OnLoginStateChanged.Add(this, 1, [this](bool v) { entries.push_back(v ? "login:true" : "login:false"); });
  // The user may be null, which is logged as "user:null" instead of being dereferenced.
  db.OnUserDataUpdated.Add(
      this, 2, [this](const UserRef& u) { entries.push_back(u ? "user:" + u->nickname : std::string("user:null")); });
  db.OnError.Add(this, 3, [this](const std::string& e) { entries.push_back("error:" + e); });
  db.OnConnectionStateChanged.Add(this, 4, [this](bool v) { entries.push_back(v ? "online:true" : "online:false"); });
  db.OnPlayerPurchaseChanged.Add(
      this, 5, [this](const std::string& n, bool v) { entries.push_back("purchase:" + n + (v ? ":true" : ":false")); });
  db.OnPurchasedPlayersLoaded.Add(this, 6, [this](const std::vector<std::string>& names) {
    entries.push_back("loaded:" + std::to_string(names.size()));
  });
}

bool EventLog::Has(const std::string& entry) const { return CountOf(entry) > 0; }

// Entries must match in full, so "login:" does not count "login:true"; Matching is the one that
// takes prefixes.
int EventLog::CountOf(const std::string& entry) const {
  int n = 0;
  for (const std::string& e : entries) n += e == entry ? 1 : 0;
  return n;
}

std::vector<std::string> EventLog::Matching(const std::string& prefix) const {
  std::vector<std::string> out;
  for (const std::string& e : entries)
    if (e.rfind(prefix, 0) == 0) out.push_back(e);
  return out;
}

bool SkipWithoutStack() {
  const char* v = std::getenv("VELDARRA_SKIP_DB_TESTS");
  // Only the exact text "1" skips the tests; an unset variable, "0" or "true" does not.
  return v && std::string(v) == "1";
}

}  // namespace vel::test
