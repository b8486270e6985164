/*
 * Takes the menu from a connection panel to its main panel by way of a numbered connection
 * attempt. ConnectionStart registers for service events and starts ConnectionSequence, which sets
 * the texts and finally swaps the panels. Meanwhile Update eases the bar and watches the time-out,
 * and the service callbacks join the lobby or report a failure. Time-outs and failures both go
 * through Retry, which raises attempt_ to end the running sequence and calls ConnectionStart again
 * after a delay. isConnecting tells the callbacks whether an attempt is under way.
 */
#include "rooms/photon_connection_manager_menu.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/multiplayer/rooms_client.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "rooms/room_settings.h"

namespace vel {

void PhotonConnectionManagerMenu::Visit(FieldVisitor& v) {
  v("connectionPanel", connectionPanel);
  v("menuPanel", menuPanel);
  v("connectionStatusText", connectionStatusText);
  v("connectionProgressBar", connectionProgressBar);
  v("gameVersion", gameVersion);
  v("connectionTimeout", connectionTimeout);
  v("connectionMessages", connectionMessages);
  v("isConnecting", isConnecting);
  v("connectionTimer", connectionTimer);
}

RoomsClient* PhotonConnectionManagerMenu::client() { return RoomsClientOf(engine(), this); }

void PhotonConnectionManagerMenu::SetStatus(const std::string& text) {
  if (Text* t = connectionStatusText.get()) t->text = text;
}

// An automatic retry does not pass through here, so its "Retrying..." text stays up until the new
// sequence sets its first stage.
void PhotonConnectionManagerMenu::ResetScreen() {
  if (connectionPanel) connectionPanel->SetActive(true);
  if (menuPanel) menuPanel->SetActive(false);
  if (Slider* bar = connectionProgressBar.get()) bar->SetValue(0);
  SetStatus("Preparing to connect...");
}

void PhotonConnectionManagerMenu::Start() {
  ResetScreen();
  ConnectionStart();
}

void PhotonConnectionManagerMenu::OnDestroy() {
  if (RoomsClient* c = client(); c && registered_) c->RemoveCallbackTarget(*this);
  registered_ = false;
}

void PhotonConnectionManagerMenu::ConnectionStart() {
  RoomsClient* c = client();
  if (!c) return;
  // Retries come through here again while the registration lasts until OnDestroy; the flag keeps
  // this object from being added twice and receiving each event twice.
  if (!registered_) {
    c->AddCallbackTarget(*this);
    registered_ = true;
  }
  // An existing connection needs no sequence: with isConnecting false, the handler called here
  // opens the menu at once.
  if (c->isConnected()) {
    OnConnectedToMaster();
    return;
  }
  isConnecting = true;
  connectionTimer = 0;
  c->SetGameVersion(gameVersion);
  c->SetAutomaticallySyncScene(true);
  // Raising the number first makes any older sequence that is still suspended see a mismatch and
  // end.
  StartRoutine(ConnectionSequence(++attempt_));
}

void PhotonConnectionManagerMenu::Stage(int index, float bar) {
  // An index beyond the configured messages leaves the text as it was while the bar still moves,
  // so a shorter list is allowed.
  if (index >= 0 && index < static_cast<int>(connectionMessages.size()))
    SetStatus(connectionMessages[static_cast<size_t>(index)]);
  if (Slider* s = connectionProgressBar.get()) s->SetValue(bar);
}

Routine PhotonConnectionManagerMenu::ConnectionSequence(int attempt) {
  // The number is captured by value and compared after each wait, since a retry or a forced
  // disconnect may have replaced this attempt in the meantime.
  auto current = [this, attempt] { return attempt == attempt_; };
  Stage(0, 0.1f);
  co_await WaitForSeconds(0.5f);
  if (!current()) co_return;
  Stage(1, 0.3f);
  RoomsClient* c = client();
  if (!c) co_return;
  c->ConnectUsingSettings();
  // The time-out starts counting here, so the half second spent on the first stage is not charged
  // against it.
  waitingForReady_ = true;
  while (!c->isConnectedAndReady() && isConnecting) {
    co_await NextFrame();
    if (!current()) co_return;
  }
  if (!isConnecting) co_return;
  waitingForReady_ = false;  // ready: the time-out has nothing more to guard
  // The message index shares a float array with the bar value and is cast back below. Three stages
  // of 0.5 seconds and a last one of 1 second put the menu about 2.5 seconds after the service is
  // ready.
  const float stages[][2] = {{2, 0.6f}, {3, 0.8f}, {4, 0.95f}};
  for (const auto& [index, bar] : stages) {
    Stage(static_cast<int>(index), bar);
    co_await WaitForSeconds(0.5f);
    if (!current()) co_return;
  }
  Stage(5, 1.0f);
  co_await WaitForSeconds(1.0f);
  if (!current()) co_return;
  SwitchToMenu();
}

void PhotonConnectionManagerMenu::SwitchToMenu() {
  isConnecting = false;
  waitingForReady_ = false;
  if (connectionPanel) connectionPanel->SetActive(false);
  if (menuPanel) menuPanel->SetActive(true);
}

void PhotonConnectionManagerMenu::Update() {
  if (!isConnecting) return;
  const float dt = engine().time().deltaTime;
  if (waitingForReady_) connectionTimer += dt;
  RoomsClient* c = client();
  if (!c) return;
  if (Slider* bar = connectionProgressBar.get(); bar && c->isConnected()) {
    // The bar covers a share of the remaining distance each frame: with dt 0.1 the share is 0.2,
    // so 0.5 moves to 0.6 towards a target of 1. The clamp stops a frame longer than half a second
    // from overshooting.
    const float target = !c->inLobby() ? 0.6f : c->isConnectedAndReady() ? 1.0f : 0.4f;
    bar->SetValue(bar->value() + (target - bar->value()) * std::clamp(2 * dt, 0.0f, 1.0f));
  }
  if (waitingForReady_ && connectionTimer >= connectionTimeout) HandleTimeout();
}

void PhotonConnectionManagerMenu::HandleTimeout() {
  isConnecting = false;  // the disconnection below must not start a second retry
  SetStatus("Connection timeout. Retrying...");
  if (RoomsClient* c = client(); c && c->state() != ClientState::Disconnected) c->Disconnect();
  Retry();
}

// At most one retry waits at a time, and it ends whatever attempt was running.
void PhotonConnectionManagerMenu::Retry() {
  // The running sequence notices the new number after its current wait and ends without touching
  // the panels.
  ++attempt_;
  isConnecting = false;
  waitingForReady_ = false;
  // A retry already waiting keeps its original delay; further failures do not push it back.
  if (retry_) return;
  retry_ = StartRoutine(RetryAfterDelay());
}

Routine PhotonConnectionManagerMenu::RetryAfterDelay() {
  co_await WaitForSeconds(kRetryDelay);
  // Cleared before the new attempt starts; otherwise Retry would take this one as still waiting
  // and a second failure would never be retried.
  retry_ = 0;
  ConnectionStart();
}

// ---- rooms-service events

void PhotonConnectionManagerMenu::OnConnected() { Debug::Log("Connected to the rooms service"); }

void PhotonConnectionManagerMenu::OnRegionListReceived(const std::vector<RegionPing>& regions) {
  Debug::Log("Region list received: {0} regions", regions.size());
}

void PhotonConnectionManagerMenu::OnConnectedToMaster() {
  Debug::Log("Connected to Master Server");
  // Outside an attempt the menu can open directly. During one, only the lobby is joined here and
  // the sequence swaps the panels when its stages are done.
  if (!isConnecting) {
    SwitchToMenu();
    return;
  }
  if (RoomsClient* c = client()) c->JoinLobby();
}

void PhotonConnectionManagerMenu::OnDisconnected(DisconnectCause cause) {
  Debug::LogWarning("Disconnected from the rooms service: {0}", DisconnectCauseName(cause));
  // Disconnections outside an attempt are only logged. That covers the one HandleTimeout causes, a
  // forced one, and a connection lost after SwitchToMenu has cleared isConnecting.
  if (!isConnecting) return;
  SetStatus(Format("Connection failed: {0}. Retrying...", DisconnectCauseName(cause)));
  Retry();
}

void PhotonConnectionManagerMenu::OnCustomAuthenticationResponse(const std::map<std::string, std::string>& data) {
  Debug::Log("Custom authentication answered: {0} values", data.size());
}

void PhotonConnectionManagerMenu::OnCustomAuthenticationFailed(const std::string& message) {
  Debug::LogError("Custom authentication failed: " + message);
}

void PhotonConnectionManagerMenu::OnApplicationPause(bool paused) {
  // Queued commands are sent as the pause begins, while the application can still do so; resuming
  // needs no action here.
  if (RoomsClient* c = client(); paused && c && c->isConnected()) c->SendAllOutgoingCommands();
}

// ---- operations for buttons

void PhotonConnectionManagerMenu::ManualConnect() {
  RoomsClient* c = client();
  if (!c || c->isConnected() || isConnecting) return;
  ResetScreen();
  ConnectionStart();
}

void PhotonConnectionManagerMenu::ForceDisconnect() {
  // Cleared before Disconnect, so that OnDisconnected does not treat the player's own request as a
  // failure and schedule a retry.
  isConnecting = false;
  ++attempt_;
  waitingForReady_ = false;
  if (RoomsClient* c = client(); c && c->isConnected()) c->Disconnect();
  ResetScreen();
  // Has to follow ResetScreen, which writes a status of its own.
  SetStatus("Disconnected. Click to reconnect.");
}

bool PhotonConnectionManagerMenu::CanJoinRooms() {
  RoomsClient* c = client();
  return c && c->isConnectedAndReady();
}

void PhotonConnectionManagerMenu::CreateRoom(const std::string& roomName, int maxPlayers) {
  if (!CanJoinRooms()) {
    Debug::LogWarning("Cannot create room: not connected to the rooms service");
    return;
  }
  // CanJoinRooms has just found a client, so the result is used without another null test; the
  // join operations below rely on the same check.
  client()->CreateRoom(roomName, RoomOptions{RoomMaxPlayers(maxPlayers), true, true});
}

void PhotonConnectionManagerMenu::JoinRoom(const std::string& roomName) {
  if (!CanJoinRooms()) {
    Debug::LogWarning("Cannot join room: not connected to the rooms service");
    return;
  }
  client()->JoinRoom(roomName);
}

void PhotonConnectionManagerMenu::JoinRandomRoom() {
  if (!CanJoinRooms()) {
    Debug::LogWarning("Cannot join a random room: not connected to the rooms service");
    return;
  }
  client()->JoinRandomRoom();
}

void PhotonConnectionManagerMenu::LeaveRoom() {
  if (RoomsClient* c = client(); c && c->inRoom()) c->LeaveRoom();
}

std::string PhotonConnectionManagerMenu::GetConnectionInfo() {
  RoomsClient* c = client();
  if (!c || !c->isConnected()) return "Disconnected";
  // The lobby is tested first, so the room line appears only outside it: 3 players in a room for 8
  // read as (3/8).
  if (c->inLobby()) return "In Lobby - Ready to join rooms";
  if (std::optional<Room> room = c->currentRoom())
    return Format("In Room: {0} ({1}/{2})", room->name, room->playerCount(), room->maxPlayers);
  return "Connected to Master Server";
}

}  // namespace vel
