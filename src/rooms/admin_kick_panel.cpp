/*
 * Lets the host of a room remove other members, and keeps a short status line about what happened.
 * Start switches on connection closing in the rooms client and subscribes to room events, and
 * OnDestroy takes that subscription back. A kick by name or by actor number first finds the
 * member, then goes through KickPlayer, which checks the caller and sends the request. The outcome
 * and the room events all write to the same status message, so the latest one replaces the one
 * before. OnGUI draws the panel only while it is open and this device is the master client.
 */
#include "rooms/admin_kick_panel.h"

#include <exception>
#include <optional>

#include "platform/core/engine.h"
#include "platform/input/input_module.h"
#include "platform/log/log.h"
#include "platform/multiplayer/rooms_client.h"
#include "rooms/room_settings.h"

namespace vel {

namespace {
constexpr float kStatusLifetime = 3;  // seconds of game time
}

void AdminKickPanel::Visit(FieldVisitor& v) {
  v("toggleKey", toggleKey);
  v("showOnStart", showOnStart);
  v("panelWidth", panelWidth);
  v("panelHeight", panelHeight);
  v("buttonHeight", buttonHeight);
}

// Looked up at each use and not stored, so callers have to handle null when there is no rooms
// client.
RoomsClient* AdminKickPanel::rooms() const { return RoomsClientOf(engine(), this); }

void AdminKickPanel::Start() {
  RoomsClient* c = rooms();
  if (c) {
    // KickPlayer stops with an error while this setting is off, so it is switched on before the
    // panel can be used.
    c->SetEnableCloseConnection(true);
    c->AddCallbackTarget(*this);
    // Remembers that the subscription was made, so OnDestroy removes only what Start added, even
    // if there was no client at the time.
    registered_ = true;
  }
  showPanel = showOnStart;
  Debug::Log("[ADMIN PANEL] Tecla: {0} | Cerrar conexiones: {1}", std::string(KeyCodeName(toggleKey)),
             c && c->enableCloseConnection());
  if (c && c->inRoom() && !c->isMasterClient())
    Debug::LogWarning("[ADMIN PANEL] DEBES SER MASTERCLIENT para expulsar!");
}

void AdminKickPanel::OnDestroy() {
  if (RoomsClient* c = rooms(); c && registered_) c->RemoveCallbackTarget(*this);
  registered_ = false;
}

void AdminKickPanel::Update() {
  const InputModule* input = engine().GetModule<InputModule>();
  if (input && input->input().GetKeyDown(toggleKey)) {
    TogglePanel();
    Debug::Log(std::string("[ADMIN PANEL] Panel ") + (showPanel ? "ABIERTO" : "CERRADO"));
  }
  // A message set at 10 seconds of game time is cleared by the first update after 13 seconds.
  if (!statusMessage.empty() && static_cast<float>(engine().time().time) - statusMessageTime > kStatusLifetime)
    statusMessage.clear();
}

void AdminKickPanel::TogglePanel() { showPanel = !showPanel; }

bool AdminKickPanel::IsDrawn() const {
  const RoomsClient* c = rooms();
  return showPanel && c && c->inRoom() && c->isMasterClient();
}

void AdminKickPanel::SetStatus(std::string message) {
  statusMessage = std::move(message);
  statusMessageTime = static_cast<float>(engine().time().time);
}

// The label collects its marks in order: a host called Rex sees the own row as "Rex [HOST] (TU)".
// That row has canKick false, since the host cannot kick itself, and on a device that is not the
// host every row has it false.
std::vector<AdminKickPanel::Row> AdminKickPanel::Rows() const {
  std::vector<Row> rows;
  const RoomsClient* c = rooms();
  if (!c || !c->inRoom()) return rows;
  const bool master = c->isMasterClient();
  for (const Player& p : c->playerList()) {
    std::string label = p.nickname;
    if (p.isMasterClient) label += " [HOST]";
    if (p.isLocal) label += " (TU)";
    rows.push_back({p.actorNumber, std::move(label), master && !p.isLocal});
  }
  return rows;
}

void AdminKickPanel::KickPlayerByName(const std::string& playerName) {
  // Takes the first member with that nickname; when two share it, the actor number tells them
  // apart. The return after the kick also skips the "not found" message below, which would
  // overwrite the result.
  if (const RoomsClient* c = rooms())
    for (const Player& p : c->playerList())
      if (p.nickname == playerName) return KickPlayer(p);
  SetStatus("Jugador '" + playerName + "' no encontrado");
}

void AdminKickPanel::KickPlayerByActorNumber(int actorNumber) {
  if (const RoomsClient* c = rooms())
    if (const std::optional<Player> p = c->FindPlayer(actorNumber)) return KickPlayer(*p);
  SetStatus(Format("Jugador #{0} no encontrado", actorNumber));
}

// The checks here only spare a request the server would refuse: the server itself decides.
void AdminKickPanel::KickPlayer(const Player& player) {
  RoomsClient* c = rooms();
  if (!c) return;
  if (!c->isMasterClient()) {
    SetStatus("ERROR: Solo el HOST puede expulsar");
    Debug::LogError("[ADMIN] Solo el MasterClient puede expulsar jugadores");
    return;
  }
  if (player.isLocal || player.actorNumber == c->localPlayer().actorNumber) {
    SetStatus("No puedes expulsarte");
    return;
  }
  if (!c->enableCloseConnection()) {
    SetStatus("ERROR: Cerrar conexiones está deshabilitado");
    Debug::LogError("[ADMIN] Cerrar conexiones está deshabilitado en el cliente de salas");
    Debug::LogError("[ADMIN] Actívalo en los ajustes del cliente de salas y reinicia");
    showInstructions = true;
    return;
  }
  Debug::Log("[ADMIN] Intentando expulsar a {0} (#{1})", player.nickname, player.actorNumber);
  try {
    // True means that the request went out, not that the member has gone. The departure shows up
    // later through OnPlayerLeftRoom, which replaces this status.
    if (c->CloseConnection(player.actorNumber)) {
      SetStatus("Expulsando: " + player.nickname);
      Debug::Log("[ADMIN] Solicitud de expulsión enviada: " + player.nickname);
    } else {
      SetStatus("ERROR: Expulsion fallida");
      Debug::LogError("[ADMIN] No se pudo expulsar a " + player.nickname);
    }
  } catch (const std::exception& e) {
    // An exception from the client ends here as a failed kick, so it does not break out of the GUI
    // pass that the button press came from.
    SetStatus("ERROR: Exception");
    Debug::LogError(std::string("[ADMIN] Error: ") + e.what());
    showInstructions = true;
  }
}

void AdminKickPanel::OnPlayerEnteredRoom(const Player& player) {
  SetStatus(player.nickname + " entro");
  Debug::Log("[ADMIN] Jugador entró: {0} (#{1})", player.nickname, player.actorNumber);
}

void AdminKickPanel::OnPlayerLeftRoom(const Player& player) {
  SetStatus(player.nickname + " salio");
  Debug::Log("[ADMIN] Jugador salió: {0} (#{1})", player.nickname, player.actorNumber);
}

void AdminKickPanel::OnMasterClientSwitched(const Player& newMaster) {
  SetStatus("Nuevo HOST: " + newMaster.nickname);
  Debug::Log("[ADMIN] Nuevo MasterClient: {0} (#{1})", newMaster.nickname, newMaster.actorNumber);
}

// Only the room's master client is shown the panel: an ordinary member is not offered buttons
// that the service refuses anyway.
void AdminKickPanel::OnGUI() {
  if (!IsDrawn()) return;
  // Has to come before DrawPanel, which reads the styles. After the first frame it returns at
  // once.
  InitializeStyles();
  DrawPanel(*rooms());
}

}  // namespace vel
