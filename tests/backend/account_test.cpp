// Accounts against the local database stack: guest, registration, sign-in, automatic sign-in,
// sign-out and reset.
#include <gtest/gtest.h>

#include <limits>

#include "backend/purchase_roster.h"
#include "backend/text_list.h"
#include "backend_world.h"
#include "platform/log/log.h"

namespace vel::test {
namespace {

// The selection screen as the client sees it: a roster of template names.
class TestRoster : public Component, public PurchaseRoster {
public:
  // A test fills this before it registers an account. Registration then looks at the device flag
  // "LocalPurchase_" plus name for the names listed here.
  std::vector<std::string> names;
  // The optional holds a value even when the list is empty, so an empty roster stays distinct from
  // having no roster. Callers get a copy.
  std::optional<std::vector<std::string>> RosterPrefabNames() const override { return names; }
};

// The tests share one database, so each test works with its own nickname, e-mail and device
// directory. Rows are not removed afterwards; only the unique names keep one test's rows out of
// another's way.
class AccountTest : public ::testing::Test {
protected:
  void SetUp() override {
    VELDARRA_REQUIRE_STACK(SharedStack());
    nickname = UniqueNickname();
    email = EmailFor(nickname);
  }
  // Returns a world that has already taken its first step, so the client's start-up has run.
  // `configure` goes to the constructor and therefore acts before that step. Events attached to
  // the returned world miss the start-up ones; tests that need those build a BackendWorld
  // themselves.
  std::unique_ptr<BackendWorld> Start(const std::function<void(DatabaseManager&)>& configure = {}) {
    auto world = std::make_unique<BackendWorld>(dir.path(), SharedStack(), configure);
    world->engine.Step(0.02f);
    return world;
  }
  // Signs in and waits for the answer.
  void SignIn(BackendWorld& w, const std::string& password) {
    // Uses the fixture's e-mail. The wait also ends when no request is left in flight, so a
    // refused sign-in does not run into the time limit. An ASSERT here leaves only this helper,
    // which is why callers check isLoggedIn() themselves.
    w.db.StartRoutine(w.db.LoginUser(email, password, false));
    ASSERT_TRUE(w.StepUntil([&] { return w.db.isLoggedIn() || w.http.client().inFlight() == 0; }));
    ASSERT_TRUE(w.Settle());
  }

