// The host's kick panel: only the room's master client is shown it and may close another
// member's connection; the server refuses the same request from anyone else.
#include <gtest/gtest.h>

#include "fixtures/room_devices.h"
#include "platform/core/game_object.h"
#include "platform/gui/gui_module.h"
#include "platform/input/input_module.h"
#include "platform/log/log.h"
#include "platform/multiplayer/rooms_client.h"
#include "rooms/admin_kick_panel.h"
#include "rooms/rooms_registration.h"

namespace vel::test {
namespace {

// Three devices in one room, each with its own engine, GUI and kick panel. They join in the order
// Ana, Beto, Caro, and the index used by the helpers follows that order. Ana, at index 0, came
// first and is the master client.
struct KickRoom {
  KickRoom()
      : devices([](Engine& e) {
          RegisterGui(e);
          RegisterGameRooms(e);
        }) {
    for (const char* name : {"Ana", "Beto", "Caro"}) {
      RoomDevices::Device& d = devices.InRoom(name);
      panels.push_back(&d.engine->CreateGameObject("AdminPanel").AddComponent<AdminKickPanel>());
      all.push_back(&d);
    }
    // Lets the joins reach every device and the panels be drawn before a test looks at them.
    devices.Pump(3);
  }
  GuiModule& gui(int i) { return *all[static_cast<size_t>(i)]->engine->GetModule<GuiModule>(); }
  RoomsClient& client(int i) { return all[static_cast<size_t>(i)]->client(); }
  // Kicks are addressed by this number, which the room gives out, and not by the index of the
  // device.
  int actor(int i) { return client(i).localPlayer().actorNumber; }

