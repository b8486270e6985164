// Networked objects over the loopback service, several devices in one process: scene views,
// networked creation and destruction, and remote calls to registered component methods.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "fixtures/room_devices.h"
#include "platform/core/scene_loader.h"
#include "platform/log/log.h"
#include "platform/multiplayer/network_view.h"

namespace vel::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// What a receiving component heard, with the sender the server stamped.
struct Beacon : Component {
  // Kept in call order, so tests can check the sequence as well as the content.
  std::vector<std::string> heard;

  // The four parameter types differ so that a swapped or converted argument shows up in the
  // recorded text.
  void Ping(int n, float f, bool b, std::string s) {
    heard.push_back(Format("Ping {0} {1} {2} {3} from {4}", n, f, b, s, Sender()));
  }
  // Mixes by-value and const-reference parameters, so registration has to cope with both. Only q.w
  // and the list size are recorded, which is 1 for the identity rotation.
  void Place(Vector3 v, const Quaternion& q, const std::vector<int>& list) {
    heard.push_back(
        Format("Place {0} {1} {2} {3} n={4} from {5}", v.x, v.y, v.z, q.w, static_cast<int>(list.size()), Sender()));
  }
  void Wired() { heard.push_back("Wired"); }  // reachable from scene data only

  // Looks the sender up through the view on the same object while the call is running. Without a
  // view, or outside a call, the answer is -1.
  int Sender() const {
    const NetworkView* view = GetComponent<NetworkView>();
    return view && view->currentCall() ? view->currentCall()->senderActor : -1;
  }
};

// A second receiver on the same object, with a method of the same name.
struct Echo : Component {
  int pings = 0;
  void Ping(int, float, bool, std::string) { ++pings; }
};

// The variant without a view exists to be refused: it is a valid resource that cannot be created
// for the room.
nlohmann::json Template(bool withView) {
  nlohmann::json components = nlohmann::json::array({{{"type", "Beacon"}}});
  if (withView) components.push_back({{"type", "NetworkView"}});
  return {{"object", {{"name", "Beacon"}, {"components", components}}}};
}

// Each device runs this for its own engine, so a method or template name from one device means the
// same on the others.
void SetUpDevice(Engine& engine) {
  ComponentRegistry& types = engine.components();
  types.Register<Beacon>("Beacon");
  types.Register<Echo>("Echo");
  types.RegisterRemoteMethod<Beacon>("Ping", &Beacon::Ping);
  types.RegisterRemoteMethod<Beacon>("Place", &Beacon::Place);
  // Registered through RegisterMethod and not RegisterRemoteMethod, which is what keeps remote
  // calls from reaching it.
  types.RegisterMethod<Beacon>("Wired", &Beacon::Wired);
  // Beacon registers the same method name; the two do not clash because registration is per
  // component type.
  types.RegisterRemoteMethod<Echo>("Ping", &Echo::Ping);
  engine.resources().AddTemplateSource([](std::string_view path) -> std::optional<nlohmann::json> {
    if (path == "Props/Beacon") return Template(true);
    if (path == "Props/Plain") return Template(false);
    // An unknown path yields no template, which is how "Props/Missing" comes to be no resource.
    return std::nullopt;
  });
}

// A scene with two views placed in its data.
void LoadScene(Engine& engine, const std::vector<nlohmann::json>& objects) {
  nlohmann::json file = nlohmann::json::object();
  file["objects"] = objects;
  SceneBuild build = BuildObjects(engine, file, "NetScene.json");
  // ASSERT_TRUE leaves only this helper on failure, and the calling test carries on. A refused
  // view id is logged but must not make the build fail, because a test below loads such a scene.
  ASSERT_TRUE(build.ok()) << build.error;
  engine.AdoptIntoScene(build.roots, engine.activeScene());
}

// A viewId of 0 makes a local view that takes no part in networking.
nlohmann::json SceneObject(const std::string& name, int viewId) {
  return {{"name", name},
          {"components", nlohmann::json::array({{{"type", "Beacon"}}, {{"type", "NetworkView"}, {"viewID", viewId}}})}};
}