  // Worlds are locals of the tests, so they are gone before this member is destroyed and the
  // capture covers their whole life.
  LogCapture log{false};
  // Plays the device's storage. A second world on the same path sees what the first one saved,
  // which is how the tests imitate a restart.
  TempDir dir;
  std::string nickname;
  std::string email;
};

// Two runs on one directory: the first must create and save a guest, the second must find it again
// with the changed balances.
TEST_F(AccountTest, FirstStartMakesAGuestAndKeepsItOnTheDevice) {
  EventLog events;
  std::string guestName;
  {
    // Built directly instead of through Start(), so that the events are attached before the first
    // step and the start-up sequence is recorded.
    BackendWorld w(dir.path(), SharedStack());
    events.Attach(w.db);
    w.engine.Step(0.02f);  // Start
    ASSERT_TRUE(w.db.currentUser());
    const UserData& guest = *w.db.currentUser();
    // An id of -1 marks a guest, an account without a row in the database. 50 gold and 500 silver
    // are the starting balances that later tests calculate from.
    EXPECT_EQ(guest.id, -1);
    EXPECT_EQ(guest.oro, 50);
    EXPECT_EQ(guest.silver, 500);
    EXPECT_TRUE(guest.email.empty());
    EXPECT_FALSE(guest.nickname.empty());
    // The same limit that registration sets for nicknames, where 13 characters are refused.
    EXPECT_LE(guest.nickname.size(), 12u);
    EXPECT_FALSE(w.db.isLoggedIn());
    // The sign-in state during start-up; the account once the routines run after it.
    EXPECT_EQ(events.entries, std::vector<std::string>({"login:false", "loaded:0", "user:" + guest.nickname}));
    // A further step must not announce the account again, so the count stays at one.
    w.engine.Step(0.02f);
    EXPECT_EQ(events.CountOf("user:" + guest.nickname), 1);
    guestName = guest.nickname;
    EXPECT_EQ(w.prefs().GetString("TempUserNickname"), guestName);
    // The fallback of -1 tells a missing key from a stored 0.
    EXPECT_EQ(w.prefs().GetInt("TempUserOro", -1), 50);
    EXPECT_EQ(w.prefs().GetInt("TempUserSilver", -1), 500);

    // The preferences must follow at once, with no step in between: 50 + 25 = 75 and 500 - 100 =
    // 400.
    w.db.AddOro(25);
    w.db.SpendSilver(100);
    EXPECT_EQ(w.prefs().GetInt("TempUserOro", -1), 75);
    EXPECT_EQ(w.prefs().GetInt("TempUserSilver", -1), 400);
  }
  // The next start loads the same guest.
  BackendWorld again(dir.path(), SharedStack());
  again.engine.Step(0.02f);
  ASSERT_TRUE(again.db.currentUser());
  EXPECT_EQ(again.db.currentUser()->nickname, guestName);
  EXPECT_EQ(again.db.GetOroValue(), 75);
  EXPECT_EQ(again.db.GetSilverValue(), 400);
}

// Writes the guest keys by hand before a client exists, then checks what start-up makes of them,
// both in memory and in the preferences.
TEST_F(AccountTest, StoredGuestKeysAreCheckedAtStart) {
  struct Case {
    const char* what;
    // An empty optional leaves the key unwritten, which is a different case from a stored 0.
    std::optional<int> oro, silver;
    // Compared with the result of the name check, so false demands that "Stored" was replaced, not
    // merely that it may differ.
    bool sameNickname;
    int expectedOro, expectedSilver;
  };
  // A zero balance counts as unset only when both are zero: 0 and 0 become 50 and 500, while 7 and
  // 0 stay. A missing or negative value discards the whole guest, so in the third case the valid 9
  // silver is lost too.
  const Case cases[] = {
      {"both balances 0: the defaults, saved back", 0, 0, true, 50, 500},
      {"silver missing: a new guest", 80, std::nullopt, false, 50, 500},
      {"negative gold: a new guest", -3, 9, false, 50, 500},
      {"valid keys: as stored", 7, 0, true, 7, 0},
  };
  for (const Case& c : cases) {
    // A fresh directory for each case, or the keys saved by one case would be found by the next.
    TempDir data;
    {
      // The block saves and closes these stores before the world opens its own on the same
      // directory.
      LocalStores stores(data.path());
      stores.prefs().SetString("TempUserNickname", "Stored");
      if (c.oro) stores.prefs().SetInt("TempUserOro", *c.oro);
      if (c.silver) stores.prefs().SetInt("TempUserSilver", *c.silver);
      stores.prefs().Save();
    }
    BackendWorld w(data.path(), SharedStack());
    w.engine.Step(0.02f);
    ASSERT_TRUE(w.db.currentUser()) << c.what;
    EXPECT_EQ(w.db.currentUser()->nickname == "Stored", c.sameNickname) << c.what;
    EXPECT_EQ(w.db.GetOroValue(), c.expectedOro) << c.what;
    EXPECT_EQ(w.db.GetSilverValue(), c.expectedSilver) << c.what;
    // The corrected values must also be written back, or the next start would meet the same bad
    // keys.
    EXPECT_EQ(w.prefs().GetInt("TempUserOro", -1), c.expectedOro) << c.what;
    EXPECT_EQ(w.prefs().GetInt("TempUserSilver", -1), c.expectedSilver) << c.what;
  }
}

// Only one client may exist. The first gets a balance change and a queued update beforehand, so
// that any reset caused by the second would show.
TEST_F(AccountTest, ASecondClientDestroysItselfAndTheFirstKeepsItsAccount) {
  auto w = Start();
  DatabaseManager& first = w->db;
  first.AddOro(5);
  const UserRef account = first.currentUser();
  GameObject& other = w->engine.CreateGameObject("Another");
  Ref<DatabaseManager> second(&other.AddComponent<DatabaseManager>());
  w->engine.Step(0.02f);
  // The Ref turns false because the second component was destroyed during the step.
  EXPECT_FALSE(second);
  EXPECT_EQ(DatabaseManager::Find(w->engine), &first);
  EXPECT_EQ(first.currentUser(), account);
  // 50 + 5 = 55, with that one change still queued: the second client neither reloaded the account
  // nor emptied the queue.
  EXPECT_EQ(first.GetOroValue(), 55);
  EXPECT_EQ(first.pendingUpdates().size(), 1u);
  EXPECT_EQ(first.gameObject().scene(), &w->engine.persistentScene());
}

// The rules for amounts, checked on the balance, the events, the queue and the preferences, since
// a refusal must leave all but the events unchanged.
TEST_F(AccountTest, BalanceRulesForAGuest) {
  auto w = Start();
  EventLog events;
  events.Attach(w->db);
  DatabaseManager& db = w->db;
  // Amounts of zero or less are ignored silently: no error event and nothing queued.
  db.AddOro(0);
  db.AddSilver(-5);
  db.SpendOro(0);
  EXPECT_TRUE(db.pendingUpdates().empty());
  EXPECT_TRUE(events.entries.empty());

  // 60 is more than the 50 held, and 501 is just one more than the 500 silver. Both raise an error
  // and take nothing, not even the part that could be paid.
  db.SpendOro(60);
  EXPECT_EQ(events.entries, std::vector<std::string>{"error:No tienes suficiente oro"});
  db.SpendSilver(501);
  EXPECT_TRUE(events.Has("error:No tienes suficiente silver"));
  EXPECT_EQ(db.GetOroValue(), 50);
  EXPECT_EQ(db.GetSilverValue(), 500);
  EXPECT_TRUE(db.pendingUpdates().empty());

  // 50 plus the largest int would overflow, so the addition is refused as a whole instead of being
  // capped at the maximum.
  db.AddOro(std::numeric_limits<int>::max());
  EXPECT_TRUE(events.Has("error:No se puede añadir: el oro superaría el máximo permitido"));
  EXPECT_EQ(db.GetOroValue(), 50);
  EXPECT_EQ(w->prefs().GetInt("TempUserOro", -1), 50);

  // Spending the exact balance is allowed. This is also the first change to enter the queue, since
  // the calls above queued none; the four silver additions below make it five.
  db.SpendOro(50);
  EXPECT_EQ(db.GetOroValue(), 0);
  EXPECT_EQ(w->prefs().GetInt("TempUserOro", -1), 0);
  // A guest's fifth change starts a flush that sends nothing: the balances live on the device.
  for (int i = 0; i < 4; ++i) db.AddSilver(1);
  w->engine.Step(0.02f);
  EXPECT_TRUE(db.pendingUpdates().empty());
  EXPECT_EQ(w->http.client().inFlight(), 0u);
  EXPECT_EQ(w->prefs().GetInt("TempUserSilver", -1), 504);
}

// Follows a guest's belongings through registration: into the new row, into the signed-in account,
// and off the device.
TEST_F(AccountTest, RegistrationCarriesTheGuestsBalancesAndPurchases) {
  EventLog events;
  auto w = Start();
  events.Attach(w->db);
  DatabaseManager& db = w->db;
  // A guest with 120 gold and 40 silver, two unlocked names and device flags for two more.
  db.AddOro(70);
  // 50 + 70 = 120 gold and 500 - 460 = 40 silver, values that differ from the defaults so that a
  // row made from the defaults would fail.
  db.SpendSilver(460);
  db.SetPlayerPurchased("RaptorLP", true);
  db.SetPlayerPurchased("RexLP", true);
  EXPECT_EQ(w->prefs().GetString("PurchasedPlayers"), "RaptorLP,RexLP");
  auto& roster = w->engine.CreateGameObject("Selection").AddComponent<TestRoster>();
  // QuetLP has its flag at 1 and is added, StegoLP has 0 and is not. RexLP is already unlocked and
  // must not appear twice.
  roster.names = {"QuetLP", "RexLP", "StegoLP"};
  w->prefs().SetInt("LocalPurchase_QuetLP", 1);
  w->prefs().SetInt("LocalPurchase_StegoLP", 0);

  w->db.StartRoutine(db.RegisterUser(nickname, email, "garra-123"));
  // An error also ends the wait, so a refusal is reported by the next line with its text instead
  // of as a timeout.
  ASSERT_TRUE(w->StepUntil([&] { return db.isLoggedIn() || !events.Matching("error:").empty(); }));
  // The message after << is evaluated only when the check fails, so the [0] is never applied to an
  // empty list.
  EXPECT_TRUE(events.Matching("error:").empty()) << events.Matching("error:")[0];
  // Success is not reported before two seconds of engine time have passed.
  EXPECT_GE(w->engine.time().time, 2.0);

  const std::optional<AccountRow> row = FetchRow(SharedStack(), email);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->nickname, nickname);
  EXPECT_EQ(row->oro, 120);
  EXPECT_EQ(row->silver, 40);
  // The hash is taken over the password followed by the e-mail, so the value depends on both.
  EXPECT_EQ(row->password_hash, DatabaseManager::GetSimpleHash("garra-123" + email));
  // Order matters here: the guest's own unlocks come first, in the order they were made, then the
  // names found through device flags.
  EXPECT_EQ(SplitTextList(row->purchased_players), (std::vector<std::string>{"RaptorLP", "RexLP", "QuetLP"}));

