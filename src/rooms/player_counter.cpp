/*
 * Reads the current room from the rooms client and writes its player count to a text element.
 * Start registers for room callbacks and draws once; after that the join, leave and player
 * callbacks redraw the text. No count is stored: each query asks the client again.
 */
#include "rooms/player_counter.h"

#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/multiplayer/rooms_client.h"
#include "platform/ui/text.h"
#include "rooms/room_settings.h"

namespace vel {

void PlayerCounter::Visit(FieldVisitor& v) { v("playerCountText", playerCountText); }

RoomsClient* PlayerCounter::rooms() const { return RoomsClientOf(engine(), this); }

void PlayerCounter::Start() {
  if (RoomsClient* c = rooms()) {
    c->AddCallbackTarget(*this);
    registered_ = true;
  }
  UpdatePlayerCount();
}

void PlayerCounter::OnDestroy() {
  // Removal happens only if Start found a client to register with; clearing the flag makes a
  // second call do nothing.
  if (RoomsClient* c = rooms(); c && registered_) c->RemoveCallbackTarget(*this);
  registered_ = false;
}

int PlayerCounter::GetCurrentPlayerCount() const {
  const RoomsClient* c = rooms();
  if (!c || !c->isConnected() || !c->inRoom()) return 0;
  const std::optional<Room> room = c->currentRoom();
  return room ? room->playerCount() : 0;
}

bool PlayerCounter::IsRoomFull() const {
  const RoomsClient* c = rooms();
  if (!c || !c->isConnected() || !c->inRoom()) return false;
  const std::optional<Room> room = c->currentRoom();
  // A maxPlayers of 0 never counts as full; with a limit of 4, 3 players give false and 4 give
  // true.
  return room && room->maxPlayers > 0 && room->playerCount() >= room->maxPlayers;
}

void PlayerCounter::UpdatePlayerCount() {
  const RoomsClient* c = rooms();
  // A missing client, a lost connection and being outside a room all end in the same empty
  // optional, so one branch below handles them.
  const std::optional<Room> room = c && c->isConnected() && c->inRoom() ? c->currentRoom() : std::nullopt;
  if (!room) {
    // Outside a room is the normal case on the first way into the game, not a fault.
    Debug::Log("No estás conectado o no estás en una sala");
    if (Text* t = playerCountText.get()) t->text = "N/A";
    return;
  }
  if (Text* t = playerCountText.get()) t->text = Format("{0}", room->playerCount());
  Debug::Log("[PlayerCounter] Jugadores: {0}/{1}", room->playerCount(), room->maxPlayers);
  const std::vector<Player> players = c->playerList();
  Debug::Log("[PlayerCounter] Lista de jugadores: {0}", static_cast<int>(players.size()));
  for (const Player& p : players) Debug::Log("[PlayerCounter]   {0} (actor {1})", p.nickname, p.actorNumber);
}

}  // namespace vel
