#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/gui/gui_style.h"
#include "platform/input/key_code.h"
#include "platform/math/rect.h"
#include "platform/math/vector2.h"
#include "platform/multiplayer/rooms_callbacks.h"

namespace vel {

class RoomsClient;

// The host's panel for removing a member from the room: it asks the rooms service to close that
// member's connection. Only the room's master client is shown the panel; the server checks again
// that a close request comes from the current master client of the same room.
class AdminKickPanel : public Component, public InRoomCallbacks {
public:
  // One member's line of the list: the label and whether its KICK button may be pressed.
  struct Row {
    int actorNumber = 0;
    std::string label;
    bool canKick = false;
  };

  KeyCode toggleKey = KeyCode::F1;
  bool showOnStart = true;
  int panelWidth = 320;
  int panelHeight = 450;
  int buttonHeight = 30;

  bool showPanel = false;
  Vector2 scrollPosition;
  std::string statusMessage;
  float statusMessageTime = 0;
  bool showInstructions = false;

  void TogglePanel();
  void KickPlayerByName(const std::string& playerName);
  void KickPlayerByActorNumber(int actorNumber);
  // The member list as the panel shows it, in the room's order; empty outside a room.
  std::vector<Row> Rows() const;
  // Whether the panel is drawn this frame: open, and this device the room's master client.
  bool IsDrawn() const;
  // The panel's box on a screen of that size, in GUI pixels from the top left: the top right
  // corner, 20 pixels in.
  Rect PanelRect(Vector2 screenSize) const;

  void Visit(FieldVisitor& v) override;
  void Start() override;
  void Update() override;
  void OnGUI() override;
  void OnDestroy() override;

  void OnPlayerEnteredRoom(const Player& player) override;
  void OnPlayerLeftRoom(const Player& player) override;
  void OnMasterClientSwitched(const Player& newMaster) override;

private:
  struct Styles {
    GuiStyle panel, header, playerRow, kickButton, status, warning, info;
  };

  void KickPlayer(const Player& player);
  void SetStatus(std::string message);
  RoomsClient* rooms() const;
  // Drawing (admin_kick_panel_draw.cpp).
  void InitializeStyles();
  void DrawPanel(const RoomsClient& c);
  void DrawConnection(const RoomsClient& c);
  void DrawPlayerList();
  void DrawInstructions();

  Styles styles_;
  bool stylesInitialized_ = false;
  bool registered_ = false;
};

}  // namespace vel