  ASSERT_TRUE(db.currentUser());
  EXPECT_EQ(db.currentUser()->id, row->id);
  EXPECT_EQ(db.GetOroValue(), 120);
  EXPECT_TRUE(db.IsPlayerPurchased("QuetLP"));
  // The flag that was 0 is removed as well. Keys left behind could hand the same balances and
  // unlocks to a later guest.
  for (const char* key : {"TempUserNickname", "TempUserOro", "TempUserSilver", "PurchasedPlayers",
                          "LocalPurchase_QuetLP", "LocalPurchase_StegoLP"})
    EXPECT_FALSE(w->prefs().HasKey(key)) << key;
  // The remembered sign-in is in the secure store, never in the preferences.
  ASSERT_TRUE(w->stores.secureStore());
  EXPECT_EQ(w->stores.secureStore()->Get("SavedEmail"), std::optional<std::string>(email));
  EXPECT_EQ(w->stores.secureStore()->Get("SavedPasswordHash"), std::optional<std::string>(row->password_hash));
  EXPECT_FALSE(w->prefs().HasKey("SavedEmail"));
  EXPECT_FALSE(w->prefs().HasKey("SavedPasswordHash"));
}

// Each refusal must give one error, leave the guest in place and write no row.
TEST_F(AccountTest, RegistrationRefusals) {
  const std::string takenNick = UniqueNickname();
  const std::string takenEmail = EmailFor(takenNick);
  ASSERT_GT(CreateAccount(SharedStack(), takenNick, takenEmail, "x", 1, 1), 0);

  struct Case {
    const char* what;
    std::string nickname, email;
    std::string error;  // exact, or a prefix ending in ": "
    // Checked straight after StartRoutine, before any step: bad input is refused locally, while a
    // taken name or address can only be found by asking the database.
    bool request;       // reaches the database at all
  };
  // The nickname limit is passed by a single character, 13 against 12. "a@b." does contain an @
  // and is refused all the same.
  const Case cases[] = {
      {"13 characters", "abcdefghijklm", email, "El nickname no puede tener más de 12 caracteres", false},
      {"no @", nickname, "ana.mail.com", "Email no válido", false},
      {"4 characters", nickname, "a@b.", "Email no válido", false},
      {"taken nickname", takenNick, email, "El nickname ya está en uso", true},
      {"taken e-mail", nickname, takenEmail, "Error al registrar: ", true},
  };
  for (const Case& c : cases) {
    EventLog events;
    // All cases use the same directory, so each world loads the guest that the first one saved.
    auto w = Start();
    events.Attach(w->db);
    const UserRef guest = w->db.currentUser();
    w->db.StartRoutine(w->db.RegisterUser(c.nickname, c.email, "pw"));
    EXPECT_EQ(w->http.client().inFlight() > 0, c.request) << c.what;
    ASSERT_TRUE(w->StepUntil([&] { return !events.Matching("error:").empty(); })) << c.what;
    w->Settle();
    const std::vector<std::string> errors = events.Matching("error:");
    ASSERT_EQ(errors.size(), 1u) << c.what;
    // rfind with position 0 can match only at the start, which makes this a prefix test. The text
    // after "Error al registrar: " is left open.
    EXPECT_EQ(errors[0].rfind("error:" + c.error, 0), 0u) << c.what << ": " << errors[0];
    EXPECT_FALSE(w->db.isLoggedIn()) << c.what;
    EXPECT_EQ(w->db.currentUser(), guest) << c.what;
    EXPECT_TRUE(w->prefs().HasKey("TempUserNickname")) << c.what;
  }
  EXPECT_FALSE(FetchRow(SharedStack(), email)) << "no refused registration left a row";
  // The row that owned the e-mail must survive the attempt to register over it.
  const std::optional<AccountRow> taken = FetchRow(SharedStack(), takenEmail);
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->nickname, takenNick);
}

