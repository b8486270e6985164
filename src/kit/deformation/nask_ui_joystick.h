#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/math/vector2.h"
#include "platform/ui/pointer_handlers.h"
#include "platform/ui/rect_transform.h"

namespace vel {

// The demo's on-screen stick: a finger dragged from the background's centre gives a 2D input
// of length at most 1, reaching 1 at the background's rim; the handle follows it.
//
// The rim is half the background's width, measured on screen for the finger and in the
// background's own units for the handle, so the handle stays under the finger on a scaled
// canvas. A background without width gives no input (one warning).
class Nask_UIJoystick : public Component, public PointerDownHandler, public DragHandler, public PointerUpHandler {
public:
  Ref<RectTransform> backgroundSprite;
  Ref<RectTransform> handleSprite;  // a child of the background
  Vector2 inputVector;
  Vector2 joystickPosition;  // screen position of the background's centre

  float inputHorizontal() const { return inputVector.x; }
  float inputVertical() const { return inputVector.y; }

  void Start() override;
  void OnDisable() override;
  void OnDestroy() override;
  void OnPointerDown(const PointerEventData&) override {}
  void OnDrag(const PointerEventData& e) override;
  void OnPointerUp(const PointerEventData& e) override;

  void Visit(FieldVisitor& v) override {
    v("backgroundSprite", backgroundSprite);
    v("handleSprite", handleSprite);
    v("inputVector", inputVector);
    v("joystickPosition", joystickPosition);
  }

private:
  void ResetStick();
  // Half the background's width in screen pixels; 0 without a background.
  float ScreenRadius() const;
};

}  // namespace vel
