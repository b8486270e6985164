#pragma once

#include "platform/core/component.h"
#include "platform/math/vector2.h"
#include "platform/ui/pointer_handlers.h"
#include "platform/ui/rect_transform.h"

namespace vel {

// The player's on-screen movement stick: a base and a knob dragged by a finger, read as a
// two-axis input from -1 to 1. The creature reads it through `movementJoystick`.
//
// The range is in screen pixels; the knob is placed in its parent's own units, so it sits
// under the finger on a scaled canvas too. A range that is not above 0 or a dead zone of 1 or
// more gives no input (one warning); a negative dead zone counts as none.
class Joystick : public Component, public PointerDownHandler, public DragHandler, public PointerUpHandler {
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

  void Start() override;
  void OnDestroy() override;
  // Down takes the base's position again (it may have moved) and counts as a drag.
  void OnPointerDown(const PointerEventData& e) override;
  void OnDrag(const PointerEventData& e) override;
  void OnPointerUp(const PointerEventData& e) override;

  void Visit(FieldVisitor& v) override {
    v("joystickBackground", joystickBackground);
    v("joystickHandle", joystickHandle);
    v("joystickRange", joystickRange);
    v("deadZone", deadZone);
    v("inputVector", inputVector);
    v("joystickCenter", joystickCenter);
    v("isDragging", isDragging);
  }

private:
  void UpdateCenter();
  // Puts the knob `offset` screen pixels from the base's centre.
  void PlaceKnob(Vector2 offset);
  // The camera of a world-space canvas above the stick, else null (screen-space UI).
  const Component* EventCamera() const;
  bool RangeUsable();
};

}  // namespace vel