class NetworkObjectsTest : public testing::Test {
protected:
  // The framework builds a new fixture for each test, so actor numbers start again at 1 in the
  // order of joining, and the tests can name ids such as 1001 outright.
  RoomDevices devices{SetUpDevice};
  // The copy of view `id` on `device`, or null.
  static GameObject* Copy(RoomDevices::Device& device, int id) {
    NetworkView* view = device.objects().Find(id);
    return view ? &view->gameObject() : nullptr;
  }
  static Beacon& BeaconOf(RoomDevices::Device& device, int id) {
    NetworkView* view = device.objects().Find(id);
    EXPECT_NE(view, nullptr) << "no view " << id;
    return *view->GetComponent<Beacon>();
  }
};

TEST_F(NetworkObjectsTest, SceneViewsAreFoundOnEveryDeviceByTheirIdentifier) {
  auto& a = devices.InRoom("Ann");
  auto& b = devices.InRoom("Bob");
  auto& c = devices.InRoom("Cid");
  // Each device builds its own copies from the same data and nothing is created over the network;
  // the ids agree only because the data does.
  for (auto* d : {&a, &b, &c}) LoadScene(*d->engine, {SceneObject("Chat", 7), SceneObject("Friends", 8)});
  for (auto* d : {&a, &b, &c}) {
    ASSERT_NE(Copy(*d, 7), nullptr);
    EXPECT_EQ(Copy(*d, 7)->name(), "Chat");
    EXPECT_EQ(Copy(*d, 8)->name(), "Friends");
    EXPECT_FALSE(d->objects().Find(7)->Owner().has_value()) << "a scene view is a room object";
  }
  // Ownership and control differ here: the view has no owner on any device, yet it counts as Ann's
  // because she entered first and is the master client.
  EXPECT_TRUE(a.objects().Find(7)->IsMine()) << "the master client's";
  EXPECT_FALSE(b.objects().Find(7)->IsMine());
  EXPECT_FALSE(c.objects().Find(7)->IsMine());

  // A call through the scene view reaches the object of that id on every device.
  ASSERT_TRUE(c.objects().Find(8)->RPC("Ping", RpcTarget::AllViaServer, 1, 2.5f, false, std::string("x")));
  devices.Pump();
  for (auto* d : {&a, &b, &c}) {
    // Cid, the third to join, gets his own call back once like the others. View 7 has the same
    // component type and hears nothing, so delivery goes by id.
    EXPECT_THAT(BeaconOf(*d, 8).heard, ElementsAre("Ping 1 2.5 False x from 3"));
    EXPECT_THAT(BeaconOf(*d, 7).heard, IsEmpty());
  }
}

TEST_F(NetworkObjectsTest, ATakenOrMisplacedViewIdentifierIsRefused) {
  auto& a = devices.InRoom("Ann");
  LogCapture log(false);
  // Order matters: Chat is listed first and takes 7, so Copycat is the one refused. The id 1500
  // lies outside the scene range, above the point where Ann's runtime ids begin (1001).
  LoadScene(*a.engine, {SceneObject("Chat", 7), SceneObject("Copycat", 7), SceneObject("Stray", 1500)});
  EXPECT_EQ(Copy(a, 7)->name(), "Chat") << "the first holder keeps the id";
  EXPECT_TRUE(log.ContainsSubstring(LogLevel::Error, "Copycat: view id 7 is already taken by Chat"));
  EXPECT_TRUE(log.ContainsSubstring(LogLevel::Error, "Stray: view id 1500 is not a scene view id"));
  GameObject* copycat = a.engine->Find("Copycat");
  ASSERT_NE(copycat, nullptr);
  // The refused object still exists and keeps its view; only the id is reset to 0.
  EXPECT_EQ(copycat->GetComponent<NetworkView>()->viewID, 0) << "left local";
  EXPECT_EQ(a.engine->Find("Stray")->GetComponent<NetworkView>()->viewID, 0);
  EXPECT_EQ(a.objects().Find(1500), nullptr);

  // Once the holder is gone, the id may be placed again (the next scene).
  a.engine->Destroy(Copy(a, 7));
  // A single round runs between the destroy and the next load, so this covers reuse after a round,
  // not within the same one.
  devices.Pump(1);
  LoadScene(*a.engine, {SceneObject("Chat2", 7)});
  EXPECT_EQ(Copy(a, 7)->name(), "Chat2");
}

