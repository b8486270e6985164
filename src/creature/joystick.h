#pragma once

#include "platform/core/component.h"
#include "platform/math/vector2.h"
#include "platform/ui/rect_transform.h"

namespace vel {

// The player's on-screen movement stick: a base and a knob dragged by a finger, read as a
// two-axis input from -1 to 1. The creature reads it through `movementJoystick`.
class Joystick : public Component {
public:
  Ref<RectTransform> joystickBackground;
  Ref<RectTransform> joystickHandle;  // a child of the base
  float joystickRange = 100;          // largest knob offset, in screen pixels
  float deadZone = 0.1f;              // radial, as a fraction of the range
  Vector2 inputVector;                // each axis -1 to 1, length at most 1
  Vector2 joystickCenter;             // screen position of the base's centre
  bool isDragging = false;

  float Horizontal() const { return inputVector.x; }
  float Vertical() const { return inputVector.y; }
  Vector2 Direction() const { return inputVector; }

  void Visit(FieldVisitor& v) override {
    v("joystickBackground", joystickBackground);
    v("joystickHandle", joystickHandle);
    v("joystickRange", joystickRange);
    v("deadZone", deadZone);
    v("inputVector", inputVector);
    v("joystickCenter", joystickCenter);
    v("isDragging", isDragging);
  }
};

}  // namespace vel
