#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/math/vector2.h"
#include "platform/ui/pointer_handlers.h"

namespace vel {

class Canvas;

// A touch button of the first-person kit: held, toggled, pressed and released this frame, and
// the finger's drag while held (so the fire button can also look). A dynamic button follows
// the finger while held and goes back to its place when let go.
class FP_Button : public Component, public PointerDownHandler, public DragHandler, public PointerUpHandler {
public:
  Ref<Canvas> myCanvas;
  float defaultAlpha = 0.5f;
  float activeAlpha = 1;
  bool Interactable = true;
  bool Dynamic = false;

  bool isPressed = false;
  bool toggle = false;
  bool clicked = false;
  bool released = false;
  Vector2 touchInput;
  Vector2 prevDelta;
  Vector2 dragInput;
  Vector2 defaultPos;
  Vector2 targetPos;

  bool IsPressed() const { return isPressed; }
  // True in the frame of a press / of a release.
  bool OnPress() const;
  bool OnRelease() const;
  bool Toggle() const { return toggle; }
  // This frame's drag: touchInput times the frame time.
  Vector2 MoveInput() const;

  void Start() override;
  void Update() override;
  void OnPointerDown(const PointerEventData& e) override;
  void OnDrag(const PointerEventData& e) override;
  void OnPointerUp(const PointerEventData& e) override;
  void Visit(FieldVisitor& v) override;

private:
  void SetAlpha(float alpha);
  // The finger's point in the units of the button's place (its parent's rectangle).
  Vector2 PlacePoint(Vector2 screen) const;
  long clickFrame_ = -1;
  long releaseFrame_ = -1;
  Vector2 pressPlace_;
};

}  // namespace vel
