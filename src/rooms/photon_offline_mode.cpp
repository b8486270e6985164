/*
 * Switches the rooms client to offline mode and creates a local room, so that code written for
 * rooms can run without a connection. Start decides by the active scene whether to enable or
 * disable the mode. Enabling sets the flag at once and leaves the room to a routine that runs
 * after the frame; disabling leaves the room, clears the flag and disconnects, in that order. The
 * mode itself is held by the shared client, and the queries read it from there.
 */
#include "rooms/photon_offline_mode.h"

#include "platform/core/engine.h"
#include "platform/gui/gui.h"
#include "platform/log/log.h"
#include "platform/multiplayer/rooms_client.h"
#include "rooms/room_settings.h"

namespace vel {

void PhotonOfflineMode::Visit(FieldVisitor& v) {
  v("enableOfflineMode", enableOfflineMode);
  v("fakeMasterClientName", fakeMasterClientName);
  v("fakeRoomName", fakeRoomName);
  v("onlyInTutorialScene", onlyInTutorialScene);
  v("tutorialSceneName", tutorialSceneName);
  v("showDebugLogs", showDebugLogs);
}

RoomsClient* PhotonOfflineMode::client() { return RoomsClientOf(engine(), this); }

void PhotonOfflineMode::DebugLine(const std::string& text) const {
  if (showDebugLogs) Debug::Log("[OfflineMode] " + text);
}

void PhotonOfflineMode::Start() {
  if (!enableOfflineMode) return;
  const std::string scene = engine().sceneManager().activeSceneName();
  // In any other scene the mode is actively switched off, which also ends one still in force on
  // the client from before.
  if (onlyInTutorialScene && scene != tutorialSceneName) {
    DebugLine("Escena '" + scene + "' no es la de tutorial: modo offline desactivado");
    DisableOfflineMode();
    return;
  }
  EnableOfflineMode();
}

void PhotonOfflineMode::EnableOfflineMode() {
  RoomsClient* c = client();
  // If the client is already offline nothing is started, so a repeated call does not launch a
  // second room routine.
  if (!c || c->offlineMode()) return;
  DebugLine("Activando modo offline");
  c->SetOfflineMode(true);
  // A nickname that is already set is kept; the configured one only fills an empty one.
  if (c->nickname().empty()) c->SetNickname(fakeMasterClientName);
  StartRoutine(CreateRoomAfterFrame());
}

Routine PhotonOfflineMode::CreateRoomAfterFrame() {
  co_await WaitForEndOfFrame();
  RoomsClient* c = client();
  if (!c) co_return;
  // A room may have been entered during the wait, in which case it is kept and none is created.
  if (!c->inRoom()) {
    DebugLine("Creando sala local " + fakeRoomName);
    c->CreateRoom(fakeRoomName, RoomOptions{});
  }
  co_await WaitForSeconds(0.1f);
  // The client is fetched again after the wait, and only when logging is on; the rest of the
  // routine just reports the state.
  if (!showDebugLogs || !(c = client())) co_return;
  const std::optional<Room> room = c->currentRoom();
  Debug::Log("[OfflineMode] Conectado: {0}, listo: {1}, en sala: {2}, master: {3}, sala: {4}", c->isConnected(),
             c->isConnectedAndReady(), c->inRoom(), c->isMasterClient(), room ? room->name : std::string("ninguna"));
}

void PhotonOfflineMode::DisableOfflineMode() {
  RoomsClient* c = client();
  // Only the offline room is ours to end: an online connection made elsewhere stays up.
  if (!c || !c->offlineMode()) return;
  // The room is left while the client is still offline, so the leave applies to the local room;
  // only then is the mode cleared.
  if (c->inRoom()) {
    DebugLine("Saliendo de la sala local");
    c->LeaveRoom();
  }
  DebugLine("Desactivando modo offline");
  c->SetOfflineMode(false);
  if (c->isConnected()) {
    DebugLine("Desconectando");
    c->Disconnect();
  }
}

void PhotonOfflineMode::OnDisable() {
  // Keeps the offline mode from outlasting this component when it is disabled.
  if (RoomsClient* c = client(); c && c->offlineMode()) DisableOfflineMode();
}

bool PhotonOfflineMode::IsOfflineModeActive() {
  RoomsClient* c = client();
  // The mode flag alone is not enough: between enabling and the client being ready this still
  // returns false.
  return c && c->offlineMode() && c->isConnectedAndReady();
}

bool PhotonOfflineMode::IsInTutorialMode(const Engine& engine) {
  PhotonOfflineMode* found = engine.FindObjectOfType<PhotonOfflineMode>();
  return found && found->IsOfflineModeActive();
}

std::string PhotonOfflineMode::GetConnectionInfo() {
  const std::string scene = engine().sceneManager().activeSceneName();
  RoomsClient* c = client();
  // Shows the configured room name, not the client's current room, so the text is the same before
  // the local room exists.
  if (c && c->offlineMode()) return "Offline Mode - Scene: " + scene + " - Room: " + fakeRoomName;
  if (!c || !c->isConnected()) return "Disconnected - Scene: " + scene;
  const std::optional<Room> room = c->currentRoom();
  return "Online Mode - Scene: " + scene + " - Room: " + (room ? room->name : std::string("No Room"));
}

// A developer overlay: drawn in development builds only.
void PhotonOfflineMode::OnGUI() {
#ifdef VELDARRA_DEVELOPMENT
  if (!showDebugLogs) return;
  // The changes go to a local style, so the skin's own label keeps its size and colour.
  GuiStyle style = Gui::skin().label;
  style.fontSize = 14;
  style.normal.textColor = Color::green;
  RoomsClient* c = client();
  const std::string scene = engine().sceneManager().activeSceneName();
  // A null client counts as not offline and makes each of the rows below read false, while
  // GetConnectionInfo reports it as disconnected.
  const bool offline = c && c->offlineMode();
  Gui::Label({10, 10, 500, 30}, "Estado: " + GetConnectionInfo(), style);
  Gui::Label({10, 30, 400, 30}, offline ? "🎮 TUTORIAL MODE (Offline)" : "🌐 NORMAL MODE - Scene: " + scene, style);
  Gui::Label({10, 50, 400, 30}, Format("Connected: {0}", c && c->isConnected()), style);
  Gui::Label({10, 70, 400, 30}, Format("Ready: {0}", c && c->isConnectedAndReady()), style);
  Gui::Label({10, 90, 400, 30}, Format("In Room: {0}", c && c->inRoom()), style);
#endif
}

}  // namespace vel