// A failed nickname check must be reported as a connection error. Taking it for a taken name would
// send the player looking for another nickname in vain.
TEST_F(AccountTest, AnUnreachableDatabaseIsNotATakenNickname) {
  EventLog events;
  // A loopback port with nothing listening.
  auto w = Start([](DatabaseManager& db) { db.supabaseUrl = "http://127.0.0.1:9"; });
  events.Attach(w->db);
  w->db.StartRoutine(w->db.RegisterUser(nickname, email, "pw"));
  ASSERT_TRUE(w->StepUntil([&] { return !events.Matching("error:").empty(); }));
  const std::vector<std::string> errors = events.Matching("error:");
  ASSERT_EQ(errors.size(), 1u);
  // The event carries the message for the player, the log line below names the step that failed.
  // Only the fixed beginnings are compared, as the rest depends on the network error.
  EXPECT_EQ(errors[0].rfind("error:Error de conexión: ", 0), 0u) << errors[0];
  EXPECT_TRUE(log.ContainsSubstring(LogLevel::Error, "Error verificando nickname: "));
}

// Guest balances are carried over into a new row, but those of a signed-in account are not, or
// registering again would copy its currency and unlocks.
TEST_F(AccountTest, RegisteringWhileSignedInStartsFromTheDefaults) {
  const std::string password = "clave";
  ASSERT_GT(CreateAccount(SharedStack(), nickname, email, password, 900, 800, "RexLP"), 0);
  auto w = Start();
  SignIn(*w, password);
  ASSERT_TRUE(w->db.isLoggedIn());

  const std::string second = UniqueNickname();
  EventLog events;
  events.Attach(w->db);
  w->db.StartRoutine(w->db.RegisterUser(second, EmailFor(second), "otra"));
  // isLoggedIn() is already true from the first account, so the wait has to look for the new
  // nickname.
  ASSERT_TRUE(w->StepUntil([&] { return w->db.currentUser() && w->db.currentUser()->nickname == second; }));
  const std::optional<AccountRow> row = FetchRow(SharedStack(), EmailFor(second));
  ASSERT_TRUE(row);
  EXPECT_EQ(row->oro, 50);
  EXPECT_EQ(row->silver, 500);
  EXPECT_EQ(row->purchased_players, "");
  EXPECT_EQ(FetchRow(SharedStack(), email)->oro, 900);
}

