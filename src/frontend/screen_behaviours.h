#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/core/transform.h"
#include "platform/ui/button.h"

namespace vel {

// Keeps its buttons unusable for the first `tiempoDelay` seconds of game time of a screen.
class ActivarBotonesConDelay : public Component {
public:
  float tiempoDelay = 7;
  std::vector<Ref<Button>> botones;

  void Visit(FieldVisitor& v) override;
  void Start() override;

private:
  Routine EnableAfterDelay();
};

// Detaches an object from its parent to the scene's root when the scene starts.
class UnparentOnStart : public Component {
public:
  Ref<Transform> objectToUnparent;
  bool keepWorldPosition = true;
  bool keepWorldRotation = true;
  bool keepWorldScale = false;
  bool showDebugMessage = true;

  void Visit(FieldVisitor& v) override;
  void Start() override;
};

// Turns its object slowly and without end about the world's vertical axis.
class GlobalSmoothRotation : public Component {
public:
  static constexpr float kDegreesPerSecond = 10;
  void Update() override;
};

}  // namespace vel
