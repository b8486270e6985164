// The start-up scene of the asset store: the loading screen and its version gate, the account
// screens of its main menu, and the developer tools that only development builds show.
#include <gtest/gtest.h>

#include <memory>

#include "../backend/backend_world.h"
#include "backend/currency_adder.h"
#include "backend/ui_manager.h"
#include "fixtures/game_modules.h"
#include "frontend/startup_simulator.h"
#include "platform/device/application.h"
#include "platform/device/device_module.h"
#include "platform/http/http_module.h"
#include "platform/log/log.h"
#include "platform/ui/text.h"

namespace vel::test {
namespace {

// Runs the start-up scene from the source tree's assets on a fresh engine. SetUp loads no scene,
// so a test can first set the application settings, reachability or URL launcher and then call
// Load. Stepping moves the game clock, and the checks read the screen through object paths.
class StartupSceneTest : public ::testing::Test {
protected:
  void SetUp() override {
    EngineSettings settings;
    settings.assetRoot = std::filesystem::path(VELDARRA_SOURCE_DIR) / "assets";
    engine = std::make_unique<Engine>(settings);
    RegisterGameModules(*engine, dir.path());
  }
  // Looks both components up again on each call, since loading the scene a second time gives new
  // objects and the earlier pointers no longer apply.
  void Load() {
    ASSERT_TRUE(engine->sceneManager().LoadSceneNow("StartupScene"));
    startup = engine->FindObjectOfType<StartupSimulator>();
    ui = engine->FindObjectOfType<UIManager>();
    ASSERT_NE(startup, nullptr);
    ASSERT_NE(ui, nullptr);
  }
  // After each step, waits briefly for network activity while a request is in flight. Game time
  // can run much faster than real time, and without this wait a game-time limit could pass before
  // a server has answered.
  void StepFor(float seconds, float dt = 0.05f) {
    const double end = engine->time().time + seconds;
    while (engine->time().time < end - 1e-6) {
      engine->Step(dt);
      HttpModule* http = engine->GetModule<HttpModule>();
      if (http && http->client().inFlight() > 0) http->client().WaitForActivity(5);
    }
  }
  // Tests the condition before the first step, so one that already holds costs no game time. Gives
  // up with false once more than maxGameSeconds of game time have passed.
  bool StepUntil(const std::function<bool()>& done, float maxGameSeconds = 30) {
    const double end = engine->time().time + maxGameSeconds;
    while (!done()) {
      if (engine->time().time > end) return false;
      StepFor(0.05f);
    }
    return true;
  }
  GameObject* At(const std::string& path) const { return engine->Find(path); }
  bool Shown(const std::string& path) const { return At(path) != nullptr; }  // Find sees active objects only
  std::string TextOf(const std::string& path) const {
    GameObject* g = At(path);
    Text* t = g ? g->GetComponent<Text>() : nullptr;
    return t ? t->text : "<missing " + path + ">";
  }
  Color ColourOf(const std::string& path) const {
    GameObject* g = At(path);
    Text* t = g ? g->GetComponent<Text>() : nullptr;
    return t ? t->color : Color{};
  }
  std::string Message() const { return TextOf("Canvas/MenuPanel/MessagePanel/Text"); }
  DatabaseManager* Client() const { return DatabaseManager::Find(*engine); }

