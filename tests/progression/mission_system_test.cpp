// Daily missions on the growth test world: the seeded pick, collection by the player's creature,
// the claim into the backend client's balances, and the day change on the injected clock.
#include <gtest/gtest.h>

#include <set>

#include "backend/backend_registration.h"
#include "backend/database_manager.h"
#include "growth_fixture.h"
#include "platform/physics/sphere_collider.h"
#include "progression/mission_collectable.h"
#include "progression/mission_system.h"

namespace vel::test {
namespace {

// Plays the mission rules without a panel, on a creature and catalogue built in code. Clock,
// stored values and spawn places are set before MakePlayer, because its first step picks the day's
// missions and caches their places. Tests then start a mission, bring it to completion by time,
// touch or growth, and claim it through the client that ClaimWorld can add. The stored values are
// the state that outlives a restart, under keys ending in the player id, and event listeners count
// what the system announces.
MissionData Mission(const std::string& id, MissionType type, int dayOfWeek = -1) {
  MissionData m;
  m.missionId = id;
  m.missionType = type;
  m.dayOfWeek = dayOfWeek;
  m.missionTitle.english = id;
  return m;
}

// `missions` is null until MakePlayer has run, so TodaysIds may be called only after it. A
// MakePlayer after a restart points both fields at the new creature.
struct MissionWorld : GrowthWorld {
  Made made;
  MissionSystem* missions = nullptr;

  // The player's creature with its growth and a mission system over `catalogue`.
  MissionSystem& MakePlayer(std::vector<MissionData> catalogue, std::uint32_t seed = 7) {
    // Seeded before the component exists, since the pick made at its start draws from the engine's
    // random numbers.
    engine().random().Seed(seed);
    made = Make();
    made.creature->isLocalPlayer = true;
    // The creature needs a collider of its own to set off the triggers of the collectables.
    made.creature->gameObject().AddComponent<SphereCollider>().radius = 0.5f;
    missions = &made.creature->gameObject().AddComponent<MissionSystem>();
    // A fixed id gives fixed keys, such as LastMissionDate_player-0001, so a player made after a
    // restart finds what the earlier one saved.
    missions->playerId = "player-0001";
    missions->autoDetectLanguage = false;
    missions->showDebugLogs = false;
    missions->availableMissions = std::move(catalogue);
    // The component starts in this step, so its fields have to be filled in above it.
    Step();
    return *missions;
  }

  // Keeps the order of the day, so comparing two results also compares the order of the pick.
  std::vector<std::string> TodaysIds() {
    std::vector<std::string> ids;
    for (const MissionData& m : missions->GetTodaysMissions()) ids.push_back(m.missionId);
    return ids;
  }
};

// Five candidates for three slots force a real choice. They fit any weekday and need no spawn
// places.
std::vector<MissionData> FiveMissions() {
  std::vector<MissionData> out;
  for (const char* id : {"a", "b", "c", "d", "e"}) out.push_back(Mission(id, MissionType::PlayTime));
  return out;
}

TEST(MissionPick, UpToThreeDistinctMissionsFromTheSeededPick) {
  MissionWorld first;
  first.MakePlayer(FiveMissions(), 11);
  const std::vector<std::string> picked = first.TodaysIds();
  ASSERT_EQ(picked.size(), 3u);
  // The set drops duplicates, so a mission picked twice would leave fewer than three.
  EXPECT_EQ(std::set<std::string>(picked.begin(), picked.end()).size(), 3u);

  // The same seed picks the same day; a different seed may order them differently, but the
  // size is the same.
  MissionWorld again;
  again.MakePlayer(FiveMissions(), 11);
  EXPECT_EQ(again.TodaysIds(), picked);

  MissionWorld two;
  // With two candidates the day is shorter than three; the pick neither repeats one nor fails.
  two.MakePlayer({Mission("x", MissionType::PlayTime), Mission("y", MissionType::PlayTime)});
  EXPECT_EQ(two.TodaysIds().size(), 2u);
}

TEST(MissionPick, AWeekdayMissionOnlyOnItsDay) {
  // The default clock reads Sunday 2031-05-04; Wednesday is three days later.
  for (const auto& [days, expectWednesday] : {std::pair{0, false}, std::pair{3, true}}) {
    MissionWorld w;
    w.SetNow(DefaultNow() + std::chrono::days{days});
    // Weekdays count from Sunday as 0, so 3 is Wednesday. Two candidates for three slots mean that
    // a mission allowed today is surely picked, whatever the seed.
    w.MakePlayer({Mission("any", MissionType::PlayTime), Mission("wed", MissionType::PlayTime, 3)});
    const std::vector<std::string> ids = w.TodaysIds();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "wed") == 1, expectWednesday) << "days " << days;
  }
}

