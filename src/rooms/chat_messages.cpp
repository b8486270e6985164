// The chat's traffic: publishing the name, sending, receiving and showing lines.
#include <cmath>

#include "backend/database_manager.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/device/date_time.h"
#include "platform/device/device_module.h"
#include "platform/log/log.h"
#include "platform/multiplayer/network_view.h"
#include "platform/multiplayer/rooms_client.h"
#include "platform/ui/input_field.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/text.h"
#include "rooms/chat_manager.h"

namespace vel {

namespace {
// An all-blank string returns early, so the second search is sure to find a character. "  hi " has
// first 2 and last 3, giving a length of 2.
std::string Trim(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}
// Inserts the text as it is; text from players must go through EscapeRichText first, or its own
// tags would take effect.
std::string Colored(const Color& color, const std::string& text) {
  return "<color=#" + ColorHex(color) + ">" + text + "</color>";
}
}  // namespace

// The account nickname wins whenever there is one, even after a guest name has been drawn. The
// guest name is kept for later calls, and a missing database manager gives "Unknown".
std::string ChatManager::GetCurrentPlayerNickname() {
  const DatabaseManager* db = DatabaseManager::Find(engine());
  if (!db) {
    Debug::LogError("[CHAT] DatabaseManager no encontrado");
    return "Unknown";
  }
  if (db->currentUser() && !db->currentUser()->nickname.empty()) return db->currentUser()->nickname;
  if (!guestNickname_) guestNickname_ = "Player" + std::to_string(engine().random().Range(1000, 9999));
  return *guestNickname_;
}

void ChatManager::RegisterPlayerNickname() {
  RoomsClient* c = rooms();
  if (!c || !c->isConnected() || !c->inRoom()) {
    if (debugMode) Debug::Log("[CHAT] Fuera de una sala: no se publica el nombre");
    return;
  }
  const std::string nickname = GetCurrentPlayerNickname();
  if (nickname.empty()) {
    Debug::LogError("[CHAT] No se pudo obtener nickname del jugador");
    return;
  }
  c->SetCustomProperties(Properties{{kNicknameProperty, nickname}});
  if (debugMode) Debug::Log("[CHAT] Nickname publicado: {0}", nickname);
}

// Prefers the published property, then the nickname the player record carries. A player who can't
// be found arrives here as an empty optional and is shown as "Unknown".
std::string ChatManager::GetPlayerNickname(const std::optional<Player>& player) const {
  if (!player) return "Unknown";
  if (std::optional<std::string> name = FindTextProperty(player->properties, kNicknameProperty)) return *name;
  return player->nickname;
}

// The warning appears only in the local window, and the caller gets the filtered text either way.
std::string ChatManager::FilterProfanity(const std::string& message) {
  const ChatFilter::Result result = filter.Filter(message);
  if (result.replaced && showFilterWarning)
    AddSystemMessage("⚠️ Tu mensaje contenía palabras inapropiadas que fueron filtradas");
  return result.text;
}

// Checks the connection, the text and the pause, then cuts, filters and sends. The line is not
// shown from here: the sender sees it when the server passes it back through ReceiveMessage, in
// the same order as everyone else.
void ChatManager::SendMessage() {
  NetworkView* v = view();
  if (!v) {
    Debug::LogError("[CHAT] No hay NetworkView: no se puede enviar");
    return;
  }
  RoomsClient* c = rooms();
  if (!c || !c->isConnected() || !c->inRoom()) {
    Debug::LogWarning("[CHAT] No estás conectado a una sala");
    AddSystemMessage("No estás conectado a una sala");
    return;
  }
  if (!messageInputField) {
    Debug::LogError("[CHAT] Falta messageInputField");
    return;
  }
  const std::string typed = Trim(messageInputField->text());
  if (typed.empty()) {
    if (debugMode) Debug::Log("[CHAT] Mensaje vacío");
    return;
  }
  const double since = engine().time().time - lastMessageTime;
  // The `lastMessageTime > 0` test lets the first line through early in a session: at 0.4 s with a
  // pause of 1 s, `since` is 0.4 although nothing has been sent.
  if (!canSendMessage || (lastMessageTime > 0 && since < messageCooldown)) {
    if (showCooldownWarning)
      AddSystemMessage(Format("Espera {0:F0}s antes de enviar otro mensaje", messageCooldown - since));
    return;
  }
  // The cut comes first, so the filter sees no more than the allowed length. A replacement longer
  // than its word can lengthen the line again; receivers cut to their own limit.
  const std::string filtered = FilterProfanity(CutToUtf16Units(typed, maxMessageLength));
  const std::string check = Trim(filtered);
  // A line made of a single banned entry turns into exactly the replacement and is refused. The
  // empty test covers a replacement that is blank.
  if (check.empty() || check == filter.filterReplacement) {
    AddSystemMessage("❌ Tu mensaje contenía solo palabras inapropiadas y no se pudo enviar");
    messageInputField->SetText("");
    return;
  }
  const Player local = c->localPlayer();
  std::string sender = GetCurrentPlayerNickname();
  if (sender.empty()) {
    Debug::LogWarning("[CHAT] Sin nickname: se usa el número de actor");
    sender = "Player" + std::to_string(local.actorNumber);
  }
  if (local.actorNumber < 0) {
    Debug::LogError("[CHAT] No hay jugador local");
    return;
  }
  // On failure the typed text stays and no pause begins, so the player can try again at once.
  if (!v->RPC("ReceiveMessage", RpcTarget::AllViaServer, sender, filtered, local.actorNumber)) {
    Debug::LogError("[CHAT] Error al enviar el mensaje");
    AddSystemMessage("Error al enviar mensaje - Intenta de nuevo");
    return;
  }
  if (confirmMessageSent && debugMode) Debug::Log("[CHAT] Mensaje enviado: {0}", filtered);
  messageInputField->SetText("");
  if (isChatOpen) messageInputField->ActivateInputField();
  // The pause starts only after a successful send; both the time and the flag feed the check at
  // the top of SendMessage.
  lastMessageTime = engine().time().time;
  canSendMessage = false;
  StartRoutine(ReenableSending());
}

Routine ChatManager::ReenableSending() {
  co_await WaitForSeconds(messageCooldown);
  canSendMessage = true;
}

// Runs on every member, the sender included. A line passes the identity check, then the rate
// check, and only then is it cut, escaped and shown.
void ChatManager::ReceiveMessage(std::string senderNickname, std::string message, int senderActorNumber) {
  const NetworkView* v = view();
  RoomsClient* c = rooms();
  // currentCall supplies the stamped sender, so a plain local call without one shows nothing.
  if (!v || !c || !v->currentCall()) return;
  // Who sent it is what the server stamped; the arguments are only the sender's claim.
  const int actor = v->currentCall()->senderActor;
  if (senderActorNumber != actor) {
    Debug::LogWarning("[CHAT] Mensaje descartado: el actor {0} dice ser {1}", actor, senderActorNumber);
    return;
  }
  // The sender may have left while the line was on its way; the lookup is then empty and the line
  // still appears, under "Unknown".
  const std::optional<Player> sender = c->FindPlayer(actor);
  const std::string name = GetPlayerNickname(sender);
  if (debugMode && name != senderNickname)
    Debug::Log("[CHAT] Nombre declarado '{0}' ignorado: {1}", senderNickname, name);
  // A modified client skips its own pause: lines closer together than half of it are dropped.
  const double now = engine().time().time;
  // Half the pause leaves room for network delays that push honest lines closer together. With a
  // pause of 1 s, lines arriving at 10.0, 10.3 and 10.6 give accepted, dropped, accepted: a
  // dropped line does not move the stored time.
  if (auto it = lastReceived_.find(actor); it != lastReceived_.end() && now - it->second < messageCooldown * 0.5) {
    Debug::LogWarning("[CHAT] Mensaje descartado: el actor {0} envía demasiado rápido", actor);
    return;
  }
  lastReceived_[actor] = now;
  const Color& color = actor == c->localPlayer().actorNumber ? localUserColor : otherUserColor;
  // Cutting before escaping makes the limit count the characters as written and keeps the cut from
  // landing inside an escape.
  const std::string text = EscapeRichText(CutToUtf16Units(message, maxMessageLength));
  AddMessageToChat(Timestamp() + Colored(color, EscapeRichText(name)) + ": " + text);
}

// Shows a line on this device only. The text is escaped because join and leave notices carry
// player names.
void ChatManager::AddSystemMessage(const std::string& message) {
  if (message.empty()) return;
  AddMessageToChat(Timestamp() + Colored(systemMessageColor, "[Sistema]") + " " + EscapeRichText(message));
}

// Uses the device clock at the moment of display, so members can see different times for one line.
std::string ChatManager::Timestamp() const {
  if (!showTimestamps) return {};
  return "[" + ToString(DeviceOf(engine()).now(), "HH:mm") + "] ";
}

void ChatManager::AddMessageToChat(const std::string& line) {
  if (!messagesContainer || !messageTextPrefab) {
    Debug::LogError("[CHAT] Sin messagesContainer o messageTextPrefab: no se muestra el mensaje");
    return;
  }
  GameObject* shown = nullptr;
  // Null entries in the pool are discarded until a usable line turns up.
  while (!messagePool.empty() && !shown) {
    shown = messagePool.front();
    messagePool.pop_front();
  }
  if (!shown) shown = &engine().Instantiate(*messageTextPrefab, {}, {}, &messagesContainer->transform());
  shown->SetActive(true);
  // A recycled line still has its old place among the children; without this move a new message
  // would appear above older ones.
  shown->transform().SetAsLastSibling();
  Text* label = shown->GetComponent<Text>();
  if (!label) label = shown->GetComponentInChildren<Text>(true);
  if (label) {
    label->text = line;
  } else {
    Debug::LogError("[CHAT] La plantilla de línea no tiene Text");
    Debug::LogError("[CHAT] Añade un Text a messageTextPrefab");
  }
  activeMessages.push_back(shown);
  // New lines join at the back, so the front is the oldest, and dropping one per added line holds
  // the count at the limit.
  if (static_cast<int>(activeMessages.size()) > maxMessagesOnScreen) {
    GameObject* oldest = activeMessages.front();
    activeMessages.erase(activeMessages.begin());
    oldest->SetActive(false);
    messagePool.push_back(oldest);
  }
  if (scrollRect) StartRoutine(ScrollToBottom());
}

// The new line needs a layout pass before the content has its final height, so the position is set
// on each of the next two frames; 0 is the bottom. The reference is tested again after each wait
// because the scroll view may be gone by then.
Routine ChatManager::ScrollToBottom() {
  co_await NextFrame();
  if (scrollRect) scrollRect->SetVerticalNormalizedPosition(0);
  co_await NextFrame();
  if (scrollRect) scrollRect->SetVerticalNormalizedPosition(0);
}

std::vector<std::string> ChatManager::ShownLines() const {
  std::vector<std::string> out;
  for (const GameObject* line : activeMessages) {
    const Text* label = line->GetComponent<Text>();
    if (!label) label = line->GetComponentInChildren<Text>(true);
    // A line without a label adds an empty string, so the result keeps one element per active
    // line.
    out.push_back(label ? label->text : std::string());
  }
  return out;
}

// Lines are hidden and returned to the pool, not destroyed, so later messages can reuse them.
void ChatManager::ClearChat() {
  for (GameObject* line : activeMessages) {
    line->SetActive(false);
    messagePool.push_back(line);
  }
  activeMessages.clear();
}

// Outside a room the list is empty.
std::vector<std::string> ChatManager::GetPlayersInRoom() const {
  std::vector<std::string> names;
  if (const RoomsClient* c = rooms(); c && c->inRoom())
    for (const Player& p : c->playerList()) names.push_back(GetPlayerNickname(p));
  return names;
}

void ChatManager::OnJoinedRoom() {
  RegisterPlayerNickname();
  if (showSystemMessages) AddSystemMessage("Te has unido al chat");
}

void ChatManager::OnPlayerEnteredRoom(const Player& player) {
  // The name known now is handed over as a fallback, in case the player leaves before the
  // announcement is made.
  if (showSystemMessages) StartRoutine(AnnounceArrival(player.actorNumber, GetPlayerNickname(player)));
}

Routine ChatManager::AnnounceArrival(int actorNumber, std::string fallbackName) {
  // The delay lets the newcomer's name property arrive.
  co_await WaitForSeconds(0.5f);
  // Everything is looked up again after the wait: the player record taken on arrival could lack
  // the name published since.
  const RoomsClient* c = rooms();
  const std::optional<Player> now = c ? c->FindPlayer(actorNumber) : std::nullopt;
  AddSystemMessage((now ? GetPlayerNickname(now) : fallbackName) + " se unió a la sala");
}

// Uses the record the callback supplies, so no lookup of a departed player is needed.
void ChatManager::OnPlayerLeftRoom(const Player& player) {
  if (showSystemMessages) AddSystemMessage(GetPlayerNickname(player) + " salió de la sala");
}

}  // namespace vel
