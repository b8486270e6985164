// The friends panels as the scenes place them: the main menu's list of friends and the room's
// list of members with their request buttons and popups, driven by presses on their buttons.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "friend_devices.h"
#include "platform/core/game_object.h"
#include "platform/core/scene_loader.h"
#include "platform/log/log.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/text.h"
#include "rooms/main_menu_friends_ui.h"
#include "rooms/server_friend_list_ui.h"

namespace vel::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The object `name` of the game's scene `scene`, built into the device's active scene.
void LoadFromScene(Engine& engine, const std::string& scene, const std::string& name) {
  std::ifstream in(std::string(VELDARRA_SOURCE_DIR) + "/assets/Scenes/" + scene);
  const nlohmann::json file = nlohmann::json::parse(in);
  nlohmann::json objects = nlohmann::json::array();
  // Takes just the one top-level object asked for, so the rest of the scene is not built. A
  // missing or duplicated name fails the size check below.
  for (const nlohmann::json& o : file["objects"])
    if (o["name"] == name) objects.push_back(o);
  // A fatal assertion leaves this function but not the calling test, which would go on without the
  // object.
  ASSERT_EQ(objects.size(), 1u) << name << " in " << scene;
  SceneBuild build = BuildObjects(engine, {{"objects", objects}}, scene);
  ASSERT_TRUE(build.ok()) << build.error;
  engine.AdoptIntoScene(build.roots, engine.activeScene());
}

// By path from a shown root, whether the object itself is shown or not.
GameObject& Find(Engine& engine, const std::string& path) {
  // Splits at the first slash: "FriendsCanvas/FriendsPanel/List" looks up the root
  // "FriendsCanvas", then "FriendsPanel/List" below it. A path without a slash names the root
  // itself.
  const size_t slash = path.find('/');
  GameObject* root = engine.Find(path.substr(0, slash));
  Transform* found = root && slash != std::string::npos ? root->transform().Find(path.substr(slash + 1)) : nullptr;
  if (root && slash == std::string::npos) return *root;
  if (!found) throw std::runtime_error("no object " + path);
  return found->gameObject();
}
// The object must exist and carry a Button: a wrong path throws in Find, but a missing component
// is not checked.
Button& ButtonAt(Engine& engine, const std::string& path) { return *Find(engine, path).GetComponent<Button>(); }
std::string TextAt(Engine& engine, const std::string& path) { return Find(engine, path).GetComponent<Text>()->text; }

// The shown rows of a list, by the name they show.
std::vector<GameObject*> ShownRows(Engine& engine, const std::string& listPath) {
  // Hidden children are left out, and the rest keep their order below the list, which the tests
  // compare as the order on screen.
  std::vector<GameObject*> rows;
  for (Transform* child : Find(engine, listPath).transform().children())
    if (child->gameObject().activeSelf()) rows.push_back(&child->gameObject());
  return rows;
}
// This is the raw text including markup, so a name with tags has to be looked up in its escaped
// form.
std::string RowName(const GameObject& row) { return RowPart<Text>(row, "NameText")->text; }
std::vector<std::string> RowNames(Engine& engine, const std::string& listPath) {
  std::vector<std::string> names;
  for (GameObject* row : ShownRows(engine, listPath)) names.push_back(RowName(*row));
  return names;
}
// Throws instead of returning null, so a missing row ends the test at the lookup rather than at a
// later use.
GameObject& RowOf(Engine& engine, const std::string& listPath, const std::string& name) {
  for (GameObject* row : ShownRows(engine, listPath))
    if (RowName(*row) == name) return *row;
  throw std::runtime_error("no row " + name);
}

// The menu and the room have the same path in different scenes; the two constants keep it clear
// which scene a test is reading.
constexpr const char* kMenuList = "FriendsCanvas/FriendsPanel/List";
constexpr const char* kRoomList = "FriendsCanvas/FriendsPanel/List";
constexpr const char* kPopups = "FriendsCanvas/Notifications";

class FriendsPanelsTest : public testing::Test {
protected:
  LogCapture log{false};
  FriendDevices devices;
};