TEST_F(AccountTest, SignInWithTheRightAndAWrongPassword) {
  const std::string password = "dientes-de-sable";
  // The stored list has a blank after the comma; the names read back must come without it.
  const int id = CreateAccount(SharedStack(), nickname, email, password, 300, 45, "RexLP, QuetLP");
  ASSERT_GT(id, 0);
  EventLog events;
  auto w = Start();
  events.Attach(w->db);
  // Guest and account both hold 300 gold, so after the sign-in it is the silver that tells them
  // apart, 45 against 500.
  w->db.AddOro(250);  // a guest with 300 gold
  const std::string guestName = w->db.currentUser()->nickname;
  w->engine.Step(0.02f);
  events.entries.clear();

  // A wrong password costs the guest nothing: one error event, same nickname, same balance.
  w->db.StartRoutine(w->db.LoginUser(email, "wrong", false));
  ASSERT_TRUE(w->StepUntil([&] { return !events.entries.empty(); }));
  w->Settle();
  EXPECT_EQ(events.entries, std::vector<std::string>{"error:Email o contraseña incorrectos"});
  EXPECT_EQ(w->db.currentUser()->nickname, guestName);
  EXPECT_EQ(w->db.GetOroValue(), 300);

  events.entries.clear();
  SignIn(*w, password);
  ASSERT_TRUE(w->db.isLoggedIn());
  EXPECT_EQ(w->db.currentUser()->id, id);
  EXPECT_EQ(w->db.currentUser()->nickname, nickname);
  EXPECT_EQ(w->db.GetOroValue(), 300);
  EXPECT_EQ(w->db.GetSilverValue(), 45);
  EXPECT_EQ(w->db.GetPurchasedPlayers(), (std::vector<std::string>{"RexLP", "QuetLP"}));
  // The unlocked list is announced before the sign-in, so a listener to "login:true" already finds
  // it loaded.
  EXPECT_EQ(events.entries,
            (std::vector<std::string>{"loaded:2", "login:true", "user:" + nickname, "user:" + nickname}));
  for (const char* key : {"TempUserNickname", "TempUserOro", "TempUserSilver", "PurchasedPlayers"})
    EXPECT_FALSE(w->prefs().HasKey(key)) << key;
  EXPECT_EQ(w->stores.secureStore()->Get("SavedEmail"), std::optional<std::string>(email));
  EXPECT_TRUE(log.Contains("Login exitoso - " + nickname + " (Oro: 300, Silver: 45)"));

  // The same credentials again are answered from the cache, without a request.
  events.entries.clear();
  // No step follows, so a cached answer must complete inside StartRoutine.
  w->db.StartRoutine(w->db.LoginUser(email, password, false));
  EXPECT_EQ(w->http.client().inFlight(), 0u);
  EXPECT_EQ(events.entries, (std::vector<std::string>{"login:true", "user:" + nickname}));
  EXPECT_TRUE(log.ContainsSubstring("Login desde cache local (edad: "));
  // Another password goes to the database.
  w->db.StartRoutine(w->db.LoginUser(email, "otra", false));
  EXPECT_EQ(w->http.client().inFlight(), 1u);
  w->Settle();
}