  TempDir dir;
  LogCapture log{false};
  std::unique_ptr<Engine> engine;
  StartupSimulator* startup = nullptr;
  UIManager* ui = nullptr;
};

// ---------------------------------------------------------------------------- start-up screen

TEST_F(StartupSceneTest, TheBarStepsThroughItsLinesAndWithoutNetworkSendsNothingAndLetsThePlayerIn) {
  // The address and key are set so that the missing network is the reason no request is sent; the
  // next test covers the missing address.
  ApplicationSettings& app = ApplicationOf(*engine);
  app.databaseUrl = "http://127.0.0.1:9";
  app.databaseKey = "key";
  DeviceOf(*engine).SetReachabilityOverride(Reachability::NotReachable);
  Load();
  // One step of 0.05 s out of the 3 s fill is 1.67 %, shown as 2 %.
  engine->Step(0.05f);
  EXPECT_TRUE(startup->IsLoading());
  EXPECT_FALSE(startup->HasFinishedLoading());
  EXPECT_TRUE(Shown("Canvas/LoadingPanel"));
  EXPECT_FALSE(Shown("Canvas/MenuPanel"));
  EXPECT_EQ(TextOf("Canvas/LoadingPanel/Status"), "Starting application... 2%");
  StepFor(0.35f);  // 0.4 s: the second line, shown from 0.375 s
  EXPECT_EQ(startup->currentMessageIndex(), 1);
  StepFor(2.6f);  // 3.0 s: the bar is full
  EXPECT_EQ(TextOf("Canvas/LoadingPanel/Status"), "Ready! 100%");
  EXPECT_TRUE(log.Contains("Sin conexión a internet: se omite el chequeo de versión."));
  EXPECT_EQ(engine->GetModule<HttpModule>()->client().inFlight(), 0u);
  // A full bar doesn't yet end the loading: the menu comes after a further half second, at about
  // 3.5 s, and the next 0.7 s step past that.
  EXPECT_TRUE(startup->IsLoading());
  StepFor(0.7f);  // half a second after the bar filled
  EXPECT_FALSE(startup->IsLoading());
  EXPECT_TRUE(startup->HasFinishedLoading());
  EXPECT_TRUE(Shown("Canvas/MenuPanel"));
  EXPECT_FALSE(Shown("Canvas/LoadingPanel"));
  EXPECT_FALSE(Shown("Canvas/VersionPanel"));
}

TEST_F(StartupSceneTest, WithoutADatabaseAddressNoCheckIsMadeAndTheMenuOpens) {
  Load();
  // Loading ends about 3.5 s after Load, 3 s of bar and half a second of pause, so 3.6 s reaches
  // the open menu. Tests below use the same wait.
  StepFor(3.6f);
  EXPECT_TRUE(log.ContainsSubstring(LogLevel::Error, "the version check will be skipped"));
  EXPECT_EQ(engine->GetModule<HttpModule>()->client().inFlight(), 0u);
  EXPECT_TRUE(Shown("Canvas/MenuPanel"));
}

// Calls the evaluating function directly, without engine or network. The player is kept out just
// when the first row holds a readable, non-empty version that differs from the build's. Failures,
// empty lists and unreadable answers count as a match with an empty server version, which lets the
// player in.
TEST(VersionAnswerTest, OnlyARowNamingAnotherVersionKeepsThePlayerOut) {
  struct Case {
    bool succeeded;
    std::string body;
    bool matched;
    std::string server;
  };
  // Versions are compared as trimmed text against "1.0", so "1.0 " matches while "1.0.0" and
  // "v1.0" do not.
  const Case cases[] = {
      {true, R"([{"version":"1.0"}])", true, "1.0"},
      {true, "[{\"version\":\"1.0\"}]\n", true, "1.0"},  // a trailing line break from the server
      {true, R"([{"version":"1.0 "}])", true, "1.0"},    // a stray blank in the row
      {true, R"([{"version":"1.1"}])", false, "1.1"},    // the build is older
      {true, R"([{"version":"v1.0"}])", false, "v1.0"},  // a leading letter
      {true, R"([{"version":"1.0.0"}])", false, "1.0.0"},
      {true, R"([{"version":"2.0"},{"version":"1.0"}])", false, "2.0"},  // the first row counts
      {true, "[]", true, ""},
      {true, " [  ] ", true, ""},
      {true, "", true, ""},
      {true, R"({"version":"2.0"})", true, ""},  // not a list of rows
      {true, R"([{"version":""}])", true, ""},
      {true, R"([{"version":2}])", true, ""},           // unreadable
      {false, R"({"message":"not found"})", true, ""},  // an HTTP error or a transport failure
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    const VersionVerdict v = EvaluateVersionAnswer(c.succeeded, "error", c.body, "1.0", false);
    EXPECT_EQ(v.matched, c.matched);
    EXPECT_EQ(v.serverVersion, c.server);
  }
}

TEST_F(StartupSceneTest, AMismatchShowsBothVersionsAndTheStoreLinkUsesTheApplicationIdentifier) {
  ApplicationSettings& app = ApplicationOf(*engine);
  app.identifier = "com.example.dinos";
  std::vector<std::string> opened;
  // Records the last argument, the link, in place of opening it, and returns true to report a
  // successful launch.
  DeviceOf(*engine).SetUrlLauncher([&](const std::vector<std::string>& argv) {
    opened.push_back(argv.back());
    return true;
  });
  Load();
  StepFor(3.6f);
  // Forces the mismatch without a server: the panel then shows 2.0.0 against the build's 1.0, even
  // though the menu was already open.
  startup->TestVersionMismatch();
  EXPECT_TRUE(Shown("Canvas/VersionPanel"));
  EXPECT_FALSE(Shown("Canvas/MenuPanel"));
  EXPECT_EQ(TextOf("Canvas/VersionPanel/Text"),
            "Nueva versión disponible!\n\nTu versión: 1.0\nVersión del servidor: 2.0.0\n\nPor favor actualiza el juego "
            "para continuar.");
  EXPECT_FALSE(Shown("Canvas/VersionPanel/ForceEnterButton"));
  At("Canvas/VersionPanel/UpdateButton")->GetComponent<Button>()->Press();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], "market://details?id=com.example.dinos");
}

