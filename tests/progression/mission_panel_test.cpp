// The missions panel of the player's HUD, played by taps on the kit's own scene data: the rows
// of the day, starting and claiming, the tracker, the notifications and the languages.
#include <gtest/gtest.h>

#include "backend/backend_registration.h"
#include "backend/database_manager.h"
#include "fixtures/test_world.h"
#include "platform/device/device_module.h"
#include "platform/log/log.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "player_world.h"
#include "progression/creature_growth_system.h"
#include "progression/mission_system.h"
#include "progression/mission_system_ui.h"
#include "progression/mission_ui_item.h"
#include "species/species_controller.h"

namespace vel::test {
namespace {

// Drives the missions panel through taps and direct calls and reads back what a player would see:
// texts, colours, bars and notifications. PanelWorld builds the world and lets a test alter the
// kit's missions before the player starts, since rows and limits come from that start-up. Tap
// sends a finger and steps the engine; Row, Part and Notifications then read the live scene, so a
// check follows the steps that bring its change. Colours are compared channel by channel within
// 0.0001.
void ExpectColor(const Color& actual, const Color& expected, const char* what) {
  EXPECT_NEAR(actual.r, expected.r, 1e-4) << what;
  EXPECT_NEAR(actual.g, expected.g, 1e-4) << what;
  EXPECT_NEAR(actual.b, expected.b, 1e-4) << what;
  EXPECT_NEAR(actual.a, expected.a, 1e-4) << what;
}

// A Carnotaurus from the kit on the test world, a guest account to pay into, and seven bone
// places. `catalogue` may change the kit's missions before the player starts.
struct PanelWorld : PlayerWorld {
  GameObject* player = nullptr;
  MissionSystem* missions = nullptr;
  MissionSystemUI* ui = nullptr;
  DatabaseManager* client = nullptr;

