// The link to the backend client (late, lost, found again) and the screen's language.
#include "screen_test.h"

namespace vel::test {
namespace {

// The screen finds a backend client, hooks its handlers to four of the client's events and loads
// the purchases; when the client goes, it keeps the last states and looks for another. The link
// tests add or destroy clients while game time passes, and measure how long the screen takes to
// notice. The language tests fix the device language before the screen opens, since detection
// happens then, and read the drawn texts. Both build on the same screen fixture and its log.
class LinkTest : public ScreenTest {
protected:
  // Steps until `done` holds; the game seconds it took, or -1 after `limit` seconds.
  float SecondsUntil(const std::function<bool()>& done, float limit) {
    // Measured in game time, which moves on with each Step. The condition is checked before the
    // first step, so one that already holds gives 0.
    const double start = world->engine.time().time;
    while (!done()) {
      if (world->engine.time().time - start > limit) return -1;
      world->Step();
    }
    return static_cast<float>(world->engine.time().time - start);
  }
  static std::vector<size_t> HandlerCounts(DatabaseManager& client) {
    return {client.OnPurchasedPlayersLoaded.count(), client.OnPlayerPurchaseChanged.count(),
            client.OnLoginStateChanged.count(), client.OnUserDataUpdated.count()};
  }
  // One handler on each of the four events. A 2 would mean that linking again had added a second
  // handler, a 0 that the link is gone.
  const std::vector<size_t> once{1, 1, 1, 1};
};

TEST_F(LinkTest, AClientMadeAfterTheScreenIsLinkedWithinHalfASecond) {
  // Stored before the screen opens, yet the entry stays unbought until a client is linked and the
  // purchases are loaded.
  prefs().SetInt("LocalPurchase_Dinosaurs/RexLP", 1);
  Open(NoClient());
  world->StepFor(1.0f);
  EXPECT_FALSE(screen->isConnectedToDatabase());
  EXPECT_FALSE(Entry(kRex).IsPurchased());

  db = &world->AddClient();
  const float took = SecondsUntil([&] { return screen->isConnectedToDatabase(); }, 2);
  // Checked apart from the upper limit because a timeout returns -1, which would pass the
  // comparison below.
  EXPECT_GE(took, 0);
  EXPECT_LE(took, 0.55f);
  EXPECT_EQ(screen->databaseManager.get(), db);
  EXPECT_TRUE(log.Contains("PlayerSelectionManager conectado a DatabaseManager"));
  EXPECT_TRUE(log.Contains("Conexión inicial establecida exitosamente"));
  // The purchases load after the link is made, not together with it; one more step is allowed for
  // that.
  world->Step();
  EXPECT_TRUE(screen->hasInitializedAfterConnection());
  EXPECT_TRUE(log.Contains("Datos cargados después de establecer conexión"));
  EXPECT_TRUE(Entry(kRex).IsPurchased());
  EXPECT_EQ(HandlerCounts(*db), once);
  EXPECT_FALSE(log.Contains(LogLevel::Warning, "No se pudo establecer conexión inicial con DatabaseManager"));
}

TEST_F(LinkTest, AfterTheFirstAttemptsTheCheckKeepsLooking) {
  Open(NoClient());
  // Long enough for the first series of attempts to give up with its warning. A client added now
  // is found by the repeating check, which is why the message of the first series must be absent
  // below.
  world->StepFor(15.0f);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "No se pudo establecer conexión inicial con DatabaseManager"));
  db = &world->AddClient();
  const float took = SecondsUntil([&] { return screen->isConnectedToDatabase(); }, 3);
  EXPECT_GE(took, 0);
  EXPECT_LE(took, 1.05f);
  world->Step();
  EXPECT_TRUE(screen->hasInitializedAfterConnection());
  EXPECT_FALSE(log.Contains("Conexión inicial establecida exitosamente"));
  EXPECT_EQ(HandlerCounts(*db), once);
}

