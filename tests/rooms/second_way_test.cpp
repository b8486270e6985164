// The server-list way into the game on the game's own scenes, two players in one process on
// one loopback service; then the server list, the region selector, the game manager and the
// older selector each on their own.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "backend/database_manager.h"
#include "creature/creature.h"
#include "creature/creature_registry.h"
#include "creature/joystick.h"
#include "frontend/dinosaur_selection_manager.h"
#include "frontend/frontend_registration.h"
#include "platform/animation/animation_module.h"
#include "platform/audio/audio_module.h"
#include "platform/core/scene_loader.h"
#include "platform/device/device_module.h"
#include "platform/input/input_module.h"
#include "platform/log/log.h"
#include "platform/multiplayer/network_view.h"
#include "platform/physics/physics_world.h"
#include "platform/render/render_module.h"
#include "platform/storage/player_prefs.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/hold_button.h"
#include "platform/ui/input_field.h"
#include "platform/ui/ui_module.h"
#include "progression/creature_growth_system.h"
#include "progression/progression_registration.h"
#include "rooms/chat_manager.h"
#include "rooms/friend_system_manager.h"
#include "rooms/game_data_manager.h"
#include "rooms/game_manager.h"
#include "rooms/minimap_centered.h"
#include "rooms/region_selector.h"
#include "rooms/server_friend_list_ui.h"
#include "rooms/server_selection_manager.h"
#include "screens_world.h"
#include "species/species_registration.h"

