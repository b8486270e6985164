// The roster: entry states, the info panel, prices and ownership, selection and the hand-off.
#include "screen_test.h"

namespace vel::test {
namespace {

// Locked here means that the entry needs a purchase and is not unlocked by default, and it stays
// true after buying. Such an entry is playable once purchased or temporarily unlocked, and a trial
// is offered only while it is neither.
TEST(PlayerInfoTest, EntryStatesFromTheirFlags) {
  const struct {
    bool requiresPurchase, unlockedByDefault, purchased, temporarilyUnlocked;
    bool locked, available, trial;
  } cases[] = {
      {false, false, false, false, false, true, false},  // free whatever unlockedByDefault says
      {false, true, false, false, false, true, false},
      {true, true, false, false, false, true, false},  // unlockedByDefault overrides the price
      {true, false, false, false, true, false, true},
      {true, false, true, false, true, true, false},
      {true, false, false, true, true, true, false},
      {true, false, true, true, true, true, false},
  };
  for (const auto& c : cases) {
    PlayerInfo e;
    e.requiresPurchase = c.requiresPurchase;
    e.unlockedByDefault = c.unlockedByDefault;
    e.SetPurchased(c.purchased);
    e.SetTemporarilyUnlocked(c.temporarilyUnlocked);
    SCOPED_TRACE(testing::Message() << c.requiresPurchase << c.unlockedByDefault << c.purchased
                                    << c.temporarilyUnlocked);
    EXPECT_EQ(e.IsLocked(), c.locked);
    EXPECT_EQ(e.IsAvailableToPlay(), c.available);
    EXPECT_EQ(e.CanUseTrial(), c.trial);
  }
}

TEST_F(ScreenTest, OpensWithNothingSelectedAndLeavesAnEarlierChoiceAlone) {
  prefs().SetString("SelectedPlayerPrefab", "Dinosaurs/IchthyLP");
  prefs().SetInt("SelectedPlayerIsAquatic", 1);
  Open();
  // -1 stands for no selection; a stored choice from an earlier visit does not select anything on
  // the screen.
  EXPECT_EQ(screen->selectedPlayerIndex(), -1);
  EXPECT_EQ(parts.name->text, "Name: ---");
  EXPECT_EQ(parts.health->text, "Health:");
  EXPECT_EQ(parts.attack->text, "Attack:");
  EXPECT_EQ(parts.type->text, "Type:");
  EXPECT_EQ(parts.connectLabel->text, "Connect");
  EXPECT_EQ(parts.buyLabel->text, "BUY");
  EXPECT_FALSE(parts.connect->interactable());
  EXPECT_FALSE(Shown(parts.cost));
  EXPECT_FALSE(Shown(parts.buy));
  EXPECT_FALSE(Shown(parts.tryButton));
  EXPECT_FALSE(Shown(parts.adCounter));
  EXPECT_FALSE(Shown(parts.growthBar));
  EXPECT_FALSE(parts.connectionPanel->activeSelf());
  EXPECT_FLOAT_EQ(parts.healthBar->fillAmount(), 0);
  // Previews and badges run parallel to the roster, so one index serves all three. Badges follow
  // the aquatic flag even before a selection, while previews wait for one.
  for (size_t i = 0; i < parts.previews.size(); ++i) {
    EXPECT_FALSE(parts.previews[i]->activeSelf()) << i;
    EXPECT_EQ(parts.badges[i]->activeSelf(), Entry(static_cast<int>(i)).isAquatic) << i;
  }
  // Ichthyosaurus is free and therefore still playable, so opening has no reason to replace it.
  // Choices that are not playable are covered further down.
  EXPECT_EQ(prefs().GetString("SelectedPlayerPrefab"), "Dinosaurs/IchthyLP");
}

TEST_F(ScreenTest, PricesAndOwnershipOfEachKindOfEntry) {
  // Set before Open because device flags are read into the entries while the screen opens.
  prefs().SetInt("LocalPurchase_Dinosaurs/StegLP", 1);
  Options options;
  options.roster[kRaptor].requiresPurchase = true;  // unlockedByDefault stays true: still free
  Open(options);
  ASSERT_TRUE(screen->isConnectedToDatabase());

  // The rows rest on a new guest's 50 gold and 500 silver: Rex at 40 is affordable, while Spino at
  // 150 gold and Plesio at 600 silver are not, which turns the buy label red and disables the
  // button.
  const struct {
    int index;
    std::string cost;
    Color costColor;
    bool buyShown, buyInteractable;
    Color buyColor;
    bool connect;
  } cases[] = {
      {kRaptor, "FREE", Color::cyan, false, false, Color::white, true},
      {kIchthyo, "FREE", Color::cyan, false, false, Color::white, true},
      {kRex, "40 Gold", Color::white, true, true, Color::white, false},
      {kSpino, "150 Gold", Color::white, true, false, Color::red, false},
      {kStego, "OWNED", Color::green, false, false, Color::white, true},
      {kPlesio, "600 Silver", Color::white, true, false, Color::red, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Entry(c.index).playerName);
    screen->SelectPlayer(c.index);
    EXPECT_TRUE(Shown(parts.cost));
    EXPECT_EQ(parts.cost->text, c.cost);
    EXPECT_EQ(parts.cost->color, c.costColor);
    EXPECT_EQ(Shown(parts.buy), c.buyShown);
    // For a hidden button the expected colour and state in the table are only fillers, so they are
    // not compared.
    if (c.buyShown) {
      EXPECT_EQ(parts.buy->interactable(), c.buyInteractable);
      EXPECT_EQ(parts.buyLabel->text, "BUY");
      EXPECT_EQ(parts.buyLabel->color, c.buyColor);
    }
    EXPECT_EQ(parts.connect->interactable(), c.connect);
    // The connect button and the availability query must agree for every kind of entry, since one
    // guides the player and the other answers code.
    EXPECT_EQ(screen->IsSelectedPlayerAvailable(), c.connect);
  }

  // An entry unlocked for the visit plays without being owned.
  screen->availablePlayers[kPlesio].SetTemporarilyUnlocked(true);
  screen->SelectPlayer(kPlesio);
  EXPECT_EQ(parts.cost->text, "TEMPORARILY UNLOCKED");
  EXPECT_EQ(parts.cost->color, Color::yellow);
  EXPECT_FALSE(Shown(parts.buy));
  EXPECT_TRUE(parts.connect->interactable());
}

TEST_F(ScreenTest, SelectionShowsTheEntryAndStoresOnlyPlayableChoices) {
  Open();
  std::vector<std::string> selected;
  // The callback holds a reference to a local vector, so it is removed at the end of the test,
  // before the vector goes away.
  screen->OnPlayerSelected.Add(this, 1, [&](const PlayerInfo& e) { selected.push_back(e.prefabName); });

  screen->SelectPlayer(kIchthyo);
  EXPECT_EQ(parts.name->text, "Ichthyosaurus");
  EXPECT_EQ(parts.type->text, "Type: Aquatic");
  EXPECT_FLOAT_EQ(parts.healthBar->fillAmount(), 0.5f);
  EXPECT_FLOAT_EQ(parts.attackBar->fillAmount(), 0.4f);
  // Exactly one preview may be active, so the loop also checks that the others are off.
  for (size_t i = 0; i < parts.previews.size(); ++i) EXPECT_EQ(parts.previews[i]->activeSelf(), i == kIchthyo) << i;
  EXPECT_TRUE(screen->IsSelectedPlayerAquatic());
  EXPECT_EQ(prefs().GetString("SelectedPlayerPrefab"), "Dinosaurs/IchthyLP");
  EXPECT_EQ(prefs().GetInt("SelectedPlayerIsAquatic", -1), 1);
  // The choice must be saved at once and not only set in memory, or it could be lost if the game
  // ended here.
  EXPECT_FALSE(prefs().hasUnsavedChanges());
  EXPECT_TRUE(log.Contains("[PlayerSelection] Botón conectar: HABILITADO"));

  // A locked entry is shown but leaves the stored choice as it was.
  screen->SelectPlayer(kSpino);
  EXPECT_EQ(parts.type->text, "Type: Terrestrial");
  EXPECT_FALSE(parts.connect->interactable());
  EXPECT_TRUE(log.Contains("[PlayerSelection] Botón conectar: DESHABILITADO"));
  EXPECT_EQ(prefs().GetString("SelectedPlayerPrefab"), "Dinosaurs/IchthyLP");
  EXPECT_EQ(prefs().GetInt("SelectedPlayerIsAquatic", -1), 1);
  EXPECT_FALSE(screen->IsSelectedPlayerAvailable());

  // The two values just outside the valid range 0 to 5 of the six entries.
  for (int bad : {-1, 6}) {
    screen->SelectPlayer(bad);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Índice de player inválido: " + std::to_string(bad)));
  }
  // A refused index leaves the selection on Spino and raises no event, so the recorded list holds
  // only the two valid selections.
  EXPECT_EQ(screen->selectedPlayerIndex(), kSpino);
  EXPECT_EQ(selected, std::vector<std::string>({"Dinosaurs/IchthyLP", "Dinosaurs/SpinoLP"}));

  // The roster buttons select their entries.
  parts.rosterButtons[kRex]->Press();
  EXPECT_EQ(screen->selectedPlayerIndex(), kRex);
  screen->OnPlayerSelected.RemoveAll(this);
}

TEST_F(ScreenTest, StatBarsClampAndSurviveAnEmptyRange) {
  Options options;
  // 250 out of a range of 200 would fill 1.25 of the bar, so the result has to be clamped to 1.
  options.roster[kRex].health = 250;
  options.configure = [](PlayerSelectionManager& s) {
    s.maxHealthRange = 200;
    // A range of 0 would mean dividing by zero; the bar is expected to be empty instead.
    s.maxAttackRange = 0;
  };
  Open(options);
  screen->SelectPlayer(kRex);
  EXPECT_FLOAT_EQ(parts.healthBar->fillAmount(), 1);
  EXPECT_FLOAT_EQ(parts.attackBar->fillAmount(), 0);
  screen->SelectPlayer(kRaptor);
  // An ordinary value within the range is a plain ratio: 45 / 200 = 0.225.
  EXPECT_FLOAT_EQ(parts.healthBar->fillAmount(), 45.0f / 200);
}

TEST_F(ScreenTest, PlayerNameIsMadeOnlyWithoutAnAccountNickname) {
  Open();  // linked to a guest, who has a nickname
  screen->SelectPlayer(kRaptor);
  EXPECT_FALSE(prefs().HasKey("PlayerName"));

  // Without a client there is no account nickname, so selecting an entry has to make up a name and
  // store it.
  Reopen(NoClient());
  screen->SelectPlayer(kRaptor);
  const std::string made = prefs().GetString("PlayerName");
  // Seven characters of prefix and four digits. The size is asserted first because the substring
  // and number parsing below depend on it.
  ASSERT_EQ(made.size(), 11u) << made;
  EXPECT_EQ(made.substr(0, 7), "Player_");
  const int number = std::stoi(made.substr(7));
  EXPECT_GE(number, 1000);
  // The accepted numbers run from 1000 to 9998; 9999 is outside the range.
  EXPECT_LE(number, 9998);
  screen->SelectPlayer(kIchthyo);
  // A name once made is kept; a second selection must not replace it with another random one.
  EXPECT_EQ(prefs().GetString("PlayerName"), made);
}

TEST_F(ScreenTest, ConnectHandsAPlayableChoiceToTheGameScene) {
  Open();
  const std::string menu = world->engine.sceneManager().activeSceneName();
  screen->ConnectToServer();  // nothing selected
  screen->SelectPlayer(kPlesio);
  screen->ConnectToServer();  // locked
  // A scene change takes effect on a later frame, so a step is needed before the unchanged scene
  // name proves that neither call asked for one.
  world->Step();
  EXPECT_EQ(world->engine.sceneManager().activeSceneName(), menu);
  EXPECT_TRUE(parts.selectionPanel->activeSelf());
  // Neither the empty selection nor the locked entry may leave a stored choice behind.
  EXPECT_FALSE(prefs().HasKey("SelectedPlayerPrefab"));

  screen->SelectPlayer(kIchthyo);
  prefs().DeleteKey("SelectedPlayerPrefab");  // written again by the hand-off itself
  screen->ConnectToServer();
  // The panels are checked before the next step, because the scene change then destroys the menu
  // objects that these pointers refer to.
  EXPECT_FALSE(parts.selectionPanel->activeSelf());
  EXPECT_TRUE(parts.connectionPanel->activeSelf());
  EXPECT_EQ(prefs().GetString("SelectedPlayerPrefab"), "Dinosaurs/IchthyLP");
  EXPECT_EQ(prefs().GetInt("SelectedPlayerIsAquatic", -1), 1);
  EXPECT_FALSE(prefs().hasUnsavedChanges());
  world->Step();
  EXPECT_EQ(world->engine.sceneManager().activeSceneName(), "GameScene");
  EXPECT_NE(world->engine.Find("GameRoot"), nullptr);
  // The client outlives the menu; the screen went with it.
  EXPECT_EQ(world->engine.FindObjectOfType<PlayerSelectionManager>(), nullptr);
  // The same client object must still be there after the scene change, so the session carries on
  // into the game.
  EXPECT_EQ(DatabaseManager::Find(world->engine), db);
  // The destroyed screen must have removed its login listener; one left behind on the surviving
  // client would call into a dead object.
  EXPECT_EQ(db->OnLoginStateChanged.count(), 0u);
}

TEST_F(ScreenTest, ALandChoiceIsStoredAsNotAquatic) {
  // Starts from the opposite value, so the 0 at the end must have been written and cannot be a
  // leftover.
  prefs().SetInt("SelectedPlayerIsAquatic", 1);
  Open();
  screen->SelectPlayer(kRaptor);
  screen->ConnectToServer();
  EXPECT_EQ(prefs().GetString("SelectedPlayerPrefab"), "Dinosaurs/RapLP");
  EXPECT_EQ(prefs().GetInt("SelectedPlayerIsAquatic", -1), 0);
}

// A stored choice that the device cannot play any more falls back to the first free entry.
TEST_F(ScreenTest, AStoredChoiceThatIsNotPlayableFallsBackToTheDefault) {
  // The rows are a locked entry, a name missing from the roster, a locked entry owned through its
  // device flag, and a free entry. An empty warning marks the choices that are kept.
  const struct {
    std::string stored;
    bool flagged;
    std::string expected;
    std::string warning;
  } cases[] = {
      {"Dinosaurs/SpinoLP", false, "Dinosaurs/RapLP",
       "[PlayerSelection] La selección guardada 'Dinosaurs/SpinoLP' no está disponible; se usa 'Dinosaurs/RapLP'"},
      {"Dinosaurs/GoneLP", false, "Dinosaurs/RapLP",
       "[PlayerSelection] La selección guardada 'Dinosaurs/GoneLP' no está en el roster; se usa 'Dinosaurs/RapLP'"},
      {"Dinosaurs/RexLP", true, "Dinosaurs/RexLP", ""},
      {"Dinosaurs/IchthyLP", false, "Dinosaurs/IchthyLP", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    world.reset();
    log.Clear();
    // Wipes the previous row's choice and purchase flag, so each row starts like a device with
    // only its own data.
    prefs().DeleteAll();
    prefs().SetString("SelectedPlayerPrefab", c.stored);
    prefs().SetInt("SelectedPlayerIsAquatic", 1);
    if (c.flagged) prefs().SetInt("LocalPurchase_" + c.stored, 1);
    // The old pointers refer to objects of the world just destroyed, so they are dropped before
    // Open fills in new ones.
    parts = ScreenParts{};
    Open();
    EXPECT_EQ(prefs().GetString("SelectedPlayerPrefab"), c.expected);
    // The stored value is 1 in every row. Falling back to the land-based Raptor must write 0,
    // while a kept choice leaves it alone: Rex keeps its 1 although it lives on land, which shows
    // that opening did not rewrite it.
    EXPECT_EQ(prefs().GetInt("SelectedPlayerIsAquatic", -1), c.warning.empty() ? 1 : 0);
    if (c.warning.empty())
      EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
    else
      EXPECT_TRUE(log.Contains(LogLevel::Warning, c.warning));
  }
}

TEST_F(ScreenTest, WithoutAFreeEntryAnUnplayableChoiceIsDropped) {
  prefs().SetString("SelectedPlayerPrefab", "Dinosaurs/GoneLP");
  prefs().SetInt("SelectedPlayerIsAquatic", 0);
  Options options;
  // Removes Raptor and Ichthyosaurus, the only free entries, so no default is left to fall back
  // to. The remaining entries move down by two, so the index constants no longer match this
  // roster.
  options.roster.erase(options.roster.begin(), options.roster.begin() + 2);
  Open(options);
  EXPECT_FALSE(prefs().HasKey("SelectedPlayerPrefab"));
  // Both keys go together, since an aquatic flag without a prefab name would describe no choice.
  EXPECT_FALSE(prefs().HasKey("SelectedPlayerIsAquatic"));
  EXPECT_TRUE(log.ContainsSubstring(LogLevel::Warning, "'Dinosaurs/GoneLP' no está en el roster; se borra"));
}

}  // namespace
}  // namespace vel::test