TEST_F(LinkTest, ALostClientIsFoundAgainWithItsHandlersOnce) {
  Open();
  ASSERT_TRUE(screen->isConnectedToDatabase());
  EXPECT_EQ(HandlerCounts(*db), once);
  screen->SelectPlayer(kRex);
  screen->PurchaseSelectedPlayer();
  ASSERT_TRUE(Entry(kRex).IsPurchased());

  world->engine.Destroy(&db->gameObject());
  // The client is destroyed, so the fixture's pointer is cleared until a new one is added.
  db = nullptr;
  const float lost = SecondsUntil([&] { return !screen->isConnectedToDatabase(); }, 2);
  EXPECT_GE(lost, 0);
  EXPECT_LE(lost, 1.05f);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Conexión perdida con DatabaseManager - Intentando reconectar"));
  EXPECT_FALSE(screen->hasInitializedAfterConnection());
  // The states last loaded stay; buying is impossible meanwhile.
  EXPECT_TRUE(Entry(kRex).IsPurchased());
  screen->SelectPlayer(kStego);
  // Cleared so that the message found below comes from this purchase and not from an earlier one.
  log.Clear();
  screen->PurchaseSelectedPlayer();
  EXPECT_TRUE(log.Contains("[PURCHASE MESSAGE] Insufficient funds!"));
  // Written straight to the preferences with no client present, so the screen can learn of it only
  // by loading again after the new link.
  prefs().SetInt("LocalPurchase_Dinosaurs/StegLP", 1);  // bought elsewhere meanwhile

  db = &world->AddClient();
  // Waits for the load and not just the link, hence a slightly wider limit than the 1.05 s used
  // for finding a client.
  const float found = SecondsUntil([&] { return screen->hasInitializedAfterConnection(); }, 3);
  EXPECT_GE(found, 0);
  EXPECT_LE(found, 1.1f);
  EXPECT_EQ(screen->databaseManager.get(), db);
  EXPECT_TRUE(Entry(kStego).IsPurchased());
  // kStego is still selected from before, so the reload itself must have redrawn the price.
  EXPECT_EQ(parts.cost->text, "OWNED");
  // Time for several more checks; none of them may add handlers to a client that is already
  // linked.
  world->StepFor(3);
  EXPECT_EQ(HandlerCounts(*db), once);
  EXPECT_EQ(db->GetOroValue(), 10);  // the guest, as the first client left it
}

TEST_F(LinkTest, ADestroyedScreenTakesItsHandlersWithIt) {
  Open();
  // Proves the handlers were there, so that the zeros below come from the screen's destruction.
  ASSERT_EQ(HandlerCounts(*db), once);
  world->engine.Destroy(&screen->gameObject());
  world->Step();
  screen = nullptr;
  EXPECT_EQ(HandlerCounts(*db), std::vector<size_t>({0, 0, 0, 0}));
  EXPECT_TRUE(log.Contains("Eventos de DatabaseManager desconectados"));
  // This purchase and the logout change what the client's events report. A handler left behind
  // would be called on a screen that no longer exists.
  db->SetPlayerPurchased("Dinosaurs/RexLP", true);  // nobody to call back
  db->Logout();
  world->StepFor(0.5f);
}

class LanguageTest : public ScreenTest {};

TEST_F(LanguageTest, TheDeviceLanguagePicksTheTexts) {
  const struct {
    SystemLanguage device;
    std::string name, connect, buy, detected;
  } cases[] = {
      {SystemLanguage::Catalan, "Name: ---", "Connect", "BUY", "Catalan -> Usando: English"},
      {SystemLanguage::English, "Name: ---", "Connect", "BUY", "English -> Usando: English"},
      {SystemLanguage::Spanish, "Nombre: ---", "Conectar", "COMPRAR", "Spanish -> Usando: Spanish"},
      {SystemLanguage::Russian, "Имя: ---", "Подключить", "КУПИТЬ", "Russian -> Usando: Russian"},
      {SystemLanguage::Portuguese, "Nome: ---", "Conectar", "COMPRAR", "Portuguese -> Usando: Portuguese"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToString(c.device));
    // A fresh world for each language. The old parts point into the world just dropped, so they
    // are cleared too, and the override goes in before Open.
    world.reset();
    log.Clear();
    parts = ScreenParts{};
    DeviceOf(World().engine).SetLanguageOverride(c.device);
    Open();
    EXPECT_EQ(parts.name->text, c.name);
    EXPECT_EQ(parts.connectLabel->text, c.connect);
    EXPECT_EQ(parts.buyLabel->text, c.buy);
    EXPECT_EQ(screen->GetCurrentLanguage(), SupportedLanguageFor(c.device));
    EXPECT_TRUE(log.Contains("[PlayerSelectionManager] Idioma del sistema detectado: " + c.detected));
  }
}