// Runs on a single guest that never joins a room, so friends show as offline and a removal has
// nobody to notify.
TEST_F(FriendsPanelsTest, TheMenuListsFriendsWithTheirCountAndRemovesOneByItsButton) {
  FriendDevices::Member m = devices.Guest();
  Engine& e = m.engine();
  LoadFromScene(e, "MenuScene.json", "FriendsCanvas");
  // Six frames (0.1 / 0.02 + 1) for the loaded objects to start before their state is read.
  devices.PumpFor(0.1f);
  FriendSystemManager& f = m.friends();
  GameObject& badge = Find(e, "FriendsCanvas/FriendsButton/Badge");
  EXPECT_FALSE(badge.activeSelf()) << "no friends, no badge";
  EXPECT_FALSE(Find(e, "FriendsCanvas/FriendsPanel").activeSelf());

  ButtonAt(e, "FriendsCanvas/FriendsButton").Press();
  EXPECT_TRUE(Find(e, "FriendsCanvas/FriendsPanel").activeSelf());
  struct Case {
    NameSet friends;
    const char* count;
  };
  // Covers none, one and several: zero hides the badge and shows the empty notice, and one takes
  // the singular "1 amigo". The name with tags checks that markup is not interpreted.
  for (const Case& c : std::vector<Case>{{{}, "0 amigos"}, {{"Ann"}, "1 amigo"}, {{"Ann", "<b>Bo</b>"}, "2 amigos"}}) {
    f.myFriends = c.friends;
    // The friends were assigned directly, so this call is what brings the panel up to date. The
    // checks follow without a frame in between.
    f.ForceUpdateAllPlayerNames();
    EXPECT_EQ(TextAt(e, "FriendsCanvas/FriendsPanel/Count"), c.count);
    EXPECT_EQ(Find(e, "FriendsCanvas/FriendsPanel/Empty").activeSelf(), c.friends.empty()) << c.count;
    EXPECT_EQ(badge.activeSelf(), !c.friends.empty()) << c.count;
    EXPECT_EQ(ShownRows(e, kMenuList).size(), c.friends.size());
  }
  // The loop ended with two friends, and the steps below continue from that state.
  EXPECT_EQ(TextAt(e, "FriendsCanvas/FriendsButton/Badge"), "2");
  // The row holds the escaped text, while its plain text must read exactly like the name the
  // player chose.
  GameObject& marked = RowOf(e, kMenuList, EscapeRichText("<b>Bo</b>"));
  EXPECT_EQ(RowPart<Text>(marked, "NameText")->plainText(), "<b>Bo</b>") << "a name is shown as it is written";
  for (GameObject* row : ShownRows(e, kMenuList)) {
    EXPECT_EQ(RowPart<Text>(*row, "StatusText")->text, "Offline");
    EXPECT_FALSE(RowChild(*row, "OnlineIndicator")->activeSelf());
  }

  RowPart<Button>(RowOf(e, kMenuList, "Ann"), "RemoveButton")->Press();
  EXPECT_FALSE(f.IsFriend("Ann"));
  EXPECT_THAT(RowNames(e, kMenuList), ElementsAre(EscapeRichText("<b>Bo</b>")));
  EXPECT_EQ(TextAt(e, "FriendsCanvas/FriendsPanel/Count"), "1 amigo");
  // The preferences keep the name as written, without the escaping used for display.
  EXPECT_EQ(m.prefs().GetString("MyFriends", "?"), "<b>Bo</b>") << "outside a room the removal is local and saved";

  ButtonAt(e, "FriendsCanvas/FriendsPanel/Close").Press();
  EXPECT_FALSE(Find(e, "FriendsCanvas/FriendsPanel").activeSelf());
}

class RoomPanelsTest : public FriendsPanelsTest {
protected:
  void SetUp() override {
    // The members join in the order a, b, c, which fixes the order of the rows. Only a and b get
    // panels below; c just takes part as a member.
    for (FriendDevices::Member* m : {&a, &b, &c}) {
      *m = devices.Guest();
      devices.JoinRoom(*m);
    }
    for (FriendDevices::Member* m : {&a, &b}) LoadFromScene(m->engine(), "ValleyRoom.json", "FriendsCanvas");
    devices.PumpFor(0.1f);
  }
  static void Open(const FriendDevices::Member& m) { ButtonAt(m.engine(), "FriendsCanvas/FriendsButton").Press(); }
  // Looks the row up anew on each call, so a test reads the button as it is after the latest
  // change.
  static Button& RequestButton(const FriendDevices::Member& on, const std::string& name) {
    return *RowPart<Button>(RowOf(on.engine(), kRoomList, name), "RequestButton");
  }
  static std::string Caption(const Button& button) {
    return button.gameObject().GetComponentInChildren<Text>(true)->text;
  }
  // Without a device until SetUp fills them, so they cannot be used before that.
  FriendDevices::Member a, b, c;
};

