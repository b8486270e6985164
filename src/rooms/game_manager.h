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

// The game-scene end of the server-list way in: creates the selection record's dinosaur from
// "Dinosaurs/" + its name on a random spawn point, marks it as the local player, binds the
// scene's on-screen stick and action buttons to it by name and, a frame later, configures it
// from the record. It creates the dinosaur locally and sends nothing.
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
