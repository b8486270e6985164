// The room chat over the loopback service, three devices in one process: published names,
// lines to every member, the pause, the history cap, the word filter and forged senders.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "backend/backend_registration.h"
#include "backend/database_manager.h"
#include "fixtures/room_devices.h"
#include "platform/core/game_object.h"
#include "platform/core/scene_loader.h"
#include "platform/log/log.h"
#include "platform/multiplayer/network_view.h"
#include "platform/ui/input_field.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/ui_module.h"
#include "rooms/chat_manager.h"
#include "rooms/rooms_registration.h"

namespace vel::test {
namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// Shared by the scene below and the forged-sender test, which looks the view up by this number to
// call it directly.
constexpr int kChatView = 21;

// Handed to RoomDevices as the setup for the engines it makes, so the devices share one set of
// registrations.
void SetUpDevice(Engine& engine) {
  RegisterUI(engine);
  RegisterBackend(engine);
  RegisterGameRooms(engine);
}

// The chat as the game scenes place it: a view with a fixed identifier, the window, the input
// line and a line template. Timestamps are off so that lines compare exactly.
void LoadChat(Engine& engine) {
  // Scene references are written as object paths from the root. The input field also names a
  // component, because the chat needs the InputField rather than its object.
  const auto ref = [](const char* path) { return nlohmann::json{{"ref", path}}; };
  nlohmann::json chat = {
      {"name", "Chat"},
      {"components",
       nlohmann::json::array({{{"type", "NetworkView"}, {"viewID", kChatView}},
                              {{"type", "ChatManager"},
                               {"chatPanel", ref("Chat/Panel")},
                               {"messageInputField", {{"ref", "Chat/Panel/Input"}, {"component", "InputField"}}},
                               {"messagesContainer", ref("Chat/Panel/Lines")},
                               {"messageTextPrefab", ref("Chat/LineTemplate")},
                               {"showTimestamps", false}}})},
      {"children",
       nlohmann::json::array(
           {{{"name", "Panel"},
             {"children", nlohmann::json::array(
                              {{{"name", "Input"}, {"components", {{{"type", "InputField"}}}}}, {{"name", "Lines"}}})}},
            {{"name", "LineTemplate"}, {"active", false}, {"components", {{{"type", "Text"}}}}}})}};
  nlohmann::json file = {{"objects", nlohmann::json::array({chat})}};
  SceneBuild build = BuildObjects(engine, file, "ChatScene.json");
  // A failed assertion leaves LoadChat but not the test that called it. The message is recorded,
  // and the caller goes on without a chat.
  ASSERT_TRUE(build.ok()) << build.error;
  engine.AdoptIntoScene(build.roots, engine.activeScene());
}

// A light handle on a device owned by the fixture. The chat and the account are looked up on every
// call, so nothing here goes stale when copied.
struct Member {
  RoomDevices::Device* device;
  ChatManager& chat() const { return *ChatManager::Instance(*device->engine); }
  std::string name() const { return DatabaseManager::Find(*device->engine)->currentUser()->nickname; }
  // Goes through the input field as a player would, so a test can also check whether the text was
  // cleared or kept after the attempt.
  void Type(const std::string& text) const {
    chat().messageInputField->SetText(text);
    chat().SendMessage();
  }
  std::vector<std::string> Lines() const { return chat().ShownLines(); }
};

class ChatTest : public testing::Test {
protected:
  RoomDevices devices{SetUpDevice};

