#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"

namespace vel {

class Creature;
class GameObject;
class Text;
class Transform;

// The game-scene end of the server-list way in: creates the selection record's dinosaur, the
// species "Dinosaurs/" + its name with the player kit fitted (player_template.h), on a random
// spawn point, marks it as the local player, binds the scene's on-screen stick and action
// buttons to it by name and, a frame later, configures it from the record and wakes it.
//
// It creates the dinosaur locally and sends nothing: every device of a room holds only its own
// player's dinosaur, whose network view stays local (this device's), so its camera, HUD,
// minimap, growth saves, missions and death panel act here and nowhere else. The kit's HUD is
// still switched off when the controls are bound, so only the scene's own controls are found;
// a role the scene has no control for keeps the kit's.
class GameManager : public Component {
public:
  static constexpr const char* kTemplateFolder = "Dinosaurs/";

  std::vector<Ref<Transform>> spawnPoints;
  float respawnDelay = 5;
  Ref<Text> connectionStatusText;
  Ref<GameObject> reconnectButton;

  bool isRespawning = false;
  Ref<GameObject> playerDinosaur;

  // Creates a new dinosaur `respawnDelay` seconds from now once the current one is gone.
  void RespawnPlayer();
  // Puts the scene's active joystick and buttons into the creature's control fields, and lets
  // each bound button act on the creature.
  void BindControls(Creature& creature);

  void Visit(FieldVisitor& v) override;
  void Start() override;
  void OnApplicationQuit() override;

private:
  void Spawn();
  Routine Configure(Ref<Creature> creature, int skinIndex, int eyesIndex, std::string playerName, float size);
  Routine RespawnSequence();
};

}  // namespace vel