namespace vel::test {
namespace {

const std::filesystem::path kAssets = std::filesystem::path(VELDARRA_SOURCE_DIR) / "assets";

// A player's device on the game's scenes, with the older selector's record at hand.
struct Device : GameDevice {
  // The backend client comes with the device, as the menu's does in the game.
  explicit Device(std::shared_ptr<LoopbackRoomsServer> server) : GameDevice(std::move(server)) {
    // Tests reach this object through DatabaseManager::Find to read or change the account
    // nickname, which is separate from the nickname used in the room.
    engine->CreateGameObject("DatabaseManager").AddComponent<DatabaseManager>();
    // The friends manager, as the menu scene places it; it stays across the scenes.
    std::ifstream menu(kAssets / "Scenes" / "MenuScene.json");
    const nlohmann::json scene = nlohmann::json::parse(menu);
    // The menu's object list is cut down to the one named "FriendSystem" and rebuilt as a small
    // scene, so nothing else of the menu comes along. Exactly one root is expected from it.
    nlohmann::json objects = nlohmann::json::array();
    for (const nlohmann::json& o : scene["objects"])
      if (o["name"] == "FriendSystem") objects.push_back(o);
    SceneBuild build = BuildObjects(*engine, {{"objects", objects}}, "MenuScene.json");
    // EXPECT rather than ASSERT: the fatal form returns from the function, which a constructor
    // does not allow.
    EXPECT_TRUE(build.ok() && build.roots.size() == 1) << build.error;
    engine->AdoptIntoScene(build.roots, engine->activeScene());
  }
  // What the older selector leaves behind: the record, kept across scenes.
  void Choose(const std::string& player) {
    // The arguments are prefab, skin index, eyes index, player name and size. The name given here
    // becomes the room nickname and later the name of the spawned dinosaur.
    engine->CreateGameObject("GameData")
        .AddComponent<GameDataManager>()
        .SaveDinosaurSelection("CarnLP", 0, 0, player, 0.5f);
  }
  std::string Text(const std::string& path) {
    GameObject* g = engine->Find(path);
    vel::Text* t = g ? g->GetComponent<vel::Text>() : nullptr;
    return t ? t->text : "<none>";
  }
  // A failed ASSERT leaves this helper but not the test that called it, so the test goes on with
  // the failure recorded.
  void Tap(const std::string& path) { ASSERT_TRUE(engine->GetModule<UIModule>()->Tap(path)) << path; }
  std::string scene() { return engine->sceneManager().activeSceneName(); }
};

// Steps both devices in turn, `a` first, so that each gets frames in which to handle what the
// other sent through the service. With 0.1 seconds each device takes two steps.
void RunBoth(Device& a, Device& b, float seconds) {
  for (float t = 0; t < seconds; t += 0.05f) {
    a.engine->Step(0.05f);
    b.engine->Step(0.05f);
  }
}

TEST(SecondWay, TwoPlayersMeetInANamedRoomThroughTheServerList) {
  LogCapture log(false);
  auto service = std::make_shared<LoopbackRoomsServer>();
  // Both devices get the same service, which is what lets them meet in a room. Their scratch
  // directories differ, so preferences such as "TargetScene" stay apart.
  Device ana(service), ben(service);
  ana.Choose("Ana");
  ben.Choose("Ben");
  ASSERT_TRUE(ana.engine->sceneManager().LoadSceneNow("ServerSelection"));
  ASSERT_TRUE(ben.engine->sceneManager().LoadSceneNow("ServerSelection"));
  // One second of frames is the time allowed for both to connect and enter the lobby; the checks
  // below stop the test if either has not.
  RunBoth(ana, ben, 1);
  ASSERT_TRUE(ana.client().inLobby());
  ASSERT_TRUE(ben.client().inLobby());
  // Guests made from the same seed share a name; the friends list needs two.
  DatabaseManager::Find(*ben.engine)->currentUser()->nickname = "BenGuest";
  const std::string server1 = "ServerCanvas/Panel/Server1";
  EXPECT_EQ(ana.Text(server1 + "/Name"), "Valle Norte");
  EXPECT_EQ(ben.Text(server1 + "/Count"), "0/20");

  ana.Tap(server1);
  RunBoth(ana, ben, 0.5f);
  ASSERT_TRUE(ana.client().inRoom());
  // The room's name has no space, unlike the label "Valle Norte" on the button. Ben's tap must
  // lead to this same room name for the two to meet.
  EXPECT_EQ(ana.client().currentRoom()->name, "ValleNorte");
  EXPECT_EQ(ana.client().currentRoom()->maxPlayers, 20);
  EXPECT_EQ(ana.client().nickname(), "Ana");
  // Joining leads to the loading scene first. The real destination waits in the "TargetScene"
  // preference, and the longer run below gives the loading scene time to move on to it.
  EXPECT_EQ(ana.scene(), "LoadingScreen");
  EXPECT_EQ(ana.prefs().GetString("TargetScene"), "ValleyRoom");
  EXPECT_EQ(ben.Text(server1 + "/Count"), "1/20") << "the other sees the room with its player";

  ben.Tap(server1);
  RunBoth(ana, ben, 4);
  // Each device is checked from its own side, through its own engine and client. The trace adds
  // the nickname to a failure, since the same lines run for both.
  for (Device* d : {&ana, &ben}) {
    SCOPED_TRACE(d->client().nickname());
    EXPECT_EQ(d->scene(), "ValleyRoom");
    ASSERT_TRUE(d->client().inRoom());
    EXPECT_EQ(d->client().currentRoom()->playerCount(), 2);
    GameManager* manager = d->engine->FindObjectOfType<GameManager>();
    ASSERT_NE(manager, nullptr);
    ASSERT_TRUE(manager->playerDinosaur);
    Creature* creature = manager->playerDinosaur->GetComponent<Creature>();
    ASSERT_NE(creature, nullptr);
    EXPECT_TRUE(creature->isLocalPlayer);
    // The spawned object carries the room nickname as its name, which the HUD paths below rely on.
    EXPECT_EQ(manager->playerDinosaur->name(), d->client().nickname());
    // It is the player's dinosaur with the kit, awake and this device's own, and the only one
    // here: the other player's is not copied, so no second HUD, camera target or minimap.
    GameObject& dino = *manager->playerDinosaur;
    EXPECT_TRUE(dino.activeInHierarchy());
    EXPECT_NE(dino.GetComponent<CreatureGrowthSystem>(), nullptr);
    const NetworkView* view = dino.GetComponent<NetworkView>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->ViewID(), 0) << "created locally";
    EXPECT_TRUE(view->IsMine());
    const MinimapCentered* minimap = dino.GetComponent<MinimapCentered>();
    ASSERT_NE(minimap, nullptr);
    EXPECT_TRUE(minimap->isActiveAndEnabled() && minimap->mapBackground) << "the minimap follows it";
    EXPECT_EQ(d->engine->FindObjectsOfType<Creature>(true).size(), 1u);
    // Counts the HUDs by adding the result of each name comparison, 1 for a match and 0 otherwise,
    // over all of the device's objects.
    size_t huds = 0;
    for (const GameObject* g : d->engine->AllGameObjects()) huds += g->name() == "PlayerHUD";
    EXPECT_EQ(huds, 1u);
    const std::string hud = dino.name() + "/PlayerHUD";
    ASSERT_NE(d->engine->Find(hud), nullptr) << "its HUD shows";
    ASSERT_NE(creature->movementJoystick.get(), nullptr);
    // Comparing transform roots shows that the bound stick sits under this dinosaur, not merely
    // that some joystick was found.
    EXPECT_EQ(&creature->movementJoystick->transform().root(), &dino.transform()) << "the kit's stick drives it";
    ASSERT_NE(creature->runButton.get(), nullptr);
    EXPECT_EQ(&creature->runButton->transform().root(), &dino.transform());
    // A tap on the HUD's growth button opens the growth panel; a tap on run toggles it once.
    d->Tap(hud + "/GrowthButton");
    RunBoth(ana, ben, 0.1f);
    EXPECT_NE(d->engine->Find(hud + "/GrowthPanel"), nullptr);
    // The state before the tap is kept because one flip must end on the opposite value. If the
    // button were bound twice, the two flips would cancel out and the comparison below would fail.
    const bool running = creature->isRunToggled;
    d->Tap(hud + "/Actions/RunButton");
    RunBoth(ana, ben, 0.1f);
    EXPECT_NE(creature->isRunToggled, running);
    // The room's chat published this device's account name for the others to read.
    const std::optional<Player> self = d->client().FindPlayer(d->client().localPlayer().actorNumber);
    ASSERT_TRUE(self.has_value());
    // The property must hold the account nickname, not the room one: for Ben that is "BenGuest",
    // while his room nickname is "Ben".
    EXPECT_EQ(FindTextProperty(self->properties, "playerNickname"),
              DatabaseManager::Find(*d->engine)->currentUser()->nickname);
  }
  // Read on Ben's device: Ana joined first and heads his player list under her room nickname.
  EXPECT_EQ(ben.client().playerList().front().nickname, "Ana");

