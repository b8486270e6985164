// The client with no database to talk to: network checks against a closed port, and what it
// keeps on the device by itself.
#include <gtest/gtest.h>

#include "backend/text_list.h"
#include "backend_world.h"
#include "platform/log/log.h"

namespace vel::test {
namespace {

// A loopback port with nothing listening: every request fails at once.
const StackAddress kNowhere{"http://127.0.0.1:9", "key", "", ""};

TEST(NetworkChecks, ThreeFailuresPauseTheChecksUntilSwitchedOnAgain) {
  LogCapture log(false);
  TempDir dir;
  EventLog events;
  // The switch is set before Start runs at the first step, so the periodic loop begins by itself.
  BackendWorld w(dir.path(), kNowhere, [](DatabaseManager& db) { db.enableNetworkChecks = true; });
  events.Attach(w.db);
  w.engine.Step(0.02f);
  EXPECT_TRUE(log.Contains("Network checks HABILITADOS - Intervalo: 120s"));

  // Nothing queued and checked less than two intervals ago (never counts as at time 0): skipped.
  w.StepFor(125);
  EXPECT_TRUE(log.Contains("Network check saltado - No es necesario (Pendientes: 0)"));
  EXPECT_EQ(w.db.networkCheckFailures(), 0);

  w.db.AddOro(1);  // something queued: every turn checks
  // The clock goes from 125 to 245 seconds, passing one turn of the 120-second interval, hence one
  // failure.
  w.StepFor(120);
  EXPECT_EQ(w.db.networkCheckFailures(), 1);
  EXPECT_TRUE(log.ContainsSubstring(LogLevel::Warning, "Network check falló (1/3): "));
  EXPECT_TRUE(log.Contains("Estado de conexión CAMBIÓ: OFFLINE"));
  // Two more turns fall in these 240 seconds, and the third failure in a row triggers the pause.
  w.StepFor(240);
  EXPECT_EQ(w.db.networkCheckFailures(), 3);
  EXPECT_TRUE(w.db.networkChecksPaused());
  EXPECT_TRUE(log.Contains("Network checks pausados tras 3 fallos consecutivos"));
  EXPECT_TRUE(log.Contains("Network checks pausados por 360 segundos"));
  EXPECT_EQ(events.CountOf("online:false"), 1) << "raised on the change only";

  // A pause also refuses a forced check: it warns and puts no request in flight.
  w.db.ForceNetworkCheck();
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Network checks están pausados - No se puede forzar check"));
  EXPECT_EQ(w.http.client().inFlight(), 0u);

  // Just longer than the 360-second pause; its end clears the failure count.
  w.StepFor(365);
  EXPECT_TRUE(log.Contains("Network checks REANUDADOS"));
  EXPECT_FALSE(w.db.networkChecksPaused());
  EXPECT_EQ(w.db.networkCheckFailures(), 0);
  // Long enough for two turns, and the queued change would make each of them check and fail, so a
  // count of 0 shows that no loop is running.
  w.StepFor(250);
  EXPECT_EQ(w.db.networkCheckFailures(), 0) << "the periodic checks do not come back by themselves";

  w.db.SetNetworkChecksEnabled(true);  // already on: nothing
  w.db.SetNetworkChecksEnabled(false);
  w.db.SetNetworkChecksEnabled(true);
  EXPECT_TRUE(log.Contains("Network checks HABILITADOS manualmente"));
  // One turn fits in 125 seconds; a second loop left over from the switching would make the count
  // 2.
  w.StepFor(125);
  EXPECT_EQ(w.db.networkCheckFailures(), 1) << "one loop, one check per turn";
}

TEST(Purchases, TheLegacyListIsMovedOnceWhenTheKeyIsFree) {
  struct Case {
    const char* what;
    std::optional<std::string> old, current;
    std::string expectedCurrent;
    bool oldRemains;
  };
  const Case cases[] = {
      {"moved", "RexLP,QuetLP", std::nullopt, "RexLP,QuetLP", false},
      {"the current key wins", "RexLP", "StegoLP", "StegoLP", true},
      {"an empty old list stays", "", std::nullopt, "", true},
  };
  LogCapture log(false);
  for (const Case& c : cases) {
    TempDir dir;
    {
      // The stores are saved and destroyed before BackendWorld opens the same directory, so the
      // client finds these values as left by an earlier run.
      LocalStores stores(dir.path());
      // A nullopt leaves the key absent, which is a different case from a key holding an empty
      // list.
      if (c.old) stores.prefs().SetString("PurchasedPlayers_Old", *c.old);
      if (c.current) stores.prefs().SetString("PurchasedPlayers", *c.current);
      stores.prefs().Save();
    }
    BackendWorld w(dir.path(), kNowhere);
    w.engine.Step(0.02f);
    EXPECT_EQ(w.prefs().GetString("PurchasedPlayers"), c.expectedCurrent) << c.what;
    // The old key goes away only when its list was really moved; in the other two cases it stays
    // untouched.
    EXPECT_EQ(w.prefs().HasKey("PurchasedPlayers_Old"), c.oldRemains) << c.what;
    // The client's own list must agree with the stored key, not just the preferences.
    EXPECT_EQ(JoinTextList(w.db.GetPurchasedPlayers()), c.expectedCurrent) << c.what;
  }
}

TEST(Purchases, SwitchedOffEverythingCountsAsUnlockedAndNothingIsStored) {
  LogCapture log(false);
  TempDir dir;
  EventLog events;
  BackendWorld w(dir.path(), kNowhere, [](DatabaseManager& db) { db.enablePlayerPurchaseSystem = false; });
  events.Attach(w.db);
  w.engine.Step(0.02f);
  // With the system off the answer does not depend on the name, so even an empty one counts as
  // purchased.
  EXPECT_TRUE(w.db.IsPlayerPurchased("RexLP"));
  EXPECT_TRUE(w.db.IsPlayerPurchased(""));
  w.db.SetPlayerPurchased("RexLP", true);
  EXPECT_FALSE(w.prefs().HasKey("PurchasedPlayers"));
  EXPECT_TRUE(events.Matching("purchase:").empty());
  w.db.SetPurchaseSystemEnabled(true);
  EXPECT_TRUE(log.Contains("[PURCHASE SYSTEM] Sistema habilitado"));
  // The purchase made while the system was off was not remembered, so switching it on leaves RexLP
  // locked.
  EXPECT_FALSE(w.db.IsPlayerPurchased("RexLP"));
}

}  // namespace
}  // namespace vel::test
