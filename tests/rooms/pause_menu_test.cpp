// The game scene's pause menu (its exit counts down in real time, leaves the room, disconnects
// and opens the menu, with every wait bounded) and the room's player counter.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/gui/gui_module.h"
#include "platform/multiplayer/network_view.h"
#include "platform/multiplayer/rooms_client.h"
#include "platform/storage/player_prefs.h"
#include "platform/ui/button.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_module.h"
#include "rooms/admin_kick_panel.h"
#include "rooms/game_data_manager.h"
#include "rooms/pause_manager.h"
#include "rooms/player_counter.h"
#include "rooms/player_setup.h"
#include "screens_world.h"

namespace vel::test {
namespace {

struct PauseWorld : ScreensWorld {
  explicit PauseWorld(std::shared_ptr<LoopbackRoomsServer> s = std::make_shared<LoopbackRoomsServer>())
      : ScreensWorld(std::move(s)) {
    std::ofstream(engine->resources().root() / "Scenes" / "MenuScene.json") << R"({"objects": [{"name": "Menu"}]})";
    GameObject& menu = Object("Pause");
    menu.AddComponent<NetworkView>();  // a local object: this device's
    pause = &menu.AddComponent<PauseManager>();
    pause->pausePanel = &Object("PausePanel");
    pause->exitConfirmPanel = &Object("ExitConfirmPanel");
    pause->countdownText = &NewText("Countdown");
    pause->exitButtonText = &NewText("ExitLabel");
    pause->exitToMenuButton = &Object("ExitButton").AddComponent<Button>();
    pause->confirmExitButton = &Object("ConfirmButton").AddComponent<Button>();
    pause->cancelExitButton = &Object("CancelButton").AddComponent<Button>();
    Frames(1);
  }
  // Steps real time in 0.05 s frames until the menu scene is open or `seconds` passed, noting
  // each new countdown text with the real time it appeared.
  void Watch(float seconds) {
    const double start = engine->time().realtimeSinceStartup;
    for (float t = 0; t < seconds; t += 0.05f) {
      engine->Step(0.05f);
      if (engine->sceneManager().activeSceneName() == "MenuScene") {
        menuAt = static_cast<float>(engine->time().realtimeSinceStartup - start);
        return;
      }
      if (labels.empty() || labels.back() != pause->countdownText->text) {
        labels.push_back(pause->countdownText->text);
        at.push_back(static_cast<float>(engine->time().realtimeSinceStartup - start));
      }
    }
  }
  void ConfirmExit() {
    pause->OpenPause();
    pause->exitToMenuButton->Press();
    pause->confirmExitButton->Press();
  }
  PauseManager* pause = nullptr;
  std::vector<std::string> labels;
  std::vector<float> at;
  float menuAt = -1;
};

TEST(PauseMenu, TheExitCountsDownInRealTimeWithTheGameStopped) {
  struct Case {
    float countdown;
    std::vector<std::string> labels;
  };
  const auto secs = [](int n) { return "Saliendo en " + std::to_string(n) + " segundos..."; };
  std::vector<std::string> ten;
  for (int n = 10; n >= 1; --n) ten.push_back(secs(n));
  ten.push_back("Saliendo...");
  for (const Case& c : {Case{10, ten}, Case{2.5f, {secs(3), secs(2), secs(1), "Saliendo..."}}}) {
    SCOPED_TRACE(c.countdown);
    PauseWorld w;
    w.pause->countdownTime = c.countdown;
    w.engine->time().timeScale = 0;
    w.ConfirmExit();
    EXPECT_TRUE(w.pause->IsCountingDown());
    EXPECT_EQ(w.pause->exitButtonText->text,
              "Saliendo... (" + std::to_string(static_cast<int>(std::ceil(c.countdown))) + "s)");
    EXPECT_FALSE(w.pause->exitToMenuButton->interactable());
    w.Watch(20);
    EXPECT_EQ(w.labels, c.labels);
    for (std::size_t i = 1; i < w.at.size(); ++i) EXPECT_NEAR(w.at[i] - w.at[i - 1], 1.0f, 0.06f) << i;
    // Not connected: the menu follows 0.5 s after the last second.
    EXPECT_NEAR(w.menuAt - w.at.back(), 0.5f, 0.06f);
  }
}

TEST(PauseMenu, CancelRestoresTheMenuAndEscapeIsIgnoredWhileCounting) {
  PauseWorld w;
  w.ConfirmExit();
  w.Run(6);
  w.pause->cancelExitButton->Press();
  EXPECT_FALSE(w.pause->IsCountingDown());
  EXPECT_EQ(w.pause->exitButtonText->text, "Salir al Menú");
  EXPECT_TRUE(w.pause->exitToMenuButton->interactable());
  EXPECT_TRUE(w.pause->IsPaused());
  w.pause->confirmExitButton->Press();  // starts again from the whole time
  EXPECT_FLOAT_EQ(w.pause->GetCountdownTime(), 10);
  w.pause->ClosePause();  // refused while counting down
  EXPECT_TRUE(w.pause->IsPaused());
}

TEST(PauseMenu, TheExitLeavesTheRoomDisconnectsAndOpensTheMenu) {
  PauseWorld w;
  w.ConnectToLobby();
  w.client().CreateRoom("Valle", {});
  w.Frames(5);
  ASSERT_TRUE(w.client().inRoom());
  w.pause->countdownTime = 1;
  w.ConfirmExit();
  w.Watch(10);
  EXPECT_EQ(w.engine->sceneManager().activeSceneName(), "MenuScene");
  EXPECT_FALSE(w.client().inRoom());
  EXPECT_FALSE(w.client().isConnected());
}

// The loopback client stops reporting the room as soon as it asks to leave, so this shows only
// that an unanswered service does not hold the exit; the limit itself guards slower backends.
TEST(PauseMenu, AServiceThatNeverAnswersStillReachesTheMenu) {
  PauseWorld w;
  w.ConnectToLobby();
  w.client().CreateRoom("Valle", {});
  w.Frames(5);
  ASSERT_TRUE(w.client().inRoom());
  w.server->SetPaused(true);  // the leave is never answered
  w.pause->countdownTime = 1;
  w.pause->exitWaitLimit = 2;
  w.ConfirmExit();
  w.Watch(10);
  EXPECT_EQ(w.engine->sceneManager().activeSceneName(), "MenuScene");
  EXPECT_FALSE(w.client().isConnected());
}

// Scene views (fixed identifiers) belong to the room's master client; local views to this device.
TEST(RemoteInstances, ThePauseMenuAndTheListedObjectsStayOnlyOnTheOwnedCopy) {
  auto server = std::make_shared<LoopbackRoomsServer>();
  ScreensWorld a(server), b(server);
  for (ScreensWorld* w : {&a, &b}) {
    w->ConnectToLobby();
    w->client().JoinOrCreateRoom("Valle", {});
    for (int i = 0; i < 5; ++i) {
      a.Frames(1);
      b.Frames(1);
    }
  }
  ASSERT_TRUE(a.client().isMasterClient());
  struct Copy {
    PauseManager* pause;
    GameObject* camera;
  };
  const auto make = [](ScreensWorld& w, int viewId) {
    GameObject& g = w.Object("Dino");
    g.AddComponent<NetworkView>().viewID = viewId;
    PauseManager& pause = g.AddComponent<PauseManager>();
    GameObject& camera = w.Object("OwnerCamera");
    g.AddComponent<PlayerSetup>().objectsToDisable = {&camera};
    w.Frames(1);
    return Copy{&pause, &camera};
  };
  const Copy onMaster = make(a, 7), onOther = make(b, 7), local = make(b, 0);
  EXPECT_TRUE(onMaster.pause->enabled());
  EXPECT_TRUE(onMaster.camera->activeSelf());
  EXPECT_FALSE(onOther.pause->enabled());
  EXPECT_FALSE(onOther.camera->activeSelf());
  EXPECT_TRUE(local.pause->enabled());
  EXPECT_TRUE(local.camera->activeSelf());
}

TEST(PlayerCounter, ShowsTheRoomsCountWithThreeClientsAndNAOutside) {
  auto server = std::make_shared<LoopbackRoomsServer>();
  ScreensWorld a(server), b(server), c(server);
  Text& label = a.NewText("Count");
  PlayerCounter& counter = a.Object("Counter").AddComponent<PlayerCounter>();
  counter.playerCountText = &label;
  a.Frames(1);
  EXPECT_EQ(label.text, "N/A");
  EXPECT_EQ(counter.GetCurrentPlayerCount(), 0);
  const auto run = [&](int frames) {
    for (int i = 0; i < frames; ++i) {
      a.Frames(1);
      b.Frames(1);
      c.Frames(1);
    }
  };
  for (ScreensWorld* w : {&a, &b, &c}) {
    w->ConnectToLobby();
    w->client().JoinOrCreateRoom("Valle", {.maxPlayers = 3});
    run(5);
  }
  EXPECT_EQ(label.text, "3");
  EXPECT_TRUE(counter.IsRoomFull());
  c.client().LeaveRoom();
  run(5);
  EXPECT_EQ(label.text, "2");
  EXPECT_FALSE(counter.IsRoomFull());
  a.client().LeaveRoom();
  run(5);
  EXPECT_EQ(label.text, "N/A");
}

// Where a piece of the screen is, in screen pixels from the top left (as the GUI counts them).
struct Piece {
  std::string name;
  Rect rect;
};

// The named pieces of the loaded scene, each shown (the hint, the tracker and the panels show
// later in play); a missing one fails the test.
std::vector<Piece> ShownPieces(GameDevice& device, const std::vector<std::string>& names) {
  Engine& engine = *device.engine;
  std::vector<RectTransform*> found;
  for (const std::string& name : names) {
    RectTransform* piece = nullptr;
    for (RectTransform* r : engine.FindObjectsOfType<RectTransform>(true))
      if (r->gameObject().name() == name) piece = r;
    EXPECT_NE(piece, nullptr) << name;
    if (!piece) continue;
    piece->gameObject().SetActive(true);
    found.push_back(piece);
  }
  device.Frames(1);
  const float height = engine.GetModule<UIModule>()->screenSize().y;
  std::vector<Piece> pieces;
  for (RectTransform* r : found) {
    const auto c = r->GetWorldCorners();
    pieces.push_back({r->gameObject().name(), Rect(c[0].x, height - c[2].y, c[2].x - c[0].x, c[2].y - c[0].y)});
  }
  return pieces;
}

void ExpectApart(const Piece& a, const Piece& b) {
  const Rect& r = a.rect;
  const Rect& q = b.rect;
  const bool apart = r.xMax() <= q.xMin() || q.xMax() <= r.xMin() || r.yMax() <= q.yMin() || q.yMax() <= r.yMin();
  EXPECT_TRUE(apart) << a.name << " [" << r.xMin() << ", " << r.yMin() << " .. " << r.xMax() << ", " << r.yMax()
                     << "] overlaps " << b.name << " [" << q.xMin() << ", " << q.yMin() << " .. " << q.xMax() << ", "
                     << q.yMax() << "]";
}

// The top of the game screen holds the player count, the controls hint, the friends button and
// the player's mission tracker and notices: each must stay readable and reachable. The player's
// panels (growth, missions, pause and its two) open under the canvases drawn over the player's
// own (the minimap, the count, the hint, the chat and friends buttons): none of those may lie on
// an open panel.
TEST(PlayerCounter, TheTopOfTheGameScreenHoldsEachPieceClearOfTheOthers) {
  GameDevice device;
  device.prefs().SetString("SelectedPlayerPrefab", "CarnLP");
  device.prefs().SetInt("SelectedPlayerIsAquatic", 0);
  Engine& engine = *device.engine;
  ASSERT_TRUE(engine.sceneManager().LoadSceneNow("GameScene"));
  device.Run(2);
  const std::vector<Piece> top =
      ShownPieces(device, {"PlayerCount", "GameHUD", "FriendsButton", "MissionTracker", "MissionNotifications"});
  for (size_t i = 0; i < top.size(); ++i)
    for (size_t j = i + 1; j < top.size(); ++j) ExpectApart(top[i], top[j]);

  const std::vector<Piece> over =
      ShownPieces(device, {"Minimap", "PlayerCount", "GameHUD", "OpenChat", "FriendsButton"});
  for (const char* panel : {"GrowthPanel", "MissionPanel", "PausePanel", "OptionsPanel", "ExitConfirmPanel"}) {
    const std::vector<Piece> open = ShownPieces(device, {panel});
    for (const Piece& p : open)
      for (const Piece& o : over) ExpectApart(p, o);
  }
}

// The host's kick panel, drawn by the GUI over the room's screen at its top right, leaves every
// piece of that screen visible and reachable, at the window's size and a larger one.
TEST(PlayerCounter, TheHostsPanelInTheRoomLeavesThePiecesOfTheScreenClear) {
  for (const Vector2 screen : {Vector2(1280, 720), Vector2(1920, 1080)}) {
    SCOPED_TRACE(screen);
    GameDevice device;
    Engine& engine = *device.engine;
    GuiModule& gui = RegisterGui(engine);
    SetScreenSize(engine, static_cast<int>(screen.x), static_cast<int>(screen.y));
    engine.CreateGameObject("GameData")
        .AddComponent<GameDataManager>()
        .SaveDinosaurSelection("CarnLP", 0, 0, "Ana", 0.5f);
    device.ConnectToLobby();
    device.client().JoinOrCreateRoom("ValleNorte", {.maxPlayers = 20});
    for (int i = 0; i < 20 && !device.client().inRoom(); ++i) device.Frames(1);
    ASSERT_TRUE(device.client().isMasterClient());
    ASSERT_TRUE(engine.sceneManager().LoadSceneNow("ValleyRoom"));
    device.Run(1);
    AdminKickPanel* host = engine.FindObjectOfType<AdminKickPanel>();
    ASSERT_NE(host, nullptr);
    ASSERT_TRUE(host->IsDrawn());
    const Piece panel{"AdminPanel", host->PanelRect(gui.screenSize())};
    const auto drawn = std::find_if(gui.controls().begin(), gui.controls().end(), [&](const GuiControl& c) {
      return c.kind == GuiControlKind::Box && c.rect == panel.rect;
    });
    EXPECT_NE(drawn, gui.controls().end()) << "the panel's box is drawn where it says";

    const std::vector<Piece> pieces =
        ShownPieces(device, {"FriendsButton", "FriendsPanel", "PlayerCount", "Status", "Minimap", "Stick", "Actions",
                             "OpenChat", "ChatPanel", "Notifications"});
    for (const Piece& p : pieces) ExpectApart(panel, p);
    // The top's other pieces stay clear of each other: the friends button (moved out from under
    // the panel), the status line, the player count and the minimap.
    std::vector<Piece> top;
    for (const Piece& p : pieces)
      if (p.name == "FriendsButton" || p.name == "PlayerCount" || p.name == "Status" || p.name == "Minimap")
        top.push_back(p);
    EXPECT_EQ(top.size(), 4u);
    for (size_t i = 0; i < top.size(); ++i)
      for (size_t j = i + 1; j < top.size(); ++j) ExpectApart(top[i], top[j]);
  }
}

}  // namespace
}  // namespace vel::test
