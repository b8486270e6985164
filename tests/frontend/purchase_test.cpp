// Buying with gold and silver as a guest, refusals, and what stays on the device.
#include "backend/purchase_roster.h"
#include "screen_test.h"

namespace vel::test {
namespace {

struct PurchaseRecord {
  std::vector<std::string> attempts;  // "name:true" / "name:false"
};

// Adds a record of purchase events and a reader of device flags to the common screen fixture.
// Watch needs an open screen, so each test calls Open first.
class PurchaseTest : public ScreenTest {
protected:
  void Watch() {
    // The callback captures the fixture and is registered under its address; TearDown removes it
    // with the same key so that no later event can reach a destroyed fixture.
    screen->OnPlayerPurchased.Add(this, 1, [this](const std::string& name, bool ok) {
      record.attempts.push_back(name + (ok ? ":true" : ":false"));
    });
  }
  void TearDown() override {
    if (screen) screen->OnPlayerPurchased.RemoveAll(this);
  }
  // A missing key reads as 0, so a purchase never made on this device and a cleared one look the
  // same; only exactly 1 counts as bought.
  bool Flag(const std::string& prefab) { return prefs().GetInt("LocalPurchase_" + prefab, 0) == 1; }
  PurchaseRecord record;
};

TEST_F(PurchaseTest, AGuestBuysWithGoldAndWithSilver) {
  Open();
  Watch();
  // The later balances are worked out from these two, so a different start ends the test here: 50
  // - 40 for Rex leaves 10 gold, and 500 - 300 for Stego leaves 200 silver.
  ASSERT_EQ(db->GetOroValue(), 50);
  ASSERT_EQ(db->GetSilverValue(), 500);

  screen->SelectPlayer(kRex);
  screen->PurchaseSelectedPlayer();
  EXPECT_EQ(db->GetOroValue(), 10);
  EXPECT_EQ(db->GetSilverValue(), 500);
  // One purchase has to show in three places: the flag on the device, the client's own list and
  // the roster entry that the screen draws from.
  EXPECT_TRUE(Flag("Dinosaurs/RexLP"));
  EXPECT_TRUE(db->IsPlayerPurchased("Dinosaurs/RexLP"));
  EXPECT_TRUE(Entry(kRex).IsPurchased());
  EXPECT_EQ(parts.cost->text, "OWNED");
  EXPECT_EQ(parts.cost->color, Color::green);
  EXPECT_FALSE(Shown(parts.buy));
  EXPECT_TRUE(parts.connect->interactable());
  // Selecting a locked entry stores nothing, so this choice can only have been written by the
  // purchase, once Rex became playable.
  EXPECT_EQ(prefs().GetString("SelectedPlayerPrefab"), "Dinosaurs/RexLP");
  // The default of -1 tells a stored 0 (land) from a key that was never written.
  EXPECT_EQ(prefs().GetInt("SelectedPlayerIsAquatic", -1), 0);
  EXPECT_FALSE(prefs().hasUnsavedChanges());
  EXPECT_TRUE(log.Contains("[PURCHASE MESSAGE] Purchase successful!"));

  // The buy button's click is the purchase.
  screen->SelectPlayer(kStego);
  // Press does nothing on a disabled button, so without this stop the balance checks below would
  // fail without showing why.
  ASSERT_TRUE(parts.buy->interactable());
  parts.buy->Press();
  EXPECT_EQ(db->GetSilverValue(), 200);
  EXPECT_EQ(db->GetOroValue(), 10);
  EXPECT_TRUE(Flag("Dinosaurs/StegLP"));
  EXPECT_TRUE(Entry(kStego).IsPurchased());
  EXPECT_EQ(record.attempts, std::vector<std::string>({"Rex:true", "Stego:true"}));

  // Buying what is owned does nothing.
  screen->PurchaseSelectedPlayer();
  EXPECT_EQ(db->GetSilverValue(), 200);
  EXPECT_EQ(record.attempts.size(), 2u);

  // Both stay the guest's on the next start of the game.
  Reopen({});
  EXPECT_EQ(db->GetOroValue(), 10);
  EXPECT_EQ(db->GetSilverValue(), 200);
  EXPECT_TRUE(Entry(kRex).IsPurchased());
  EXPECT_TRUE(Entry(kStego).IsPurchased());
  // Spino was never bought, which shows that the reload restores just the recorded purchases and
  // does not unlock everything.
  EXPECT_FALSE(Entry(kSpino).IsPurchased());
}

TEST_F(PurchaseTest, WithoutEnoughOfTheCurrencyNothingIsBought) {
  Open();
  Watch();
  // Leaves 5 gold and 50 silver, below Rex's 40 gold and Plesio's 600 silver, so the loop covers a
  // refusal in each currency.
  db->SpendOro(45);  // 5 gold left
  db->SpendSilver(450);
  for (int index : {kRex, kPlesio}) {
    SCOPED_TRACE(Entry(index).playerName);
    screen->SelectPlayer(index);
    EXPECT_TRUE(Shown(parts.buy));
    EXPECT_FALSE(parts.buy->interactable());
    EXPECT_EQ(parts.buyLabel->color, Color::red);
    parts.buy->Press();  // a disabled button does not click
    // The message is the same for both entries; without clearing, the first entry's line would
    // satisfy the check for the second.
    log.Clear();
    // Calling the method directly goes round the disabled button and shows that the purchase
    // checks the balance itself.
    screen->PurchaseSelectedPlayer();
    EXPECT_TRUE(log.Contains("[PURCHASE MESSAGE] Insufficient funds!"));
    EXPECT_FALSE(Entry(index).IsPurchased());
    EXPECT_FALSE(Flag(Entry(index).prefabName));
    EXPECT_FALSE(db->IsPlayerPurchased(Entry(index).prefabName));
    EXPECT_FALSE(parts.connect->interactable());
  }
  EXPECT_EQ(db->GetOroValue(), 5);
  EXPECT_EQ(db->GetSilverValue(), 50);
  // A refusal for lack of funds raises no purchase event at all, not even one with false.
  EXPECT_TRUE(record.attempts.empty());
}

TEST_F(PurchaseTest, ALockedEntryAtPriceZeroIsBoughtWithAnEmptyBalance) {
  Options options;
  options.roster[kSpino].cost = 0;
  Open(options);
  // Spends the whole starting balance, so the purchase must succeed at the exact limit, with 0
  // gold against a price of 0.
  db->SpendOro(50);
  screen->SelectPlayer(kSpino);
  // A price of 0 still has to be bought: the label shows the amount and not FREE, which is for
  // entries that need no purchase.
  EXPECT_EQ(parts.cost->text, "0 Gold");
  ASSERT_TRUE(parts.buy->interactable());
  screen->PurchaseSelectedPlayer();
  EXPECT_TRUE(Entry(kSpino).IsPurchased());
  EXPECT_TRUE(Flag("Dinosaurs/SpinoLP"));
  EXPECT_EQ(db->GetOroValue(), 0);
}

TEST_F(PurchaseTest, ANegativePriceIsRefused) {
  Options options;
  // A plain comparison would accept this price, since 50 >= -5, and spending -5 would raise the
  // balance to 55. The final check for 50 rules out both.
  options.roster[kSpino].cost = -5;
  Open(options);
  EXPECT_TRUE(log.Contains(LogLevel::Warning,
                           "[PlayerSelection] Precio negativo para 'Dinosaurs/SpinoLP' (-5): no se puede comprar"));
  screen->SelectPlayer(kSpino);
  EXPECT_FALSE(parts.buy->interactable());
  screen->PurchaseSelectedPlayer();
  EXPECT_TRUE(log.Contains("[PURCHASE MESSAGE] Insufficient funds!"));
  EXPECT_FALSE(Entry(kSpino).IsPurchased());
  EXPECT_EQ(db->GetOroValue(), 50);
}

TEST_F(PurchaseTest, WithoutABackendClientLockedEntriesStayLocked) {
  // With a client this flag would make Rex owned on opening; here it must not be enough.
  prefs().SetInt("LocalPurchase_Dinosaurs/RexLP", 1);
  Open(NoClient());
  screen->SelectPlayer(kRex);
  EXPECT_FALSE(parts.buy->interactable());
  EXPECT_FALSE(parts.connect->interactable());
  screen->PurchaseSelectedPlayer();
  EXPECT_TRUE(log.Contains("[PURCHASE MESSAGE] Insufficient funds!"));
  EXPECT_FALSE(Entry(kRex).IsPurchased());
  // A free entry depends on neither client nor flag, so it stays playable.
  screen->SelectPlayer(kRaptor);
  EXPECT_TRUE(parts.connect->interactable());
}

TEST_F(PurchaseTest, AnUnlockFromElsewhereRedrawsTheSelectedEntry) {
  Open();
  screen->SelectPlayer(kSpino);
  ASSERT_FALSE(parts.connect->interactable());
  // The change goes straight to the client, without selecting again, so the new label and button
  // state must come from the screen reacting to it.
  db->SetPlayerPurchased("Dinosaurs/SpinoLP", true);
  EXPECT_TRUE(Entry(kSpino).IsPurchased());
  EXPECT_EQ(parts.cost->text, "OWNED");
  EXPECT_TRUE(parts.connect->interactable());
  // Only the screen's flags make a guest's ownership: the next load goes back to them.
  screen->LoadPlayerPurchaseStates();
  EXPECT_FALSE(Entry(kSpino).IsPurchased());
}

TEST_F(PurchaseTest, DevicePurchasesOutliveAResetOfTheAccount) {
  Open();
  screen->SelectPlayer(kRex);
  screen->PurchaseSelectedPlayer();
  ASSERT_TRUE(Entry(kRex).IsPurchased());
  // A reset signs out and makes a new guest; the flags stay on the device and own it again.
  db->ClearAllData();
  world->Step();
  EXPECT_FALSE(db->IsPlayerPurchased("Dinosaurs/RexLP"));
  // Back to a new guest's 50 from the 10 left after buying Rex, which shows that the account
  // really was replaced while the flag remained.
  EXPECT_EQ(db->GetOroValue(), 50);
  EXPECT_TRUE(Flag("Dinosaurs/RexLP"));
  EXPECT_TRUE(Entry(kRex).IsPurchased());
  EXPECT_EQ(parts.cost->text, "OWNED");
}

TEST_F(PurchaseTest, TheBackendFindsTheRosterForRegistration) {
  Open();
  EXPECT_EQ(world->engine.FindObjectOfType<PurchaseRoster>(), static_cast<PurchaseRoster*>(screen));
  const auto names = screen->RosterPrefabNames();
  ASSERT_TRUE(names);
  // The list holds free entries as well as priced ones, in roster order.
  EXPECT_EQ(*names, std::vector<std::string>({"Dinosaurs/RapLP", "Dinosaurs/IchthyLP", "Dinosaurs/RexLP",
                                              "Dinosaurs/SpinoLP", "Dinosaurs/StegLP", "Dinosaurs/PlesioLP"}));
}

TEST_F(PurchaseTest, TheDeveloperResetOfDeviceFlagsIsADevelopmentAid) {
  prefs().SetInt("LocalPurchase_Dinosaurs/RexLP", 1);
  prefs().SetInt("LocalPurchase_Dinosaurs/RapLP", 1);  // a free entry's flag is not the tool's
  Open();
  // Confirms that the flag was loaded as ownership; otherwise the development branch below could
  // pass without the reset having done anything.
  ASSERT_TRUE(Entry(kRex).IsPurchased());
  screen->ClearAllLocalPurchases();
#ifdef VELDARRA_DEVELOPMENT
  EXPECT_FALSE(prefs().HasKey("LocalPurchase_Dinosaurs/RexLP"));
  EXPECT_FALSE(Entry(kRex).IsPurchased());
#else
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "[DEBUG] Operación de desarrollo no disponible en esta build"));
  EXPECT_TRUE(prefs().HasKey("LocalPurchase_Dinosaurs/RexLP"));
  EXPECT_TRUE(Entry(kRex).IsPurchased());
#endif
  EXPECT_TRUE(prefs().HasKey("LocalPurchase_Dinosaurs/RapLP"));
}

}  // namespace
}  // namespace vel::test