// Items placed at two spawn places; the player's creature walks into one, an AI creature into
// the other.
TEST(MissionCollection, OnlyThePlayersCreatureCollectsAndOnlyOnce) {
  MissionWorld w;
  GameObject& bone = w.engine().NewTemplateObject("Bone");
  auto collider = std::make_unique<SphereCollider>();
  // As a trigger the item reports a touch without blocking the creature.
  collider->isTrigger = true;
  collider->radius = 0.5f;
  w.engine().AttachBuilt(bone, std::move(collider));
  for (int i = 0; i < 3; ++i) {
    GameObject& place = w.engine().CreateGameObject("place");
    place.SetTag("Untagged");
    // The mission id followed by "Spawn" is what makes the object a place for this mission.
    place.SetName("bonesSpawn_" + std::to_string(i));
    // Places 20 units apart, at x 20, 40 and 60, keep a creature on one item away from the next.
    place.transform().SetPosition(Vector3(20.0f * (i + 1), 0, 0));
  }
  MissionData bones = Mission("bones", MissionType::Collection);
  bones.requiredAmount = 2;
  bones.spawnPointTag = "";
  // The shared pointer has an empty owner and only points at the template, so releasing the asset
  // does not delete an object that belongs to the engine.
  bones.collectablePrefab = Asset<GameObject>(std::shared_ptr<const GameObject>(std::shared_ptr<void>(), &bone));
  MissionSystem& missions = w.MakePlayer({bones});
  // Moved away before the items appear, so the start of the mission does not count a touch by
  // itself.
  w.made.creature->transform().SetPosition(Vector3(0, 0, -50));
  missions.StartMission("bones");
  ASSERT_TRUE(missions.IsMissionActive("bones"));
  ASSERT_EQ(missions.missionObjects["bones"].size(), 2u) << "two of the three places";
  GameObject* first = missions.missionObjects["bones"][0].get();
  GameObject* second = missions.missionObjects["bones"][1].get();
  // The name ends in P and the first four characters of the player id: "player-0001" gives
  // "Pplay".
  EXPECT_EQ(first->name(), "bones_Item_0_Pplay");

  // An AI creature on the first item counts nothing.
  GrowthWorld::Made ai = w.Make({}, "RaptorAI");
  ai.creature->gameObject().AddComponent<SphereCollider>().radius = 0.5f;
  ai.creature->transform().SetPosition(first->transform().position());
  w.Steps(3);
  EXPECT_EQ(missions.GetMissionProgress("bones").currentAmount, 0);
  // Taken off the item again, so the next touch there can come only from the player's creature.
  ai.creature->transform().SetPosition(Vector3(0, 0, 80));

  // The player's creature on it counts one; a second touch before it is gone counts nothing.
  w.made.creature->transform().SetPosition(first->transform().position());
  w.Steps(3);
  EXPECT_EQ(missions.GetMissionProgress("bones").currentAmount, 1);
  // Both touches are sent by hand with no step between them, so the item has not yet been removed
  // when the second arrives. The item itself has to remember that it was collected.
  second->GetComponent<MissionCollectable>()->OnTriggerEnter(
      *w.made.creature->gameObject().GetComponent<SphereCollider>());
  second->GetComponent<MissionCollectable>()->OnTriggerEnter(
      *w.made.creature->gameObject().GetComponent<SphereCollider>());
  // One from each item, 1 + 1, which is the required amount.
  EXPECT_EQ(missions.GetMissionProgress("bones").currentAmount, 2);
  EXPECT_TRUE(missions.IsMissionCompleted("bones"));
}

