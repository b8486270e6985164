/*
 * Builds simulated devices for the friends tests, each with its own engine, preferences directory,
 * database client and friends manager. Make assembles a device, SignedIn and Guest then pump
 * frames until its user and friends are loaded, and JoinRoom puts it in the shared room. The
 * devices advance together, because the waiting helpers all go through PumpUntil, which steps the
 * whole group. ReadFriendColumns stands apart: it asks the database directly, so a test can
 * compare the stored row with what a manager holds in memory.
 */
#include "friend_devices.h"

#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>

#include "backend/backend_registration.h"
#include "backend/database_request.h"
#include "backend/json_helper.h"
#include "backend/local_stores.h"
#include "platform/core/scene_loader.h"
#include "platform/http/http_client.h"
#include "platform/http/http_module.h"
#include "platform/ui/ui_module.h"
#include "rooms/rooms_registration.h"

namespace vel::test {

namespace {
// One row of the reply, with members paired to the column names of the query by Visit.
struct ColumnsRecord {
  std::string friends;
  std::string friend_requests_sent;
  std::string friend_requests_received;
  template <class V>
  void Visit(V& v) {
    v("friends", friends);
    v("friend_requests_sent", friend_requests_sent);
    v("friend_requests_received", friend_requests_received);
  }
};
}  // namespace

PlayerPrefs& FriendDevices::Member::prefs() const { return device->engine->GetModule<LocalStores>()->prefs(); }

FriendDevices::FriendDevices(std::function<void(Engine&)> extra)
    : extra_(std::move(extra)), devices_([this](Engine& engine) {
        // The directories are held by pointer, so growth of the vector does not move them. They
        // are declared before devices_ and thus outlive the engines that use them.
        dirs_.push_back(std::make_unique<TempDir>());
        RegisterLocalStores(engine, dirs_.back()->path());
        RegisterUI(engine);
        RegisterBackend(engine);
        RegisterGameRooms(engine);
        if (extra_) extra_(engine);
      }) {}

FriendDevices::Member FriendDevices::Make(const std::function<void(FriendSystemManager&)>& configure) {
  // The first call passes "device1" and 7, the second "device2" and 8, so no two devices share a
  // name or number.
  RoomDevices::Device& d = devices_.Connected("device" + std::to_string(members_.size() + 1), 7 + members_.size());
  DatabaseManager& db = d.engine->CreateGameObject("DatabaseManager").AddComponent<DatabaseManager>();
  db.supabaseUrl = SharedStack().url;
  db.supabaseAnonKey = SharedStack().key;
  // The manager before its view, as in the menu scene.
  nlohmann::json file = {
      {"objects",
       nlohmann::json::array(
           {{{"name", "FriendSystem"},
             {"components", nlohmann::json::array({{{"type", "FriendSystemManager"}},
                                                   {{"type", "NetworkView"}, {"viewID", kFriendsView}}})}}})}};
  SceneBuild build = BuildObjects(*d.engine, file, "FriendsScene.json");
  if (!build.ok()) ADD_FAILURE() << build.error;
  // The settings are changed between building and adopting the objects, because adoption brings
  // the manager into the running scene.
  if (configure)
    for (GameObject* root : build.roots)
      if (auto* m = root->GetComponent<FriendSystemManager>()) configure(*m);
  d.engine->AdoptIntoScene(build.roots, d.engine->activeScene());
  Member m{&d, "", 0};
  // The list keeps a copy taken before the nickname and account are known. The pumping helpers
  // need just its device pointer.
  members_.push_back(m);
  return m;
}

FriendDevices::Member FriendDevices::SignedIn(const std::string& nickname,
                                              const std::function<void(FriendSystemManager&)>& configure) {
  const std::string email = EmailFor(nickname);
  const int id = CreateAccount(SharedStack(), nickname, email, "secret1", 0, 0);
  if (id <= 0) ADD_FAILURE() << "no account for " << nickname;
  Member m = Make(configure);
  m.nickname = nickname;
  m.accountId = id;
  PumpUntil([&] { return m.db().currentUser() != nullptr; });
  m.db().StartRoutine(m.db().LoginUser(email, "secret1", false));
  if (!PumpUntil([&] { return m.db().isLoggedIn(); })) ADD_FAILURE() << nickname << " did not sign in";
  // The manager reloads one second after the sign-in.
  PumpFor(1.2f);
  if (!PumpUntil([&] { return m.friends().IsLoadedForCurrentAccount(); }))
    ADD_FAILURE() << nickname << ": friends not loaded";
  return m;
}

FriendDevices::Member FriendDevices::Guest(const std::function<void(FriendSystemManager&)>& configure) {
  Member m = Make(configure);
  // Unlike SignedIn, a timeout here records no failure; without a user the nickname stays empty.
  PumpUntil([&] { return m.db().currentUser() != nullptr && m.friends().IsLoadedForCurrentAccount(); });
  m.nickname = m.db().currentUser() ? m.db().currentUser()->nickname : "";
  return m;
}

void FriendDevices::JoinRoom(const Member& member) {
  member.device->client().JoinOrCreateRoom("valley", RoomOptions{});
  PumpUntil([&] { return member.device->client().inRoom(); });
  member.device->client().SetCustomProperties(Properties{{"playerNickname", member.nickname}});
  devices_.Pump(3);
}

bool FriendDevices::PumpUntil(const std::function<bool()>& done, double maxRealSeconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(maxRealSeconds);
  // The condition is tested before the clock and before a frame, so one that already holds returns
  // true without pumping.
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    devices_.Pump(1);
    for (const Member& m : members_)
      if (HttpModule* http = m.engine().GetModule<HttpModule>(); http && http->client().inFlight() > 0)
        http->client().WaitForActivity(2);
  }
  return true;
}

bool FriendDevices::Settle() {
  int quiet = 0;
  return PumpUntil([&] {
    bool idle = true;
    for (const Member& m : members_) {
      HttpModule* http = m.engine().GetModule<HttpModule>();
      idle = idle && (!http || http->client().inFlight() == 0) && !m.friends().isSaving();
    }
    // One busy frame restarts the count: idle, idle, busy gives 1, 2, 0. This leaves room for an
    // answer or remote call that starts another request a frame later.
    quiet = idle ? quiet + 1 : 0;
    return quiet >= 3;
  });
}

void FriendDevices::PumpFor(float gameSeconds) {
  // For 1.2 seconds this is 60 + 1 = 61, and the countdown below pumps exactly 61 frames unless 60
  // real seconds run out first.
  int frames = static_cast<int>(gameSeconds / 0.02f) + 1;
  PumpUntil([&] { return --frames < 0; }, 60);
}

std::optional<FriendColumns> ReadFriendColumns(int accountId) {
  HttpClient client;
  WebRequest request = MakeDatabaseRequest(
      {SharedStack().url, SharedStack().key},
      {HttpMethod::Get, "users",
       JoinQuery({EqFilter("id", accountId), SelectColumns("friends,friend_requests_sent,friend_requests_received")}),
       std::nullopt, 10});
  client.Send(request);
  if (!WaitAll(client, 15) || request.result() != WebRequestResult::Success) return std::nullopt;
  std::vector<ColumnsRecord> rows;
  // An unknown account yields no row and so counts as a failure too. An empty result never equals
  // expected columns, so a failed read also fails the comparison.
  if (!JsonHelper::FromJson(request.text(), rows) || rows.size() != 1) return std::nullopt;
  return FriendColumns{rows[0].friends, rows[0].friend_requests_sent, rows[0].friend_requests_received};
}

}  // namespace vel::test
