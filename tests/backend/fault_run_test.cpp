// The database going away and coming back, with the game quitting in between. Each test runs a
// stack of its own, so that stopping it touches nobody else.
#include <gtest/gtest.h>

#include <chrono>

#include "backend/text_list.h"
#include "backend_world.h"
#include "platform/log/log.h"

namespace vel::test {
namespace {

class FaultRunTest : public ::testing::Test {
protected:
  void SetUp() override {
    stack.Up();
    VELDARRA_REQUIRE_STACK(stack.address());
    nickname = UniqueNickname();
    email = EmailFor(nickname);
    id = CreateAccount(stack.address(), nickname, email, password, 1000, 200, "RaptorLP");
    ASSERT_GT(id, 0);
  }
  std::unique_ptr<BackendWorld> Launch() {
    auto w = std::make_unique<BackendWorld>(dir.path(), stack.address());
    w->engine.Step(0.02f);
    return w;
  }
  void SignIn(BackendWorld& w) {
    w.db.StartRoutine(w.db.LoginUser(email, password, false));
    ASSERT_TRUE(w.StepUntil([&] { return w.db.isLoggedIn(); }));
    ASSERT_TRUE(w.Settle());
  }
  AccountRow Row() {
    std::optional<AccountRow> row = FetchRow(stack.address(), email);
    EXPECT_TRUE(row);
    return row.value_or(AccountRow{});
  }

