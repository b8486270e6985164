#pragma once

#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/core/asset.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/math/vector2.h"
#include "platform/render/texture.h"

namespace vel {

class AudioSource;
class Creature;
class GameObject;
class Rigidbody;
class Terrain;

// The creature kit's developer overlay, on the scene's main camera (whose topmost parent, the
// camera rig, carries a rigid body and a wind audio source). It lists the scene's creatures,
// selects them with keys or buttons, drives the camera (free flight, follow, look-at), limits
// the frame rate, counts frames, and draws a panel to spawn creatures from a template list and
// rename, delete and tune them. It acts only when a scene carries it.
class Manager : public Component {
public:
  // ---- Settings ----
  bool useManager = true;
  int FPS_Limit = 60;  // -1: the platform's default
  bool showGUI = true;
  bool showFPS = true;
  Asset<Texture> helpscreen;
  Asset<Texture> icons;  // four icons in its quadrants, a plain patch in (0, 0)-(0.1, 0.1)
  bool invertYAxis = false;
  float sensivity = 5;
  Asset<AudioClip> windSnd;
  std::vector<Asset<GameObject>> collectionList;  // creature templates the panel spawns
  std::vector<Ref<GameObject>> spawnPoints;
  bool useIK = false, realtimeGame = false, useRaycast = false;
  int timeAfterDead = 10000;
  int waterLayer = 0, treeLayer = 0;
  float MaxSlope = 0.75f;
  float waterAlt = 55;
  Ref<GameObject> blood;

  // ---- State ----
  // The template name SpawnSelectedDinosaur places; one value for the whole program.
  static std::string selectedDinosaurName;
  std::vector<Ref<GameObject>> creaturesList;
  std::vector<Ref<GameObject>> playersList;
  int selected = 0;
  int cameraMode = 1;  // 0 free, 1 follow, 2 look-at
  int message = 0;
  int count = 0;
  Ref<Terrain> t;
  int toolBarTab = -1;
  int addCreatureTab = -2;
  bool browser = false;
  Vector2 scroll1, scroll2;
  float vx = 0, vy = 0, vz = 25;
  float mouseX = 0, mouseY = 0, wheel = 0, horizontal = 0, vertical = 0;
  bool mouse1 = false, mouse2 = false, space = false, shift = false, control = false;
  bool keyC = false, keyX = false, keyY = false, escape = false;
  float timer = 0, frame = 0, fps = 0;
  Ref<Rigidbody> body;
  Ref<AudioSource> source;
  bool spawnAI = true, rndSkin = true, rndSize = true, rndSetting = true;
  int rndSizeSpan = 1;

  void Awake() override;
  void Update() override;
  void FixedUpdate() override;
  void OnGUI() override;

  void RefreshCreaturesList();
  // The entry exists, its object is still there and it is a creature.
  bool CanControlCreature(int index) const;
  void SpawnSelectedDinosaur();
  // The X and Y searches: the previous / next entry CanControlCreature accepts, wrapping.
  void SelectPrevious();
  void SelectNext();
  // The creature of entry `selected` when it is accepted and its object active, else null.
  Creature* SelectedCreature() const;
  // Places a template of the panel's list 10 ahead of the camera, configures, lists and
  // selects it.
  GameObject* SpawnFromCollection(int index);

  void Visit(FieldVisitor& v) override;

private:
  static Creature* CreatureOf(const Ref<GameObject>& entry);
  bool CursorLocked() const;
  // Lifts a point to 1 above the cached terrain when it is lower.
  Vector3 AboveTerrain(Vector3 p) const;
  void FollowCamera(Creature& c);
  void LookAtCamera(Creature& c);
  void FreeCamera();
  // The panel, by part.
  void DrawTopBar(Creature* selectedCreature, float N);
  void DrawFileTab(float N, float M);
  void DrawCreaturesTab(float N, float M);
  void DrawCreatureList(float d, float c);
  void DrawCreatureEditor(Creature& c, float d, float cHeight);
  void DrawSpawnSection(float N, float M);
  void DrawOptionsTab(float N, float M);
  void DrawStatus(float N, float M);
  // Removes entry `index` (destroying its object) and moves the selection as the list does.
  void DeleteEntry(int index, bool fromList);
};

}  // namespace vel
