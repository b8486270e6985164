/*
 * Sets up the chat window and opens and closes it by button or key. Awake lets one chat per engine
 * live, and Start then checks the scene references, wires the controls to their handlers, stocks a
 * pool of hidden lines and registers for room callbacks, which OnDestroy takes back. Sending and
 * display rely on that pool and on isChatOpen, which OpenChat and CloseChat keep in step with the
 * panel.
 */
#include "rooms/chat_manager.h"

#include <cmath>

#include "backend/database_manager.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/device/date_time.h"
#include "platform/device/device_module.h"
#include "platform/input/input_module.h"
#include "platform/log/log.h"
#include "platform/multiplayer/network_view.h"
#include "platform/multiplayer/rooms_client.h"
#include "platform/ui/button.h"
#include "platform/ui/input_field.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/text.h"
#include "rooms/room_settings.h"

namespace vel {

namespace {
void Bind(const Ref<Button>& button, ChatManager* self, void (ChatManager::*method)()) {
  if (button) button->onClick.AddListener([self, method] { (self->*method)(); });
}

}  // namespace

// Counts what each character would take in UTF-16 while walking UTF-8 bytes: characters above
// 0xFFFF count as two. With a limit of 3, "ab😀" gives "ab", because 2 + 2 passes the limit.
std::string CutToUtf16Units(const std::string& text, int maxUnits) {
  size_t units = 0;
  size_t i = 0;
  while (i < text.size()) {
    size_t next = i;
    const char32_t c = NextCodepoint(text, next);
    const size_t width = c > 0xFFFF ? 2 : 1;
    // A negative limit is raised to 0 before the cast; otherwise it would turn into a huge
    // unsigned number and nothing would be cut.
    if (units + width > static_cast<size_t>(std::max(maxUnits, 0))) break;
    units += width;
    i = next;
  }
  return text.substr(0, i);
}

// Alpha is dropped, and clamping keeps each channel at two digits. The default local colour (0.2,
// 0.8, 0.2) gives 51, 204, 51, hence "33CC33".
std::string ColorHex(const Color& color) {
  auto channel = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  return Format("{0:X2}{1:X2}{2:X2}", channel(color.r), channel(color.g), channel(color.b));
}

// The filter's two settings are visited here under their own names. The word lists, the line pool
// and the sending state are left out.
void ChatManager::Visit(FieldVisitor& v) {
  v("chatPanel", chatPanel);
  v("messageInputField", messageInputField);
  v("sendButton", sendButton);
  v("openChatButton", openChatButton);
  v("closeChatButton", closeChatButton);
  v("messagesContainer", messagesContainer);
  v("messageTextPrefab", messageTextPrefab);
  v("scrollRect", scrollRect);
  v("enableKeyboardControls", enableKeyboardControls);
  v("toggleChatKey", toggleChatKey);
  v("maxMessagesOnScreen", maxMessagesOnScreen);
  v("messageCooldown", messageCooldown);
  v("maxMessageLength", maxMessageLength);
  v("showTimestamps", showTimestamps);
  v("showSystemMessages", showSystemMessages);
  v("showCooldownWarning", showCooldownWarning);
  v("confirmMessageSent", confirmMessageSent);
  v("enableProfanityFilter", filter.enableProfanityFilter);
  v("filterReplacement", filter.filterReplacement);
  v("showFilterWarning", showFilterWarning);
  v("localUserColor", localUserColor);
  v("otherUserColor", otherUserColor);
  v("systemMessageColor", systemMessageColor);
  v("debugMode", debugMode);
}

// Searches on each call instead of keeping a static pointer, so there is none to go stale. Gives
// null until some chat has passed Awake.
ChatManager* ChatManager::Instance(const Engine& engine) {
  for (ChatManager* chat : engine.FindObjectsOfType<ChatManager>(true))
    if (chat->isInstance_) return chat;
  return nullptr;
}

RoomsClient* ChatManager::rooms() const { return RoomsClientOf(engine(), this); }
NetworkView* ChatManager::view() const { return GetComponent<NetworkView>(); }

void ChatManager::Awake() {
  // The search comes before this object sets its own flag; in the other order it could find itself
  // and destroy its own object.
  if (Instance(engine())) {
    engine().Destroy(&gameObject());
    return;
  }
  isInstance_ = true;
}

void ChatManager::Start() {
  // A duplicate turned away in Awake keeps isInstance_ false, so it cannot wire the shared buttons
  // a second time.
  if (!isInstance_) return;
  // Lines travel as remote calls on this view, so without one the component turns itself off
  // before anything is wired.
  if (!view()) {
    Debug::LogError("[CHAT] CRÍTICO: el chat no tiene NetworkView");
    Debug::LogError("[CHAT] Añade un NetworkView al objeto del chat");
    SetEnabled(false);
    return;
  }
  // Missing references are counted and reported together, and setup goes on: the later steps check
  // for null, and the pool is built only when none is missing.
  int missing = 0;
  auto require = [&](bool present, const char* name) {
    if (present) return;
    Debug::LogError("[CHAT] Falta la referencia {0}", name);
    ++missing;
  };
  require(bool(chatPanel), "chatPanel");
  require(bool(messageInputField), "messageInputField");
  require(bool(messagesContainer), "messagesContainer");
  require(bool(messageTextPrefab), "messageTextPrefab");
  if (missing > 0) {
    Debug::LogError("[CHAT] {0} referencias sin asignar", missing);
    Debug::LogError("[CHAT] Asigna las referencias en la escena");
  }
  if (!sendButton) Debug::LogWarning("[CHAT] Falta sendButton");
  if (!openChatButton) Debug::LogWarning("[CHAT] Falta openChatButton");
  if (!closeChatButton) Debug::LogWarning("[CHAT] Falta closeChatButton");

  if (chatPanel) chatPanel->SetActive(false);
  Bind(sendButton, this, &ChatManager::SendMessage);
  Bind(openChatButton, this, &ChatManager::OpenChat);
  Bind(closeChatButton, this, &ChatManager::CloseChat);
  if (messageInputField) {
    messageInputField->onSubmit.AddListener([this](const std::string&) { SendMessage(); });
    messageInputField->SetCharacterLimit(maxMessageLength);
  }
  if (missing == 0) {
    // These ten lines are only a starting stock; AddMessageToChat makes more when the pool runs
    // dry.
    for (int i = 0; i < 10; ++i) {
      GameObject& line = engine().Instantiate(*messageTextPrefab, {}, {}, &messagesContainer->transform());
      line.SetActive(false);
      messagePool.push_back(&line);
    }
  }
  if (RoomsClient* c = rooms()) {
    c->AddCallbackTarget(*this);
    // Remembered so that OnDestroy removes only a registration that was really made.
    registered_ = true;
  }
  // A join that happened before the registration above brings no OnJoinedRoom here, so the name is
  // published now.
  if (RoomsClient* c = rooms(); c && c->isConnected() && c->inRoom())
    RegisterPlayerNickname();
  else
    Debug::Log("[CHAT] No estás en una sala: el nombre se publicará al unirte");
  Debug::Log("[CHAT] Filtro {0}: {1} ES, {2} EN, {3} RU, {4} PT", filter.enableProfanityFilter ? "activo" : "inactivo",
             static_cast<int>(filter.List(ChatFilter::Spanish).size()),
             static_cast<int>(filter.List(ChatFilter::English).size()),
             static_cast<int>(filter.List(ChatFilter::Russian).size()),
             static_cast<int>(filter.List(ChatFilter::Portuguese).size()));
}

void ChatManager::OnDestroy() {
  if (RoomsClient* c = rooms(); c && registered_) c->RemoveCallbackTarget(*this);
  registered_ = false;
}

void ChatManager::Update() {
  if (!enableKeyboardControls) return;
  const InputModule* input = engine().GetModule<InputModule>();
  if (!input) return;
  // Typing a 't' into the line must not close the window.
  const bool typing = messageInputField && messageInputField->isFocused();
  // While the input field has focus the toggle key is ignored, but Escape still closes an open
  // window.
  if (!typing && input->input().GetKeyDown(toggleChatKey))
    ToggleChat();
  else if (isChatOpen && input->input().GetKeyDown(KeyCode::Escape))
    CloseChat();
}

void ChatManager::OpenChat() {
  if (!chatPanel) return;
  chatPanel->SetActive(true);
  isChatOpen = true;
}

void ChatManager::CloseChat() {
  if (!chatPanel) return;
  // Closing throws away an unsent draft and drops the focus, since Update ignores the toggle key
  // while the field is focused.
  if (messageInputField) {
    messageInputField->DeactivateInputField();
    messageInputField->SetText("");
  }
  chatPanel->SetActive(false);
  isChatOpen = false;
}

void ChatManager::ToggleChat() { isChatOpen ? CloseChat() : OpenChat(); }

}  // namespace vel