// The client is added by a separate call, so a test can also claim while there is none.
struct ClaimWorld : MissionWorld {
  DatabaseManager* client = nullptr;
  void AddClient() {
    RegisterBackend(engine());
    client = &engine().CreateGameObject("DatabaseManager").AddComponent<DatabaseManager>();
    // Waits up to five steps for the guest account and then returns either way, so callers assert
    // currentUser() themselves.
    for (int i = 0; i < 5 && !client->currentUser(); ++i) Step();
  }
};

MissionData QuickPlay(int gold, int silver) {
  MissionData m = Mission("play", MissionType::PlayTime);
  m.requiredTimeMinutes = 0.05f;  // three seconds
  m.goldReward = gold;
  m.silverReward = silver;
  return m;
}

TEST(MissionClaim, PaysOnceIntoTheBalances) {
  ClaimWorld w;
  w.AddClient();
  ASSERT_TRUE(w.client->currentUser()) << "a guest account on the device";
  const int gold = w.client->GetOroValue(), silver = w.client->GetSilverValue();
  MissionSystem& missions = w.MakePlayer({QuickPlay(75, 250)});
  int claimed = 0;
  missions.OnRewardClaimed.Add(&w, 1, [&](const MissionData&) { ++claimed; });
  // Claimed before the mission is even started, which must leave the balances alone.
  missions.ClaimReward("play");
  EXPECT_EQ(w.client->GetOroValue(), gold) << "not completed: nothing";
  missions.StartMission("play");
  // Forty steps have to cover the three seconds the mission asks for, so a default step under
  // 0.075 s would leave it unfinished.
  w.Steps(40);
  ASSERT_TRUE(missions.IsMissionCompleted("play"));
  missions.ClaimReward("play");
  // The second claim finds the reward marked as claimed and must neither pay nor announce it
  // again.
  missions.ClaimReward("play");
  EXPECT_EQ(w.client->GetOroValue(), gold + 75);
  EXPECT_EQ(w.client->GetSilverValue(), silver + 250);
  EXPECT_EQ(claimed, 1);
  EXPECT_TRUE(missions.GetMissionProgress("play").isRewardClaimed);
}

TEST(MissionClaim, WithoutAClientTheRewardWaits) {
  ClaimWorld w;
  MissionSystem& missions = w.MakePlayer({QuickPlay(0, 40)});
  int claimed = 0;
  missions.OnRewardClaimed.Add(&w, 1, [&](const MissionData&) { ++claimed; });
  missions.StartMission("play");
  w.Steps(40);
  ASSERT_TRUE(missions.IsMissionCompleted("play"));
  missions.ClaimReward("play");
  // The claimed mark may be set only once a client has taken the payment; set earlier, it would
  // lose the reward.
  EXPECT_FALSE(missions.GetMissionProgress("play").isRewardClaimed);
  EXPECT_EQ(claimed, 0) << "nothing shown as obtained";

  // This client is created after the mission system has started, so the claim must find it at the
  // time of claiming.
  w.AddClient();
  ASSERT_TRUE(w.client->currentUser());
  const int silver = w.client->GetSilverValue();
  missions.ClaimReward("play");
  EXPECT_EQ(w.client->GetSilverValue(), silver + 40);
  EXPECT_EQ(claimed, 1);
}

TEST(MissionDay, ANewDateReplacesTheMissionsButKeepsAnUnclaimedReward) {
  MissionWorld w;
  std::vector<MissionData> catalogue = FiveMissions();
  catalogue[0].requiredTimeMinutes = 0.05f;
  MissionSystem& missions = w.MakePlayer(catalogue);
  // Which mission comes first depends on the pick, so the test goes by its id from here on.
  const std::string done = w.TodaysIds()[0];
  missions.availableMissions[0].requiredTimeMinutes = 0.05f;
  // The day's missions keep their own numbers apart from the catalogue, so the short time has to
  // be set here to reach whichever mission was picked.
  for (MissionData& m : missions.todaysMissions) m.requiredTimeMinutes = 0.05f;
  missions.StartMission(done);
  w.Steps(40);
  ASSERT_TRUE(missions.IsMissionCompleted(done));
  int refreshed = 0;
  missions.OnMissionsRefreshed.Add(&w, 1, [&] { ++refreshed; });

  // The same day of the year a year later is a new day.
  w.SetNow(DefaultNow() + std::chrono::days{365});
  w.Step();
  EXPECT_EQ(refreshed, 1);
  // 2032 is a leap year, so 365 days after 2031-05-04 is 2032-05-03. Both are day 124 of their
  // year, and only a date with its year tells them apart.
  EXPECT_EQ(w.prefs().GetString("LastMissionDate_player-0001"), "2032-05-03");
  EXPECT_TRUE(missions.IsMissionCompleted(done)) << "still claimable";
  const std::vector<std::string> ids = w.TodaysIds();
  // Kept exactly once, even if the new pick should draw the same mission again.
  EXPECT_EQ(std::count(ids.begin(), ids.end(), done), 1);
  w.Step();
  EXPECT_EQ(refreshed, 1) << "once per day";
}