TEST_F(LanguageTest, AnEmptyTranslationShowsTheEnglishText) {
  DeviceOf(World().engine).SetLanguageOverride(SystemLanguage::Portuguese);
  // One text loses its Portuguese version. The fallback works text by text, so the connect label
  // stays Portuguese while the name label turns English.
  Open(Configured([](PlayerSelectionManager& s) { s.nameLabelText.portuguese.clear(); }));
  EXPECT_EQ(parts.name->text, "Name: ---");
  EXPECT_EQ(parts.connectLabel->text, "Conectar");
}

TEST_F(LanguageTest, WithoutDetectionTheSceneLanguageStays) {
  DeviceOf(World().engine).SetLanguageOverride(SystemLanguage::Spanish);
  // The device says Spanish and the scene says Russian, so Russian texts can come only from the
  // scene's setting.
  Open(Configured([](PlayerSelectionManager& s) {
    s.autoDetectLanguage = false;
    s.currentLanguage = SupportedLanguage::Russian;
  }));
  EXPECT_EQ(parts.name->text, "Имя: ---");
  EXPECT_EQ(screen->GetCurrentLanguage(), SupportedLanguage::Russian);
  EXPECT_FALSE(log.ContainsSubstring("Idioma del sistema detectado"));
}

TEST_F(LanguageTest, SwitchingRedrawsTheTextsButNotThePrice) {
  Open();
  std::vector<SupportedLanguage> changes;
  // The handler writes to a local vector, so it is removed under the same owner, `this`, before
  // the test body ends; the world lives longer than that vector.
  screen->OnLanguageChanged.Add(this, 1, [&](SupportedLanguage l) { changes.push_back(l); });
  screen->SelectPlayer(kIchthyo);
  screen->SetLanguage(SupportedLanguage::Spanish);
  EXPECT_EQ(parts.name->text, "Ichthyosaurus");
  EXPECT_EQ(parts.type->text, "Tipo: Acuático");
  EXPECT_EQ(parts.health->text, "Vida:");
  EXPECT_EQ(parts.attack->text, "Ataque:");
  EXPECT_EQ(parts.connectLabel->text, "Conectar");
  EXPECT_EQ(parts.cost->text, "FREE");  // drawn in English at the selection
  EXPECT_TRUE(log.Contains("[PlayerSelectionManager] Idioma cambiado a: Spanish"));
  // The price is drawn on selection, so this one appears in the language now set.
  screen->SelectPlayer(kRex);
  EXPECT_EQ(parts.cost->text, "40 Oro");

  // The language buttons of the scene call the wired methods.
  const ComponentRegistry& registry = world->engine.components();
  // The method is looked up by its name as text, so renaming it without its registration breaks
  // this lookup and not the build.
  const ComponentRegistry::Method* russian = registry.FindMethod(*screen, "SetLanguageToRussian");
  ASSERT_NE(russian, nullptr);
  (*russian)(*screen, {});
  EXPECT_EQ(parts.type->text, "Тип: Наземный");
  // The wired button method raises the same event as SetLanguage, once for each change and in
  // order.
  EXPECT_EQ(changes, std::vector<SupportedLanguage>({SupportedLanguage::Spanish, SupportedLanguage::Russian}));
  screen->OnLanguageChanged.RemoveAll(this);
}

}  // namespace
}  // namespace vel::test