// ---------------------------------------------------------------------------- account screens

TEST_F(StartupSceneTest, TheConnectionIndicatorShowsTheClientsStateWhenTheScreenStarts) {
  ApplicationSettings& app = ApplicationOf(*engine);
  app.databaseUrl = "http://127.0.0.1:9";  // nothing listens: every request fails at once
  app.databaseKey = "key";
  DeviceOf(*engine).SetReachabilityOverride(Reachability::NotReachable);
  Load();
  StepFor(3.6f);
  // The indicator follows the client's own state and not the device's reachability, which is
  // overridden to NotReachable here, so it still reads ONLINE.
  EXPECT_EQ(TextOf("Canvas/MenuPanel/Header/Connection/Text"), "ONLINE");
  // A failed sign-in makes the client count itself offline.
  DatabaseManager* client = Client();
  ASSERT_NE(client, nullptr);
  // The sign-in is a coroutine that needs steps to progress, so StepUntil drives it until the
  // failed request has changed the client's state.
  client->StartRoutine(client->LoginUser("someone@example.com", "secret1", false));
  ASSERT_TRUE(StepUntil([&] { return !client->isOnline(); }));
  // The scene opens again while offline: its new screen must not claim "ONLINE".
  Load();
  // The client's offline state outlasts the second load. An indicator that was updated just on a
  // change would miss it, because the change came before the new screen started.
  StepFor(3.7f);
  ASSERT_TRUE(Shown("Canvas/MenuPanel"));
  EXPECT_EQ(TextOf("Canvas/MenuPanel/Header/Connection/Text"), "OFFLINE");
  EXPECT_EQ(ColourOf("Canvas/MenuPanel/Header/Connection/Text"), ui->offlineColor);
  EXPECT_EQ(TextOf("Canvas/MenuPanel/Header/Status"), "Modo offline (Sin internet)");
}