TEST(MissionDay, ProgressSurvivesARestartOnTheSameDay) {
  MissionWorld w;
  w.MakePlayer(FiveMissions());
  const std::vector<std::string> picked = w.TodaysIds();
  w.missions->SaveProgress();
  w.Restart();
  // Another seed than before, so the same missions in the same order must come from the saved day
  // and not from a new pick.
  w.MakePlayer(FiveMissions(), 99);
  EXPECT_EQ(w.TodaysIds(), picked);
  w.missions->SaveProgress();
  w.Restart();
  // The clock moves on before the player is made, so the change of date is noticed at start-up and
  // not by a running system.
  w.SetNow(DefaultNow() + std::chrono::days{1});
  w.MakePlayer(FiveMissions(), 99);
  EXPECT_EQ(w.prefs().GetString("LastMissionDate_player-0001"), "2031-05-05") << "a restart on a later day sees it";
}

// A collection mission asks for no more items than could be placed: four places for ten bones
// make a mission of four, which the four pick-ups complete.
TEST(MissionCollection, FewerPlacesThanItemsAskForThePlacedOnes) {
  MissionWorld w;
  // The template has no components, so the MissionCollectable found on each item below is added by
  // the mission system.
  GameObject& bone = w.engine().NewTemplateObject("Bone");
  for (int i = 0; i < 4; ++i)
    w.engine().CreateGameObject("bonesSpawn_" + std::to_string(i)).transform().SetPosition(Vector3(20.0f * i, 0, 0));
  w.engine().CreateGameObject("Camera");  // with an empty tag, only names with "bonesSpawn" are places
  MissionData bones = Mission("bones", MissionType::Collection);
  bones.requiredAmount = 10;
  bones.spawnPointTag = "";
  bones.collectablePrefab = Asset<GameObject>(std::shared_ptr<const GameObject>(std::shared_ptr<void>(), &bone));
  MissionSystem& missions = w.MakePlayer({bones});
  // The places are already cached at start-up, before the mission is started.
  EXPECT_EQ(missions.cachedSpawnPoints["bones"].size(), 4u);
  missions.StartMission("bones");
  ASSERT_EQ(missions.missionObjects["bones"].size(), 4u);
  // Ten asked and four placed gives four; only the day's own copy is lowered.
  EXPECT_EQ(missions.GetTodaysMissions()[0].requiredAmount, 4);
  EXPECT_EQ(missions.availableMissions[0].requiredAmount, 10) << "the catalogue keeps its number";
  // Collect() is called directly in place of a touch, since these items have no collider.
  for (const Ref<GameObject>& item : missions.missionObjects["bones"])
    item->GetComponent<MissionCollectable>()->Collect();
  EXPECT_TRUE(missions.IsMissionCompleted("bones"));
}

// A completion is saved at once, not left to the five-second save.
TEST(MissionSave, ACompletedPlayTimeMissionIsSavedAtOnce) {
  MissionWorld w;
  MissionData play = Mission("play", MissionType::PlayTime);
  play.requiredTimeMinutes = 0.05f;
  MissionSystem& missions = w.MakePlayer({play});
  missions.StartMission("play");
  // The count ends the loop after 400 steps if the mission never completes, so the test fails
  // instead of hanging.
  int frames = 0;
  while (!missions.IsMissionCompleted("play") && frames++ < 400) w.Step();
  ASSERT_TRUE(missions.IsMissionCompleted("play"));
  // Read right after the completing step, at about three seconds, before a five-second save would
  // be due.
  const std::string saved = w.prefs().GetString("MissionProgress_player-0001");
  EXPECT_NE(saved.find("\"isCompleted\":true"), std::string::npos) << saved;
}

