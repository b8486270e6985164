// Balances and unlocks reaching the account row of the local database stack.
#include <gtest/gtest.h>

#include "backend/text_list.h"
#include "backend_world.h"
#include "platform/log/log.h"

namespace vel::test {
namespace {

// Each test makes its own account, signs a world in to it, changes balances or unlocks through the
// manager, and then compares two views: the manager's values in memory and the row fetched
// separately with Row().
class SyncTest : public ::testing::Test {
protected:
  void SetUp() override {
    VELDARRA_REQUIRE_STACK(SharedStack());
    nickname = UniqueNickname();
    email = EmailFor(nickname);
  }
  // A signed-in account whose row starts with these values.
  std::unique_ptr<BackendWorld> SignedIn(int oro, int silver, const std::string& purchased = "",
                                         const std::function<void(DatabaseManager&)>& configure = {}) {
    id = CreateAccount(SharedStack(), nickname, email, password, oro, silver, purchased);
    EXPECT_GT(id, 0);
    auto w = std::make_unique<BackendWorld>(dir.path(), SharedStack(), configure);
    w->engine.Step(0.02f);
    // The sign-in is a routine that advances as the engine steps, so the world is stepped until it
    // reports a login, then settled before the test makes its own changes.
    w->db.StartRoutine(w->db.LoginUser(email, password, false));
    EXPECT_TRUE(w->StepUntil([&] { return w->db.isLoggedIn(); }));
    EXPECT_TRUE(w->Settle());
    return w;
  }
  // Reads the stored row by e-mail, past the manager. A missing row fails the expectation and
  // yields a default row, so the test goes on to its other checks instead of throwing on an empty
  // optional.
  AccountRow Row() {
    std::optional<AccountRow> row = FetchRow(SharedStack(), email);
    EXPECT_TRUE(row);
    return row.value_or(AccountRow{});
  }

