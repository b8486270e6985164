/*
 * Connects to the rooms service, enters its lobby and turns the configured servers into buttons
 * with player counts. Start uses an existing connection or asks for one, in which case
 * OnConnectedToMaster continues with the buttons and the lobby. SelectServer asks to join or
 * create the room and marks the join in `pendingServer_`. OnJoinedRoom then stores the scene to
 * play and loads the loading scene, while a failure or disconnection goes through EndJoin, which
 * turns the buttons on again.
 */
#include "rooms/server_selection_manager.h"

#include "backend/local_stores.h"
#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/multiplayer/rooms_client.h"
#include "rooms/game_data_manager.h"
#include "rooms/room_settings.h"

namespace vel {

void ServerSelectionManager::Visit(FieldVisitor& v) {
  v("availableServers", availableServers);
  v("backButton", backButton);
  v("statusText", statusText);
  v("backSceneName", backSceneName);
  v("loadingSceneName", loadingSceneName);
}

RoomsClient* ServerSelectionManager::client() { return RoomsClientOf(engine(), this); }

void ServerSelectionManager::SetStatus(const std::string& text) {
  if (Text* t = statusText.get()) t->text = text;
  Debug::Log("[ServerSelection] " + text);
}

void ServerSelectionManager::Start() {
  RoomsClient* c = client();
  if (c) {
    c->AddCallbackTarget(*this);
    registered_ = true;
  }
  if (c && c->isConnected()) {
    // Has to come before ShowCounts, because it resets the count texts to "0/max".
    SetUpServerButtons();
    // Counts are only sent in the lobby: go there, or show what it sent last.
    if (c->inLobby())
      ShowCounts(c->cachedRoomList());
    else if (c->state() == ClientState::ConnectedToMaster)
      c->JoinLobby();
  } else {
    SetStatus("Conectando...");
    if (c) c->ConnectUsingSettings();
  }
  if (Button* back = backButton.get()) {
    // The listener holds a Ref and tests it, so a click after this component is gone does nothing.
    back->onClick.AddListener([self = Ref<ServerSelectionManager>(this)] {
      if (self) self->engine().sceneManager().LoadScene(self->backSceneName);
    });
  }
}

void ServerSelectionManager::OnDestroy() {
  if (RoomsClient* c = client(); c && registered_) c->RemoveCallbackTarget(*this);
  registered_ = false;
}

void ServerSelectionManager::SetUpServerButtons() {
  for (size_t i = 0; i < availableServers.size(); ++i) {
    ServerOption& s = availableServers[i];
    // An entry with a missing reference is logged and skipped; the servers after it are still set
    // up.
    if (!s.serverButton || !s.serverNameText || !s.playerCountText) {
      Debug::LogError("Faltan referencias de UI para el servidor: " + s.serverName);
      continue;
    }
    s.serverNameText->text = s.serverName;
    s.playerCountText->text = "0/" + std::to_string(s.maxPlayers);
    // This setup runs again on every connection to the master. Without the removal, one tap would
    // call SelectServer several times.
    s.serverButton->onClick.RemoveAllListeners();
    s.serverButton->onClick.AddListener([self = Ref<ServerSelectionManager>(this), i] {
      if (self) self->SelectServer(static_cast<int>(i));
    });
  }
}

// Every list is the whole list: a server whose room is not in it has nobody.
void ServerSelectionManager::ShowCounts(const std::vector<RoomInfo>& rooms) {
  for (ServerOption& s : availableServers) {
    if (!s.playerCountText) continue;
    // Stays 0 when no listed room has this name or the matching entry is marked as removed. With 7
    // players of 20 the text becomes "7/20".
    int count = 0;
    for (const RoomInfo& r : rooms) {
      if (r.name == s.roomName && !r.removed) {
        count = r.playerCount;
        break;
      }
    }
    s.playerCountText->text = std::to_string(count) + "/" + std::to_string(s.maxPlayers);
  }
}

void ServerSelectionManager::OnConnectedToMaster() {
  SetStatus("Conectado al servidor principal");
  SetUpServerButtons();
  if (RoomsClient* c = client()) c->JoinLobby();
}

void ServerSelectionManager::OnRoomListUpdate(const std::vector<RoomInfo>& rooms) { ShowCounts(rooms); }

void ServerSelectionManager::SetButtonsInteractable(bool on) {
  for (ServerOption& s : availableServers)
    if (Button* b = s.serverButton.get()) b->SetInteractable(on);
}

// Sends a join request when the index is valid, no other join is pending and the client is ready.
// An unconnected client is told to connect instead, and the player has to tap again afterwards.
void ServerSelectionManager::SelectServer(int index) {
  if (index < 0 || index >= static_cast<int>(availableServers.size())) return;
  if (pendingServer_) {
    Debug::LogWarning("[ServerSelection] Ya hay una conexión a un servidor en curso");
    return;
  }
  RoomsClient* c = client();
  if (!c) return;
  if (!c->isConnected()) {
    SetStatus("No se pudo conectar. Intentando reconectar...");
    c->ConnectUsingSettings();
    return;
  }
  if (!c->isConnectedAndReady()) {
    SetStatus("Conectando...");
    return;
  }
  const ServerOption& s = availableServers[static_cast<size_t>(index)];
  GameDataManager* record = GameDataManager::Instance(engine());
  if (record) record->SaveServerSelection(s.serverName);
  std::string nickname = record ? record->selectedDinosaur.playerName : std::string();
  // Without a record or a saved player name, a random name is used, so the nickname is not left
  // empty.
  if (nickname.empty()) nickname = RandomPlayerName(engine().random());
  c->SetNickname(nickname);
  const RoomOptions options{RoomMaxPlayers(s.maxPlayers), true, true};
  SetStatus("Uniéndose al servidor " + s.serverName + "...");
  if (!c->JoinOrCreateRoom(s.roomName, options)) {
    SetStatus("Error al unirse: la sala " + s.roomName + " no es válida");
    return;
  }
  // Marked after the request was accepted. A refused request returns above with the buttons still
  // on and nothing pending.
  pendingServer_ = static_cast<size_t>(index);
  SetButtonsInteractable(false);
}

// Clears the pending mark and turns the buttons on together; with the mark left set, SelectServer
// would refuse every later tap.
void ServerSelectionManager::EndJoin(const std::string& status) {
  pendingServer_.reset();
  SetButtonsInteractable(true);
  SetStatus(status);
}

void ServerSelectionManager::OnJoinedRoom() {
  RoomsClient* c = client();
  const std::optional<Room> room = c ? c->currentRoom() : std::nullopt;
  const ServerOption* joined = nullptr;
  // The name of the room actually joined decides; the pending choice is the fallback when no entry
  // matches. If two entries share a room name, the last one wins.
  for (const ServerOption& s : availableServers)
    if (room && s.roomName == room->name) joined = &s;
  if (!joined && pendingServer_) joined = &availableServers[*pendingServer_];
  pendingServer_.reset();
  SetStatus("Unido a la sala. Cargando...");
  if (joined) {
    if (LocalStores* stores = engine().GetModule<LocalStores>()) {
      // Written and saved before the loading scene is requested, since that scene reads the key to
      // know what to open.
      stores->prefs().SetString(kTargetSceneKey, joined->sceneName);
      stores->prefs().Save();
    }
  }
  engine().sceneManager().LoadScene(loadingSceneName);
}

void ServerSelectionManager::OnJoinRoomFailed(RoomsError, const std::string& message) {
  if (pendingServer_) EndJoin("Error al unirse: " + message);
}

void ServerSelectionManager::OnCreateRoomFailed(RoomsError, const std::string& message) {
  if (pendingServer_) EndJoin("Error al unirse: " + message);
}

// A connection lost during a join also ends the wait, which would otherwise keep the buttons off.
// With no join pending the status text is left alone.
void ServerSelectionManager::OnDisconnected(DisconnectCause cause) {
  if (pendingServer_) EndJoin("Error al unirse: " + std::string(DisconnectCauseName(cause)));
}

}  // namespace vel