TEST_F(NetworkObjectsTest, ACreationReachesEveryMemberAndLaterJoinersWithItsOwner) {
  auto& a = devices.InRoom("Ann");
  auto& b = devices.InRoom("Bob");
  auto& c = devices.InRoom("Cid");
  const Vector3 at{1, 2, 3};
  const Quaternion turn = Quaternion::Euler(0, 90, 0);
  GameObject* mine = a.objects().Instantiate("Props/Beacon", at, turn);
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(mine->GetComponent<NetworkView>()->ViewID(), 1001);
  EXPECT_EQ(Copy(a, 1001), mine) << "the creator's copy exists at once";
  EXPECT_EQ(Copy(b, 1001), nullptr) << "the others' at their dispatch";
  // Bob creates his object before he has heard of Ann's. Because 1001 belongs to actor 1 and 2001
  // to actor 2, the ids cannot clash without any agreement over the network.
  GameObject* bobs = b.objects().Instantiate("Props/Beacon", {}, Quaternion::identity);
  ASSERT_NE(bobs, nullptr);
  EXPECT_EQ(bobs->GetComponent<NetworkView>()->ViewID(), 2001) << "identifiers are allocated per owner";
  devices.Pump();

  // No pump follows, so the two earlier creations must have reached Dan by the time InRoom
  // returns.
  auto& d = devices.InRoom("Dan");  // joins later
  for (auto* dev : {&a, &b, &c, &d}) {
    SCOPED_TRACE(dev->client().nickname());
    for (auto [id, owner] : {std::pair{1001, 1}, std::pair{2001, 2}}) {
      GameObject* copy = Copy(*dev, id);
      ASSERT_NE(copy, nullptr) << id;
      NetworkView& view = *copy->GetComponent<NetworkView>();
      ASSERT_TRUE(view.Owner().has_value());
      EXPECT_EQ(view.Owner()->actorNumber, owner);
      // Holds on exactly one device per id: Ann's for 1001 and Bob's for 2001. Dan, as actor 4,
      // owns neither.
      EXPECT_EQ(view.IsMine(), dev->client().localPlayer().actorNumber == owner) << id;
      EXPECT_NE(copy->GetComponent<Beacon>(), nullptr) << "made from the resource store";
    }
    // The position must arrive unchanged, while the rotation is allowed a small angular error.
    EXPECT_EQ(Copy(*dev, 1001)->transform().position(), at);
    EXPECT_TRUE(Quaternion::Angle(Copy(*dev, 1001)->transform().rotation(), turn) < 0.1f);
  }
}

TEST_F(NetworkObjectsTest, DestructionByTheOwnerRemovesEveryCopy) {
  auto& a = devices.InRoom("Ann");
  auto& b = devices.InRoom("Bob");
  auto& c = devices.InRoom("Cid");
  ASSERT_NE(a.objects().Instantiate("Props/Beacon", {}, Quaternion::identity), nullptr);
  devices.Pump();
  ASSERT_NE(Copy(c, 1001), nullptr);

  LogCapture log(false);
  EXPECT_FALSE(b.objects().Destroy(*Copy(b, 1001))) << "not Bob's";
  // Pumping after the refusal gives a wrongly sent destroy the chance to arrive and be noticed.
  devices.Pump();
  for (auto* d : {&a, &b, &c}) EXPECT_NE(Copy(*d, 1001), nullptr) << "a refused destroy leaves every copy";

  // Taken before the destroy, since the view lookup returns null afterwards and could not tell a
  // removed object from one that merely lost its view.
  Ref<GameObject> onC(Copy(c, 1001));
  ASSERT_TRUE(a.objects().Destroy(*Copy(a, 1001)));
  devices.Pump();
  for (auto* d : {&a, &b, &c}) EXPECT_EQ(Copy(*d, 1001), nullptr);
  EXPECT_FALSE(onC) << "the copy's object is gone, not only its view";
  auto& d = devices.InRoom("Dan");
  EXPECT_EQ(Copy(d, 1001), nullptr) << "a later joiner gets no destroyed object";
}