  // In the room the chat is opened, typed into and sent with clicks; the other device shows it.
  ana.Tap("ChatCanvas/OpenChat");
  // The panel is looked up after two frames, once the tap has had time to take effect.
  RunBoth(ana, ben, 0.1f);
  GameObject* input = ana.engine->Find("ChatCanvas/ChatPanel/Input");
  ASSERT_NE(input, nullptr) << "the chat window opened";
  ana.Tap("ChatCanvas/ChatPanel/Input");
  // The text is set on the field directly instead of through key events; the tap before it and the
  // one on Send go through the UI.
  input->GetComponent<InputField>()->SetText("hola Ben");
  ana.Tap("ChatCanvas/ChatPanel/Send");
  RunBoth(ana, ben, 0.5f);
  ChatManager* benChat = ChatManager::Instance(*ben.engine);
  ASSERT_NE(benChat, nullptr);
  // Stops the test here when nothing arrived, because back() on an empty list is undefined.
  ASSERT_FALSE(benChat->ShownLines().empty());
  const std::string anaName = DatabaseManager::Find(*ana.engine)->currentUser()->nickname;
  // Only the end of the line is compared, so whatever may stand before the sender is left open.
  // The sender appears under the account name, in white.
  EXPECT_THAT(benChat->ShownLines().back(), ::testing::EndsWith("<color=#FFFFFF>" + anaName + "</color>: hola Ben"));