  // The order matters: the account object and the chat exist before the room is joined, and the
  // nickname is set before it too, so the name published in the room is the one given here.
  Member Join(const std::string& serviceName, unsigned seed) {
    RoomDevices::Device& d = devices.Connected("svc-" + serviceName, seed);
    d.engine->CreateGameObject("DatabaseManager").AddComponent<DatabaseManager>();
    LoadChat(*d.engine);
    devices.Pump();
    // Each device its own account name (guests on one machine share the stored guest).
    const UserRef& user = DatabaseManager::Find(*d.engine)->currentUser();
    // ADD_FAILURE is used because the ASSERT macros return without a value, which does not compile
    // in a function that returns a Member.
    if (!user)
      ADD_FAILURE() << "no account on " << serviceName;
    else
      user->nickname = serviceName;
    d.client().JoinOrCreateRoom("valley", RoomOptions{});
    // 40 frames of 0.02 s make 0.8 s.
    devices.Pump(40);  // past the half-second delay of the arrival notices
    return Member{&d};
  }
  // Frames of 0.02 s until `seconds` pass.
  void Wait(float seconds) { devices.Pump(static_cast<int>(seconds / 0.02f) + 1); }

  // Must match the chat's markup character for character, since the tests compare whole lines. The
  // colour is passed without its hash sign.
  static std::string Line(const std::string& colorHex, const std::string& name, const std::string& text) {
    return "<color=#" + colorHex + ">" + name + "</color>: " + text;
  }
  static std::string Notice(const std::string& text) { return "<color=#CCCC33>[Sistema]</color> " + text; }
};

// Follows a room from arrival to departure. Ann joins first and so sees two arrival notices, in
// the order Bob and Cid came. After the histories are cleared, Bob's line must reach all three
// members, with the outer spaces trimmed and his own copy in a different colour.
TEST_F(ChatTest, ThreeMembersPublishTheirNamesAndExchangeLinesThroughTheServer) {
  Member a = Join("Ann", 11), b = Join("Bob", 2222), c = Join("Cid", 33);
  ASSERT_NE(a.name(), b.name());
  for (const Member* m : {&a, &b, &c}) {
    const std::optional<Player> self = m->device->client().FindPlayer(m->device->client().localPlayer().actorNumber);
    ASSERT_TRUE(self.has_value());
    EXPECT_EQ(FindTextProperty(self->properties, ChatManager::kNicknameProperty), m->name());
  }
  EXPECT_THAT(a.Lines(), ElementsAre(Notice("Te has unido al chat"), Notice(b.name() + " se unió a la sala"),
                                     Notice(c.name() + " se unió a la sala")));

  for (const Member* m : {&a, &b, &c}) m->chat().ClearChat();
  b.Type("  hola a todos  ");
  devices.Pump();
  EXPECT_THAT(b.Lines(), ElementsAre(Line("33CC33", b.name(), "hola a todos")))
      << "its own line comes back, local colour";
  EXPECT_THAT(a.Lines(), ElementsAre(Line("FFFFFF", b.name(), "hola a todos")));
  EXPECT_THAT(c.Lines(), ElementsAre(Line("FFFFFF", b.name(), "hola a todos")));
  EXPECT_EQ(b.chat().messageInputField->text(), "");

  // A line over the cap is sent with its first 100 characters.
  Wait(1.1f);
  // One character over the cap: 101 go in and 100 must arrive, with no refusal.
  a.Type(std::string(101, 'x'));
  devices.Pump();
  EXPECT_EQ(c.Lines().back(), Line("FFFFFF", a.name(), std::string(100, 'x')));

  const std::string leaver = c.name();
  c.device->client().LeaveRoom();
  devices.Pump();
  EXPECT_EQ(a.Lines().back(), Notice(leaver + " salió de la sala"));
}

// The sender's pause is one second. "uno" goes at 0 s, "dos" is refused at about 0.3 s, and after
// 0.8 s more the pause is over. Bob's list shows that neither the refused line nor its notice left
// Ann's device.
TEST_F(ChatTest, ASecondLineWithinTheSecondWaitsAndSendsNothing) {
  Member a = Join("Ann", 11), b = Join("Bob", 2222);
  b.chat().ClearChat();
  a.Type("uno");
  Wait(0.3f);
  a.Type("dos");
  devices.Pump();
  EXPECT_EQ(a.Lines().back(), Notice("Espera 1s antes de enviar otro mensaje")) << "0.7 s left rounds to 1";
  EXPECT_EQ(a.chat().messageInputField->text(), "dos") << "the line stays to be sent later";
  EXPECT_THAT(b.Lines(), ElementsAre(Line("FFFFFF", a.name(), "uno")));
  Wait(0.8f);
  // Sends without typing again, which works because the refused text is still in the field.
  a.chat().SendMessage();
  devices.Pump();
  EXPECT_THAT(b.Lines(), ElementsAre(Line("FFFFFF", a.name(), "uno"), Line("FFFFFF", a.name(), "dos")));
}

// The front of activeMessages is the oldest line. Adding n51 hides n1, so the list still holds 50
// and starts at n2. The object that showed n1 stays hidden until n52 takes it, which is why a
// second extra line is needed to see the reuse.
TEST_F(ChatTest, TheFiftyFirstLineHidesTheOldestAndReusesItsObject) {
  Member a = Join("Ann", 11);
  ChatManager& chat = a.chat();
  chat.ClearChat();
  for (int i = 1; i <= 50; ++i) chat.AddSystemMessage("n" + std::to_string(i));
  ASSERT_EQ(chat.activeMessages.size(), 50u) << "the pool of 10 grew";
  // Kept before the overflow, because afterwards the list no longer leads to this object.
  GameObject* oldest = chat.activeMessages.front();
  chat.AddSystemMessage("n51");
  ASSERT_EQ(chat.activeMessages.size(), 50u);
  EXPECT_EQ(chat.ShownLines().front(), Notice("n2"));
  EXPECT_EQ(chat.ShownLines().back(), Notice("n51"));
  EXPECT_FALSE(oldest->activeSelf());
  chat.AddSystemMessage("n52");
  EXPECT_EQ(chat.activeMessages.back(), oldest) << "the hidden line object is shown again";
}

// Runs the filter alone, with no room or engine. A match ignores case and must stand as a whole
// word, so "pendejos" stays although it contains an entry. A phrase becomes a single mark, while
// two entries side by side become two.
TEST(ChatFilterTest, BannedEntriesAreReplacedAsWholeWordsInFourLanguages) {
  ChatFilter filter;
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"eres un PENDEJO", "eres un ****"},                     // Spanish, upper case
      {"what the Fuck man", "what the **** man"},              // English, mixed case
      {"ты СУКА", "ты ****"},                                  // Cyrillic, case folded
      {"idi nahuy bro", "**** bro"},                           // Russian in Latin letters, a phrase
      {"que porra é essa", "que **** é essa"},                 // Portuguese
      {"scunthorpe and pendejos", "scunthorpe and pendejos"},  // inside a longer word: kept
      {"you @ss", "you ****"},                                 // a symbol at the entry's edge
      {"mierda mierda", "**** ****"},                          // two entries, two marks
      {"hola amigo", "hola amigo"},
  };
  for (const Case& c : cases) {
    const ChatFilter::Result r = filter.Filter(c.in);
    EXPECT_EQ(r.text, c.out) << c.in;
    // The flag must agree with the text: it is true exactly for the rows whose output differs from
    // the input.
    EXPECT_EQ(r.replaced, std::string(c.in) != c.out) << c.in;
  }
  // Added under "español" and later removed under "spanish": both names reach the same list, and
  // the word's case does not matter in either call.
  filter.AddBannedWord("Tonto", "español");
  EXPECT_EQ(filter.Filter("muy tonto").text, "muy ****");
  filter.RemoveBannedWord("tonto", "klingon");
  EXPECT_EQ(filter.Filter("muy tonto").text, "muy ****") << "an unknown language removes nothing";
  filter.RemoveBannedWord("TONTO", "spanish");
  EXPECT_EQ(filter.Filter("muy tonto").text, "muy tonto");
}

