// The selection screen with a registered account on the local database stack: the account's
// dinosaurs, the device's purchases joining it, purchases sent to its row, sign-out and
// registration.
#include <gtest/gtest.h>

#include "../backend/backend_world.h"
#include "backend/text_list.h"
#include "frontend/frontend_registration.h"
#include "platform/device/device_module.h"
#include "platform/log/log.h"
#include "selection_world.h"

namespace vel::test {
namespace {

bool ListHas(const std::string& list, const std::string& name) {
  for (const std::string& n : SplitTextList(list))
    if (n == name) return true;
  return false;
}

class AccountScreenTest : public ::testing::Test {
protected:
  void SetUp() override {
    VELDARRA_REQUIRE_STACK(SharedStack());
    nickname = UniqueNickname();
    email = EmailFor(nickname);
  }
  // The client and the screen; `prepare` sees the device's preferences before either starts.
  std::unique_ptr<BackendWorld> Start(const std::function<void(PlayerPrefs&)>& prepare = {}) {
    auto w = std::make_unique<BackendWorld>(dir.path(), SharedStack());
    if (prepare) prepare(w->prefs());
    RegisterUI(w->engine);
    RegisterFrontend(w->engine);
    DeviceOf(w->engine).SetLanguageOverride(SystemLanguage::English);
    screen = &AddScreen(w->engine, parts);
    w->engine.Step(0.05f);
    w->engine.Step(0.05f);
    return w;
  }
  void SignIn(BackendWorld& w) {
    w.db.StartRoutine(w.db.LoginUser(email, password, false));
    ASSERT_TRUE(w.StepUntil([&] { return w.db.isLoggedIn() || w.http.client().inFlight() == 0; }));
    ASSERT_TRUE(w.db.isLoggedIn());
    ASSERT_TRUE(w.Settle());
  }
  const PlayerInfo& Entry(int i) const { return screen->availablePlayers[static_cast<size_t>(i)]; }

  LogCapture log{false};
  TempDir dir;
  std::string nickname, email;
  const std::string password = "garra-123";
  ScreenParts parts;
  PlayerSelectionManager* screen = nullptr;
};

TEST_F(AccountScreenTest, AnAccountSeesItsDinosaursAndTakesTheDevicesPurchases) {
  ASSERT_GT(CreateAccount(SharedStack(), nickname, email, password, 100, 400, "Dinosaurs/SpinoLP"), 0);
  auto w = Start([](PlayerPrefs& p) { p.SetInt("LocalPurchase_Dinosaurs/RexLP", 1); });
  ASSERT_TRUE(screen->isConnectedToDatabase());
  EXPECT_TRUE(Entry(kRex).IsPurchased());  // the guest's, from the flag
  EXPECT_FALSE(Entry(kSpino).IsPurchased());

  SignIn(*w);
  EXPECT_TRUE(Entry(kSpino).IsPurchased());  // the account's
  EXPECT_TRUE(Entry(kRex).IsPurchased());    // carried into the account
  EXPECT_FALSE(Entry(kStego).IsPurchased());
  EXPECT_TRUE(w->db.IsPlayerPurchased("Dinosaurs/RexLP"));
  std::optional<AccountRow> row = FetchRow(SharedStack(), email);
  ASSERT_TRUE(row);
  EXPECT_TRUE(ListHas(row->purchased_players, "Dinosaurs/SpinoLP")) << row->purchased_players;
  EXPECT_TRUE(ListHas(row->purchased_players, "Dinosaurs/RexLP")) << row->purchased_players;
  EXPECT_EQ(w->prefs().GetInt("LocalPurchase_Dinosaurs/RexLP", 0), 1);  // the flag stays

  // A purchase while signed in reaches the row with the new balance.
  screen->SelectPlayer(kStego);
  ASSERT_TRUE(parts.buy->interactable());
  screen->PurchaseSelectedPlayer();
  EXPECT_EQ(w->db.GetSilverValue(), 100);
  EXPECT_EQ(w->prefs().GetInt("LocalPurchase_Dinosaurs/StegLP", 0), 1);
  EXPECT_EQ(parts.cost->text, "OWNED");
  ASSERT_TRUE(w->Settle());
  row = FetchRow(SharedStack(), email);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->silver, 100);
  EXPECT_EQ(row->oro, 100);
  EXPECT_TRUE(ListHas(row->purchased_players, "Dinosaurs/StegLP")) << row->purchased_players;

  // Signed out, the guest keeps what was bought on the device, not the account's own.
  w->db.Logout();
  ASSERT_TRUE(w->StepUntil([&] { return !w->db.isLoggedIn() && w->db.currentUser() != nullptr; }));
  w->StepFor(0.2f);
  EXPECT_TRUE(Entry(kRex).IsPurchased());
  EXPECT_TRUE(Entry(kStego).IsPurchased());
  EXPECT_FALSE(Entry(kSpino).IsPurchased());
  screen->SelectPlayer(kSpino);
  EXPECT_FALSE(parts.connect->interactable());
  EXPECT_EQ(parts.cost->text, "150 Gold");
}

TEST_F(AccountScreenTest, AGuestsPurchasesGoIntoTheAccountItRegisters) {
  auto w = Start();
  screen->SelectPlayer(kRex);
  screen->PurchaseSelectedPlayer();
  ASSERT_EQ(w->db.GetOroValue(), 10);
  ASSERT_EQ(w->prefs().GetInt("LocalPurchase_Dinosaurs/RexLP", 0), 1);

  w->db.StartRoutine(w->db.RegisterUser(nickname, email, password));
  ASSERT_TRUE(w->StepUntil([&] { return w->db.isLoggedIn(); }, 30));
  ASSERT_TRUE(w->Settle());
  const std::optional<AccountRow> row = FetchRow(SharedStack(), email);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->oro, 10);
  EXPECT_EQ(row->silver, 500);
  EXPECT_TRUE(ListHas(row->purchased_players, "Dinosaurs/RexLP")) << row->purchased_players;
  // The flags went with the guest; the account's list owns it now.
  EXPECT_FALSE(w->prefs().HasKey("LocalPurchase_Dinosaurs/RexLP"));
  EXPECT_TRUE(Entry(kRex).IsPurchased());
  EXPECT_TRUE(log.Contains("[REGISTER CLEANUP] 1 compras locales limpiadas tras registro exitoso"));
}

}  // namespace
}  // namespace vel::test