  // The room's friends panel, with clicks: Ana asks Ben from his row, Ben accepts in the popup.
  const std::string benName = DatabaseManager::Find(*ben.engine)->currentUser()->nickname;
  ana.Tap("FriendsCanvas/FriendsButton");
  RunBoth(ana, ben, 0.1f);
  ServerFriendListUI* list = ana.engine->FindObjectOfType<ServerFriendListUI>();
  ASSERT_NE(list, nullptr);
  // The list is keyed by account nickname and leaves out its own player. This is why the two
  // accounts need different names.
  ASSERT_THAT(list->playerOrder, ::testing::ElementsAre(benName)) << "one row, Ben's";
  GameObject& row = *list->activePlayerItems[benName];
  GameObject& request = row.transform().Find("RequestButton")->gameObject();
  // Reads the label anew at each call, since the same button goes through three captions: send,
  // pending, friend. The lambda holds a reference to the button, so Ana's row has to stay alive
  // until the last check.
  const auto caption = [&request] { return request.GetComponentInChildren<vel::Text>(true)->text; };
  EXPECT_EQ(caption(), "Enviar Solicitud");
  ASSERT_TRUE(ana.engine->GetModule<UIModule>()->Tap(request));
  RunBoth(ana, ben, 0.5f);
  EXPECT_EQ(caption(), "⏳ Pendiente");
  // The badge on Ben's button counts the one request that has reached him.
  EXPECT_EQ(ben.Text("FriendsCanvas/FriendsButton/Badge"), "1");
  ben.Tap("FriendsCanvas/Notifications/NotificationTemplate(Clone)/AcceptButton");
  RunBoth(ana, ben, 0.5f);
  // Accepting on Ben's side must make the friendship known on both devices, each of which holds
  // the other's account name.
  EXPECT_TRUE(FriendSystemManager::Instance(*ana.engine)->IsFriend(benName));
  EXPECT_TRUE(FriendSystemManager::Instance(*ben.engine)->IsFriend(anaName));
  EXPECT_EQ(caption(), "✓ Amigo");
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

// A join that fails leaves "TargetScene" as it was; taps during a join are ignored.
TEST(SecondWay, TheTargetSceneIsWrittenOnlyForAJoinedRoom) {
  LogCapture log(false);
  auto service = std::make_shared<LoopbackRoomsServer>();
  Device ana(service), ben(service);
  ana.Choose("Ana");
  ben.Choose("Ben");
  // The ASSERT in the loop ends the test at the first device whose scene fails to load; everything
  // below needs the objects of that scene.
  for (Device* d : {&ana, &ben}) ASSERT_TRUE(d->engine->sceneManager().LoadSceneNow("ServerSelection"));
  RunBoth(ana, ben, 1);
  // "Lago" holds ten; fill it with Ana and nine more.
  ana.Tap("ServerCanvas/Panel/Server3");
  RunBoth(ana, ben, 0.3f);
  std::vector<std::unique_ptr<LoopbackRoomsClient>> others;
  for (int i = 0; i < 9; ++i) {
    // These are bare clients without an engine, so nothing steps them. They must be kept alive in
    // the vector and serviced by hand, or they would not hold their places in the room.
    auto& o = others.emplace_back(std::make_unique<LoopbackRoomsClient>(*service));
    ConnectSettings settings;
    o->ConnectUsingSettings(settings);
  }
  for (int round = 0; round < 6; ++round) {
    RunBoth(ana, ben, 0.05f);
    for (auto& o : others) {
      o->Service();
      // Joining is possible after the master connection is up, which takes some rounds. Once a
      // client has moved on from that state, the check keeps it from asking again.
      if (o->state() == ClientState::ConnectedToMaster) o->JoinRoom("Lago");
    }
  }
  // Ana and the nine others make ten, the room's limit, so Ben's attempt must be refused.
  ASSERT_EQ(ana.client().currentRoom()->playerCount(), 10);
  // A known earlier value makes a wrong write visible: with the key empty, a missing value and an
  // untouched one would look the same.
  ben.prefs().SetString("TargetScene", "Earlier");
  ServerSelectionManager* list = ben.engine->FindObjectOfType<ServerSelectionManager>();
  // The index counts from zero while the scene's objects count from one, so 2 is the entry
  // "Server3" that Ana tapped.
  list->SelectServer(2);  // "Lago"
  EXPECT_TRUE(list->joinPending());
  // No frame has run since the first call, so its join is still waiting. The second call must
  // leave a warning and not replace it.
  list->SelectServer(0);  // a second tap while the first is under way
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "[ServerSelection] Ya hay una conexión a un servidor en curso"));
  EXPECT_EQ(ben.prefs().GetString("TargetScene"), "Earlier") << "nothing before the answer";
  RunBoth(ana, ben, 0.3f);
  EXPECT_FALSE(ben.client().inRoom());
  // rfind with position 0 tests for a prefix; the reason after the colon is left open.
  EXPECT_EQ(ben.Text("ServerCanvas/Panel/Status").rfind("Error al unirse: ", 0), 0u);
  EXPECT_EQ(ben.prefs().GetString("TargetScene"), "Earlier");
  // The refusal has to clear the pending flag as well, because while it is set further selections
  // are ignored.
  EXPECT_FALSE(list->joinPending());
  EXPECT_EQ(ben.scene(), "ServerSelection");
}