TEST_F(NetworkObjectsTest, ALeaversCreationsDisappearFromEveryone) {
  auto& a = devices.InRoom("Ann");
  auto& b = devices.InRoom("Bob");
  auto& c = devices.InRoom("Cid");
  ASSERT_NE(a.objects().Instantiate("Props/Beacon", {}, Quaternion::identity), nullptr);
  ASSERT_NE(b.objects().Instantiate("Props/Beacon", {}, Quaternion::identity), nullptr);
  // Bob's second object gets 2002, so the test shows that all of a leaver's creations go and not
  // just the first.
  ASSERT_NE(b.objects().Instantiate("Props/Beacon", {}, Quaternion::identity), nullptr);
  devices.Pump();
  ASSERT_NE(Copy(c, 2002), nullptr);

  ASSERT_TRUE(b.client().LeaveRoom());
  // The remaining members remove only what Bob owned, while Bob's own device clears everything
  // created in the room, Ann's object included.
  devices.Pump();
  for (auto* d : {&a, &c}) {
    EXPECT_EQ(Copy(*d, 2001), nullptr);
    EXPECT_EQ(Copy(*d, 2002), nullptr);
    EXPECT_NE(Copy(*d, 1001), nullptr) << "the others' creations stay";
  }
  EXPECT_EQ(Copy(b, 1001), nullptr) << "the leaver drops the room's creations too";
  EXPECT_EQ(Copy(b, 2001), nullptr);
}

TEST_F(NetworkObjectsTest, CreationsThatCannotBeMadeAreRefusedWithNothingSent) {
  auto& a = devices.InRoom("Ann");
  auto& b = devices.InRoom("Bob");
  auto& outside = devices.Connected("Out");
  LogCapture log(false);
  struct Case {
    RoomsClient* who;
    const char* name;
    const char* error;
  };
  const Case cases[] = {
      {&a.client(), "Props/Missing", "cannot create \"Props/Missing\" for the room: it is not a resource"},
      {&a.client(), "Props/Plain", "cannot create \"Props/Plain\" for the room: the template has no network view"},
      {&outside.client(), "Props/Beacon", "cannot create \"Props/Beacon\" for the room: not in a room"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    auto& device = test.who == &a.client() ? a : outside;
    // Comparing the number of objects before and after catches a refusal that comes too late, once
    // a copy has already been built.
    const size_t before = device.engine->AllGameObjects().size();
    EXPECT_EQ(device.objects().Instantiate(test.name, {}, Quaternion::identity), nullptr);
    EXPECT_TRUE(log.ContainsSubstring(LogLevel::Error, test.error));
    EXPECT_EQ(device.engine->AllGameObjects().size(), before) << "nothing created";
  }
  // Bob loaded no scene, so a count of zero after the pump shows that no creation message went
  // out.
  devices.Pump();
  EXPECT_EQ(b.engine->AllGameObjects().size(), 0u) << "nothing reached the others";
  // Two of Ann's attempts failed before this one, and she still gets her first id, 1001. An id may
  // therefore be taken only after the checks have passed.
  GameObject* made = a.objects().Instantiate("Props/Beacon", {}, Quaternion::identity);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetComponent<NetworkView>()->ViewID(), 1001) << "no identifier was used up";
}

TEST_F(NetworkObjectsTest, RemoteCallsRunTheRegisteredMethodOnEachReceiver) {
  auto& a = devices.InRoom("Ann");
  auto& b = devices.InRoom("Bob");
  auto& c = devices.InRoom("Cid");
  GameObject* made = a.objects().Instantiate("Props/Beacon", {}, Quaternion::identity);
  // Added to Ann's copy alone, before the others have theirs; components added afterwards are not
  // part of what is sent, so only her copy has two receivers.
  made->AddComponent<Echo>();
  devices.Pump();
  NetworkView& view = *made->GetComponent<NetworkView>();
  NetworkView& bView = *b.objects().Find(1001);

  // Three ways of addressing: All includes the caller, Others leaves Bob out of his own call, and
  // the last names one player. Ann therefore hears two calls, Bob one and Cid three.
  ASSERT_TRUE(view.RPC("Ping", RpcTarget::All, 3, 1.5f, true, std::string("hi")));
  ASSERT_TRUE(bView.RPC("Place", RpcTarget::Others, Vector3(1, 2, 3), Quaternion::identity, std::vector<int>{4, 5}));
  ASSERT_TRUE(bView.RPC("Ping", c.client().localPlayer(), 9, 0.0f, false, std::string("only Cid")));
  devices.Pump();
  EXPECT_THAT(BeaconOf(a, 1001).heard, ElementsAre("Ping 3 1.5 True hi from 1", "Place 1 2 3 1 n=2 from 2"));
  EXPECT_THAT(BeaconOf(b, 1001).heard, ElementsAre("Ping 3 1.5 True hi from 1"));
  EXPECT_THAT(BeaconOf(c, 1001).heard,
              ElementsAre("Ping 3 1.5 True hi from 1", "Place 1 2 3 1 n=2 from 2", "Ping 9 0 False only Cid from 2"));
  // Only the first call to Ping reached Ann, and it ran on both Beacon and Echo.
  EXPECT_EQ(made->GetComponent<Echo>()->pings, 1) << "every component with the method runs it";
  EXPECT_EQ(BeaconOf(a, 1001).Sender(), -1) << "the sender is known only during the call";
}