  LogCapture log{false};
  // Belongs to the fixture and not to a world, so a second world in the same test opens the
  // directory the first one wrote to.
  TempDir dir;
  std::string nickname, email;
  const std::string password = "escamas";
  int id = 0;
};

TEST_F(SyncTest, QueuedChangesReachTheRowEveryThirtySeconds) {
  auto w = SignedIn(100, 100);
  DatabaseManager& db = w->db;
  // Line the clock up with the flush timer, which began at start.
  const double started = w->engine.time().time;
  db.AddOro(10);
  db.SpendSilver(5);
  db.AddSilver(2);
  EXPECT_EQ(db.GetOroValue(), 110);
  EXPECT_EQ(db.GetSilverValue(), 97);
  // Operations are queued one by one, not merged by currency: two of these three concern silver.
  // Three is also below the fifth change that would send at once.
  EXPECT_EQ(db.pendingUpdates().size(), 3u);

  // StepFor takes a duration, so the time already spent on signing in is subtracted. This stops at
  // about 29 s on the engine clock, a second short of the flush.
  w->StepFor(static_cast<float>(29.0 - started));
  EXPECT_EQ(Row().oro, 100) << "nothing is sent before the period";
  EXPECT_EQ(db.pendingUpdates().size(), 3u);

  // Carries the clock to about 30.5 s, just past the period.
  w->StepFor(1.5f);
  ASSERT_TRUE(w->Settle());
  const AccountRow row = Row();
  EXPECT_EQ(row.oro, 110);
  EXPECT_EQ(row.silver, 97);
  EXPECT_TRUE(db.pendingUpdates().empty());
  // The operations are summed per currency for sending: silver -5 and +2 become -3, while the
  // count still says 3.
  EXPECT_TRUE(log.Contains("Batch Update: Oro(+10) Silver(-3) | Total: 3 ops"));
  EXPECT_TRUE(log.Contains("Batch update exitoso: Oro=110, Silver=97, Compras=0"));
  EXPECT_FALSE(db.HasUnsentChanges(id));
}

TEST_F(SyncTest, TheFifthQueuedChangeSendsAtOnce) {
  auto w = SignedIn(0, 0);
  DatabaseManager& db = w->db;
  w->StepFor(1);
  // Adds 1, 2, 3 and 4, which makes the 10 oro expected in the row; four changes are still one
  // short of sending.
  for (int i = 1; i <= 4; ++i) db.AddOro(i);
  w->StepFor(1);
  EXPECT_EQ(Row().oro, 0);
  const double before = w->engine.time().time;
  db.AddSilver(9);  // the fifth
  EXPECT_TRUE(db.isBatchUpdateRunning());
  ASSERT_TRUE(w->Settle());
  // Far less than the thirty-second period, so the count and not the timer caused the sending.
  EXPECT_LT(w->engine.time().time - before, 5.0);
  const AccountRow row = Row();
  EXPECT_EQ(row.oro, 10);
  EXPECT_EQ(row.silver, 9);
  EXPECT_TRUE(db.pendingUpdates().empty());
}

TEST_F(SyncTest, ForceSyncSendsOnDemandAndCancellingChangesSendNothing) {
  auto w = SignedIn(40, 40);
  DatabaseManager& db = w->db;
  // The two changes sum to zero. The forced flush empties the queue without logging a batch.
  db.AddOro(10);
  db.SpendOro(10);
  db.ForceSyncNow();
  ASSERT_TRUE(w->Settle());
  EXPECT_TRUE(db.pendingUpdates().empty()) << "cancelling operations are dropped";
  EXPECT_FALSE(log.ContainsSubstring("Batch Update:"));

  db.AddSilver(7);
  db.ForceSyncNow();  // right after the last flush: asked for, so not held back
  EXPECT_TRUE(db.isBatchUpdateRunning());
  ASSERT_TRUE(w->Settle());
  // 40 at the start plus the 7 just added.
  EXPECT_EQ(Row().silver, 47);
  EXPECT_TRUE(log.Contains("Forzando batch update - 1 operaciones pendientes"));
}

TEST_F(SyncTest, UnlocksReachTheRowAtOnceWithTheBalances) {
  auto w = SignedIn(500, 20, "RaptorLP");
  DatabaseManager& db = w->db;
  EventLog events;
  events.Attach(db);
  // Queued only, with no forced flush in this test: the 300 later found in the row (500 - 200)
  // travelled with the unlocks.
  db.SpendOro(200);
  db.SetPlayerPurchased("RexLP", true);
  db.SetPlayerPurchased("RexLP", true);  // already unlocked: nothing more
  db.SetPlayerPurchased("QuetLP", true);
  // The repeated unlock raises no second event.
  EXPECT_EQ(events.CountOf("purchase:RexLP:true"), 1);
  ASSERT_TRUE(w->Settle());
  AccountRow row = Row();
  // Both unlocks arrive, and the later state is the one the row keeps.
  EXPECT_EQ(SplitTextList(row.purchased_players), (std::vector<std::string>{"RaptorLP", "RexLP", "QuetLP"}));
  EXPECT_EQ(row.oro, 300);
  EXPECT_TRUE(db.IsPlayerPurchased("RexLP"));
  // Names are compared with case, and an empty name is not unlocked.
  EXPECT_FALSE(db.IsPlayerPurchased("rexlp"));
  EXPECT_FALSE(db.IsPlayerPurchased(""));
  EXPECT_TRUE(log.Contains("[PURCHASE SYSTEM] ✅ Sincronización INMEDIATA exitosa - Oro=300, Silver=20, Compras=3"));
  EXPECT_FALSE(w->prefs().HasKey("PurchasedPlayers")) << "an account's list is not kept in the guest key";

  // Locking again takes the same immediate path; the remaining names keep their order.
  db.SetPlayerPurchased("RaptorLP", false);
  ASSERT_TRUE(w->Settle());
  EXPECT_EQ(SplitTextList(Row().purchased_players), (std::vector<std::string>{"RexLP", "QuetLP"}));
  EXPECT_TRUE(events.Has("purchase:RaptorLP:false"));
}

TEST_F(SyncTest, AGuestsUnlocksStayOnTheDevice) {
  {
    // No sign-in happens here, so the unlocks go to the local preferences. The block ends this
    // world before the next one opens the same directory.
    BackendWorld w(dir.path(), SharedStack());
    w.engine.Step(0.02f);
    w.db.SetPlayerPurchased("A", true);
    w.db.SetPlayerPurchased("B", true);
    w.db.SetPlayerPurchased("bad,name", true);  // would split into two names in the list
    EXPECT_EQ(w.prefs().GetString("PurchasedPlayers"), "A,B");
    // A guest's unlock starts no request.
    EXPECT_EQ(w.http.client().inFlight(), 0u);
  }
  BackendWorld again(dir.path(), SharedStack());
  again.engine.Step(0.02f);
  EXPECT_EQ(again.db.GetPurchasedPlayers(), (std::vector<std::string>{"A", "B"}));
}

TEST_F(SyncTest, WithTheListSwitchedOffEverythingCountsAsUnlockedAndTheStoredListStays) {
  // The switch is handed to the world's constructor, so it is already off when the sign-in reads
  // the account.
  auto w = SignedIn(10, 10, "A,B", [](DatabaseManager& db) { db.enablePlayerPurchaseSystem = false; });
  DatabaseManager& db = w->db;
  EXPECT_TRUE(db.IsPlayerPurchased("Anything"));
  db.SetPlayerPurchased("C", true);
  db.AddOro(5);
  db.ForceSyncNow();
  ASSERT_TRUE(w->Settle());
  const AccountRow row = Row();
  // The balance is still sent, 10 + 5, while the list is left out of the update.
  EXPECT_EQ(row.oro, 15);
  EXPECT_EQ(row.purchased_players, "A,B") << "an update that never read the list must not replace it";

  // Switched on later while signed in: still not this account's list, so still not written.
  db.SetPurchaseSystemEnabled(true);
  db.SetPlayerPurchased("D", true);
  db.AddOro(1);
  db.ForceSyncNow();
  ASSERT_TRUE(w->Settle());
  // Again only the balance moves, 15 + 1.
  EXPECT_EQ(Row().oro, 16);
  EXPECT_EQ(Row().purchased_players, "A,B");
}

TEST_F(SyncTest, ARowWithNoBalancesIsReadAgain) {
  auto w = SignedIn(0, 0);
  // Zero in both balances is treated as a possible parsing failure: a second parse is tried, an
  // error is logged and the row is read again. Here the row really holds zeros, so the values stay
  // 0.
  EXPECT_TRUE(log.Contains("Valores de monedas son 0, intentando parseado alternativo..."));
  EXPECT_TRUE(
      log.Contains(LogLevel::Error, "PROBLEMA CRÍTICO: Tanto oro como silver son 0 después de la deserialización"));
  EXPECT_TRUE(log.Contains("Refrescando datos para usuario ID: " + std::to_string(id)));
  EXPECT_TRUE(log.Contains("Datos refrescados - oro: 0, silver: 0"));
  EXPECT_EQ(w->db.GetOroValue(), 0);
  // The refresh reads what the row holds now.
  ASSERT_TRUE(PatchRow(SharedStack(), id, R"({"oro":33,"silver":44})"));
  // The row was changed directly, without the manager, so only a fresh read can bring in 33 and
  // 44.
  w->db.StartRoutine(w->db.RefreshUserDataFromDatabase());
  ASSERT_TRUE(w->Settle());
  EXPECT_EQ(w->db.GetOroValue(), 33);
  EXPECT_EQ(w->db.GetSilverValue(), 44);
}

TEST_F(SyncTest, StatusTextWithoutAnAccount) {
  {
    // Saved credentials are written before the world exists, since it tries them by itself on
    // starting; the test never calls LoginUser. The block closes these stores first.
    LocalStores stores(dir.path());
    ASSERT_TRUE(stores.secureStore());
    stores.secureStore()->Set("SavedEmail", email);  // no such account: the sign-in fails
    stores.secureStore()->Set("SavedPasswordHash", "1");
  }
  BackendWorld w(dir.path(), SharedStack());
  w.engine.Step(0.02f);
  ASSERT_TRUE(w.Settle());
  ASSERT_FALSE(w.db.currentUser());
  // The whole text is compared, so the order of the lines, their wording and the blank lines all
  // count. Without a user it shows None, N/A and -999 in place of the account's values.
  EXPECT_EQ(w.db.GetStatusInfo(),
            "Usuario: None\n"
            "Online: True\n"
            "Logged In: False\n"
            "Pending Updates: 0\n"
            "Cache Entries: 0\n"
            "Oro: 0 | Silver: 0\n"
            "User ID: -999\n"
            "Email: N/A\n"
            "Oro Público: 0\n"
            "Silver Público: 0\n"
            "Network Checks: OFF\n"
            "Network Check Interval: 120s\n"
            "Network Check Failures: 0\n"
            "Network Checks Paused: False\n"
            "\n"
            "\n=== SISTEMA DE COMPRAS ===\n"
            "Habilitado: SÍ\n"
            "Datos Cargados: SÍ\n"
            "Players Comprados: 0\n"
            "Clave de Persistencia: PurchasedPlayers\n"
            "Debug Habilitado: SÍ\n");
}

}  // namespace
}  // namespace vel::test