// Puts each status straight into A's cache and reads the button of C's row, without going through
// real requests. C's own device is not involved until it leaves.
TEST_F(RoomPanelsTest, EveryOtherMemberHasARowWhoseButtonFollowsTheStatus) {
  Open(a);
  EXPECT_THAT(RowNames(a.engine(), kRoomList), ElementsAre(b.nickname, c.nickname)) << "in joining order, not A";
  struct Case {
    FriendshipStatus status;
    const char* caption;
    bool clickable;
    Color color;
  };
  // Two statuses leave the button clickable: a received request, which can be answered, and none,
  // which can be asked. None comes last so that the button is ready for the press after the loop.
  for (const Case& s :
       std::vector<Case>{{FriendshipStatus::Friend, "✓ Amigo", false, {0.2f, 0.8f, 0.2f, 1}},
                         {FriendshipStatus::RequestSent, "⏳ Pendiente", false, {0.7f, 0.7f, 0.2f, 1}},
                         {FriendshipStatus::RequestReceived, "📩 Solicitud Recibida", true, {0.5f, 0.3f, 0.8f, 1}},
                         {FriendshipStatus::RejectedByThem, "❌ Rechazado", false, {0.8f, 0.3f, 0.3f, 1}},
                         {FriendshipStatus::RejectedByMe, "Rechazado", false, {0.6f, 0.6f, 0.6f, 1}},
                         {FriendshipStatus::None, "Enviar Solicitud", true, {0.2f, 0.5f, 1, 1}}}) {
    a.friends().UpdateRelationshipCache(c.nickname, s.status);
    Button& button = RequestButton(a, c.nickname);
    EXPECT_EQ(Caption(button), s.caption);
    EXPECT_EQ(button.interactable(), s.clickable) << s.caption;
    EXPECT_EQ(button.GetComponent<Image>()->color, s.color) << s.caption;
  }
  // A rejected member comes back to "Enviar Solicitud" only through the cache; pressing it asks.
  RequestButton(a, c.nickname).Press();
  // No frame is pumped after the press, so the caption has to change within the press itself.
  EXPECT_EQ(Caption(RequestButton(a, c.nickname)), "⏳ Pendiente") << "at once";
  // The statuses set in the loop touched only the cache, so this list holds nothing but the
  // request just made.
  EXPECT_THAT(a.friends().sentRequests, ElementsAre(c.nickname));

  // A member who leaves loses the row.
  c.device->client().LeaveRoom();
  // The row goes although the request to C is still unanswered: rows follow who is in the room,
  // not the friend lists.
  devices.rooms().Pump(3);
  EXPECT_THAT(RowNames(a.engine(), kRoomList), ElementsAre(b.nickname));
}

TEST_F(RoomPanelsTest, ARequestPopsUpOnTheOtherDeviceAndIsAnsweredFromThePopupOrItsRow) {
  Open(a);
  RequestButton(a, b.nickname).Press();
  // Gives the request time to travel from A to B; B's popup and badge depend on its arrival.
  devices.rooms().Pump(3);
  // B's panel is closed: the popup and the badge show anyway.
  std::vector<GameObject*> popups = ShownRows(b.engine(), kPopups);
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_EQ(RowPart<Text>(*popups[0], "MessageText")->text, a.nickname + " te envió una solicitud de amistad");
  EXPECT_TRUE(Find(b.engine(), "FriendsCanvas/FriendsButton/Badge").activeSelf());
  // In the room the badge counts waiting requests, unlike the menu's, which counts friends.
  EXPECT_EQ(TextAt(b.engine(), "FriendsCanvas/FriendsButton/Badge"), "1");

  // The row of a waiting request opens its answer again.
  Open(b);
  Button& waiting = RequestButton(b, a.nickname);
  EXPECT_EQ(Caption(waiting), "📩 Solicitud Recibida");
  waiting.Press();
  // Pressing the row adds a second popup for the same request and leaves the first one in place.
  EXPECT_EQ(ShownRows(b.engine(), kPopups).size(), 2u);

  // Answers through the first popup, whose pointer was taken before the second appeared. Two
  // popups become one, and the reopened one stays until its time runs out.
  RowPart<Button>(*popups[0], "AcceptButton")->Press();
  devices.rooms().Pump(3);
  EXPECT_EQ(ShownRows(b.engine(), kPopups).size(), 1u) << "the answered popup is gone";
  EXPECT_EQ(Caption(RequestButton(b, a.nickname)), "✓ Amigo");
  EXPECT_EQ(RowPart<Text>(RowOf(b.engine(), kRoomList, a.nickname), "NameText")->color, (Color{0.2f, 1, 0.2f, 1}));
  EXPECT_EQ(Caption(RequestButton(a, b.nickname)), "✓ Amigo");
  // Accepting leaves no request waiting, so the badge disappears.
  EXPECT_FALSE(Find(b.engine(), "FriendsCanvas/FriendsButton/Badge").activeSelf());

  // An unanswered popup goes by itself after 30 seconds.
  devices.PumpFor(30.2f);
  EXPECT_THAT(ShownRows(b.engine(), kPopups), IsEmpty());
}

}  // namespace
}  // namespace vel::test