TEST_F(NetworkObjectsTest, UnregisteredMethodsAndWrongArgumentsAreDroppedWithOneWarning) {
  auto& a = devices.InRoom("Ann");
  auto& b = devices.InRoom("Bob");
  ASSERT_NE(a.objects().Instantiate("Props/Beacon", {}, Quaternion::identity), nullptr);
  devices.Pump();
  NetworkView& view = *a.objects().Find(1001);
  struct Case {
    const char* what;
    // Wrapping each call in a function lets one table hold calls whose argument lists differ in
    // type and length.
    std::function<bool()> send;
    const char* warning;
  };
  // Checking is done by the receiver and is strict: the int 7 is not converted to the float that
  // Ping expects. Argument positions in the messages count from 1, so that float is argument 2.
  const Case cases[] = {
      {"a method registered for scene data only", [&] { return view.RPC("Wired", RpcTarget::Others); },
       "RPC \"Wired\" from player 1 on Beacon(Clone) dropped: no remote-callable method of that name"},
      {"a name nothing has", [&] { return view.RPC("Explode", RpcTarget::Others, 1); },
       "RPC \"Explode\" from player 1 on Beacon(Clone) dropped: no remote-callable method of that name"},
      {"an argument of the wrong kind",
       [&] { return view.RPC("Ping", RpcTarget::Others, 3, 7, true, std::string("hi")); },
       "dropped: Beacon.Ping argument 2 must be float, got int"},
      {"too few arguments", [&] { return view.RPC("Ping", RpcTarget::Others, 3); },
       "dropped: Beacon.Ping takes 4 arguments, got 1"},
      {"too many arguments",
       [&] { return view.RPC("Place", RpcTarget::Others, Vector3(), Quaternion::identity, std::vector<int>{}, 1); },
       "dropped: Beacon.Place takes 3 arguments, got 4"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    // A fresh capture for each case starts the warning count at zero. Bob is the only receiver, so
    // one bad call must give exactly one warning.
    LogCapture log(false);
    ASSERT_TRUE(test.send()) << "the sender cannot know what the receiver accepts";
    devices.Pump();
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
    EXPECT_TRUE(log.ContainsSubstring(LogLevel::Warning, test.warning));
    EXPECT_THAT(BeaconOf(b, 1001).heard, IsEmpty()) << "nothing ran";
  }
  // After five dropped calls the same view still delivers a valid one, and Bob's record holds that
  // call alone.
  LogCapture log(false);
  ASSERT_TRUE(view.RPC("Ping", RpcTarget::Others, 1, 1.0f, true, std::string("ok")));
  devices.Pump();
  EXPECT_THAT(BeaconOf(b, 1001).heard, ElementsAre("Ping 1 1 True ok from 1"));
  EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
}

TEST_F(NetworkObjectsTest, CallsWithoutARoomOrAViewAreNotSent) {
  auto& a = devices.Connected("Ann");
  LogCapture log(false);
  // The two views fail for different reasons: Chat has an id but the device is in no room, while
  // Local has no network id at all.
  LoadScene(*a.engine, {SceneObject("Chat", 7), SceneObject("Local", 0)});
  EXPECT_TRUE(a.objects().Find(7)->IsMine()) << "outside a room a scene view is ours";
  // RpcTarget::All would include the caller, yet an unsent call is not run locally either, as the
  // empty record after the pump confirms.
  EXPECT_FALSE(a.objects().Find(7)->RPC("Ping", RpcTarget::All, 1, 1.0f, true, std::string("x")));
  NetworkView& local = *a.engine->Find("Local")->GetComponent<NetworkView>();
  EXPECT_TRUE(local.IsMine()) << "a local view is always ours";
  EXPECT_FALSE(local.RPC("Ping", RpcTarget::All, 1, 1.0f, true, std::string("x")));
  EXPECT_TRUE(log.ContainsSubstring(LogLevel::Error, "RPC \"Ping\" not sent: Local is not networked (view id 0)"));
  devices.Pump();
  EXPECT_THAT(BeaconOf(a, 7).heard, IsEmpty());
}

}  // namespace
}  // namespace vel::test