  // The order matters: backend, places and the selected name have to exist before the player is
  // activated, because its components start from them.
  explicit PanelWorld(const std::function<void(MissionSystem&)>& catalogue = {}) {
    RegisterBackend(engine);
    client = &engine.CreateGameObject("DatabaseManager").AddComponent<DatabaseManager>();
    BuildTestWorld(engine);
    // The places run from x 190 to 220 at z 170, at least 50 units from the player, so bones are
    // not picked up by standing still and progress comes from the tests' own calls.
    for (int i = 0; i < 7; ++i)
      engine.CreateGameObject("collect_bonesSpawn_" + std::to_string(i + 1))
          .transform()
          .SetPosition(Vector3(190.0f + 5 * i, 60, 170));
    // Requirements such as "Velociraptor" are compared with this stored name, so it decides which
    // missions the player may start.
    engine.GetModule<LocalStores>()->prefs().SetString("SelectedPlayerPrefab", "CarnLP");
    player = &engine.Instantiate(*engine.resources().Load("CarnLP"), Vector3(200, 60, 120), Quaternion::identity);
    player->GetComponent<SpeciesController>()->isLocalPlayer = true;
    missions = player->GetComponent<MissionSystem>();
    ui = player->GetComponent<MissionSystemUI>();
    missions->autoDetectLanguage = false;
    // Runs while the instantiated player is still inactive, so a changed amount or a replaced
    // mission is in place before the day's missions are made.
    if (catalogue) catalogue(*missions);
    player->SetActive(true);
    Steps(5);
  }
  // The two steps let the click and its effects run before the caller's next check. The result
  // tells only whether the tap reached the target, not whether the target reacted.
  bool Tap(GameObject& target) {
    const bool tapped = engine.GetModule<UIModule>()->Tap(target);
    Steps(2);
    return tapped;
  }
  // Searches the container anew on each call, because rows can be rebuilt, and skips inactive
  // children. Gives null when no shown row carries the id.
  GameObject* Row(const std::string& id) const {
    for (Transform* child : ui->missionListContainer->transform().children()) {
      const MissionUIItem* item = child->gameObject().GetComponent<MissionUIItem>();
      if (child->gameObject().activeSelf() && item && item->missionId == id) return &child->gameObject();
    }
    return nullptr;
  }
  // Null when the row, the named child or the component is missing.
  template <class T>
  T* Part(const std::string& id, const char* name) const {
    GameObject* row = Row(id);
    Transform* part = row ? row->transform().Find(name) : nullptr;
    return part ? part->gameObject().GetComponent<T>() : nullptr;
  }
  std::vector<std::string> Notifications() const {
    std::vector<std::string> out;
    // An object asked to be destroyed can still be a child for a while, so such notes are left
    // out. The texts keep the child order, with the newest at the back.
    for (Transform* child : ui->notificationContainer->transform().children())
      if (!child->gameObject().destroyRequested())
        out.push_back(child->gameObject().GetComponentInChildren<Text>(true)->text);
    return out;
  }
};

// Requires another dinosaur than the CarnLP selected by PanelWorld, so its row has to show the
// refused state.
MissionData RaptorMaturity() {
  MissionData m;
  m.missionId = "reach_adult_velociraptor";
  m.missionType = MissionType::Maturity;
  m.requiredPlayerPrefab = "Velociraptor";
  m.goldReward = 200;
  m.silverReward = 750;
  m.missionColor = Color(0.8f, 0.2f, 0.2f, 1);
  m.missionTitle.english = "Velociraptor Mastery";
  m.missionDescription.english = "Complete maturity playing as Velociraptor until reaching Adult";
  return m;
}

// The three states of the rows: a started collection at 3 of 10, a play-time mission not yet
// started, and a maturity mission for another dinosaur than the one played.
TEST(MissionPanel, TheRowsShowEachMissionsState) {
  LogCapture log(false);
  PanelWorld w([](MissionSystem& m) {
    // Replacing the third entry instead of adding a fourth keeps the catalogue at the three
    // missions a day can hold, so all of them get a row whatever the pick.
    m.availableMissions[0].requiredAmount = 10;
    m.availableMissions[2] = RaptorMaturity();
  });
  w.missions->StartMission("collect_bones");
  for (int i = 0; i < 3; ++i) w.missions->UpdateMissionProgress("collect_bones", 1);
  ASSERT_TRUE(w.Tap(*w.engine.Find("MissionsButton")));
  ASSERT_TRUE(w.ui->IsPanelOpen());
  EXPECT_EQ(w.ui->dailyMissionsTitle->text,
            "Daily Missions (" + ToString(DeviceOf(w.engine).now(), "dd/MM/yyyy") + ")");
  ASSERT_NE(w.Row("collect_bones"), nullptr);
  ASSERT_NE(w.Row("play_15_minutes"), nullptr);
  ASSERT_NE(w.Row("reach_adult_velociraptor"), nullptr);

  // Seven places for ten bones: the day's mission asks for the seven placed.
  EXPECT_EQ(w.Part<Text>("collect_bones", "ProgressText")->text, "3/7");
  EXPECT_FALSE(w.Part<Button>("collect_bones", "StartButton")->gameObject().activeSelf());
  EXPECT_FALSE(w.Part<Button>("collect_bones", "ClaimButton")->gameObject().activeSelf());
  // The bar holds the count itself, 3, and not the fraction 3/7.
  EXPECT_FLOAT_EQ(w.Part<Slider>("collect_bones", "ProgressBar")->value(), 3);
  // An active row is brightened to 1.2 times its colour; blue, for example, goes from 0.7 to 0.84.
  ExpectColor(w.Row("collect_bones")->GetComponent<Image>()->color, Color(1, 0.9f, 0.7f, 1) * 1.2f, "active row");
  EXPECT_EQ(w.ui->trackerText->text, "Bone Collector\n3/7");
  EXPECT_TRUE(w.ui->activeMissionTracker->activeSelf());

  Button* play = w.Part<Button>("play_15_minutes", "StartButton");
  EXPECT_TRUE(play->gameObject().activeSelf());
  EXPECT_TRUE(play->IsInteractable());
  ExpectColor(play->gameObject().GetComponent<Image>()->color, Color(1, 1, 1, 1), "usable start");
  EXPECT_EQ(w.Part<Text>("play_15_minutes", "ProgressText")->text, "0m / 15m");
  EXPECT_EQ(w.Part<Text>("play_15_minutes", "RewardText")->text, "🏆 Reward: 75 Oro | 250 Silver");

  const std::string raptor = "reach_adult_velociraptor";
  Button* start = w.Part<Button>(raptor, "StartButton");
  EXPECT_TRUE(start->gameObject().activeSelf());
  EXPECT_FALSE(start->IsInteractable());
  ExpectColor(start->gameObject().GetComponent<Image>()->color, Color(0.5f, 0.5f, 0.5f, 0.7f), "refused start");
  // A row for the wrong dinosaur is dimmed to 0.6 times the mission's colour, so red 0.8 becomes
  // 0.48.
  ExpectColor(w.Row(raptor)->GetComponent<Image>()->color, Color(0.8f, 0.2f, 0.2f, 1) * 0.6f, "wrong dinosaur");
  EXPECT_EQ(w.Part<Text>(raptor, "ProgressText")->text, "❌ Wrong dinosaur");
  EXPECT_EQ(w.Part<Text>(raptor, "DescriptionText")->text,
            "Complete maturity playing as Velociraptor until reaching Adult\n🦖 Requires: Velociraptor");

  // A tap on the refused button does nothing; its click tells why.
  const size_t shown = w.Notifications().size();
  EXPECT_TRUE(w.Tap(start->gameObject()));
  EXPECT_FALSE(w.missions->IsMissionActive(raptor));
  EXPECT_EQ(w.Notifications().size(), shown);
  // The handler is called directly, since a button that is not interactable does not pass the tap
  // on to it.
  w.ui->OnStartButtonClicked(raptor);
  ASSERT_FALSE(w.Notifications().empty());
  EXPECT_EQ(w.Notifications().back(), "❌ This mission requires: Velociraptor");
  Transform* note =
      w.ui->notificationContainer->transform().GetChild(w.ui->notificationContainer->transform().childCount() - 1);
  ExpectColor(note->gameObject().GetComponent<Image>()->color, Color(1, 0, 0, 1), "red notification");
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

// Start and claim with taps: the maturity mission of an adult completes at once, its claim
// button pays the guest's balances once, and the row turns into a claimed one.
TEST(MissionPanel, StartAndClaimByTaps) {
  LogCapture log(false);
  PanelWorld w;
  ASSERT_TRUE(w.client->currentUser());
  // Later checks compare with these balances, so they do not depend on what a new guest starts
  // with.
  const int gold = w.client->GetOroValue(), silver = w.client->GetSilverValue();
  // Grown before the mission is started, so the start itself already meets the condition.
  w.player->GetComponent<CreatureGrowthSystem>()->GrowInstantly();
  w.Steps(2);
  ASSERT_TRUE(w.Tap(*w.engine.Find("MissionsButton")));
  ASSERT_NE(w.Row("reach_adult"), nullptr);
  // Being adult does not complete the mission by itself; it has to be started first.
  EXPECT_EQ(w.Part<Text>("reach_adult", "ProgressText")->text, "Not started");
  ASSERT_TRUE(w.Tap(w.Part<Button>("reach_adult", "StartButton")->gameObject()));
  EXPECT_TRUE(w.missions->IsMissionCompleted("reach_adult"));
  EXPECT_EQ(w.Part<Text>("reach_adult", "ProgressText")->text, "Adult reached!");
  EXPECT_FALSE(w.Part<Button>("reach_adult", "StartButton")->gameObject().activeSelf());
  Button* claim = w.Part<Button>("reach_adult", "ClaimButton");
  ASSERT_TRUE(claim->gameObject().activeSelf());
  EXPECT_EQ(w.Notifications(),
            (std::vector<std::string>{"Mission completed!\nReach Maturity", "Mission started: Reach Maturity"}))
      << "an instant completion comes before the start";
  // Fifteen characters are the fourteen of the title and the line break; the progress text after
  // it is left open.
  EXPECT_EQ(w.ui->trackerText->text.substr(0, 15), "Reach Maturity\n");

  ASSERT_TRUE(w.Tap(claim->gameObject()));
  EXPECT_EQ(w.client->GetOroValue(), gold + 150);
  EXPECT_EQ(w.client->GetSilverValue(), silver + 500);
  EXPECT_TRUE(w.missions->GetMissionProgress("reach_adult").isRewardClaimed);
  EXPECT_EQ(w.Notifications().back(), "Reward obtained!\n150 Oro | 500 Silver");
  EXPECT_EQ(w.Part<Text>("reach_adult", "ProgressText")->text, "✅ COMPLETED");
  ExpectColor(w.Row("reach_adult")->GetComponent<Image>()->color, Color(0, 0.5f, 0, 0.5f), "claimed row");
  EXPECT_FALSE(w.Part<Button>("reach_adult", "ClaimButton")->gameObject().activeSelf());

  // The close button fades the panel out and hides it.
  ASSERT_TRUE(w.Tap(w.ui->closeButton->gameObject()));
  EXPECT_TRUE(w.ui->IsPanelOpen()) << "still fading";
  // Twenty more steps have to outlast the fade, since the panel counts as open until the fade
  // ends.
  w.Steps(20);
  EXPECT_FALSE(w.ui->IsPanelOpen());
  EXPECT_EQ(w.client->GetOroValue(), gold + 150) << "paid once";
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

TEST(MissionPanel, ALanguageChangeRebuildsTheRowsAtOnce) {
  PanelWorld w;
  w.ui->OpenPanel();
  w.Steps(1);
  // No step follows the change, so the rows must be rebuilt inside the call itself.
  w.missions->SetLanguageToSpanish();
  EXPECT_EQ(w.Part<Text>("collect_bones", "TitleText")->text, "Recolector de Huesos");
  // Only the label is translated; the names of the currencies read the same as in the English row.
  EXPECT_EQ(w.Part<Text>("play_15_minutes", "RewardText")->text, "🏆 Recompensa: 75 Oro | 250 Silver");
  EXPECT_EQ(w.ui->dailyMissionsTitle->text.substr(0, 16), "Misiones Diarias");
  w.missions->SetLanguageToRussian();
  EXPECT_EQ(w.Part<Text>("reach_adult", "ProgressText")->text, "Не начато");
}

TEST(MissionPanel, ANotificationStaysThreeSecondsAndFadesInHalfOne) {
  PanelWorld w;
  w.ui->ShowNotification("hello");
  Transform& container = w.ui->notificationContainer->transform();
  ASSERT_EQ(container.childCount(), 1);
  // A Ref turns false once its object is destroyed, which a plain pointer could not show.
  Ref<GameObject> note(&container.GetChild(0)->gameObject());
  for (int i = 0; i < 145; ++i) w.engine.Step(0.02f);  // 2.9 s
  ASSERT_TRUE(note);
  const CanvasGroup* group = note->GetComponent<CanvasGroup>();
  // The group may not exist before the fade begins, so both no group and full alpha count as fully
  // shown.
  EXPECT_TRUE(group == nullptr || group->alpha == 1);
  // 145 + 15 steps of 0.02 s make 3.2 s, inside the fade from 3.0 to 3.5 s, so alpha must lie
  // strictly between 0 and 1.
  for (int i = 0; i < 15; ++i) w.engine.Step(0.02f);  // 3.2 s
  ASSERT_TRUE(note);
  ASSERT_NE(note->GetComponent<CanvasGroup>(), nullptr);
  EXPECT_LT(note->GetComponent<CanvasGroup>()->alpha, 1);
  EXPECT_GT(note->GetComponent<CanvasGroup>()->alpha, 0);
  // 185 steps make 3.7 s, past the end of the fade at 3.5 s, when the note has to be gone.
  for (int i = 0; i < 25; ++i) w.engine.Step(0.02f);  // 3.7 s
  EXPECT_FALSE(note);
}

// Closing and reopening at once: the reopened panel stays shown.
TEST(MissionPanel, AReopenedPanelIsNotHiddenByTheCloseBeforeIt) {
  PanelWorld w;
  w.ui->OpenPanel();
  w.Steps(30);
  w.ui->ClosePanel();
  // Two steps leave the closing fade unfinished, so the reopening falls in the middle of it.
  w.Steps(2);
  w.ui->OpenPanel();
  // Thirty steps are longer than a closing fade takes, so a close that was still running would
  // have hidden the panel by now.
  w.Steps(30);
  EXPECT_TRUE(w.ui->IsPanelOpen());
  EXPECT_FLOAT_EQ(w.ui->missionPanel->GetComponent<CanvasGroup>()->alpha, 1);
}

}  // namespace
}  // namespace vel::test