// Ordinary messages hide themselves after 3 s, while errors stay until they are hidden or
// replaced. The timer of one message must not act on the next.
TEST_F(StartupSceneTest, ALaterMessageIsNotHiddenByAnEarlierMessagesTimer) {
  Load();
  StepFor(3.6f);
  ui->ShowMessage("Iniciando sesión...", false);
  StepFor(1);
  ui->ShowMessage("Email o contraseña incorrectos", true);
  StepFor(3);  // past the first message's 3 s
  EXPECT_TRUE(Shown("Canvas/MenuPanel/MessagePanel"));
  EXPECT_EQ(Message(), "Email o contraseña incorrectos");
  ui->HideMessage();
  EXPECT_FALSE(Shown("Canvas/MenuPanel/MessagePanel"));
  // An error followed by an ordinary message: the ordinary one's timer hides the panel.
  ui->ShowMessage("Fallo", true);
  StepFor(1);
  // This message's own 3 s start now, so it is still shown after 2.9 s and gone after 3.1 s; the
  // second spent on the error before it doesn't count.
  ui->ShowMessage("Sesión cerrada", false);
  StepFor(2.9f);
  EXPECT_TRUE(Shown("Canvas/MenuPanel/MessagePanel"));
  StepFor(0.2f);
  EXPECT_FALSE(Shown("Canvas/MenuPanel/MessagePanel"));
}