  LogCapture log{false};
  PrivateStack stack;
  TempDir dir;  // the device's preferences and secure store, kept across restarts
  std::string nickname, email;
  const std::string password = "cola-larga";
  int id = 0;
};

TEST_F(FaultRunTest, ChangesQueuedDuringAnOutageArriveOnceAfterAQuitAndARestart) {
  // --- First run: signed in, then the database goes away while changes are made.
  {
    auto w = Launch();
    SignIn(*w);
    ASSERT_TRUE(stack.Down());
    DatabaseManager& db = w->db;
    db.AddOro(10);
    db.SpendSilver(30);
    db.AddOro(5);
    db.SetPlayerPurchased("RexLP", true);  // its immediate update fails: offline, list sync queued
    ASSERT_TRUE(w->StepUntil([&] { return !db.isOnline(); }));
    db.AddSilver(7);    // the fifth queued change: skipped while offline
    db.ForceSyncNow();  // asked for: nothing is sent while offline
    w->StepFor(35);     // a periodic turn: nothing sent either
    ASSERT_TRUE(w->Settle());
    EXPECT_FALSE(db.isOnline());
    EXPECT_EQ(db.pendingUpdates().size(), 5u);
    EXPECT_EQ(db.GetOroValue(), 1015);
    EXPECT_EQ(db.GetSilverValue(), 177);
    EXPECT_TRUE(db.HasUnsentChanges(id));
    EXPECT_TRUE(log.ContainsSubstring(LogLevel::Error, "[PURCHASE SYSTEM] ❌ Error en sincronización inmediata: "));
  }  // quit

  // --- Second run, the database still away: the remembered sign-in cannot be answered.
  {
    EventLog events;
    auto w = std::make_unique<BackendWorld>(dir.path(), stack.address());
    events.Attach(w->db);
    w->engine.Step(0.02f);
    ASSERT_TRUE(w->StepUntil([&] { return !events.Matching("error:").empty(); }));
    EXPECT_EQ(events.Matching("error:")[0].rfind("error:Error de conexión: ", 0), 0u);
    EXPECT_FALSE(w->db.currentUser());
    w->StepFor(5);

    ASSERT_TRUE(stack.Up());
    // The player signs in again: the changes kept on the device go out.
    SignIn(*w);
    ASSERT_TRUE(w->StepUntil([&] { return w->db.isLoggedIn() && !w->db.HasUnsentChanges(id); }, 60));
    ASSERT_TRUE(w->Settle());
    AccountRow row = Row();
    EXPECT_EQ(row.oro, 1015);
    EXPECT_EQ(row.silver, 177);
    EXPECT_EQ(SplitTextList(row.purchased_players), (std::vector<std::string>{"RaptorLP", "RexLP"}));
    EXPECT_EQ(w->db.GetOroValue(), 1015);
    EXPECT_TRUE(w->db.IsPlayerPurchased("RexLP"));
    EXPECT_TRUE(w->db.pendingUpdates().empty());
    EXPECT_TRUE(log.ContainsSubstring("Recuperados cambios sin enviar de la cuenta " + std::to_string(id)));

    // A write that arrives while the game quits: sent, taken in by the database, its answer
    // never seen by the game.
    w->db.AddOro(20);
    w->db.ForceSyncNow();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (Row().oro != 1035 && std::chrono::steady_clock::now() < deadline) {
      w->http.client().Poll();
      w->http.client().WaitForActivity(20);
    }
    ASSERT_EQ(Row().oro, 1035);
    w->db.AddOro(1);  // and one more change that is not sent before the quit
  }                   // quit before the answer is seen

  // --- Third run: what arrived is not counted twice, what did not is sent once.
  const int patchesBefore = stack.CountAccessLogLines("\"PATCH /rest/v1/users\"");
  auto w = Launch();
  ASSERT_TRUE(w->StepUntil([&] { return w->db.isLoggedIn(); }));
  w->StepFor(65);  // two periodic turns
  ASSERT_TRUE(w->Settle());
  const AccountRow row = Row();
  EXPECT_EQ(row.oro, 1036);
  EXPECT_EQ(row.silver, 177);
  EXPECT_EQ(SplitTextList(row.purchased_players), (std::vector<std::string>{"RaptorLP", "RexLP"}));
  EXPECT_EQ(w->db.GetOroValue(), 1036);
  EXPECT_FALSE(w->db.HasUnsentChanges(id));
  EXPECT_TRUE(w->db.pendingUpdates().empty());
  EXPECT_EQ(stack.CountAccessLogLines("\"PATCH /rest/v1/users\""), patchesBefore + 1)
      << "one write, for the one change";
}

TEST_F(FaultRunTest, AFailedUpdateIsRetriedAndASignOutKeepsWhatWasNotSent) {
  auto w = Launch();
  SignIn(*w);
  EventLog events;
  events.Attach(w->db);
  DatabaseManager& db = w->db;
  ASSERT_TRUE(stack.Down());

  db.AddOro(10);
  db.ForceSyncNow();  // still counted online: the update is sent and fails
  ASSERT_TRUE(db.isBatchUpdateRunning());
  db.AddSilver(4);  // queued while the update is in flight
  ASSERT_TRUE(w->StepUntil([&] { return !db.isBatchUpdateRunning(); }));
  ASSERT_EQ(db.pendingUpdates().size(), 2u);
  EXPECT_EQ(db.pendingUpdates()[0].type, "silver_add");  // the taken one goes back behind it
  EXPECT_EQ(db.pendingUpdates()[1].type, "oro_add");
  EXPECT_EQ(db.pendingUpdates()[1].amount, 10);
  EXPECT_FALSE(db.isOnline());
  EXPECT_TRUE(events.Has("online:false"));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Batch update falló - re-agregando a queue"));
  EXPECT_TRUE(log.ContainsSubstring(LogLevel::Error, "Error en batch update: "));

  // The sign-out tries once more, fails, and keeps the changes on the device.
  db.Logout();
  ASSERT_TRUE(w->StepUntil([&] { return db.currentUser() && db.currentUser()->id == -1; }, 30));
  EXPECT_TRUE(db.HasUnsentChanges(id));
  EXPECT_TRUE(w->prefs().HasKey("PendingUpdates_" + std::to_string(id)));
  EXPECT_TRUE(log.ContainsSubstring(LogLevel::Warning, "Cambios sin enviar de " + nickname));

  ASSERT_TRUE(stack.Up());
  EXPECT_EQ(Row().oro, 1000);
  SignIn(*w);
  ASSERT_TRUE(w->StepUntil([&] { return !db.HasUnsentChanges(id); }));
  ASSERT_TRUE(w->Settle());
  const AccountRow row = Row();
  EXPECT_EQ(row.oro, 1010);
  EXPECT_EQ(row.silver, 204);
  EXPECT_EQ(db.GetOroValue(), 1010);
  EXPECT_TRUE(db.isOnline());
  EXPECT_FALSE(w->prefs().HasKey("PendingUpdates_" + std::to_string(id)));
}

TEST_F(FaultRunTest, AChangeWhoseWriteFailedGoesOnTopOfAnotherDevicesChange) {
  {
    auto w = Launch();
    SignIn(*w);
    ASSERT_TRUE(stack.Down());
    w->db.AddOro(50);
    w->db.ForceSyncNow();  // still counted online: sent, and refused for want of a database
    ASSERT_TRUE(w->StepUntil([&] { return !w->db.isBatchUpdateRunning() && !w->db.isOnline(); }));
    EXPECT_TRUE(w->db.HasUnsentChanges(id));
  }  // quit
  ASSERT_TRUE(stack.Up());
  ASSERT_TRUE(PatchRow(stack.address(), id, R"({"oro":1050})"));  // another device's +50 meanwhile

  auto w = Launch();  // the remembered sign-in reads 1050
  ASSERT_TRUE(w->StepUntil([&] { return w->db.isLoggedIn() && !w->db.HasUnsentChanges(id); }, 60));
  ASSERT_TRUE(w->Settle());
  EXPECT_EQ(Row().oro, 1100);
  EXPECT_EQ(w->db.GetOroValue(), 1100);
}

// Offline the client sends nothing, neither on a periodic turn nor when asked, even once the
// database is back; the network check finds it again and the queue goes out.
TEST_F(FaultRunTest, OfflineNothingIsSentUntilTheNetworkCheckFindsTheDatabase) {
  auto w = Launch();
  SignIn(*w);
  EventLog events;
  events.Attach(w->db);
  ASSERT_TRUE(stack.Down());
  w->db.AddOro(25);
  w->db.ForceSyncNow();
  ASSERT_TRUE(w->StepUntil([&] { return !w->db.isOnline() && !w->db.isBatchUpdateRunning(); }));

  ASSERT_TRUE(stack.Up());
  const int requestsBefore = stack.CountAccessLogLines("/rest/v1/");
  w->db.ForceSyncNow();
  EXPECT_EQ(w->http.client().inFlight(), 0u) << "a forced flush while offline";
  w->StepFor(31);  // a periodic turn
  ASSERT_TRUE(w->Settle());
  EXPECT_FALSE(w->db.isOnline());
  EXPECT_EQ(w->db.pendingUpdates().size(), 1u);
  EXPECT_EQ(Row().oro, 1000);
  EXPECT_EQ(stack.CountAccessLogLines("/rest/v1/"), requestsBefore) << "nothing reached the database";

  w->db.networkCheckInterval = 2;
  w->db.SetNetworkChecksEnabled(true);
  ASSERT_TRUE(w->StepUntil([&] { return w->db.isOnline() && w->db.pendingUpdates().empty(); }, 30));
  ASSERT_TRUE(w->Settle());
  EXPECT_EQ(Row().oro, 1025);
  EXPECT_EQ(events.Matching("online:"), (std::vector<std::string>{"online:false", "online:true"}));
  EXPECT_TRUE(log.Contains("Network check: ONLINE"));
  EXPECT_TRUE(log.Contains("Estado de conexión CAMBIÓ: ONLINE"));
  EXPECT_TRUE(log.Contains("Conexión restaurada - Procesando updates pendientes"));
  EXPECT_FALSE(w->db.HasUnsentChanges(id));
}

}  // namespace
}  // namespace vel::test
