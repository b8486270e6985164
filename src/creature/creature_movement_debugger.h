#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/math/vector3.h"
#include "platform/ui/text.h"

namespace vel {

class Creature;

// An optional add-on of the player's creature template: it turns the creature straight toward
// the stick's heading each frame, measures its speed and shows movement diagnostics, and
// catches a stick that is pushed while the creature does not move, with a snapshot of the
// likely causes. It acts only on the local player's creature.
class CreatureMovementDebugger : public Component {
public:
  Ref<Creature> creature;
  Ref<Text> debugText;
  bool showDebugOnScreen = true;
  bool showDebugInConsole = false;
  // Pauses the engine (its own pause: the Pause key resumes) when a fault is first seen.
  bool autoPauseOnBug = false;
  float minimumSpeed = 0.3f;
  bool forceDirectRotation = true;
  float rotationSpeed = 180;
  bool fixRigidbodyConstraints = true;
  float targetAngle = 0;
  Vector3 lastPosition;
  float actualSpeed = 0;
  bool bugDetected = false;
  std::string lastBugSnapshot;
  float bugDetectionTime = 0;

  void Start() override;
  void Update() override;
  void OnGUI() override;
  // Rebuilds the diagnostics text, records a fault and shows or logs the text.
  void UpdateDebugInfo();
  // The text last built.
  const std::string& debugInfo() const { return text_; }

  void Visit(FieldVisitor& v) override {
    v("creature", creature);
    v("debugText", debugText);
    v("showDebugOnScreen", showDebugOnScreen);
    v("showDebugInConsole", showDebugInConsole);
    v("autoPauseOnBug", autoPauseOnBug);
    v("minimumSpeed", minimumSpeed);
    v("forceDirectRotation", forceDirectRotation);
    v("rotationSpeed", rotationSpeed);
    v("fixRigidbodyConstraints", fixRigidbodyConstraints);
    v("targetAngle", targetAngle);
    v("lastPosition", lastPosition);
    v("actualSpeed", actualSpeed);
    v("bugDetected", bugDetected);
    v("lastBugSnapshot", lastBugSnapshot);
    v("bugDetectionTime", bugDetectionTime);
  }

private:
  std::string text_;
  double measuredAtStep_ = 0;  // physics time of the last speed measure
};

}  // namespace vel