TEST(RegionSelector, TheTimeZoneChoosesTheFirstRegion) {
  struct Case {
    double hours;
    const char* region;
  };
  // Offsets in hours on and around the edges of each range. Europe ends at 3 and Asia starts at 4,
  // so 3.5 falls between them and gets "us", as do -9, -4 and 13, which lie outside the other
  // ranges.
  const Case cases[] = {{-12, "us"},   {-9, "us"},  {-8, "usw"}, {-5, "usw"}, {-4, "us"},  {-3, "us"},
                        {-1, "eu"},    {0, "eu"},   {1, "eu"},   {3, "eu"},   {3.5, "us"}, {4, "asia"},
                        {5.5, "asia"}, {8, "asia"}, {9, "jp"},   {12, "jp"},  {13, "us"}};
  for (const Case& c : cases) EXPECT_EQ(RegionSelector::RegionForOffset(c.hours), c.region) << c.hours;
}

struct RegionWorld : ScreensWorld {
  // Kept apart from construction so that a test can first store a region, connect the client or
  // set the clock. The dropdown and the text are assigned before the frame runs, so the selector
  // has them when it starts.
  RegionSelector& Add() {
    dropdown = &Object("Dropdown").AddComponent<Dropdown>();
    status = &NewText("Status");
    selector = &Object("Region").AddComponent<RegionSelector>();
    selector->regionDropdown = dropdown;
    selector->regionStatusText = status;
    Frames(1);
    return *selector;
  }
  Dropdown* dropdown = nullptr;
  vel::Text* status = nullptr;
  RegionSelector* selector = nullptr;
};

TEST(RegionSelector, AStoredRegionStaysAndAChangeReconnectsThere) {
  LogCapture log(false);
  RegionWorld w;
  w.prefs().SetString(RegionSelector::kRegionKey, "sa");
  // ConnectToLobby uses "eu" while "sa" is stored. Adding the selector must not drop that
  // connection, which the lobby check below confirms.
  w.ConnectToLobby();
  RegionSelector& selector = w.Add();
  EXPECT_EQ(selector.GetCurrentRegion(), "sa");
  EXPECT_EQ(w.status->text, "Región: Sudamérica");
  // Entry 6 of the eight is "sa"; valid indices run from 0 to 7, which puts 99 outside the table.
  EXPECT_EQ(w.dropdown->value(), 6);
  EXPECT_EQ(w.dropdown->options.size(), 8u);

  selector.OnRegionChanged(6);   // the same entry: nothing
  selector.OnRegionChanged(99);  // outside the table: nothing
  EXPECT_TRUE(w.client().inLobby());
  // Goes through the dropdown and its change event, unlike the direct calls above. The new region
  // is stored and the client disconnected at once, before any frame runs; the reconnection needs
  // the frames that follow.
  w.dropdown->SetValue(2);  // Europa, while connected
  EXPECT_EQ(w.status->text, "Cambiando a Europa...");
  EXPECT_EQ(w.prefs().GetString(RegionSelector::kRegionKey), "eu");
  EXPECT_FALSE(w.client().isConnected());
  w.Frames(4);
  EXPECT_FALSE(selector.reconnectPending());
  EXPECT_TRUE(w.client().isConnectedAndReady()) << "the connection comes back";
  EXPECT_EQ(w.client().cloudRegion(), "eu");

  // A code without a known name is still accepted and stored, and the status shows the code
  // itself.
  selector.SetRegion("mars");
  EXPECT_EQ(w.status->text, "Región: mars");
  EXPECT_EQ(w.prefs().GetString(RegionSelector::kRegionKey), "mars");
}

TEST(RegionSelector, AFirstStartStoresTheTimeZoneRegion) {
  LogCapture log(false);
  RegionWorld w;
  // The offset is in minutes: -8 * 60 = -480, or eight hours behind UTC, which the table above
  // maps to "usw". It must be set before the selector starts, and the fresh scratch store holds no
  // region that would win over it.
  DeviceOf(*w.engine).SetClock(DeviceClock::Fixed(std::chrono::system_clock::now(), std::chrono::minutes(-8 * 60)));
  RegionSelector& selector = w.Add();
  EXPECT_EQ(selector.GetCurrentRegion(), "usw");
  EXPECT_EQ(w.prefs().GetString(RegionSelector::kRegionKey), "usw");
  EXPECT_EQ(w.status->text, "Región auto-seleccionada: Estados Unidos (Oeste)");
}