// A row with an empty list: the sign-in answer is read as JSON, and the warning of the text
// scan for a value whose closing quote follows at once is still given.
TEST_F(AccountTest, AnEmptyUnlockedListIsWarnedAboutAtSignIn) {
  ASSERT_GT(CreateAccount(SharedStack(), nickname, email, "a", 1, 1, ""), 0);
  auto w = Start();
  // Drops the start-up lines, so that the checks below see only what the sign-in logged.
  log.Clear();
  SignIn(*w, "a");
  ASSERT_TRUE(w->db.isLoggedIn());
  EXPECT_TRUE(w->db.GetPurchasedPlayers().empty());
  EXPECT_TRUE(
      log.Contains(LogLevel::Warning, "[PURCHASE SYSTEM] No se encontró comilla de cierre para purchased_players"));
  // The field is present and merely empty, so it must not be reported as missing.
  EXPECT_FALSE(log.ContainsSubstring("Campo 'purchased_players' no encontrado"));
}

// Switches from one account to another and back. The two lists differ, so a list held for the
// wrong account is noticed.
TEST_F(AccountTest, TheCacheNeverServesAnAccountWhoseListIsNotHeld) {
  const std::string other = UniqueNickname();
  ASSERT_GT(CreateAccount(SharedStack(), nickname, email, "a", 1, 1, "RexLP"), 0);
  ASSERT_GT(CreateAccount(SharedStack(), other, EmailFor(other), "b", 2, 2, "QuetLP"), 0);
  auto w = Start();
  SignIn(*w, "a");
  w->db.StartRoutine(w->db.LoginUser(EmailFor(other), "b", false));
  // Waits for the nickname because the client is signed in the whole time.
  ASSERT_TRUE(w->StepUntil([&] { return w->db.currentUser()->nickname == other; }));
  ASSERT_TRUE(w->Settle());
  // Back to the first account: its cache entry is fresh, but the list held is the other's.
  w->db.StartRoutine(w->db.LoginUser(email, "a", false));
  // One request in flight shows that the cache was passed over, although the credentials match.
  EXPECT_EQ(w->http.client().inFlight(), 1u);
  ASSERT_TRUE(w->StepUntil([&] { return w->db.currentUser()->nickname == nickname; }));
  ASSERT_TRUE(w->Settle());
  EXPECT_EQ(w->db.GetPurchasedPlayers(), std::vector<std::string>{"RexLP"});
  // A change and a forced sync would carry a wrongly held list into the database, so both rows are
  // read back afterwards.
  w->db.AddOro(1);
  w->db.ForceSyncNow();
  ASSERT_TRUE(w->Settle());
  EXPECT_EQ(FetchRow(SharedStack(), email)->purchased_players, "RexLP");
  EXPECT_EQ(FetchRow(SharedStack(), EmailFor(other))->purchased_players, "QuetLP");
}

