#pragma once

#include "kit/first_person/fp_settings.h"
#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/object.h"
#include "platform/math/vector2.h"
#include "platform/ui/pointer_handlers.h"

namespace vel {

class Canvas;
class CanvasGroup;
class RectTransform;
class Transform;

// The first-person kit's touch stick: the knob follows the finger within `dragRadius` of the
// centre and springs back when let go; `Coordinates` is the knob's offset over the radius.
class FP_Joystick : public Component, public PointerDownHandler, public DragHandler, public PointerUpHandler {
public:
  Ref<RectTransform> stick;
  float returnRate = 15;  // share of the offset taken back per second
  float dragRadius = 65;  // pixels of the canvas
  AlphaControll colorAlpha;
  bool isEnabled = true;

  bool pressed = false;
  bool returnHandle = false;
  Ref<Canvas> canvas;
  Vector2 globalStickPos;
  Vector2 stickOffset;
  Ref<CanvasGroup> canvasGroup;

  Event<FP_Joystick&, Vector2> OnStartJoystickMovement;
  Event<FP_Joystick&, Vector2> OnJoystickMovement;
  Event<FP_Joystick&> OnEndJoystickMovement;

  // Length at most 1; zero without a usable radius.
  Vector2 Coordinates() const;
  Vector2 MoveInput() const { return Coordinates(); }
  bool IsPressed() const { return pressed; }
  void Enable(bool value);
  // Eases `target` toward facing along the stick (x, 0, y), unless the stick is centred.
  void Rotate(Transform& target, float speed) const;

  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void OnPointerDown(const PointerEventData& e) override;
  void OnDrag(const PointerEventData& e) override;
  void OnPointerUp(const PointerEventData& e) override;
  void Visit(FieldVisitor& v) override;

private:
  void PlaceStick(Vector2 screen);
  void ApplyOffset();
};

}  // namespace vel
