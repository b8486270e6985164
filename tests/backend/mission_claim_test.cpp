// A daily mission's reward claimed by a signed-in player reaches the account row of the local
// database stack, once.
#include <gtest/gtest.h>

#include "backend_world.h"
#include "platform/log/log.h"
#include "progression/mission_system.h"

namespace vel::test {
namespace {

TEST(MissionClaimOnTheStack, TheRewardReachesTheAccountRowOnce) {
  VELDARRA_REQUIRE_STACK(SharedStack());
  LogCapture log(false);
  TempDir dir;
  const std::string nickname = UniqueNickname(), email = EmailFor(nickname), password = "huesos";
  ASSERT_GT(CreateAccount(SharedStack(), nickname, email, password, 100, 300), 0);
  BackendWorld w(dir.path(), SharedStack());
  w.engine.Step(0.02f);
  w.db.StartRoutine(w.db.LoginUser(email, password, false));
  ASSERT_TRUE(w.StepUntil([&] { return w.db.isLoggedIn(); }));
  ASSERT_TRUE(w.Settle());

  MissionData play;
  play.missionId = "play";
  play.missionType = MissionType::PlayTime;
  play.requiredTimeMinutes = 0.05f;  // three seconds
  play.goldReward = 75;
  play.silverReward = 250;
  MissionSystem& missions = w.engine.CreateGameObject("Player").AddComponent<MissionSystem>();
  missions.playerId = "stack-player";
  missions.autoDetectLanguage = false;
  missions.showDebugLogs = false;
  missions.availableMissions = {play};
  w.engine.Step(0.02f);
  ASSERT_EQ(missions.GetTodaysMissions().size(), 1u);
  missions.StartMission("play");
  w.StepFor(4);
  ASSERT_TRUE(missions.IsMissionCompleted("play"));

  missions.ClaimReward("play");
  EXPECT_EQ(w.db.GetOroValue(), 175);
  EXPECT_EQ(w.db.GetSilverValue(), 550);
  // The two changes reach the row with the next timed send.
  w.StepFor(31);
  ASSERT_TRUE(w.Settle());
  std::optional<AccountRow> row = FetchRow(SharedStack(), email);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->oro, 175);
  EXPECT_EQ(row->silver, 550);

  // A second claim pays nothing, on the device or in the row.
  missions.ClaimReward("play");
  EXPECT_EQ(w.db.GetOroValue(), 175);
  w.StepFor(31);
  ASSERT_TRUE(w.Settle());
  row = FetchRow(SharedStack(), email);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->oro, 175);
  EXPECT_EQ(row->silver, 550);
  EXPECT_TRUE(missions.GetMissionProgress("play").isRewardClaimed);
}

}  // namespace
}  // namespace vel::test