// Three starts on one directory: the first remembers the sign-in, the second uses it, the third
// has it refused.
TEST_F(AccountTest, TheRememberedSignInIsUsedAtTheNextStart) {
  const std::string password = "pico";
  const int id = CreateAccount(SharedStack(), nickname, email, password, 10, 20);
  ASSERT_GT(id, 0);
  {
    auto w = Start();
    SignIn(*w, password);
    ASSERT_TRUE(w->db.isLoggedIn());
  }
  {
    EventLog events;
    BackendWorld w(dir.path(), SharedStack());
    events.Attach(w.db);
    w.engine.Step(0.02f);
    EXPECT_FALSE(w.db.currentUser()) << "no account while the remembered sign-in is answered";
    ASSERT_TRUE(w.StepUntil([&] { return w.db.isLoggedIn(); }));
    EXPECT_EQ(w.db.currentUser()->id, id);
    EXPECT_EQ(w.db.GetSilverValue(), 20);
    // No guest may appear on the way, so the signed-out state is never announced.
    EXPECT_FALSE(events.Has("login:false"));
  }
  // A remembered hash that no longer matches leaves no account and stays remembered.
  ASSERT_TRUE(PatchRow(SharedStack(), id, R"({"oro":11})"));
  {
    // Replaces the remembered hash while no client is running; the block closes the stores before
    // the next world opens them.
    LocalStores stores(dir.path());
    ASSERT_TRUE(stores.secureStore());
    stores.secureStore()->Set("SavedPasswordHash", "12345");
  }
  EventLog events;
  BackendWorld w(dir.path(), SharedStack());
  events.Attach(w.db);
  w.engine.Step(0.02f);
  ASSERT_TRUE(w.StepUntil([&] { return !events.Matching("error:").empty(); }));
  EXPECT_EQ(events.Matching("error:"), std::vector<std::string>{"error:Email o contraseña incorrectos"});
  EXPECT_FALSE(w.db.currentUser());
  EXPECT_FALSE(w.db.isLoggedIn());
  // Without an account the balance reads 0 rather than a guest's 50.
  EXPECT_EQ(w.db.GetOroValue(), 0);
  EXPECT_EQ(w.stores.secureStore()->Get("SavedPasswordHash"), std::optional<std::string>("12345"));
  // Without an account nothing can change.
  w.db.AddOro(5);
  EXPECT_TRUE(events.Has("error:No hay ninguna cuenta activa"));
  EXPECT_TRUE(w.db.pendingUpdates().empty());
}

// The order is what counts: queued changes must reach the old account's row before a guest takes
// its place.
TEST_F(AccountTest, SignOutSendsQueuedChangesThenMakesANewGuest) {
  const std::string password = "cola";
  ASSERT_GT(CreateAccount(SharedStack(), nickname, email, password, 100, 100), 0);
  auto w = Start();
  SignIn(*w, password);
  ASSERT_TRUE(w->db.isLoggedIn());
  // Signing out keeps this device flag, unlike registration, which removes the flags.
  w->prefs().SetInt("LocalPurchase_RexLP", 1);
  // Two queued changes, the number the log line below reports. The row must end at 100 + 11 = 111
  // gold and 100 - 3 = 97 silver.
  w->db.AddOro(11);
  w->db.SpendSilver(3);

  EventLog events;
  events.Attach(w->db);
  w->db.Logout();
  ASSERT_TRUE(w->StepUntil([&] { return events.Has("login:false"); }));
  EXPECT_EQ(events.entries.back(), "loaded:0");
  ASSERT_GE(events.entries.size(), 3u);
  // Only the last three events are compared, since sending the queue may raise others before them.
  const std::vector<std::string> tail(events.entries.end() - 3, events.entries.end());
  ASSERT_TRUE(w->db.currentUser());
  EXPECT_EQ(tail, (std::vector<std::string>{"login:false", "user:" + w->db.currentUser()->nickname, "loaded:0"}));
  EXPECT_EQ(w->db.currentUser()->id, -1);
  EXPECT_EQ(w->db.GetOroValue(), 50);
  EXPECT_TRUE(w->db.pendingUpdates().empty());
  EXPECT_FALSE(w->stores.secureStore()->Get("SavedEmail"));
  EXPECT_EQ(w->prefs().GetInt("LocalPurchase_RexLP", 0), 1);
  EXPECT_TRUE(log.Contains("Sincronizando 2 updates antes del logout..."));

  const std::optional<AccountRow> row = FetchRow(SharedStack(), email);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->oro, 111);
  EXPECT_EQ(row->silver, 97);
  EXPECT_FALSE(w->db.HasUnsentChanges(row->id));
}