// ---- the game manager

struct GameWorld : ScreensWorld {
  GameWorld() {
    RegisterCreature(*engine);
    // The bare species and, at the top, its player template: switched off, with its own HUD.
    engine->resources().AddTemplateSource([](std::string_view path) -> std::optional<nlohmann::json> {
      // The braces matter: the innermost pair is a key with its value, the next makes an object,
      // and the outer one an array, so this is a list with one component.
      const nlohmann::json creature = {{{"type", "Creature"}}};
      if (path == "Dinosaurs/Dino") return nlohmann::json{{"object", {{"name", "Dino"}, {"components", creature}}}};
      // Any other path yields no template. The two known paths differ in content, so a test can
      // tell by the "PlayerHUD" child which one was used.
      if (path != "Dino") return std::nullopt;
      return nlohmann::json{
          {"object",
           {{"name", "Dino"}, {"active", false}, {"components", creature}, {"children", {{{"name", "PlayerHUD"}}}}}}};
    });
  }
  Button& NewButton(const std::string& name) { return Object(name).AddComponent<Button>(); }
  // Without points the spawn list stays empty, which exercises the fallback position. The fields
  // are set before any frame runs, and the one-second delay keeps the respawn test short.
  GameManager& AddManager(bool points) {
    GameObject& g = Object("GameManager");
    manager = &g.AddComponent<GameManager>();
    if (points) {
      GameObject& p = Object("Point");
      p.transform().SetPosition({10, 2, 3});
      manager->spawnPoints.push_back(&p.transform());
    }
    manager->respawnDelay = 1;
    return *manager;
  }
  GameManager* manager = nullptr;
};

TEST(GameManager, ButtonsAreBoundByTheFirstFragmentTheirNamesHold) {
  LogCapture log(false);
  GameWorld w;
  GameObject& stick = w.Object("Stick");
  Joystick& joystick = stick.AddComponent<Joystick>();
  Button& attackBtn = w.NewButton("AttackBtn");
  // This name holds two fragments, "Roar" and "Attack", and is created after "AttackBtn". It must
  // end up as the attack button, replacing the earlier match.
  Button& roarAttack = w.NewButton("RoarAttack");
  HoldButton& hold = roarAttack.gameObject().AddComponent<HoldButton>();
  Button& run = w.NewButton("RunButton");
  w.NewButton("Jump1");
  Button& jump2 = w.NewButton("Jump2");
  w.NewButton("Misc");
  Button& precise = w.NewButton("PreciseMovementButton");
  GameObject& d = w.Object("Dino");
  Creature& creature = d.AddComponent<Creature>();
  Button& own = w.NewButton("TemplateSleep");
  creature.sleepButton = &own;
  // Binding is called directly, with no frame run, so the results come from this one pass over the
  // scene's buttons.
  w.AddManager(true).BindControls(creature);
  EXPECT_EQ(creature.attackButton.get(), &roarAttack);
  EXPECT_NE(creature.attackButton.get(), &attackBtn);
  EXPECT_EQ(creature.runButton.get(), &run);
  // "Jump1" and "Jump2" both match, and the later one stays bound.
  EXPECT_EQ(creature.jumpButton.get(), &jump2);
  EXPECT_EQ(creature.preciseMovementButton.get(), &precise);
  EXPECT_EQ(creature.sleepButton.get(), &own) << "TemplateSleep holds \"Sleep\": the last sleep button wins";
  EXPECT_EQ(creature.movementJoystick.get(), &joystick);
  // No button name holds a fragment for eating, so this one stays null.
  EXPECT_EQ(creature.eatButton.get(), nullptr);
  // The bound buttons act on the creature: held ones while held, toggles on a click.
  hold.onPress.Invoke();
  // Attack follows the hold button's press and release, whereas precise movement below flips on a
  // click.
  EXPECT_TRUE(creature.isAttackPressed);
  hold.onRelease.Invoke();
  EXPECT_FALSE(creature.isAttackPressed);
  const bool wasPrecise = creature.isPreciseMovementToggled;
  precise.onClick.Invoke();
  EXPECT_NE(creature.isPreciseMovementToggled, wasPrecise);
}

