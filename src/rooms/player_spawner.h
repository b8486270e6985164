#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/core/asset.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/math/color.h"

namespace vel {

class Creature;
class GameObject;
class PlayerPrefs;
class Random;
class Transform;

// Puts the local player's dinosaur into the game scene. The selection screen leaves the chosen
// template's name in "SelectedPlayerPrefab" and its water flag in "SelectedPlayerIsAquatic";
// this component loads that template from the top of the resource store, creates it locally on
// a random spawn point of the right kind, configures its creature as the local player, sizes it,
// swaps the loading panel for the HUD and places the main camera behind and above it. It binds
// no controls: the template brings its own. It joins no room and sends nothing.
//
// Every timed step re-checks that the dinosaur it works on is still the current one, so a
// destroy or respawn in the middle of a configuration ends that configuration quietly.
class PlayerSpawner : public Component {
public:
  static constexpr const char* kPrefabKey = "SelectedPlayerPrefab";
  static constexpr const char* kAquaticKey = "SelectedPlayerIsAquatic";
  // Where the camera goes at the end of a spawn, from the dinosaur, in world axes.
  static constexpr float kCameraUp = 5, kCameraBack = 10;

  // ---- Settings ----
  std::vector<Ref<Transform>> spawnPoints;         // land
  std::vector<Ref<Transform>> aquaticSpawnPoints;  // water
  float respawnDelay = 5;
  Asset<GameObject> defaultPlayerPrefab;  // only its object's name is used
  bool spawnOnStart = true;
  Ref<GameObject> playerLoadingScreen;
  Ref<GameObject> gameHUD;
  bool enableAI = false;
  bool randomSkin = true;
  bool randomSettings = false;
  float playerSize = 1.0f;
  std::vector<std::string> aquaticPrefabNames = {"Megalodon",     "Leedsichthys", "Mosasaurus",  "Plesiosaur",
                                                 "Ichthyosaurus", "Basilosaurus", "Dunkleosteus"};
  bool allowAquaticFallbackToTerrestrial = true;
  // Scene-editor markers for the points; this runtime has no editor, so they are settings only.
  bool showSpawnGizmos = true;
  Color terrestrialGizmoColor{0, 1, 0, 1};
  Color aquaticGizmoColor{0, 0, 1, 1};
  float gizmoSize = 1;

  // ---- State ----
  Ref<GameObject> playerInstance;
  bool isRespawning = false;
  bool isConfigured = false;
  bool currentPlayerIsAquatic = false;
  std::string selectedPrefabName;

  void Visit(FieldVisitor& v) override;
  void Start() override;
  void Update() override;
  // Notes where the player's dinosaur ends the game.
  void OnApplicationQuit() override;

  // Destroys the dinosaur and creates it again after `respawnDelay`; ignored while one runs.
  void RespawnPlayer();
  void DestroyCurrentPlayerInstance();
  // Developer aids: list and re-activate every active creature; log the aquatic decision.
  void ForceRefreshAllPlayers();
  void TestAquaticDetection();
  // The developer keys: F2 ForceRefreshAllPlayers, F3 the spawn set-up, F5 TestAquaticDetection.
  // Update calls it in development builds only.
  void HandleDeveloperKeys();
  void LogSpawnSetup() const;

  // The spawn itself (also the end of the delayed spawn and of the respawn).
  void SpawnPlayer();
  // The template name a spawn would use: the preference, else the default template's name.
  std::string ResolvePrefabName();
  // Whether `prefabName` is an aquatic dinosaur: the stored flag when there is one, else the
  // name test. Logs its reasoning.
  bool DetermineIfAquatic(const std::string& prefabName);
  // The name test alone: the first configured name, then the first keyword, contained in the
  // lower-cased name; the match is returned through `match`.
  bool NameLooksAquatic(const std::string& prefabName, std::string* match) const;
  // A point of the right kind, with the land fallback for aquatic dinosaurs; null when none.
  Transform* ChooseSpawnPoint(bool aquatic);
  // "Player_" and a number from 1000 to 9998.
  static std::string MakePlayerName(Random& random);

private:
  Routine DelayedSpawn();
  Routine ConfigurePlayer(int generation);
  Routine RespawnSequence();
  // A uniformly drawn set entry; the spawner's own transform (with a warning) when none is set.
  Transform* GetRandomSpawnPoint(const std::vector<Ref<Transform>>& points, const char* kind);
  // Whether the configuration of `generation` may go on with the current dinosaur.
  bool StillCurrent(int generation) const;
  void ShowLoading(bool loading);
  void OnPlayerReady();
  PlayerPrefs* prefs();

  int generation_ = 0;  // bumped by every spawn and destroy
  RoutineId configuration_ = 0;
};

}  // namespace vel
