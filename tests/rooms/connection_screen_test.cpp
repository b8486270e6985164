// The menu's connection screen on the loopback service: staged texts, retries after a refused
// connection and after a time-out, one attempt at a time, room sizes, and the offline room.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/log/log.h"
#include "platform/multiplayer/loopback_rooms_client.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "rooms/photon_connection_manager_menu.h"
#include "rooms/photon_offline_mode.h"
#include "screens_world.h"

namespace vel::test {
namespace {

struct ConnectionWorld : ScreensWorld {
  ConnectionWorld() {
    panel = &Object("ConnectionPanel");
    menu = &Object("MenuPanel");
    status = &NewText("Status");
    bar = &NewSlider("Bar");
  }
  // Adds the screen; it starts on the next frame.
  PhotonConnectionManagerMenu& AddScreen() {
    screen = &Object("Connection").AddComponent<PhotonConnectionManagerMenu>();
    screen->connectionPanel = panel;
    screen->menuPanel = menu;
    screen->connectionStatusText = status;
    screen->connectionProgressBar = bar;
    return *screen;
  }
  // Steps `seconds`, noting each new status text with the bar value and the time it showed.
  void Watch(float seconds) {
    for (float t = 0; t < seconds - 1e-4f; t += 0.05f) {
      engine->Step(0.05f);
      if (history.empty() || history.back() != status->text) {
        history.push_back(status->text);
        bars.push_back(bar->value());
        times.push_back(static_cast<float>(engine->time().time));
      }
    }
  }
  int Seen(const std::string& text) const { return static_cast<int>(std::count(history.begin(), history.end(), text)); }
  float FirstTime(const std::string& text) const {
    auto it = std::find(history.begin(), history.end(), text);
    return it == history.end() ? -1 : times[static_cast<size_t>(it - history.begin())];
  }