TEST(GameManager, TheRecordsDinosaurIsPlacedAndConfiguredAFrameLater) {
  LogCapture log(false);
  GameWorld w;
  GameDataManager& record = w.Object("GameData").AddComponent<GameDataManager>();
  record.SaveDinosaurSelection("Dino", 1, 2, "Ana", -1);  // a bad size is replaced
  // With no spawn points the manager warns and places the dinosaur at (0, 5, 0).
  GameManager& manager = w.AddManager(false);
  w.Frames(1);
  ASSERT_TRUE(manager.playerDinosaur);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "No hay puntos de spawn configurados"));
  EXPECT_EQ(manager.playerDinosaur->transform().position(), Vector3(0, 5, 0));
  Creature* creature = manager.playerDinosaur->GetComponent<Creature>();
  ASSERT_NE(creature, nullptr);
  EXPECT_TRUE(creature->isLocalPlayer);
  EXPECT_NE(manager.playerDinosaur->transform().Find("PlayerHUD"), nullptr) << "the player template, not the species";
  // The first frame made the object; the name, the size and the waking up come with this second
  // one.
  w.Frames(1);
  EXPECT_EQ(manager.playerDinosaur->name(), "Ana");
  EXPECT_TRUE(manager.playerDinosaur->activeSelf()) << "woken once configured";
  EXPECT_TRUE(log.Contains("[GameManager] Jugador configurado: Ana, skin 1, ojos 2, tamaño 0.5"));

  // A respawn only once the dinosaur is gone, `respawnDelay` later, from the record again.
  manager.RespawnPlayer();
  EXPECT_FALSE(manager.isRespawning);
  w.engine->Destroy(manager.playerDinosaur.get());
  // A frame lets the destruction take effect before the next request.
  w.Frames(1);
  // The changed name shows that the respawn reads the record again instead of reusing what the
  // first spawn took from it.
  record.selectedDinosaur.playerName = "Ana2";
  manager.RespawnPlayer();
  EXPECT_TRUE(manager.isRespawning);
  // At 0.05 a frame this is about 24 frames: 20 for the one-second delay and the rest for making
  // and configuring the dinosaur.
  w.Run(1.2f);
  ASSERT_TRUE(manager.playerDinosaur);
  EXPECT_EQ(manager.playerDinosaur->name(), "Ana2");
}

TEST(GameManager, NothingIsMadeWithoutARecordOrATemplate) {
  // "../Dino" and "Dinosaurs/Dino" name no player template: only the top of the store holds them.
  for (const char* prefab : {"", "Missing", "../Dino", "Dinosaurs/Dino"}) {
    SCOPED_TRACE(prefab);
    LogCapture log(false);
    GameWorld w;
    // The empty case makes no record at all, and so expects a different error from the others. The
    // field is written directly, without going through SaveDinosaurSelection.
    if (*prefab) w.Object("GameData").AddComponent<GameDataManager>().selectedDinosaur.prefabName = prefab;
    GameManager& manager = w.AddManager(true);
    // Two frames are what a successful spawn needs up to its configuration, so an object made late
    // would show.
    w.Frames(2);
    EXPECT_FALSE(manager.playerDinosaur);
    // The message puts "Dinosaurs/" before the name as given, so the last case reports
    // "Dinosaurs/Dinosaurs/Dino".
    EXPECT_TRUE(*prefab ? log.Contains(LogLevel::Error,
                                       std::string("[GameManager] No se encontró el prefab Dinosaurs/") + prefab)
                        : log.Contains(LogLevel::Error, "No hay dinosaurio seleccionado"));
  }
}

// ---- the older selector

struct SelectorWorld : ScreensWorld {
  DinosaurSelectionManager& Add() {
    record = &Object("GameData").AddComponent<GameDataManager>();
    name = &NewText("Name");
    skin = &NewText("Skin");
    eyes = &NewText("Eyes");
    selector = &Object("Selector").AddComponent<DinosaurSelectionManager>();
    for (const char* p : {"CarnLP", "RexLP", "RapLP"}) {
      // Each option has its prefab, shown name, preview object, 3 skins and 16 eyes. The counts
      // set the points at which the arrows wrap.
      DinosaurOption o{p, std::string(p) + " name", &Object(std::string("Preview") + p), 3, 16};
      selector->availableDinosaurs.push_back(o);
    }
    selector->dinosaurNameText = name;
    selector->skinIndexText = skin;
    selector->eyesIndexText = eyes;
    Frames(1);
    return *selector;
  }
  GameDataManager* record = nullptr;
  vel::Text *name = nullptr, *skin = nullptr, *eyes = nullptr;
  DinosaurSelectionManager* selector = nullptr;
};