// While enabled the missions follow scene loads: an unfinished mission starts over; a
// disabled component no longer listens.
TEST(MissionScene, ALoadedSceneResetsTheUnfinishedMission) {
  MissionWorld w;
  MissionData play = Mission("play", MissionType::PlayTime);
  MissionSystem& missions = w.MakePlayer({play, Mission("other", MissionType::PlayTime)});
  int refreshed = 0;
  missions.OnMissionsRefreshed.Add(&w, 1, [&] { ++refreshed; });
  missions.StartMission("play");
  ASSERT_TRUE(missions.IsMissionActive("play"));
  // Only the event is raised; no scene is really loaded, so the creature and its component live on
  // and must reset themselves.
  w.engine().sceneManager().sceneLoaded.Invoke(w.engine().activeScene());
  EXPECT_FALSE(missions.IsMissionActive("play"));
  EXPECT_EQ(refreshed, 1);

  missions.StartMission("play");
  // Disabling has to remove the listener, so the load raised next leaves the running mission as it
  // is.
  missions.SetEnabled(false);
  w.engine().sceneManager().sceneLoaded.Invoke(w.engine().activeScene());
  EXPECT_TRUE(missions.IsMissionActive("play"));
  // Enabling listens again, and the following load resets the mission as before.
  missions.SetEnabled(true);
  w.engine().sceneManager().sceneLoaded.Invoke(w.engine().activeScene());
  EXPECT_FALSE(missions.IsMissionActive("play"));
}

// The start button and the start agree on a required name stored with marks and blanks.
TEST(MissionStart, TheRequiredDinosaurIsComparedCleanedOnBothSides) {
  for (const auto& [selected, can] : {std::pair{"Velociraptor(Clone)", true}, std::pair{"RapLP", false}}) {
    MissionWorld w;
    w.prefs().SetString("SelectedPlayerPrefab", selected);
    MissionData raptor = Mission("raptor", MissionType::Maturity);
    // Without the bracketed mark and the blanks this reads "Velociraptor", as does the selected
    // "Velociraptor(Clone)", so the two match; "RapLP" does not.
    raptor.requiredPlayerPrefab = " Velociraptor(LP) ";
    MissionSystem& missions = w.MakePlayer({raptor});
    EXPECT_EQ(missions.CanStartMission("raptor"), can) << selected;
    missions.StartMission("raptor");
    // A refused start leaves the mission inactive, in agreement with what CanStartMission
    // answered.
    EXPECT_EQ(missions.IsMissionActive("raptor"), can) << selected;
  }
}

// The developer's simulated day replaces the day's missions two seconds later, once.
TEST(MissionDay, ASimulatedNewDayResetsTheMissionsTwoSecondsLater) {
  MissionWorld w;
  MissionSystem& missions = w.MakePlayer(FiveMissions());
  const std::string started = w.TodaysIds()[0];
  missions.StartMission(started);
  int refreshed = 0;
  missions.OnMissionsRefreshed.Add(&w, 1, [&] { ++refreshed; });
  missions.TestSimulateNewDay();
  // The default of -1 would show a missing key, so this also proves that the day was stored.
  EXPECT_EQ(w.prefs().GetInt("LastMissionDay_player-0001", -1), missions.lastDay);
  for (int i = 0; i < 90; ++i) w.engine().Step(0.02f);  // 1.8 s
  EXPECT_EQ(refreshed, 0);
  EXPECT_TRUE(missions.IsMissionActive(started));
  // 90 + 20 steps of 0.02 s make 2.2 s, just past the two-second delay.
  for (int i = 0; i < 20; ++i) w.engine().Step(0.02f);  // 2.2 s
  EXPECT_EQ(refreshed, 1);
  EXPECT_FALSE(missions.IsMissionActive(started)) << "the day's progress starts over";
  // One more second, 3.2 s in all, shows that the reset does not repeat.
  for (int i = 0; i < 50; ++i) w.engine().Step(0.02f);
  EXPECT_EQ(refreshed, 1);
}