TEST_F(StartupSceneTest, RegistrationChecksItsFieldsInOrder) {
  Load();
  StepFor(3.6f);
  At("Canvas/MenuPanel/Header/RegisterButton")->GetComponent<Button>()->Press();
  ASSERT_TRUE(Shown("Canvas/MenuPanel/RegisterPanel"));
  auto field = [&](const char* name) {
    return At(std::string("Canvas/MenuPanel/RegisterPanel/") + name)->GetComponent<InputField>();
  };
  // The guest's nickname is offered.
  EXPECT_EQ(field("NicknameField")->text(), Client()->currentUser()->nickname.substr(0, 12));
  struct Case {
    const char *nickname, *email, *password, *confirmation, *message;
  };
  // Each case fails the check it names while passing the earlier ones. The second breaks two
  // rules, different and under 6 characters, and its message shows that the comparison comes
  // first; the third has 5 equal characters and so reaches the length check.
  const Case cases[] = {
      {"  ", "a@example.com", "secret1", "secret1", "Por favor completa todos los campos"},
      {"Rex", "a@example.com", "abc", "abd", "Las contraseñas no coinciden"},  // even when too short
      {"Rex", "a@example.com", "abcde", "abcde", "La contraseña debe tener al menos 6 caracteres"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    field("NicknameField")->SetText(c.nickname);
    field("EmailField")->SetText(c.email);
    field("PasswordField")->SetText(c.password);
    field("ConfirmField")->SetText(c.confirmation);
    At("Canvas/MenuPanel/RegisterPanel/ConfirmButton")->GetComponent<Button>()->Press();
    EXPECT_EQ(Message(), c.message);
    EXPECT_EQ(ColourOf("Canvas/MenuPanel/MessagePanel/Text"), (Color{1, 0, 0, 1}));
  }
  // The field holds at most 12 characters; a longer nickname set past it is refused first.
  EXPECT_EQ(field("NicknameField")->characterLimit(), 12);
  // Lifts the limit of 12 so that SetText keeps all 13 characters and the screen's own check is
  // reached.
  field("NicknameField")->SetCharacterLimit(0);
  field("NicknameField")->SetText("ThirteenChars");
  // The confirmation still holds "abcde" from the last case, so the passwords differ and the
  // password is too short as well; the nickname message proves that its check runs before both.
  field("PasswordField")->SetText("abc");
  At("Canvas/MenuPanel/RegisterPanel/ConfirmButton")->GetComponent<Button>()->Press();
  EXPECT_EQ(Message(), "El nickname no puede tener más de 12 caracteres");
}

TEST_F(StartupSceneTest, ThePendingIndicatorAndTheForceSyncButtonFollowTheCountAndTheConnection) {
  Load();
  StepFor(3.6f);
  // The button is enabled just when the screen is online and changes are waiting: 3 offline gives
  // disabled, 3 online enabled, 0 online disabled.
  Button* sync = At("Canvas/MenuPanel/Header/Sync/ForceSyncButton")->GetComponent<Button>();
  ui->UpdateConnectionStatus(false);
  ui->UpdatePendingUpdatesDisplay(3);
  EXPECT_EQ(TextOf("Canvas/MenuPanel/Header/Sync/Pending"), "3 cambios pendientes");
  EXPECT_FALSE(sync->interactable());
  ui->UpdateConnectionStatus(true);
  ui->UpdatePendingUpdatesDisplay(3);
  EXPECT_TRUE(sync->interactable());
  ui->UpdatePendingUpdatesDisplay(0);
  EXPECT_EQ(TextOf("Canvas/MenuPanel/Header/Sync/Pending"), "Todo sincronizado");
  EXPECT_EQ(ColourOf("Canvas/MenuPanel/Header/Sync/Pending"), ui->onlineColor);
  EXPECT_FALSE(sync->interactable());
}

TEST_F(StartupSceneTest, GoldCountsUpTintedGreenAndEndsWhite) {
  Load();
  StepFor(3.6f);
  ASSERT_EQ(TextOf("Canvas/MenuPanel/Header/Oro"), "50");
  Client()->AddOro(100);
  // Stops partway through the count from 50 to 150. A range is checked because the exact number at
  // this moment depends on the steps and the curve of the count.
  StepFor(0.25f);
  const int halfway = std::stoi(TextOf("Canvas/MenuPanel/Header/Oro"));
  EXPECT_GT(halfway, 50);
  EXPECT_LT(halfway, 150);
  const Color tint = ColourOf("Canvas/MenuPanel/Header/Oro");
  EXPECT_FLOAT_EQ(tint.g, 1);
  EXPECT_LE(tint.r, 1);
  StepFor(0.4f);
  EXPECT_EQ(TextOf("Canvas/MenuPanel/Header/Oro"), "150");
  EXPECT_EQ(ColourOf("Canvas/MenuPanel/Header/Oro"), Color::white);
}

// ---------------------------------------------------------------------------- developer tools

TEST_F(StartupSceneTest, AReleaseBuildHasNoTestingToolsAndItsTestOperationsGrantNothing) {
  ApplicationOf(*engine).isDevelopmentBuild = false;
  Load();
  StepFor(3.6f);
  EXPECT_FALSE(Shown("Canvas/MenuPanel/ShowTestingButton"));
  EXPECT_FALSE(Shown("Canvas/MenuPanel/TestingPanel"));
  ui->ToggleTestingPanel();
  EXPECT_FALSE(Shown("Canvas/MenuPanel/TestingPanel"));
  // Calls the operations directly, since the panel is hidden and At finds no inactive object. The
  // guest's 50 gold and 500 silver must stay as they are.
  ui->TestAddOro();
  ui->TestBulkOperations();
  engine->FindObjectOfType<CurrencyAdder>(true)->AddBoth(10, 50);
  EXPECT_EQ(Client()->GetOroValue(), 50);
  EXPECT_EQ(Client()->GetSilverValue(), 500);
}

TEST_F(StartupSceneTest, ADevelopmentBuildOpensTheTestingPanelWhoseButtonsGrantCurrency) {
  ApplicationOf(*engine).isDevelopmentBuild = true;
  Load();
  StepFor(3.6f);
  ASSERT_TRUE(Shown("Canvas/MenuPanel/ShowTestingButton"));
  At("Canvas/MenuPanel/ShowTestingButton")->GetComponent<Button>()->Press();
  ASSERT_TRUE(Shown("Canvas/MenuPanel/TestingPanel"));
  EXPECT_EQ(TextOf("Canvas/MenuPanel/ShowTestingButton/Label"), "Ocultar Testing");
  At("Canvas/MenuPanel/TestingPanel/AddOro")->GetComponent<Button>()->Press();       // +10 gold
  At("Canvas/MenuPanel/TestingPanel/GrantBoth")->GetComponent<Button>()->Press();    // +10 gold, +50 silver
  At("Canvas/MenuPanel/TestingPanel/SpendSilver")->GetComponent<Button>()->Press();  // -25 silver
  // Gold is 50 + 10 + 10 = 70 and silver is 500 + 50 - 25 = 525.
  EXPECT_EQ(Client()->GetOroValue(), 70);
  EXPECT_EQ(Client()->GetSilverValue(), 525);
  At("Canvas/MenuPanel/TestingPanel/Bulk")->GetComponent<Button>()->Press();
  EXPECT_EQ(Message(), "10 operaciones ejecutadas!\nOro: 70 → 80 (+10)\nSilver: 525 → 575 (+50)");
}

// ---------------------------------------------------------------------------- with the database

TEST_F(StartupSceneTest, AFailedAttemptWhileSignedInIsNotShownAsASuccess) {
  const StackAddress& stack = SharedStack();
  VELDARRA_REQUIRE_STACK(stack);
  const std::string nickname = UniqueNickname(), email = EmailFor(nickname);
  // The balances differ from a new guest's 50 and 500, so seeing 80 in the header later proves
  // that the account's gold has replaced the guest's.
  ASSERT_NE(CreateAccount(stack, nickname, email, "fossil42", 80, 900), 0);
  ApplicationSettings& app = ApplicationOf(*engine);
  app.databaseUrl = stack.url;
  app.databaseKey = stack.key;
  Load();
  StepFor(3.6f);
  auto field = [&](const std::string& path) { return At("Canvas/MenuPanel/" + path)->GetComponent<InputField>(); };
  auto press = [&](const std::string& path) { At("Canvas/MenuPanel/" + path)->GetComponent<Button>()->Press(); };

  press("Header/LoginButton");
  field("LoginPanel/EmailField")->SetText(email);
  field("LoginPanel/PasswordField")->SetText("fossil42");
  press("LoginPanel/ConfirmButton");
  // Waits for the message, not for a fixed time, because the answer comes from a real server. On
  // failure the message shown at the end is printed.
  ASSERT_TRUE(StepUntil([&] { return Message() == "Sesión iniciada correctamente!"; })) << Message();
  EXPECT_EQ(TextOf("Canvas/MenuPanel/Header/Nickname"), nickname);
  StepFor(0.6f);
  EXPECT_EQ(TextOf("Canvas/MenuPanel/Header/Oro"), "80");

  // Signed in, a second attempt with a wrong password fails: the error stays, no success.
  ui->ShowLoginPanel();
  // The first account is still signed in here, so a screen that took being signed in as proof of
  // success would report this failed attempt as one.
  field("LoginPanel/EmailField")->SetText(email);
  field("LoginPanel/PasswordField")->SetText("fossil00");
  press("LoginPanel/ConfirmButton");
  ASSERT_TRUE(StepUntil([&] { return Message() == "Email o contraseña incorrectos"; })) << Message();
  // 4 s is longer than the 3 s after which ordinary messages hide, so a late success message or a
  // stray timer would show up here.
  StepFor(4);
  EXPECT_EQ(Message(), "Email o contraseña incorrectos");
  EXPECT_TRUE(Shown("Canvas/MenuPanel/MessagePanel"));
  EXPECT_TRUE(At("Canvas/MenuPanel/LoginPanel/ConfirmButton")->GetComponent<Button>()->interactable());

  // And a registration whose nickname is taken.
  ui->ShowRegisterPanel();
  // The nickname belongs to the existing account and the email is new, so the nickname is the one
  // conflict.
  field("RegisterPanel/NicknameField")->SetText(nickname);
  field("RegisterPanel/EmailField")->SetText("other-" + email);
  field("RegisterPanel/PasswordField")->SetText("fossil42");
  field("RegisterPanel/ConfirmField")->SetText("fossil42");
  press("RegisterPanel/ConfirmButton");
  ASSERT_TRUE(StepUntil([&] { return Message() == "El nickname ya está en uso"; })) << Message();
  StepFor(4);
  EXPECT_EQ(Message(), "El nickname ya está en uso");
  EXPECT_FALSE(FetchRow(stack, "other-" + email).has_value());
}

}  // namespace
}  // namespace vel::test