TEST(OlderSelector, ArrowsWrapBothWaysAndADinosaurStartsOnItsFirstSkinAndEyes) {
  LogCapture log(false);
  SelectorWorld w;
  DinosaurSelectionManager& s = w.Add();
  EXPECT_EQ(w.name->text, "CarnLP name");
  EXPECT_TRUE(s.availableDinosaurs[0].previewModel->activeSelf());
  EXPECT_FALSE(s.availableDinosaurs[1].previewModel->activeSelf());
  // From index 0 a step back wraps to 2, the last of the three; the step forward then returns to
  // 0.
  s.StepDinosaur(-1);
  EXPECT_EQ(w.name->text, "RapLP name");
  s.StepDinosaur(1);
  EXPECT_EQ(s.currentDinoIndex, 0);
  s.StepSkin(1);
  s.StepSkin(1);
  // Indices count from zero and the labels from one: two steps lead to index 2, shown as 3, and
  // one more wraps to the first.
  EXPECT_EQ(w.skin->text, "Skin: 3/3");
  s.StepSkin(1);
  EXPECT_EQ(w.skin->text, "Skin: 1/3");
  s.StepEyes(-1);
  EXPECT_EQ(w.eyes->text, "Ojos: 16/16");
  // The eyes stood at 16 of 16, so the label returning to 1 shows that a change of dinosaur resets
  // them.
  s.StepDinosaur(1);
  EXPECT_EQ(w.skin->text, "Skin: 1/3");
  EXPECT_EQ(w.eyes->text, "Ojos: 1/16");
}

TEST(OlderSelector, ConfirmFillsTheRecordAndComingBackRestoresIt) {
  LogCapture log(false);
  SelectorWorld w;
  DinosaurSelectionManager& s = w.Add();
  s.StepDinosaur(1);
  s.StepSkin(1);
  s.StepEyes(1);
  s.StepEyes(1);
  s.Confirm();
  const std::string first = w.record->selectedDinosaur.playerName;
  // A second confirmation without any change must still draw a new player name.
  s.Confirm();
  const std::string second = w.record->selectedDinosaur.playerName;
  EXPECT_NE(first, second);
  for (const std::string& n : {first, second}) {
    // "Player" has six letters and the number four digits, ten characters in all; substr(6) cuts
    // out the number.
    ASSERT_EQ(n.size(), 10u);
    EXPECT_EQ(n.rfind("Player", 0), 0u);
    const int number = std::stoi(n.substr(6));
    EXPECT_GE(number, 1000);
    EXPECT_LE(number, 9998);
  }
  EXPECT_EQ(w.prefs().GetString(GameDataManager::kDinosaurKey), "RexLP");
  // The stored value is the zero-based index after two steps, not the number shown in the label.
  EXPECT_EQ(w.prefs().GetInt(GameDataManager::kEyesKey), 2);
  EXPECT_FLOAT_EQ(w.record->selectedDinosaur.size, 0.5f);
  // The scene change is attempted on the next frame; the scratch asset root has no scenes, so it
  // ends in an error that names the scene.
  w.Frames(1);
  EXPECT_TRUE(log.ContainsSubstring(LogLevel::Error, "ServerSelection")) << "no such scene in this store";

  // A new visit restores the saved dinosaur with its skin and eyes; a name that matches no
  // option, or a saved index beyond the counts, starts from the first.
  SelectorWorld again;
  again.prefs().SetString(GameDataManager::kDinosaurKey, "RexLP");
  again.prefs().SetInt(GameDataManager::kSkinKey, 1);
  // Index 40 is beyond the 16 eyes and falls back to 0, while the saved skin, 1 of 3, is kept:
  // each index is checked on its own.
  again.prefs().SetInt(GameDataManager::kEyesKey, 40);
  DinosaurSelectionManager& back = again.Add();
  EXPECT_EQ(back.currentDinoIndex, 1);
  EXPECT_EQ(back.currentSkinIndex, 1);
  EXPECT_EQ(back.currentEyesIndex, 0);
  SelectorWorld other;
  other.prefs().SetString(GameDataManager::kDinosaurKey, "Nothing");
  EXPECT_EQ(other.Add().currentDinoIndex, 0);
}

}  // namespace
}  // namespace vel::test