  RoomDevices devices;
  std::vector<RoomDevices::Device*> all;
  std::vector<AdminKickPanel*> panels;
};

TEST(KickPanel, TheMasterKicksAMemberFromThePanel) {
  KickRoom r;
  ASSERT_TRUE(r.client(0).isMasterClient());
  EXPECT_TRUE(r.gui(0).HasLabel("=== ADMIN PANEL ==="));
  EXPECT_TRUE(r.gui(0).HasLabel("Estado: FUNCIONAL"));
  EXPECT_TRUE(r.gui(0).HasLabel("Jugadores: 3/0"));  // created without a limit
  // The first enabled KICK button is Beto's: the master's own row has none that can be pressed.
  ASSERT_TRUE(r.gui(0).PressButton("KICK"));
  // One round is enough for the panel to react to the click, but the answer of the server is not
  // awaited yet: the status only says that the kick was asked for.
  r.devices.Pump(1);
  EXPECT_EQ(r.panels[0]->statusMessage, "Expulsando: Beto");
  // The further rounds carry the request to the server, close Beto's connection and bring the news
  // of his leaving back to those who remain.
  r.devices.Pump(4);
  EXPECT_FALSE(r.client(1).isConnected());
  EXPECT_TRUE(r.client(2).inRoom());
  ASSERT_TRUE(r.client(0).currentRoom());
  EXPECT_EQ(r.client(0).currentRoom()->playerCount(), 2);
  EXPECT_EQ(r.panels[0]->statusMessage, "Beto salio");
  // Caro's panel is never shown to her, yet it keeps its status up to date, as it does on the
  // master's device.
  EXPECT_EQ(r.panels[2]->statusMessage, "Beto salio");
}

TEST(KickPanel, OthersSeeNoPanelAndAreRefusedByThePanelAndByTheServer) {
  KickRoom r;
  const int master = r.actor(0);
  EXPECT_FALSE(r.panels[1]->IsDrawn());
  EXPECT_FALSE(r.gui(1).HasLabel("=== ADMIN PANEL ==="));
  EXPECT_EQ(r.gui(1).FindControl(GuiControlKind::Button, "KICK"), nullptr);
  EXPECT_FALSE(r.gui(1).PressButton("KICK"));

  LogCapture log(false);
  // Called directly, since this device has no button to press. The panel's own check must refuse
  // it before any request is sent.
  r.panels[1]->KickPlayerByActorNumber(master);
  EXPECT_EQ(r.panels[1]->statusMessage, "ERROR: Solo el HOST puede expulsar");
  EXPECT_TRUE(log.Contains(LogLevel::Error, "[ADMIN] Solo el MasterClient puede expulsar jugadores"));
  // A modified client that skips the panel's check: the server still refuses.
  ASSERT_TRUE(r.client(1).CloseConnection(master));
  r.devices.Pump(5);
  EXPECT_TRUE(r.client(0).inRoom());
  // Still three: the refused request has closed neither the target's connection nor the sender's.
  EXPECT_EQ(r.client(0).currentRoom()->playerCount(), 3);
  EXPECT_TRUE(log.ContainsSubstring("without being the master client"));
}

TEST(KickPanel, RowsMarkTheHostAndThisDeviceAndOnlyTheMasterMayKickOthers) {
  KickRoom r;
  // The rows are reduced to label and flag, so that a single comparison covers their number,
  // order, marks and rights.
  std::vector<std::pair<std::string, bool>> onMaster, onOther;
  for (const AdminKickPanel::Row& row : r.panels[0]->Rows()) onMaster.emplace_back(row.label, row.canKick);
  for (const AdminKickPanel::Row& row : r.panels[1]->Rows()) onOther.emplace_back(row.label, row.canKick);
  using Rows = std::vector<std::pair<std::string, bool>>;
  // Even the master cannot kick from the row that is its own; on Beto's device no row allows it.
  EXPECT_EQ(onMaster, (Rows{{"Ana [HOST] (TU)", false}, {"Beto", true}, {"Caro", true}}));
  EXPECT_EQ(onOther, (Rows{{"Ana [HOST]", false}, {"Beto (TU)", false}, {"Caro", false}}));
}

TEST(KickPanel, EachRefusalIsAStatusLine) {
  struct Case {
    const char* what;
    std::function<void(KickRoom&)> act;
    std::string status;
    // Whether the refusal also opens the instructions: of these cases only the switched-off option
    // does.
    bool instructions;
  };
  const std::vector<Case> cases = {
      {"self", [](KickRoom& r) { r.panels[0]->KickPlayerByActorNumber(r.actor(0)); }, "No puedes expulsarte", false},
      {"option off",
       [](KickRoom& r) {
         // The option has to be off before the attempt; the name is a valid one, so nothing else
         // can be the cause of the refusal.
         r.client(0).SetEnableCloseConnection(false);
         r.panels[0]->KickPlayerByName("Caro");
       },
       "ERROR: Cerrar conexiones está deshabilitado", true},
      {"unknown name", [](KickRoom& r) { r.panels[0]->KickPlayerByName("Zed"); }, "Jugador 'Zed' no encontrado", false},
      {"unknown actor", [](KickRoom& r) { r.panels[0]->KickPlayerByActorNumber(99); }, "Jugador #99 no encontrado",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new room for each case, so that neither a status line nor the switched-off option carries
    // over to the next one.
    KickRoom r;
    LogCapture log(false);
    c.act(r);
    EXPECT_EQ(r.panels[0]->statusMessage, c.status);
    EXPECT_EQ(r.panels[0]->showInstructions, c.instructions);
    r.devices.Pump(3);
    EXPECT_EQ(r.client(0).currentRoom()->playerCount(), 3);  // nobody was kicked
    // The status lives 3 s of game time.
    for (int i = 0; i < 140; ++i) r.all[0]->engine->Step(0.02f);
    // 140 steps of 0.02 s are 2.8 s, so the line must still be there. The next 20 bring it to 3.2
    // s, past its end.
    EXPECT_EQ(r.panels[0]->statusMessage, c.status);
    for (int i = 0; i < 20; ++i) r.all[0]->engine->Step(0.02f);
    EXPECT_EQ(r.panels[0]->statusMessage, "");
  }
}

TEST(KickPanel, F1ClosesAndReopensAndANewHostIsAnnounced) {
  KickRoom r;
  LogCapture log(false);
  InputModule& input = *r.all[0]->engine->GetModule<InputModule>();
  for (int i = 0; i < 2; ++i) {
    input.queue().QueueKey(KeyCode::F1, true);
    r.devices.Pump(1);
    // The key has to go up again, or the second round would not count as a new press.
    input.queue().QueueKey(KeyCode::F1, false);
    r.devices.Pump(1);
    // The first press closes the panel and the second reopens it, so the title is expected only
    // when i is 1.
    EXPECT_EQ(r.gui(0).HasLabel("=== ADMIN PANEL ==="), i == 1);
  }
  EXPECT_TRUE(log.Contains("[ADMIN PANEL] Panel CERRADO"));
  EXPECT_TRUE(log.Contains("[ADMIN PANEL] Panel ABIERTO"));
  ASSERT_TRUE(r.gui(0).PressButton("Cerrar Panel (F1)"));
  r.devices.Pump(1);
  EXPECT_FALSE(r.panels[0]->showPanel);

  // With Ana gone, Beto becomes master. His panel was hidden until now and must appear without any
  // action of his.
  r.client(0).LeaveRoom();
  r.devices.Pump(4);
  EXPECT_EQ(r.panels[1]->statusMessage, "Nuevo HOST: Beto");
  EXPECT_TRUE(r.panels[1]->IsDrawn());
  // One more frame, so that the labels are drawn with the new master.
  r.devices.Pump(1);
  EXPECT_TRUE(r.gui(1).HasLabel("Master: TU"));
}

}  // namespace
}  // namespace vel::test