// Fifteen minutes started at 100 s of game time complete at 1000 s; the reported minutes go
// 0, 1, ..., 15 of 15.
TEST(MissionPlayTime, FifteenMinutesFromOneHundredSecondsEndAtOneThousand) {
  MissionWorld w;
  // The required time is left at its default of fifteen minutes, which the listener below checks.
  MissionSystem& missions = w.MakePlayer({Mission("play", MissionType::PlayTime)});
  while (w.engine().time().time < 100 - 1e-6) w.Step(0.5f);
  // Started late on purpose: time must count from the start of the mission, so the end is 100 + 15
  // * 60 = 1000 s and not 900 s.
  missions.StartMission("play");
  std::vector<int> minutes;
  missions.OnMissionProgress.Add(&w, 1, [&](const MissionData&, int current, int required) {
    EXPECT_EQ(required, 15);
    // The same minute is reported many times, so only changes are kept.
    if (minutes.empty() || minutes.back() != current) minutes.push_back(current);
  });
  double completedAt = 0;
  missions.OnMissionCompleted.Add(&w, 2, [&](const MissionData&) { completedAt = w.engine().time().time; });
  while (!missions.IsMissionCompleted("play") && w.engine().time().time < 1100) w.Step(0.5f);
  // The tolerance of 0.6 leaves room for one half-second step beyond the exact time.
  EXPECT_NEAR(completedAt, 1000, 0.6);
  std::vector<int> expected;
  for (int m = 0; m <= 15; ++m) expected.push_back(m);
  // The exact list shows that no minute is skipped or goes backwards and that the last report is
  // the full 15.
  EXPECT_EQ(minutes, expected);
}

// A maturity mission started as a baby completes when the stage turns adult in the same visit.
TEST(MissionMaturity, StartedAsABabyItCompletesAtTheChangeToAdult) {
  MissionWorld w;
  MissionSystem& missions = w.MakePlayer({Mission("adult", MissionType::Maturity)});
  ASSERT_NE(missions.growthSystem, nullptr);
  missions.StartMission("adult");
  EXPECT_FALSE(missions.GetMissionProgress("adult").wasAdultWhenStarted);
  // Steps taken as a baby must not complete it, so the completion below comes from the growth
  // alone.
  w.Steps(3);
  EXPECT_FALSE(missions.IsMissionCompleted("adult"));
  missions.growthSystem->GrowInstantly();
  w.Steps(2);
  EXPECT_TRUE(missions.IsMissionCompleted("adult"));
}

// Places by name when no object carries the tag: "collect_bonesSpawn_1" by the mission id,
// "BoneSpawn (3)" by the tag; other objects are no places.
TEST(MissionCollection, PlacesAreFoundByTheMissionIdOrTheTagInTheirName) {
  MissionWorld w;
  // "collect_bonesSpawn_1" does not contain "BoneSpawn", so it can match only by the mission id,
  // and the second name only by the tag. A bare "Spawn" matches neither.
  for (const char* name : {"collect_bonesSpawn_1", "BoneSpawn (3)", "Rock", "Spawn"}) w.engine().CreateGameObject(name);
  MissionData bones = Mission("collect_bones", MissionType::Collection);
  bones.spawnPointTag = "BoneSpawn";
  MissionSystem& missions = w.MakePlayer({bones});
  std::vector<std::string> names;
  for (const Ref<GameObject>& place : missions.cachedSpawnPoints["collect_bones"]) names.push_back(place->name());
  EXPECT_EQ(names, (std::vector<std::string>{"collect_bonesSpawn_1", "BoneSpawn (3)"}));
}

TEST(MissionSystemNames, AShortPlayerIdIsUsedWhole) {
  MissionWorld w;
  // Built by hand instead of with MakePlayer, which would set the long id and take the first step
  // with it.
  w.made = w.Make();
  MissionSystem& m = w.made.creature->gameObject().AddComponent<MissionSystem>();
  // Shorter than the four characters taken from a long id, so cutting it must stop at its end.
  m.playerId = "ab";
  m.showDebugLogs = true;
  w.Step();
  EXPECT_NE(w.engine().Find("Collectables_ab"), nullptr);
}

}  // namespace
}  // namespace vel::test
