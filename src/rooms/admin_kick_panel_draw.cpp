// The kick panel's drawing: styles made once, then the panel laid out top to bottom.
#include <string>

#include "platform/gui/gui.h"
#include "platform/log/format.h"
#include "platform/multiplayer/rooms_client.h"
#include "rooms/admin_kick_panel.h"

namespace vel {

namespace {

// Works on a copy, so the shared skin stays untouched. Only the normal state gets the colour;
// hover and active keep the base's backgrounds, which is why the kick button sets those two
// itself.
GuiStyle WithBackground(const GuiStyle& base, Color background) {
  GuiStyle s = base;
  s.normal.background = background;
  return s;
}

// Sets the same colour for all three states, so that text does not change colour under the pointer
// or while pressed.
GuiStyle WithTextColor(const GuiStyle& base, Color color) {
  GuiStyle s = base;
  s.normal.textColor = color;
  s.hover.textColor = color;
  s.active.textColor = color;
  return s;
}

}  // namespace

void AdminKickPanel::InitializeStyles() {
  // The styles are built from the skin once and then kept, so a later change to the skin does not
  // reach this panel.
  if (stylesInitialized_) return;
  const GuiSkin& skin = Gui::skin();
  Styles& s = styles_;
  s.panel = WithBackground(skin.box, Color(0.1f, 0.1f, 0.1f, 0.95f));

  s.header = WithTextColor(skin.label, Color::white);
  s.header.fontSize = 18;
  s.header.fontStyle = FontStyle::Bold;
  s.header.alignment = TextAnchor::MiddleCenter;
  s.header.margin = {0, 0, 2, 2};

  s.playerRow = WithTextColor(WithBackground(skin.box, Color(0.2f, 0.2f, 0.2f, 0.8f)), Color::white);
  s.playerRow.alignment = TextAnchor::MiddleLeft;
  s.playerRow.padding = {5, 5, 5, 5};
  s.playerRow.margin = {0, 0, 2, 2};

  s.kickButton = WithTextColor(WithBackground(skin.button, Color(0.8f, 0.2f, 0.2f, 0.9f)), Color::white);
  // Brighter under the pointer and darker while pressed, to show the button reacting.
  s.kickButton.hover.background = Color(1, 0.3f, 0.3f, 1);
  s.kickButton.active.background = Color(0.6f, 0.1f, 0.1f, 1);
  s.kickButton.fontStyle = FontStyle::Bold;

  s.status = WithTextColor(skin.label, Color(1, 0.92f, 0.016f, 1));
  s.status.alignment = TextAnchor::MiddleCenter;
  s.status.fontSize = 12;
  s.status.margin = {};

  s.warning = WithTextColor(skin.label, Color::red);
  s.warning.alignment = TextAnchor::MiddleCenter;
  s.warning.fontSize = 14;
  s.warning.fontStyle = FontStyle::Bold;

  s.info = WithTextColor(skin.label, Color::white);
  s.info.alignment = TextAnchor::MiddleLeft;
  s.info.fontSize = 11;
  s.info.wordWrap = true;
  // Tight lines: the panel holds the whole list, the status and both buttons at its default size.
  s.info.margin = {};
  s.info.padding = {2, 2, 1, 1};
  // Set only after every style is filled in, so the early return above always means a complete
  // set.
  stylesInitialized_ = true;
}

Rect AdminKickPanel::PanelRect(Vector2 screenSize) const {
  const float width = static_cast<float>(panelWidth), height = static_cast<float>(panelHeight);
  // On a screen 1920 wide with the default width of 320, x is 1920 - 320 - 20 = 1580 and y is 20.
  // The place follows the screen size on each draw.
  return Rect(screenSize.x - width - 20, 20, width, height);
}

void AdminKickPanel::DrawPanel(const RoomsClient& c) {
  const Styles& s = styles_;
  const Rect box = PanelRect(Gui::screenSize());
  Gui::Box(box, "", s.panel);
  // The content sits 10 pixels inside the box on each side, so the default 320 by 450 panel leaves
  // an area of 300 by 430. Each Begin call here needs its End call in reverse order, or the layout
  // of what follows is wrong.
  GuiLayout::BeginArea(Rect(box.x + 10, box.y + 10, box.width - 20, box.height - 20));
  GuiLayout::Label("=== ADMIN PANEL ===", s.header);
  GuiLayout::Space(5);

  GuiLayout::BeginVertical(s.playerRow);
  if (c.enableCloseConnection()) {
    GuiLayout::Label("Estado: FUNCIONAL", WithTextColor(s.info, Color::green));
  } else {
    GuiLayout::Label("Estado: DESHABILITADO", WithTextColor(s.info, Color::red));
    GuiLayout::Label("Ver instrucciones abajo", s.info);
  }
  GuiLayout::EndVertical();
  GuiLayout::Space(5);

  DrawConnection(c);
  GuiLayout::Space(10);
  // Drawn only for the master client in a room, so the member list always applies.
  DrawPlayerList();

  GuiLayout::Space(10);
  // With no message the label is left out altogether, and what lies below moves up.
  if (!statusMessage.empty()) GuiLayout::Label(statusMessage, s.status);
  GuiLayout::Space(5);
  // The flag flips before it is read on the next line, so the help appears or goes in the same
  // pass as the press.
  if (GuiLayout::Button(showInstructions ? "Ocultar Ayuda" : "Ver Instrucciones", {GuiLayout::Height(25)}))
    showInstructions = !showInstructions;
  if (showInstructions) DrawInstructions();

  GuiLayout::Space(5);
  // Closing only clears the flag: this pass still runs on to EndArea, and IsDrawn stops the panel
  // from the next one.
  if (GuiLayout::Button(Format("Cerrar Panel ({0})", std::string(KeyCodeName(toggleKey))),
                        {GuiLayout::Height(static_cast<float>(buttonHeight))}))
    showPanel = false;
  GuiLayout::EndArea();
}

void AdminKickPanel::DrawConnection(const RoomsClient& c) {
  const Styles& s = styles_;
  GuiLayout::BeginVertical(s.playerRow);
  GuiLayout::Label(std::string("Conectado: ") + (c.isConnected() ? "SI" : "NO"), s.info);
  if (c.inRoom()) {
    // The room and the master are both optional, so each is tested before use; with no known
    // master the name is left blank.
    if (const std::optional<Room> room = c.currentRoom()) {
      GuiLayout::Label("Sala: " + room->name, s.info);
      GuiLayout::Label(Format("Jugadores: {0}/{1}", room->playerCount(), room->maxPlayers), s.info);
    }
    const std::optional<Player> master = c.masterClient();
    GuiLayout::Label("Master: " + (c.isMasterClient() ? std::string("TU") : master ? master->nickname : ""), s.info);
  }
  GuiLayout::EndVertical();
}

void AdminKickPanel::DrawPlayerList() {
  const Styles& s = styles_;
  GuiStyle listHeader = s.info;
  listHeader.fontStyle = FontStyle::Bold;
  listHeader.fontSize = 12;
  GuiLayout::Label("JUGADORES:", listHeader);
  GuiLayout::Space(5);
  // The returned position is kept in the component, so scrolling carries over to the next frame.
  // The fixed height of 160 keeps a long member list from pushing the status and the buttons down.
  scrollPosition = GuiLayout::BeginScrollView(scrollPosition, {GuiLayout::Height(160)});
  // Rows returns its own copy of the list, so a kick from inside the loop cannot disturb the rows
  // being walked.
  for (const Row& row : Rows()) {
    GuiLayout::BeginHorizontal();
    GuiLayout::Label(row.label, s.info, {GuiLayout::Width(140)});
    GuiLayout::FlexibleSpace();
    // The enabled state is shared by the whole GUI, so it is put back after the button; otherwise
    // one greyed row would grey everything drawn after it.
    const bool wasEnabled = Gui::enabled();
    Gui::SetEnabled(row.canKick);
    // The press passes on only the actor number, and the member is looked up afresh, so one who
    // has just left gives a "not found" status.
    if (GuiLayout::Button("KICK", s.kickButton, {GuiLayout::Width(60), GuiLayout::Height(25)}))
      KickPlayerByActorNumber(row.actorNumber);
    Gui::SetEnabled(wasEnabled);
    GuiLayout::EndHorizontal();
    GuiLayout::Space(3);
  }
  GuiLayout::EndScrollView();
}

void AdminKickPanel::DrawInstructions() {
  const Styles& s = styles_;
  const GuiStyle yellow = WithTextColor(s.info, Color(1, 0.92f, 0.016f, 1));
  const GuiStyle cyan = WithTextColor(s.info, Color::cyan);
  GuiLayout::BeginVertical(s.playerRow);
  // Based on the header style and not on the info style, so the title stays large, bold and
  // centred while only its colour changes.
  GuiLayout::Label("COMO FUNCIONA:", WithTextColor(s.header, Color::cyan));
  GuiLayout::Label("Este panel activa por sí mismo el cierre de", s.info);
  GuiLayout::Label("conexiones en el cliente de salas.", s.info);
  GuiLayout::Label("REQUISITOS:", s.info);
  for (const char* line : {"1. Debes ser el HOST (MasterClient)", "2. Solo funciona en el Editor",
                           "3. Los jugadores publicados NO", "   necesitan este script"})
    GuiLayout::Label(line, yellow);
  GuiLayout::Label("Si sigue sin funcionar:", s.info);
  for (const char* line : {"Abre los ajustes del cliente de salas,", "activa 'Permitir cerrar conexiones',",
                           "guarda el proyecto", "y reinicia el editor."})
    GuiLayout::Label(line, cyan);
  GuiLayout::EndVertical();
}

}  // namespace vel