  GameObject* panel = nullptr;
  GameObject* menu = nullptr;
  Text* status = nullptr;
  Slider* bar = nullptr;
  PhotonConnectionManagerMenu* screen = nullptr;
  std::vector<std::string> history;
  std::vector<float> bars, times;
};

const std::vector<std::string> kStages = {"Initializing connection...", "Connecting to Servers...",
                                          "Authenticating user...",     "Joining Menu...",
                                          "Connection established!",    "Ready to play!"};

TEST(ConnectionScreen, StagedTextsAndBarLeadToTheLobbyAndTheMenu) {
  LogCapture log(false);
  ConnectionWorld w;
  w.AddScreen();
  w.Watch(6);
  EXPECT_EQ(w.history, kStages);
  const float expected[] = {0.1f, 0.3f, 0.6f, 0.8f, 0.95f, 1.0f};
  for (size_t i = 0; i < w.bars.size() && i < 6; ++i) EXPECT_NEAR(w.bars[i], expected[i], 0.051f) << w.history[i];
  EXPECT_TRUE(w.client().inLobby());
  EXPECT_EQ(w.client().gameVersion(), "1.0");
  EXPECT_TRUE(w.client().automaticallySyncScene());
  EXPECT_FALSE(w.panel->activeSelf());
  EXPECT_TRUE(w.menu->activeSelf());
  EXPECT_FALSE(w.screen->isConnecting);
  EXPECT_EQ(w.screen->GetConnectionInfo(), "In Lobby - Ready to join rooms");
}

TEST(ConnectionScreen, AlreadyConnectedShowsTheMenuAtOnce) {
  LogCapture log(false);
  ConnectionWorld w;
  w.ConnectToLobby();
  w.AddScreen();
  w.Watch(0.1f);
  EXPECT_TRUE(w.menu->activeSelf());
  EXPECT_FALSE(w.panel->activeSelf());
  for (const std::string& stage : kStages) EXPECT_EQ(w.Seen(stage), 0) << stage;
}

// A refused connection shows its cause and retries once, two seconds later; the retry runs the
// stages once more, without a second sequence beside it.
TEST(ConnectionScreen, ARefusedConnectionRetriesOnceWithItsCause) {
  LogCapture log(false);
  ConnectionWorld w;
  w.server->SetRefuseConnections(true);
  w.AddScreen();
  const std::string failed = "Connection failed: ConnectFailed. Retrying...";
  w.Watch(1.5f);
  ASSERT_EQ(w.history.back(), failed);
  EXPECT_TRUE(w.screen->retryPending());
  EXPECT_FALSE(w.menu->activeSelf());
  w.server->SetRefuseConnections(false);
  const size_t before = w.history.size();
  w.Watch(8);
  const std::vector<std::string> after(w.history.begin() + static_cast<long>(before), w.history.end());
  EXPECT_EQ(after, kStages);
  ASSERT_GT(w.times.size(), before);
  EXPECT_NEAR(w.times[before] - w.FirstTime(failed), 2.0f, 0.11f);
  EXPECT_EQ(w.Seen(failed), 1);
  EXPECT_TRUE(w.menu->activeSelf());
  EXPECT_TRUE(w.client().inLobby());
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Disconnected from the rooms service: ConnectFailed"));
}

// A service that does not answer times out ten seconds into the wait for it, tears the attempt
// down and starts one new attempt two seconds later; its own disconnection adds no retry.
TEST(ConnectionScreen, ASilentServiceTimesOutAndRetriesOnce) {
  LogCapture log(false);
  ConnectionWorld w;
  w.server->SetPaused(true);
  w.AddScreen();
  w.Watch(12.8f);
  const std::string timeout = "Connection timeout. Retrying...";
  ASSERT_EQ(w.Seen(timeout), 1);
  EXPECT_NEAR(w.FirstTime(timeout), 0.55f + 10, 0.11f);  // the attempt waited from 0.5 s
  EXPECT_EQ(w.Seen(kStages[0]), 2);
  EXPECT_EQ(w.history.back(), kStages[0]);
  EXPECT_EQ(w.Seen("Connection failed: ClientRequest. Retrying..."), 0);
  EXPECT_FALSE(w.screen->retryPending());
  w.server->SetPaused(false);
  w.Watch(5);
  EXPECT_TRUE(w.menu->activeSelf());
  EXPECT_TRUE(w.client().inLobby());
}

// A connection that becomes ready late (8 s) is kept: the time-out guards only the wait for
// readiness, not the staged texts after it.
TEST(ConnectionScreen, AConnectionReadyAfterEightSecondsIsKept) {
  LogCapture log(false);
  ConnectionWorld w;
  w.server->SetPaused(true);
  w.AddScreen();
  w.Watch(8);
  w.server->SetPaused(false);
  w.Watch(8);
  EXPECT_EQ(w.history, kStages);
  EXPECT_TRUE(w.menu->activeSelf());
  EXPECT_TRUE(w.client().inLobby());
  EXPECT_EQ(w.client().state(), ClientState::InLobby);
}

TEST(ConnectionScreen, RoomsAreCreatedWithAtMost255PlayersAndDescribed) {
  LogCapture log(false);
  ConnectionWorld w;
  PhotonConnectionManagerMenu& screen = w.AddScreen();
  EXPECT_EQ(screen.GetConnectionInfo(), "Disconnected");
  screen.CreateRoom("Early", 10);  // not connected yet: refused with a warning
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Cannot create room: not connected to the rooms service"));
  w.Watch(6);
  struct Case {
    int asked, made;
  };
  for (const Case c : {Case{20, 20}, Case{255, 255}, Case{256, 255}, Case{300, 255}, Case{-3, 0}}) {
    const std::string name = "Room" + std::to_string(c.asked);
    screen.CreateRoom(name, c.asked);
    w.Run(0.2f);
    ASSERT_TRUE(w.client().inRoom()) << name;
    EXPECT_EQ(w.client().currentRoom()->maxPlayers, c.made) << name;
    screen.LeaveRoom();
    w.Run(0.2f);
  }
  EXPECT_EQ(screen.GetConnectionInfo(), "Connected to Master Server");
  // Two more players in room A of 20: "In Room: A (3/20)".
  screen.CreateRoom("A", 20);
  w.Run(0.2f);
  std::vector<std::unique_ptr<LoopbackRoomsClient>> others;
  for (int i = 0; i < 2; ++i) {
    auto& o = others.emplace_back(std::make_unique<LoopbackRoomsClient>(*w.server));
    o->ConnectUsingSettings();
  }
  for (int i = 0; i < 6; ++i) {
    w.Run(0.05f);
    for (auto& o : others) {
      o->Service();
      if (o->state() == ClientState::ConnectedToMaster) o->JoinRoom("A");
    }
  }
  EXPECT_EQ(screen.GetConnectionInfo(), "In Room: A (3/20)");
}

struct OfflineWorld : ScreensWorld {
  PhotonOfflineMode& Add(bool tutorialScene) {
    auto& c = Object("Offline").AddComponent<PhotonOfflineMode>();
    c.tutorialSceneName = tutorialScene ? engine->sceneManager().activeSceneName() : "TutorialScene";
    if (!tutorialScene && c.tutorialSceneName == engine->sceneManager().activeSceneName()) c.tutorialSceneName += "X";
    return c;
  }
};

TEST(OfflineRoom, ThePracticeSceneRunsInALocalRoom) {
  LogCapture log(false);
  OfflineWorld w;
  PhotonOfflineMode& offline = w.Add(true);
  w.Frames(2);
  ASSERT_TRUE(w.client().inRoom());
  EXPECT_EQ(w.client().currentRoom()->name, "TutorialRoom");
  EXPECT_EQ(w.client().nickname(), "TutorialPlayer");
  EXPECT_TRUE(w.client().isMasterClient());
  EXPECT_TRUE(offline.IsOfflineModeActive());
  EXPECT_TRUE(PhotonOfflineMode::IsInTutorialMode(*w.engine));
  EXPECT_EQ(offline.GetConnectionInfo().rfind("Offline Mode - Scene: ", 0), 0u);
  // Switched off with the component.
  offline.SetEnabled(false);
  EXPECT_FALSE(w.client().offlineMode());
  EXPECT_FALSE(w.client().inRoom());
  EXPECT_FALSE(PhotonOfflineMode::IsInTutorialMode(*w.engine));
}

TEST(OfflineRoom, ANicknameSetBeforeIsKept) {
  LogCapture log(false);
  OfflineWorld w;
  w.client().SetNickname("Rex");
  w.Add(true);
  w.Frames(2);
  EXPECT_TRUE(w.client().inRoom());
  EXPECT_EQ(w.client().nickname(), "Rex");
}

// In another scene it ends offline mode, but an online connection made elsewhere stays.
TEST(OfflineRoom, InAnotherSceneItEndsOfflineModeOnly) {
  LogCapture log(false);
  {
    OfflineWorld w;
    w.ConnectToLobby();
    w.Add(false);
    w.Frames(2);
    EXPECT_TRUE(w.client().inLobby());
  }
  {
    OfflineWorld w;
    w.client().SetOfflineMode(true);
    w.client().CreateRoom("Left", {});
    w.Frames(1);
    ASSERT_TRUE(w.client().inRoom());
    PhotonOfflineMode& offline = w.Add(false);
    w.Frames(2);
    EXPECT_FALSE(w.client().offlineMode());
    EXPECT_FALSE(w.client().inRoom());
    EXPECT_FALSE(w.client().isConnected());
    EXPECT_EQ(offline.GetConnectionInfo().rfind("Disconnected - Scene: ", 0), 0u);
  }
}

}  // namespace
}  // namespace vel::test
