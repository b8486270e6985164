/*
 * Fills the engine's component registry with the types of the rooms layer and with those of their
 * methods that can be reached by name. Each type is registered first and its methods follow,
 * either through RegisterMethod or, for network notifications, through RegisterRemoteMethod.
 * Nothing is created or started here: the function stores names and member pointers, so it belongs
 * before any use of those names.
 */
#include "rooms/rooms_registration.h"

#include "platform/core/engine.h"
#include "rooms/admin_kick_panel.h"
#include "rooms/bot_spawner_system.h"
#include "rooms/chat_manager.h"
#include "rooms/creature_ai_spawner.h"
#include "rooms/follow_camera.h"
#include "rooms/friend_system_manager.h"
#include "rooms/game_data_manager.h"
#include "rooms/game_manager.h"
#include "rooms/loading_screen_manager.h"
#include "rooms/local_creature_spawner.h"
#include "rooms/main_menu_friends_ui.h"
#include "rooms/menu_notice.h"
#include "rooms/minimap_centered.h"
#include "rooms/minimap_picture.h"
#include "rooms/minimap_references.h"
#include "rooms/pause_manager.h"
#include "rooms/photon_connection_manager.h"
#include "rooms/photon_connection_manager_menu.h"
#include "rooms/photon_offline_mode.h"
#include "rooms/player_counter.h"
#include "rooms/player_name_display.h"
#include "rooms/player_setup.h"
#include "rooms/player_spawner.h"
#include "rooms/protect_camera_from_wall_clip.h"
#include "rooms/region_selector.h"
#include "rooms/server_friend_list_ui.h"
#include "rooms/server_selection_manager.h"
#include "rooms/simple_creature_spawner.h"
#include "rooms/simple_player_spawner.h"

