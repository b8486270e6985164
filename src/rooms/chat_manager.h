#pragma once

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/input/key_code.h"
#include "platform/math/color.h"
#include "platform/multiplayer/player.h"
#include "platform/multiplayer/rooms_callbacks.h"
#include "rooms/chat_filter.h"

namespace vel {

class Button;
class GameObject;
class InputField;
class NetworkView;
class RoomsClient;
class ScrollRect;

// The text chat of the current room. It also publishes the local player's display name as the
// player property "playerNickname" when it starts in a room and on every join. Lines go to
// every member through the server as "ReceiveMessage"; the receiver names a line after the
// member the server says sent it.
class ChatManager : public Component, public MatchmakingCallbacks, public InRoomCallbacks {
public:
  static constexpr const char* kNicknameProperty = "playerNickname";

  Ref<GameObject> chatPanel;
  Ref<InputField> messageInputField;
  Ref<Button> sendButton, openChatButton, closeChatButton;
  Ref<GameObject> messagesContainer;
  Ref<GameObject> messageTextPrefab;
  Ref<ScrollRect> scrollRect;
  bool enableKeyboardControls = false;
  KeyCode toggleChatKey = KeyCode::T;
  int maxMessagesOnScreen = 50;
  float messageCooldown = 1;
  int maxMessageLength = 100;
  bool showTimestamps = true;
  bool showSystemMessages = true;
  bool showCooldownWarning = true;
  bool confirmMessageSent = true;
  bool showFilterWarning = true;
  Color localUserColor{0.2f, 0.8f, 0.2f, 1};
  Color otherUserColor{1, 1, 1, 1};
  Color systemMessageColor{0.8f, 0.8f, 0.2f, 1};
  bool debugMode = false;
  ChatFilter filter;

  std::deque<GameObject*> messagePool;
  std::vector<GameObject*> activeMessages;
  double lastMessageTime = 0;
  bool canSendMessage = true;
  bool isChatOpen = false;

  static ChatManager* Instance(const Engine& engine);

  void OpenChat();
  void CloseChat();
  void ToggleChat();
  void SendMessage();
  // The remote-callable receiver. The sender is the member the server stamped on the call:
  // the name argument is not trusted, and a call whose actor argument disagrees is dropped.
  void ReceiveMessage(std::string senderNickname, std::string message, int senderActorNumber);
  void AddSystemMessage(const std::string& message);
  void SendSystemMessage(const std::string& message) { AddSystemMessage(message); }
  void RegisterPlayerNickname();
  std::string GetCurrentPlayerNickname();
  std::string GetPlayerNickname(const std::optional<Player>& player) const;
  std::string FilterProfanity(const std::string& message);
  std::string TestFilter(const std::string& message) { return FilterProfanity(message); }
  void ClearChat();
  std::vector<std::string> GetPlayersInRoom() const;

  // The text each shown line holds, oldest first.
  std::vector<std::string> ShownLines() const;

  void Visit(FieldVisitor& v) override;
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  void OnJoinedRoom() override;
  void OnPlayerEnteredRoom(const Player& player) override;
  void OnPlayerLeftRoom(const Player& player) override;

private:
  RoomsClient* rooms() const;
  NetworkView* view() const;
  void AddMessageToChat(const std::string& line);
  std::string Timestamp() const;
  Routine ReenableSending();
  Routine AnnounceArrival(int actorNumber, std::string fallbackName);
  Routine ScrollToBottom();

  bool registered_ = false;
  bool isInstance_ = false;
  // A guest's name is drawn once, so its lines and its published property agree.
  std::optional<std::string> guestNickname_;
  // The last accepted line per sender: the pause holds on the receiving side too.
  std::map<int, double> lastReceived_;
};

// A line cut to at most `maxUnits` UTF-16 units, never inside a character.
std::string CutToUtf16Units(const std::string& text, int maxUnits);
// "RRGGBB", each channel times 255, rounded.
std::string ColorHex(const Color& color);

}  // namespace vel
