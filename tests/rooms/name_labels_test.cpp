// Name labels over networked creatures: shown over a friend's creature in the friend colour,
// never over a stranger's or one's own, following the friends events and name changes, and
// turned so that the camera reads them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "friend_devices.h"
#include "platform/core/game_object.h"
#include "platform/log/log.h"
#include "platform/multiplayer/network_view.h"
#include "platform/ui/text.h"
#include "rooms/player_name_display.h"

namespace vel::test {
namespace {

// A creature as the game's templates carry the label: a view, the label component and a
// world-space holder with the name text.
void AddLabelledTemplate(Engine& engine) {
  engine.resources().AddTemplateSource([](std::string_view path) -> std::optional<nlohmann::json> {
    if (path != "Creatures/Labelled") return std::nullopt;
    nlohmann::json object{
        {"name", "Labelled"},
        {"components", nlohmann::json::array({{{"type", "NetworkView"}},
                                              {{"type", "PlayerNameDisplay"},
                                               {"nameCanvas", {{"ref", "./NameLabel"}}},
                                               {"nameText", {{"ref", "./NameLabel/Name"}, {"component", "Text"}}}}})},
        {"children",
         nlohmann::json::array(
             {{{"name", "NameLabel"},
               {"position", {0, 2.5, 0}},
               {"components", nlohmann::json::array({{{"type", "Canvas"}, {"renderMode", 2}}})},
               {"children", nlohmann::json::array({{{"name", "Name"}, {"components", {{{"type", "Text"}}}}}})}}})}};
    return nlohmann::json{{"object", object}};
  });
}

class NameLabelsTest : public testing::Test {
protected:
  void SetUp() override {
    for (FriendDevices::Member* m : {&a, &b, &c}) {
      *m = devices.Guest();
      devices.JoinRoom(*m);
    }
    for (FriendDevices::Member* m : {&a, &b, &c})
      ASSERT_TRUE(m->device->objects().Instantiate("Creatures/Labelled", {}, Quaternion::identity));
    devices.PumpFor(0.6f);  // past the labels' initialisation
  }
  // On `on`, the label of the creature `owner` made.
  static PlayerNameDisplay& LabelOf(const FriendDevices::Member& on, const FriendDevices::Member& owner) {
    for (PlayerNameDisplay* label : on.engine().FindObjectsOfType<PlayerNameDisplay>(true)) {
      const std::optional<Player> who = label->GetComponent<NetworkView>()->Owner();
      if (who && who->actorNumber == owner.player().actorNumber) return *label;
    }
    throw std::runtime_error("no creature of " + owner.nickname);
  }
  static bool Shown(const PlayerNameDisplay& label) { return label.nameCanvas->activeSelf(); }

  LogCapture log{false};
  FriendDevices devices{AddLabelledTemplate};
  FriendDevices::Member a, b, c;
};

TEST_F(NameLabelsTest, AFriendsCreatureIsLabelledAndAStrangersOrOnesOwnIsNot) {
  for (const FriendDevices::Member* owner : {&a, &b, &c}) {
    const PlayerNameDisplay& label = LabelOf(a, *owner);
    EXPECT_FALSE(Shown(label)) << owner->nickname;
    EXPECT_EQ(label.GetNickname(), owner->nickname);
  }
  EXPECT_TRUE(LabelOf(a, a).isLocalPlayer());
  EXPECT_FALSE(LabelOf(a, b).isLocalPlayer());

  a.friends().SendFriendRequest(b.nickname);
  devices.rooms().Pump(3);
  b.friends().AcceptFriendRequest(a.nickname);
  devices.rooms().Pump(3);
  // At once, by the list event, not at the next pass.
  const PlayerNameDisplay& bOnA = LabelOf(a, b);
  EXPECT_TRUE(Shown(bOnA));
  EXPECT_EQ(bOnA.nameText->text, b.nickname);
  EXPECT_EQ(bOnA.nameText->color, (Color{0.2f, 1, 0.2f, 1}));
  EXPECT_TRUE(Shown(LabelOf(b, a)));
  EXPECT_FALSE(Shown(LabelOf(a, c))) << "a stranger";
  EXPECT_FALSE(Shown(LabelOf(a, a))) << "one's own";
  EXPECT_FALSE(Shown(LabelOf(c, b))) << "B is not C's friend";

  // The friend removes A: A's label over B's creature goes at once.
  b.friends().RemoveFriend(a.nickname);
  devices.rooms().Pump(3);
  EXPECT_FALSE(Shown(LabelOf(a, b)));

  // Everyone's name in show-all mode, in the normal colour (C was never a friend).
  PlayerNameDisplay& cOnA = LabelOf(a, c);
  cOnA.SetOnlyShowFriends(false);
  EXPECT_TRUE(Shown(cOnA));
  EXPECT_EQ(cOnA.nameText->color, Color::white);
  EXPECT_FALSE(Shown(LabelOf(a, a))) << "still not one's own";
}

TEST_F(NameLabelsTest, ANewDisplayNameOfTheOwnerReachesItsLabel) {
  PlayerNameDisplay& cOnA = LabelOf(a, c);
  cOnA.SetOnlyShowFriends(false);
  c.device->client().SetCustomProperties(Properties{{"playerNickname", "Renamed"}});
  devices.rooms().Pump(3);
  EXPECT_EQ(cOnA.GetNickname(), "Renamed");
  EXPECT_EQ(cOnA.nameText->text, "Renamed");
  EXPECT_EQ(LabelOf(a, b).GetNickname(), b.nickname) << "another owner's label keeps its name";
}

TEST(NameLabelTurnTest, BothModesFaceTheLabelAwayFromTheCameraSoItReadsTheRightWayRound) {
  const Vector3 holder{1, 2, 3};
  for (const Vector3& camera :
       {Vector3{1, 2, -7}, Vector3{1, 2, 13}, Vector3{-6, 5, 3}, Vector3{9, 0, 9}, Vector3{4, 20, 3.5f}}) {
    for (const bool onlyRotateY : {true, false}) {
      const std::optional<Quaternion> turn = LabelRotation(holder, camera, onlyRotateY);
      ASSERT_TRUE(turn.has_value());
      const Vector3 forward = *turn * Vector3::forward;
      Vector3 toCamera = camera - holder;
      if (onlyRotateY) {
        toCamera.y = 0;
        EXPECT_NEAR(forward.y, 0, 1e-5f) << "about the vertical axis only";
      }
      EXPECT_NEAR(Vector3::Dot(forward, toCamera.normalized()), -1, 1e-4f) << camera.x << "," << camera.z;
    }
  }
  EXPECT_FALSE(LabelRotation(holder, {1, 10, 3}, true).has_value()) << "a camera straight above leaves it";
  EXPECT_TRUE(LabelRotation(holder, {1, 10, 3}, false).has_value());
}

}  // namespace
}  // namespace vel::test