namespace vel {

void RegisterGameRooms(Engine& engine) {
  ComponentRegistry& r = engine.components();
  // The quoted name is the key and is independent of the C++ identifier. Renaming the class leaves
  // the key unchanged, while editing the string cuts off data that still uses the old one.
  r.Register<PlayerSpawner>("PlayerSpawner");
  // Methods are registered per component type, so a name may recur: RespawnPlayer also appears
  // below for GameManager and SimplePlayerSpawner, each with its own target.
  r.RegisterMethod<PlayerSpawner>("RespawnPlayer", &PlayerSpawner::RespawnPlayer);
  r.RegisterMethod<PlayerSpawner>("DestroyCurrentPlayerInstance", &PlayerSpawner::DestroyCurrentPlayerInstance);
  r.RegisterMethod<PlayerSpawner>("ForceRefreshAllPlayers", &PlayerSpawner::ForceRefreshAllPlayers);
  r.RegisterMethod<PlayerSpawner>("TestAquaticDetection", &PlayerSpawner::TestAquaticDetection);
  r.Register<FollowCamera>("FollowCamera");
  // No method names are needed here: the work runs from the overridden Start and LateUpdate, and
  // SetDistances is a virtual call made from C++.
  r.Register<ProtectCameraFromWallClip>("ProtectCameraFromWallClip");
  r.Register<MinimapReferences>("MinimapReferences");
  r.Register<MinimapCentered>("MinimapCentered");
  r.Register<MinimapPicture>("MinimapPicture");
  r.Register<PauseManager>("PauseManager");
  // Spelling out std::pair in the first entry fixes the element type, and the braced entries after
  // it convert to that type. All methods in one such list must therefore share a signature; one
  // with other parameters or another return type needs its own RegisterMethod call.
  for (auto [name, method] : {std::pair{"TogglePause", &PauseManager::TogglePause},
                              {"OpenPause", &PauseManager::OpenPause},
                              {"ClosePause", &PauseManager::ClosePause},
                              {"OpenOptions", &PauseManager::OpenOptions},
                              {"CloseOptions", &PauseManager::CloseOptions},
                              {"RequestExitToMenu", &PauseManager::RequestExitToMenu},
                              {"StartExitCountdown", &PauseManager::StartExitCountdown},
                              {"CancelExit", &PauseManager::CancelExit}})
    r.RegisterMethod<PauseManager>(name, method);
  r.Register<PlayerCounter>("PlayerCounter");
  r.Register<PlayerSetup>("PlayerSetup");
  r.Register<AdminKickPanel>("AdminKickPanel");
  // A single method gains nothing from a table, so it is registered directly.
  r.RegisterMethod<AdminKickPanel>("TogglePanel", &AdminKickPanel::TogglePanel);
  r.Register<ChatManager>("ChatManager");
  // Incoming chat text is handled by a remote method, registered through a separate call from the
  // local actions below. Moving it into that list would register it as an ordinary method instead.
  r.RegisterRemoteMethod<ChatManager>("ReceiveMessage", &ChatManager::ReceiveMessage);
  // This table follows the same rule as the pause one: a new chat action fits here if its
  // signature matches OpenChat.
  for (auto [name, method] : {std::pair{"OpenChat", &ChatManager::OpenChat},
                              {"CloseChat", &ChatManager::CloseChat},
                              {"ToggleChat", &ChatManager::ToggleChat},
                              {"SendMessage", &ChatManager::SendMessage},
                              {"ClearChat", &ChatManager::ClearChat},
                              {"RegisterPlayerNickname", &ChatManager::RegisterPlayerNickname}})
    r.RegisterMethod<ChatManager>(name, method);
  using Friends = FriendSystemManager;
  // The alias shortens the code below and has no effect on the key, which stays the full class
  // name.
  r.Register<Friends>("FriendSystemManager");
  // The four notifications share one signature and are all remote. A notification carrying
  // different arguments has to be registered outside this loop.
  for (auto [name, method] :
       {std::pair{"ReceiveFriendRequestNotification", &Friends::ReceiveFriendRequestNotification},
        {"ReceiveFriendRequestAcceptedNotification", &Friends::ReceiveFriendRequestAcceptedNotification},
        {"ReceiveFriendRequestRejectedNotification", &Friends::ReceiveFriendRequestRejectedNotification},
        {"ReceiveFriendRemovedNotification", &Friends::ReceiveFriendRemovedNotification}})
    r.RegisterRemoteMethod<Friends>(name, method);
  // These actions of the same class need a second loop because they go through RegisterMethod
  // rather than the remote call.
  for (auto [name, method] : {std::pair{"ForceSyncNow", &Friends::ForceSyncNow},
                              {"ClearAllFriendData", &Friends::ClearAllFriendData},
                              {"ForceUpdateAllPlayerNames", &Friends::ForceUpdateAllPlayerNames},
                              {"ForceReloadFromSupabase", &Friends::ForceReloadFromSupabase}})
    r.RegisterMethod<Friends>(name, method);
  r.Register<MainMenuFriendsUI>("MainMenuFriendsUI");
  // ServerFriendListUI registers TogglePanel, OpenPanel and ClosePanel as well. The template
  // argument keeps the two panels apart, so a copied block needs its class changed in the
  // RegisterMethod call as well as in the member pointers.
  for (auto [name, method] : {std::pair{"TogglePanel", &MainMenuFriendsUI::TogglePanel},
                              {"OpenPanel", &MainMenuFriendsUI::OpenPanel},
                              {"ClosePanel", &MainMenuFriendsUI::ClosePanel},
                              {"RefreshFriendsList", &MainMenuFriendsUI::RefreshFriendsList}})
    r.RegisterMethod<MainMenuFriendsUI>(name, method);
  r.Register<PlayerNameDisplay>("PlayerNameDisplay");
  r.RegisterMethod<PlayerNameDisplay>("ForceUpdateVisibility", &PlayerNameDisplay::ForceUpdateVisibility);
  r.Register<ServerFriendListUI>("ServerFriendListUI");
  for (auto [name, method] : {std::pair{"TogglePanel", &ServerFriendListUI::TogglePanel},
                              {"OpenPanel", &ServerFriendListUI::OpenPanel},
                              {"ClosePanel", &ServerFriendListUI::ClosePanel},
                              {"RefreshPlayerList", &ServerFriendListUI::RefreshPlayerList},
                              {"ForceFullRefresh", &ServerFriendListUI::ForceFullRefresh}})
    r.RegisterMethod<ServerFriendListUI>(name, method);

  // The AI spawners that populate the world.
  using Groups = CreatureAISpawner;
  // "Groups" is a local alias; data has to say "CreatureAISpawner".
  r.Register<Groups>("CreatureAISpawner");
  // Separate calls deduce each member pointer on its own, so the methods of the spawners below may
  // differ in signature, which the tables above do not allow.
  r.RegisterMethod<Groups>("SpawnAllCreatures", &Groups::SpawnAllCreatures);
  r.RegisterMethod<Groups>("DespawnAllCreatures", &Groups::DespawnAllCreatures);
  r.RegisterMethod<Groups>("ResetSpawner", &Groups::ResetSpawner);
  r.RegisterMethod<Groups>("PrintStats", &Groups::PrintStats);
  r.Register<BotSpawnerSystem>("BotSpawnerSystem");
  r.RegisterMethod<BotSpawnerSystem>("ForceRespawnAllZones", &BotSpawnerSystem::ForceRespawnAllZones);
  r.RegisterMethod<BotSpawnerSystem>("DestroyAllBots", &BotSpawnerSystem::DestroyAllBots);
  r.RegisterMethod<BotSpawnerSystem>("GetSystemInfo", &BotSpawnerSystem::GetSystemInfo);
  r.Register<LocalCreatureSpawner>("LocalCreatureSpawner");
  // This spawner registers its own spawn and clear pair under names that differ from those of the
  // other spawners, so a wiring made for one does not carry over to another by changing the
  // component alone.
  r.RegisterMethod<LocalCreatureSpawner>("ForceLocalSpawn", &LocalCreatureSpawner::ForceLocalSpawn);
  r.RegisterMethod<LocalCreatureSpawner>("ClearAllLocalCreatures", &LocalCreatureSpawner::ClearAllLocalCreatures);
  using OnDemand = SimpleCreatureSpawner;
  r.Register<OnDemand>("SimpleCreatureSpawner");
  // The FromInspector ending is part of the key and has to be written out wherever the method is
  // named.
  r.RegisterMethod<OnDemand>("SpawnRandomCreatureFromInspector", &OnDemand::SpawnRandomCreatureFromInspector);
  r.RegisterMethod<OnDemand>("DestroyAllCreaturesFromInspector", &OnDemand::DestroyAllCreaturesFromInspector);

  // The rooms screens and the server-list way into the game.
  using Menu = PhotonConnectionManagerMenu;
  // This key differs from "PhotonConnectionManager", registered further down, by its ending alone.
  // They are two types with different method names, so a wiring that names the wrong one will not
  // find its method.
  r.Register<Menu>("PhotonConnectionManagerMenu");
  r.RegisterMethod<Menu>("ManualConnect", &Menu::ManualConnect);
  r.RegisterMethod<Menu>("ForceDisconnect", &Menu::ForceDisconnect);
  r.RegisterMethod<Menu>("JoinRandomRoom", &Menu::JoinRandomRoom);
  r.RegisterMethod<Menu>("LeaveRoom", &Menu::LeaveRoom);
  r.Register<PhotonOfflineMode>("PhotonOfflineMode");
  // Both directions are registered, so offline mode can be left by name as well as entered.
  r.RegisterMethod<PhotonOfflineMode>("EnableOfflineMode", &PhotonOfflineMode::EnableOfflineMode);
  r.RegisterMethod<PhotonOfflineMode>("DisableOfflineMode", &PhotonOfflineMode::DisableOfflineMode);
  r.Register<GameDataManager>("GameDataManager");
  r.Register<LoadingScreenManager>("LoadingScreenManager");
  r.Register<MenuNotice>("MenuNotice");
  r.Register<RegionSelector>("RegionSelector");
  // OnRegionChanged needs no entry, because the selector attaches it to its dropdown in Start.
  // Connecting has no such listener and is therefore offered by name.
  r.RegisterMethod<RegionSelector>("ConnectToSelectedRegion", &RegionSelector::ConnectToSelectedRegion);
  r.Register<ServerSelectionManager>("ServerSelectionManager");
  using Stub = PhotonConnectionManager;
  // The key is again the full class name, not the alias. Five entry points follow, each under its
  // own name, so renaming one does not affect the others.
  r.Register<Stub>("PhotonConnectionManager");
  r.RegisterMethod<Stub>("ShowServerList", &Stub::ShowServerList);
  r.RegisterMethod<Stub>("ConnectToPhoton", &Stub::ConnectToPhoton);
  r.RegisterMethod<Stub>("ResetAndConnect", &Stub::ResetAndConnect);
  r.RegisterMethod<Stub>("ConnectFromButton", &Stub::ConnectFromButton);
  r.RegisterMethod<Stub>("StartGame", &Stub::StartGame);
  r.Register<GameManager>("GameManager");
  r.RegisterMethod<GameManager>("RespawnPlayer", &GameManager::RespawnPlayer);
  r.Register<SimplePlayerSpawner>("SimplePlayerSpawner");
  r.RegisterMethod<SimplePlayerSpawner>("SpawnPlayer", &SimplePlayerSpawner::SpawnPlayer);
  r.RegisterMethod<SimplePlayerSpawner>("DestroyPlayer", &SimplePlayerSpawner::DestroyPlayer);
  r.RegisterMethod<SimplePlayerSpawner>("ManualSpawn", &SimplePlayerSpawner::ManualSpawn);
  // The last of the three RespawnPlayer entries; which one runs depends on the component type that
  // is named with it.
  r.RegisterMethod<SimplePlayerSpawner>("RespawnPlayer", &SimplePlayerSpawner::RespawnPlayer);
}

}  // namespace vel