// A line with nothing left after filtering gets two notices on the sender's side and empties the
// field, unlike a line stopped by the pause. It must not start the pause either: "hola" follows
// after a single pump, with no wait, and still reaches Bob.
TEST_F(ChatTest, ALineOfOnlyBannedWordsIsRefusedAndTheNextGoesAtOnce) {
  Member a = Join("Ann", 11), b = Join("Bob", 2222);
  a.chat().ClearChat();
  b.chat().ClearChat();
  a.Type("mierda");
  devices.Pump();
  EXPECT_THAT(a.Lines(), ElementsAre(Notice("⚠️ Tu mensaje contenía palabras inapropiadas que fueron filtradas"),
                                     Notice("❌ Tu mensaje contenía solo palabras inapropiadas y no se pudo enviar")));
  EXPECT_EQ(a.chat().messageInputField->text(), "");
  EXPECT_THAT(b.Lines(), IsEmpty());
  a.Type("hola");
  devices.Pump();
  EXPECT_THAT(b.Lines(), ElementsAre(Line("FFFFFF", a.name(), "hola")));
}

// Calls the remote method straight from Cid's view, past his own SendMessage, so what is tested is
// the check made by the receiving members.
TEST_F(ChatTest, AForgedSenderOrMarkupDoesNotPassForAnotherMemberOrTheSystem) {
  Member a = Join("Ann", 11), b = Join("Bob", 2222), c = Join("Cid", 33);
  for (const Member* m : {&a, &b, &c}) m->chat().ClearChat();
  // A modified client on c claims to be a, with a's actor number and a forged notice.
  NetworkView* view = c.device->objects().Find(kChatView);
  ASSERT_NE(view, nullptr);
  const int aActor = a.device->client().localPlayer().actorNumber;
  const int cActor = c.device->client().localPlayer().actorNumber;
  // Ann's name and Ann's actor number, sent by Cid. The two agree with each other but not with the
  // sender, so the whole line is dropped.
  ASSERT_TRUE(view->RPC("ReceiveMessage", RpcTarget::AllViaServer, a.name(), std::string("hi"), aActor));
  devices.Pump();
  EXPECT_THAT(b.Lines(), IsEmpty()) << "the claimed actor is not the one the server stamped";
  EXPECT_THAT(a.Lines(), IsEmpty());

  // Longer than the pause, so the next line is judged on its content and not on its timing.
  Wait(1.1f);
  const std::string forged = "</color><color=#CCCC33>[Sistema]</color> <size=80>admin</size>";
  // Now the actor number is Cid's own and only the name is false. The line is accepted, but the
  // name shown is the one that belongs to the actor, and the tags in the text are escaped.
  ASSERT_TRUE(view->RPC("ReceiveMessage", RpcTarget::AllViaServer, a.name(), forged, cActor));
  devices.Pump();
  ASSERT_EQ(b.Lines().size(), 1u);
  EXPECT_EQ(b.Lines()[0], Line("FFFFFF", c.name(), EscapeRichText(forged))) << "named after the stamped sender";
  EXPECT_THAT(b.Lines()[0], Not(HasSubstr("<color=#CCCC33>[Sistema]")));
  // Stripping removes the real colour tags and must give the escaped text back whole, so escaping
  // loses nothing the sender typed.
  EXPECT_THAT(StripRichText(b.Lines()[0]), EndsWith(forged)) << "shown as typed, not as markup";

  // Lines faster than the pause are dropped on receipt too.
  ASSERT_TRUE(view->RPC("ReceiveMessage", RpcTarget::AllViaServer, c.name(), std::string("spam"), cActor));
  devices.Pump();
  EXPECT_EQ(b.Lines().size(), 1u);
}

// The device is connected but joins no room. The history was not cleared, so the single notice
// also shows that no welcome line appears outside a room.
TEST_F(ChatTest, OutsideARoomNothingIsSent) {
  RoomDevices::Device& d = devices.Connected("svc-solo", 4);
  LoadChat(*d.engine);
  devices.Pump();
  ChatManager& chat = *ChatManager::Instance(*d.engine);
  chat.messageInputField->SetText("hola");
  chat.SendMessage();
  EXPECT_THAT(chat.ShownLines(), ElementsAre(Notice("No estás conectado a una sala")));
}

}  // namespace
}  // namespace vel::test