// The reset clears the remembered sign-in and the unlocks and leaves a default guest, but must not
// touch the database.
TEST_F(AccountTest, ResetForgetsTheDeviceButNotTheRow) {
  const std::string password = "reset";
  ASSERT_GT(CreateAccount(SharedStack(), nickname, email, password, 70, 80, "RexLP"), 0);
  auto w = Start();
  SignIn(*w, password);
  ASSERT_TRUE(w->db.isLoggedIn());
  EventLog events;
  events.Attach(w->db);
  w->db.ClearAllData();
  // No step comes between the call and these checks, so the reset has to finish at once. It
  // announces the signed-out state twice, and a null account before the new guest.
  EXPECT_EQ(events.Matching("login:"), (std::vector<std::string>{"login:false", "login:false"}));
  EXPECT_EQ(events.entries.at(1), "user:null");
  ASSERT_TRUE(w->db.currentUser());
  EXPECT_EQ(w->db.currentUser()->id, -1);
  EXPECT_EQ(w->db.GetOroValue(), 50);
  EXPECT_EQ(w->db.GetSilverValue(), 500);
  EXPECT_FALSE(w->db.IsPlayerPurchased("RexLP"));
  EXPECT_FALSE(w->stores.secureStore()->Get("SavedEmail"));
  // Lets any request still under way finish first, so that a late write to the row would be seen.
  w->Settle();
  const std::optional<AccountRow> row = FetchRow(SharedStack(), email);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->oro, 70);
  EXPECT_EQ(row->purchased_players, "RexLP");
}

// Runs a registration, a wrong password, a taken e-mail and a second registration, then searches
// every captured line.
TEST_F(AccountTest, LogLinesCarryNoPasswordHashOrRow) {
  const std::string password = "Secreto-Unico-77";
  auto w = Start();
  w->db.StartRoutine(w->db.RegisterUser(nickname, email, password));
  ASSERT_TRUE(w->StepUntil([&] { return w->db.isLoggedIn(); }));
  // The wrong password contains the right one, so the search for the latter finds both.
  w->db.StartRoutine(w->db.LoginUser(email, password + "x", false));  // wrong password
  w->Settle();
  w->db.StartRoutine(w->db.RegisterUser(UniqueNickname(), email, password));  // taken e-mail
  w->Settle();
  w->db.StartRoutine(w->db.RegisterUser(UniqueNickname(), "x" + email, password));  // fine, while signed in
  w->Settle();

  const std::string hash = DatabaseManager::GetSimpleHash(password + email);
  // With no lines captured the loop would pass without checking anything.
  ASSERT_FALSE(log.lines().empty());
  for (const LogLine& line : log.lines()) {
    EXPECT_EQ(line.text.find(password), std::string::npos) << line.text;
    EXPECT_EQ(line.text.find(hash), std::string::npos) << line.text;
    // These two are field names of a row, so either of them in a line means that row data was
    // logged.
    EXPECT_EQ(line.text.find("password_hash"), std::string::npos) << line.text;
    EXPECT_EQ(line.text.find("\"email\""), std::string::npos) << line.text;
  }
  // Proves that the refused registration did reach its logging code, where a leak would be likely.
  EXPECT_TRUE(log.ContainsSubstring(LogLevel::Error, "Error al registrar: "));
}

}  // namespace
}  // namespace vel::test
